/*
 * Shows the correlation matrix of the considered variables beside a list in which each of them
 * gets a transformation code. OnInitDialog collects the enabled variables once, in model order,
 * and builds both the list and the grid from that one order, so position g means the same variable
 * in each. OnOK turns the chosen list entries into codes and writes them straight into the model;
 * until then the model's codes are not touched.
 */
#include "CalcularDEA.h"

#include "Formatos.h"

#include "framework/Document.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/GridCtrlEx.h"
#include "VistasComuns.h"
#include "model/doc/Property.h"
#include "model/fit/ComponentesPrincipais.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>


namespace {

// The position in this table is the code that OnOK stores: "x" is 0 and "ln(x)" is 2. Reordering
// the entries would change the meaning of codes already in a model.
const char* const kCodigos[] = {"x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};

// Centimetres to pixels at the screen's density, rounded to the nearest: at 96 dpi, 3.0 cm is
// 113.4 and gives 113, and 2.0 cm is 75.6 and gives 76. Without a screen, 96 dpi is assumed.
int cm(QWidget* w, double centimetros)
{
    const double dpi = w->screen() ? w->screen()->logicalDotsPerInchX() : 96.0;
    return int(centimetros / 2.54 * dpi + 0.5);
}

}  // namespace

// The model and the data are held by reference, so both must outlive the dialog.
CCalcularDEA::CCalcularDEA(CModelo& modelo, CDadosModelo& dados, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo), m_Dados(dados)
{
    setWindowTitle(QStringLiteral("Calcular DEA - Envoltória de Dados"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    m_propriedades = new kit::PropertyGrid(split);
    setControlId(m_propriedades, 6230);
    m_grade = new CGridCtrlEx(split);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->SetReadOnly(true);
    split->addWidget(m_propriedades);
    split->addWidget(m_grade);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    m_nota = new QLabel(this);
    m_nota->setWordWrap(true);
    m_nota->hide();
    layout->addWidget(m_nota);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("Calcular"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    resize(760, 360);
}

bool CCalcularDEA::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_nNvConsid = std::max(0, m_Modelo.Resultados.NvConsid);

    m_propriedades->ResetContent();
    m_propriedades->ShowToolBar(false);
    m_propriedades->SetViewDivider(0.55);
    // Emptied along with the list's content, so that no pointer from an earlier filling remains
    // for OnOK to read.
    m_itens.clear();
    kit::PropertyGridItem* entradas = m_propriedades->AddCategory(QStringLiteral("Entradas"));
    entradas->SetDescription(QStringLiteral("Inputs (Variáveis de entrada)"));
    std::vector<int> variaveis;
    QStringList nomes;
    // Stops once NvConsid enabled variables are found. If 0, 2 and 3 are enabled and NvConsid is
    // 3, `variaveis` is {0, 2, 3}: position 1 is variable 2, so positions and variable numbers
    // must not be mixed.
    for (int v = 0; v < int(m_Modelo.Variaveis.Nome.size()) && int(variaveis.size()) < m_nNvConsid; ++v) {
        if (!m_Modelo.IsEnabled(v))
            continue;
        variaveis.push_back(v);
        nomes << QString::fromStdWString(m_Modelo.Variaveis.Nome[size_t(v)]);
        auto* item = entradas->AddChildItem(new CProperty_ComboBox(nomes.back(), QString(), 0, nullptr));
        for (const char* c : kCodigos)
            item->AddConstraint(QString::fromUtf8(c));
        // Every opening starts from "x"; the model's codes change only on "Calcular".
        item->SetCurrentIndex(0);
        item->ClearModified();
        m_itens.push_back(item);
    }
    entradas->Expand();

    const int n = int(variaveis.size());
    m_grade->DeleteAllColumns();
    // Two fixed columns for number and name, and one fixed row for the headings: 3 variables need
    // 5 columns and 4 rows.
    m_grade->SetColumnCount(n + 2);
    m_grade->SetRowCount(n + 1);
    m_grade->SetFixedRowCount(1);
    m_grade->SetFixedColumnCount(2);
    m_grade->SetColumnWidth(0, cm(this, 0.7));
    m_grade->SetColumnWidth(1, cm(this, 3.0));
    for (int c = 2; c < n + 2; ++c)
        m_grade->SetColumnWidth(c, cm(this, 2.0));
    m_grade->SetItemText(0, 1, QStringLiteral("Variável"));
    for (int g = 1; g <= n; ++g)
        m_grade->SetItemText(g, 0, QString::asprintf("%i", g));

    // Every label and every figure of the grid is read from one list, the considered variables in
    // model order, wherever the dependent stands among them.
    Eigen::MatrixXd r, autovetores;
    Eigen::VectorXd autovalores;
    const Eigen::MatrixXd dados = analysis::DadosBrutos(m_Modelo, m_Dados, variaveis);
    // With no variable or fewer than two rows nothing is computed; `r` then stays empty and the
    // cells below read "Erro".
    if (n > 0 && dados.rows() > 1)
        CalcularPCA(dados, r, autovetores, autovalores, 'R');
    // A constant has no correlation: its row and column stay blank, and the note says why.
    std::vector<bool> constante(size_t(n), false);
    QStringList constantes;
    // Constants are looked for only when the matrix was computed; otherwise "Erro" stands alone,
    // without the note.
    for (int g = 0; g < n && r.rows() == n; ++g)
        if (ColunaConstanteDe(dados, g)) {
            constante[size_t(g)] = true;
            constantes << nomes[g];
        }
    for (int g = 1; g <= n; ++g) {
        m_grade->SetItemText(0, g + 1, nomes[g - 1]);
        m_grade->SetItemText(g, 1, nomes[g - 1]);
        // The matrix starts at 0 and the grid has its headings, hence the shifts: r(0, 1) goes to
        // row 1, column 3.
        for (int c = 1; c <= n; ++c) {
            QString texto = QStringLiteral("Erro");
            if (r.rows() == n)
                texto = constante[size_t(g - 1)] || constante[size_t(c - 1)] ? QString()
                                                                              : analysis::Formatar("%2.4f", r(g - 1, c - 1));
            m_grade->SetItemText(g, c + 1, texto);
        }
    }
    if (!constantes.isEmpty()) {
        // A single name stands alone; more are joined with commas and a final "e", as in "a, b e
        // c".
        const QString lista = constantes.size() == 1
                                  ? constantes.front()
                                  : constantes.mid(0, constantes.size() - 1).join(QStringLiteral(", ")) +
                                        QStringLiteral(" e ") + constantes.back();
        m_nota->setText(constantes.size() == 1
                            ? QStringLiteral("Em branco: a variável %1 é constante e não tem correlação definida.").arg(lista)
                            : QStringLiteral("Em branco: as variáveis %1 são constantes e não têm correlação definida.").arg(lista));
    }
    m_nota->setVisible(!constantes.isEmpty());
    m_propriedades->setFocus(Qt::OtherFocusReason);
    // False goes with the focus having been set by hand on the line above.
    return false;
}

void CCalcularDEA::OnOK()
{
    Eigen::VectorXi& codigos = m_Modelo.DEA.TransformacaoDEA;
    // A real copy, since setZero resizes and clears the model's vector through the reference.
    const Eigen::VectorXi antes = codigos;
    codigos.setZero(m_nNvConsid);
    for (int g = 0; g < m_nNvConsid; ++g) {
        // Where there is an item, its index is the code, and no selection (-1) becomes 0. A
        // position beyond the items keeps its old code: with 4 considered variables and 3 items,
        // position 3 keeps antes[3]. If there was no old code either, it stays 0.
        if (g < int(m_itens.size()))
            codigos[g] = std::max(0, m_itens[size_t(g)]->GetCurrentIndex());
        else if (g < antes.size())
            codigos[g] = antes[g];
    }
    EndDialog(fw::IDOK);
}
