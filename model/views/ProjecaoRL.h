#pragma once
// The valuation of new items with the selected regression model: estimates, confidence and
// prediction intervals at a level of the Student table, and the curve of the estimate along the
// dependent's linked variable. Window-free, so that the projection window and its tests share it.
//
// A projection runs on a calculated model, whose dependent is its last enabled variable: the
// independent ordinal of a variable then equals its enabled ordinal.

#include "model/fit/Alavancagem.h"

#include <Eigen/Core>

#include <QString>

#include <vector>

class CModelo;
class CDadosModelo;

class CProjecaoRL
{
public:
    // Why the intervals could not be computed (the estimates still are).
    enum class FalhaIntervalos {
        Nenhuma,
        SemTabela,         // the Student table could not be read (t = 0)
        GrausLiberdade,    // NdConsid <= NvConsid
        Singular,          // the sample's independents are (almost) dependent
    };

    // The items' results, one element per item; intervals NaN when they could not be computed.
    // An item that cannot be valued has every result NaN and, in `motivos`, why.
    struct Resultado {
        Eigen::VectorXd yHatT;  // regression scale
        Eigen::VectorXd yHat;   // the dependent's own scale
        Eigen::VectorXd h;      // leverage
        Eigen::VectorXd icMin, icMax, ipMin, ipMax;
        // Per item, for icMin, icMax, ipMin and ipMax in that order: the side of the dependent's
        // scale the bound leaves open (LadoSemLimite) when its regression-scale value lies outside
        // the inverse's domain, the bound then NaN; 0 for a bound with a value.
        Eigen::ArrayXXi abertos;
        FalhaIntervalos falha = FalhaIntervalos::Nenhuma;
        std::vector<QString> motivos;  // empty text for a valued item
        // Items whose values the model's transformations cannot take, or whose estimate cannot
        // be represented: shown as "Erro" rather than left blank.
        std::vector<char> erros;
        bool Avaliado(Eigen::Index i) const { return i >= 0 && size_t(i) < motivos.size() && motivos[size_t(i)].isEmpty(); }
        bool Erro(Eigen::Index i) const { return i >= 0 && size_t(i) < erros.size() && erros[size_t(i)]; }
    };

    // Why an item (its independent values, independent ordinal) cannot be valued, empty when it
    // can: an item not filled in (every value left at 0 where the sample never reaches 0), a value
    // it lacks, or one outside its transformation's domain (ln of 0, the root of a negative value).
    // `foraDoDominio`, when given, tells the last kind apart.
    QString Impedimento(const Eigen::VectorXd& item, bool* foraDoDominio = nullptr) const;
    // The text of an item left unfilled.
    static QString NaoPreenchido();
    // What a bound shows for the side it leaves open (+1 above, -1 below); empty for 0.
    static QString SemLimite(int lado);
    // Why that side is open, in a sentence.
    static QString MotivoSemLimite(int lado);

    // The statistics of the considered rows and the selected model's transformed sample and
    // leverage. False when the model is not calculated or has no considered row.
    bool Preparar(CModelo& modelo, CDadosModelo& dados);
    bool Preparado() const { return m_pModelo != nullptr; }

    // Untransformed mean, minimum and maximum of every enabled numeric variable (enabled ordinal).
    const Eigen::VectorXd& Media() const { return m_media; }
    const Eigen::VectorXd& Minimo() const { return m_min; }
    const Eigen::VectorXd& Maximo() const { return m_max; }
    // The dependent's code in the selected model reverses the order of values (1/x, 1/x², 1/√x, a
    // negative power).
    bool Decrescente() const { return m_bDecrescente; }
    int CodigoDependente() const { return m_codDep; }
    // The selected model's coefficients, intercept first.
    const Eigen::VectorXd& Coeficientes() const { return m_b; }
    int Independentes() const { return int(m_b.size()) - 1; }

    // The model's projection rows as items (one row per row, independent ordinal as column),
    // with their values as stored; NaN where a row holds no value for the variable.
    static Eigen::MatrixXd ItensDaProjecao(const CModelo& modelo, const CDadosModelo& dados);

    // The items' independent values (one row per item, independent ordinal as column) in the
    // regression scale; an unknown code gives a zero column.
    Eigen::MatrixXd Transformar(const Eigen::MatrixXd& itens) const;

    // nivel: the Student table's column (0..9, "99%" .. "10%"); estimativa: 0 "Moda",
    // 1 "Mediana", 2 "Média" (only for a dependent in ln).
    Resultado Projetar(const Eigen::MatrixXd& itens, int nivel, int estimativa) const;

    // 21 points along independent j (its sample range, widened to the item's value): per row the
    // estimate, the lower and upper confidence bound, the lower and upper prediction bound (no
    // reordering under a decreasing code), and j's value, each in its own scale. Empty when j is
    // not an independent.
    Eigen::MatrixXd Curva(const Eigen::VectorXd& item, int j, int nivel, int estimativa,
                          FalhaIntervalos* falha = nullptr) const;

    // The Student value t and the reason the intervals cannot be computed.
    FalhaIntervalos Student(int nivel, double* t) const;
    // The message of a failure, empty for none.
    static QString Mensagem(FalhaIntervalos falha);

private:
    double deslocamento(int estimativa) const;

    CModelo* m_pModelo = nullptr;
    int m_nd = 0;
    int m_nv = 0;
    int m_sel = 0;
    int m_codDep = 1;
    double m_expDep = 1.0;
    double m_s = 0.0;
    bool m_bDecrescente = false;
    bool m_bAlavancagem = false;
    Eigen::VectorXd m_media, m_min, m_max;
    Eigen::VectorXd m_minXT, m_maxXT;
    Eigen::VectorXd m_b;
    Eigen::VectorXi m_cod;
    Eigen::VectorXd m_exp;
    CAlavancagem m_alav;
    CEquacaoCentrada m_equacao;
};
