#pragma once
// "Operar Variáveis": adds a numeric variable to the open model, defined by an expression over
// the numeric variables ("Nome = x1 * 2"). Variables are named in the expression by aliases,
// y1, y2, … for the dependent kind and x1, x2, … for the others, listed beside the edit. The
// expression is evaluated for every data row before the model is touched; the model is then
// rebuilt with the new variable last, and saved at once.

#include "framework/Dialog.h"
#include "model/DataModel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class CDadosModelo;
class CModelo;
class CVantroDoc;

namespace kit {
class PropertyGrid;
}

namespace mu {
class Parser;
}

namespace modeldata {

// Texts of the dialog.
enum TextoOperar : int {
    IDS_VARIAVEIS_NUMERICAS = 6318,    // "Variáveis Numéricas"
    IDS_EXPRESSAO_INCORRETA = 41760,   // no "=" in the text
    IDS_SEM_VARIAVEL,                  // the expression uses no variable
    IDS_VARIAVEL_NAO_EXISTE,           // a name that is no alias
    IDS_VALORES_INVALIDOS,             // rows whose value is not a number
    IDS_DESCARTA_RESULTADOS,           // the new variable discards the fitted results
};

// One variable the expression may use.
struct VariavelOperar {
    QString nome;    // the variable's name
    QString alias;   // "x1", "y1", …
    int numerica;    // its ordinal among the numeric variables
};

// What the expression parser's error means, in the program's words: its code (mu::EErrorCodes),
// the token it names and its 0-based position in the expression.
QString MensagemExpressao(int codigo, const QString& simbolo, int posicao);

// The numeric variables in variable order with their aliases.
std::vector<VariavelOperar> AliasesOperar(const CModelo& modelo);

// Appends the numeric variable to the model: its name and description, the value of every
// data row (one per row, in order), 0 in the rows to value. Identification, password, page
// settings, search options, the dependent variable and the rows' flags are kept; the results
// are cleared, since the model is no longer the one that was fitted.
void AnexarVariavel(CModelo& modelo, CDadosModelo& dados, const std::wstring& nome, const std::wstring& descricao,
                    const std::vector<double>& valores);

}  // namespace modeldata

class COperarVarDlg : public fw::Dialog, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDD = 6139,
        IDC_GRADE = 6070,
        IDC_MOLDURA = 6245,
        IDC_EXPRESSAO = 6358,
        kMaxExpressao = 512,
    };

    explicit COperarVarDlg(CVantroDoc* doc, QWidget* parent = nullptr);
    ~COperarVarDlg() override;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    // Parses, checks, evaluates and rebuilds the model; any refusal leaves the dialog open and
    // the model unchanged.
    void OnOK() override;

    kit::PropertyGrid* GetGrade() const { return m_pGrade; }
    const std::vector<modeldata::VariavelOperar>& GetVariaveis() const { return m_variaveis; }

    QString m_strExpressao;

private:
    CVantroDoc* m_pDocumento;
    kit::PropertyGrid* m_pGrade = nullptr;
    std::vector<modeldata::VariavelOperar> m_variaveis;
    // One parser for the life of the dialog; its variables are cleared at every apply.
    std::unique_ptr<mu::Parser> m_pParser;
};
