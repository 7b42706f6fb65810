#pragma once
// The variable list of a model: one row per numeric variable with its enabling check box, the
// picture of its kind and its name and, once the model is calculated, the selected model's
// transformation, elasticity, t, significance and coefficient and the variable's mean, minimum
// and maximum. Ticking a box enables the variable for the next fit.

#include "widgets/ReportView.h"

#include <QPointer>

class CVantroDoc;
class CModelo;
class CDadosModelo;

// The model whose variable list was activated last; null at start and once its frame closes.
extern QPointer<CVantroDoc> g_pActiveModelDoc;

// The caption of a transformation code of the dependent (y) or an independent variable (x);
// a code of 0 or less shows the exponent.
QString LegendaTransformacao(int codigo, double expoente, bool dependente);

class CVantroView : public kit::ReportView {
    Q_OBJECT
public:
    enum { IDB_IMAGENS = 6293, IDC_LISTA = 100 };
    // The columns, by item index.
    enum Coluna {
        ColHabilitar, ColTipo, ColVariaveis, ColTransf, ColElasticidade, ColT, ColSig, ColCoef, ColMedia,
        ColMinimo, ColMaximo, NumColunas
    };

    explicit CVantroView(fw::Document* doc, QWidget* parent = nullptr);
    ~CVantroView() override;

    CVantroDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;

    // Rebuilds the list (hint 1) or rewrites its rows in place (hints 2 and 3).
    void AtualizarLista(qint64 hint);

    // The texts of one variable's row, columns 2 to 10, and its significance.
    struct Linha {
        bool habilitada = false;
        int icone = 0;
        // Why t and its significance are blank: the model's residual variance is 0 or has none.
        QString motivo;
        QString textos[9];
        double significancia = 0.0;
    };
    static Linha MontarLinha(const CModelo& modelo, CDadosModelo& dados, int variavel);

private:
    void onCheck(int linha, bool marcada);

    bool m_bInicializando = true;
};
