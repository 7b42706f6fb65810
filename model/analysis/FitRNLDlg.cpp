/*
 * Runs the dialog that sets the iteration limit and maximum error of the non-linear fit, beside a
 * read-only table of the selected linear model's variables. The constructor only builds the
 * widgets. OnInitDialog then creates the two option items and fills the table from the model's
 * results, so it has to run before OnOK, which reads those items. OnOK checks both options before
 * it writes either, so a refused value leaves the model unchanged and the dialog open.
 */
#include "FitRNLDlg.h"

#include "Formatos.h"

#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "model/Modelo.h"
#include "model/doc/GridCtrlEx.h"
#include "model/doc/Property.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

CFitRNLDlg::CFitRNLDlg(CModelo& modelo, QWidget* parent) : fw::Dialog(IDD, parent), m_Modelo(modelo)
{
    setWindowTitle(QStringLiteral("Regressão Não Linear"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    m_propriedades = new kit::PropertyGrid(split);
    m_grade = new CGridCtrlEx(split);
    // For review only: what the table shows is not read back.
    m_grade->SetReadOnly(true);
    split->addWidget(m_propriedades);
    split->addWidget(m_grade);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("Calcular"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    resize(800, 320);
}

bool CFitRNLDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_propriedades->ResetContent();
    m_propriedades->ShowToolBar(false);
    m_propriedades->SetViewDivider(0.55);
    kit::PropertyGridItem* opcoes = m_propriedades->AddCategory(QStringLiteral("Opções"));
    opcoes->SetDescription(QStringLiteral("Calcular a Regressão Não Linear"));
    m_pIteracoes = static_cast<CProperty_Number*>(opcoes->AddChildItem(
        new CProperty_Number(QStringLiteral("Iterações máxima"),
                             QStringLiteral("Indique o número máximo de iterações para o ajuste do modelo."),
                             m_Modelo.RNL.Iteracoes, 0)));
    // Every opening proposes the same maximum error; the model keeps its own until OK.
    m_pErro = static_cast<CProperty_Number*>(opcoes->AddChildItem(
        new CProperty_Number(QStringLiteral("Erro máximo"),
                             QStringLiteral("Indique o erro máximo para finalizar o ajusto do modelo."), kErroInicial, 5)));
    // The values just loaded must not count as edits, because OnOK range-checks an option only
    // when it is flagged as modified or differs from its starting value.
    m_pIteracoes->ClearModified();
    m_pErro->ClearModified();
    opcoes->Expand();

    const CModeloResultados& r = m_Modelo.Resultados;
    // A negative count gives an empty table; the same limit also stops the loop below from filling
    // more rows than were created.
    const int nvc = std::max(0, r.NvConsid);
    const int s = r.NeSelec;
    m_grade->DeleteAllColumns();
    m_grade->InsertColumn(0, QStringLiteral("Variável"), 120);
    m_grade->InsertColumn(1, QStringLiteral("Transformação"), 96);
    m_grade->InsertColumn(2, QStringLiteral("Coeficiente"), 96);
    m_grade->InsertColumn(3, QStringLiteral("Restrição"), 70, kit::GridCellKind::Combo);
    m_grade->InsertColumn(4, QStringLiteral("I"), 30, kit::GridCellKind::Check);
    m_grade->InsertColumn(5, QStringLiteral("D"), 30, kit::GridCellKind::Check);
    m_grade->SetColumnOptions(3, {QStringLiteral("( + )"), QStringLiteral("( - )")});
    m_grade->SetRowCount(nvc);
    // Codes 1 to 7 index this table directly, so code 3 shows "ln(x)". Entry 0 only holds the
    // place, since code 0 is written as a power instead.
    static const char* const textos[] = {" ", "x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    m_nDependente = -1;
    int g = 0;
    // Two indexes run here: v counts all variables and g only the enabled ones. Names, signs and
    // VarDep go by v, while the result matrices and the table go by g. With variables 0, 1 and 2
    // and number 1 disabled, variable 2 lands in row 1.
    for (int v = 0; v < int(m_Modelo.Variaveis.Nome.size()) && g < nvc; ++v) {
        if (!m_Modelo.IsEnabled(v))
            continue;
        // Column s is the selected model. When it is negative or outside the matrix, the row still
        // appears, with the transformation shown as "x".
        const bool valido = s >= 0 && g < r.Transformacoes.rows() && s < r.Transformacoes.cols();
        const int codigo = valido ? r.Transformacoes(g, s) : 1;
        // NaN stands for a missing exponent or coefficient, which keeps the matrices from being
        // read out of range.
        const double grau = s >= 0 && g < r.grau.rows() && s < r.grau.cols() ? r.grau(g, s) : std::nan("");
        const double coef = s >= 0 && g < r.b.rows() && s < r.b.cols() ? r.b(g, s) : std::nan("");
        m_grade->SetItemText(g, 0, QString::fromStdWString(m_Modelo.Variaveis.Nome[size_t(v)]));
        // Code 0 is the power with the variable's exponent.
        m_grade->SetItemText(g, 1, codigo >= 1 && codigo <= 7 ? QString::fromUtf8(textos[codigo])
                                                              : analysis::Formatar("x^%3.2f", grau));
        // A small start value (2.59e-8) shows its digits, never 0,000000.
        QString inicio;
        FormatDouble(inicio, coef, 6, fw::Digits::Significant);
        m_grade->SetItemText(g, 2, inicio);
        // The condition picks the option by position: false is 0, "( + )", and true is 1, "( - )".
        // A variable past the end of Crescimento shows "( + )".
        m_grade->SetItemCombo(g, 3, v < m_Modelo.Variaveis.Crescimento.size() && m_Modelo.Variaveis.Crescimento[v] != 0);
        const bool dependente = v == r.VarDep;
        m_grade->SetItemCheck(g, 4, !dependente);
        m_grade->SetItemCheck(g, 5, dependente);
        if (dependente)
            m_nDependente = g;
        ++g;
    }
    m_propriedades->setFocus(Qt::OtherFocusReason);
    return false;
}

void CFitRNLDlg::OnOK()
{
    // Only an edited value is checked, as the user sees it.
    const double iteracoes = m_pIteracoes->GetDouble();
    // A value left alone is accepted as it is: if the model already holds 0 iterations and nobody
    // touches the field, 0 is written back without a message.
    const bool iteracoesEditadas = m_pIteracoes->IsModified() || iteracoes != double(m_Modelo.RNL.Iteracoes);
    // Writing the range as a negated condition also refuses NaN. The upper bound keeps the later
    // conversion to int within range; that conversion drops decimals, so 2.7 becomes 2.
    if (iteracoesEditadas && !(iteracoes >= 1 && iteracoes < 1e9)) {
        fw::AfxMessageBox(QStringLiteral("Número de iterações inadequado !"));
        // Putting the model's value back and clearing the flag means that pressing "Calcular"
        // again passes this check.
        m_pIteracoes->SetDouble(m_Modelo.RNL.Iteracoes);
        m_pIteracoes->ClearModified();
        return;
    }
    const double erro = m_pErro->GetDouble();
    const bool erroEditado = m_pErro->IsModified() || erro != kErroInicial;
    // The negated comparison refuses NaN and anything above 1, so 1.0 passes and 1.5 does not;
    // isfinite adds negative infinity, which the comparison alone would let through.
    if (erroEditado && (!(erro <= 1.0) || !std::isfinite(erro))) {
        fw::AfxMessageBox(QStringLiteral("Valor para erro inadequado !"));
        m_pErro->SetDouble(kErroInicial);
        m_pErro->ClearModified();
        return;
    }
    m_Modelo.RNL.Iteracoes = int(iteracoes);
    // Only an empty array is resized, so entries after the first survive in one that is already
    // filled.
    if (m_Modelo.RNL.Opcoes.size() < 1)
        m_Modelo.RNL.Opcoes.setZero(1);
    m_Modelo.RNL.Opcoes[0] = erro;
    EndDialog(fw::IDOK);
}
