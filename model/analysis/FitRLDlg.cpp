#include "FitRLDlg.h"

#include "framework/MessageBox.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/ExtGridCellCheckBoxEx.h"
#include "framework/Document.h"
#include "model/doc/GridCtrlEx.h"
#include "model/fit/ComponentesPrincipais.h"
#include "widgets/Caption.h"
#include "widgets/MarkupLabel.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCheckI = 6391;
constexpr int kCheckD = 6392;

// The position in this list is the code kept in TransformacaoRL, with 0 for "Auto", so the order
// must not change.
const char* const kTransformacoes[] = {"Auto", "x", "1/x", "Ln(x)", "x²", "x½", "1/x²", "1/x½"};

// The text is escaped because it can hold variable names, and a "<" or "&" in one would otherwise
// be read as markup.
QString aviso(const QString& texto)
{
    return QStringLiteral("<Border><TextBlock TextAlignment='Left' VerticalAlignment='Center' TextWrapping='Wrap' "
                          "Foreground='Red'>%1</TextBlock></Border>")
        .arg(texto.toHtmlEscaped());
}

// Adds a drop-down with its choices and initial selection. The modified flag is cleared last, so
// that setting the initial value does not count as a change by the user.
kit::PropertyGridItem* combo(kit::PropertyGridItem* categoria, const QString& nome, const QString& descricao,
                             std::initializer_list<const char*> escolhas, int selecao)
{
    auto* item = categoria->AddChildItem(new CProperty_ComboBox(nome, descricao, 0, nullptr));
    for (const char* e : escolhas)
        item->AddConstraint(QString::fromUtf8(e));
    item->SetCurrentIndex(selecao);
    item->ClearModified();
    return item;
}

}  // namespace

// Holds references to the model and the data, so both must outlive the dialog.
CFitRLDlg::CFitRLDlg(CModelo& modelo, CDadosModelo& dados, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo), m_Dados(dados)
{
    setWindowTitle(QStringLiteral("Regressão Linear"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new kit::Caption(QStringLiteral("Total de modelos: 0"), this);
    setControlId(m_caption, 6269);
    layout->addWidget(m_caption);

    auto* split = new QSplitter(Qt::Horizontal, this);
    m_propriedades = new kit::PropertyGrid(split);
    setControlId(m_propriedades, 6299);
    m_grade = new CGridCtrlEx(split);
    setControlId(m_grade, 6248);
    split->addWidget(m_propriedades);
    split->addWidget(m_grade);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    m_aviso = new kit::MarkupLabel(QStringLiteral("Analisando as variáveis e os dados ..."), this);
    m_aviso->SetWordWrap(true);
    setControlId(m_aviso, 6159);
    layout->addWidget(m_aviso);

    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("Calcular"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    resize(860, 480);
}

bool CFitRLDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // While the grids are being filled, tick notices are ignored; the guard is lifted once
    // PreencherGrade has finished.
    m_bGuarda = true;
    m_caption->setText(QStringLiteral("Total de modelos: 0"));
    m_propriedades->ShowToolBar(false);
    m_propriedades->SetViewDivider(0.55);

    CModeloVariaveis& vars = m_Modelo.Variaveis;
    const int nv = int(vars.Nome.size());
    // Maps each grid row to its variable, leaving out type 2. With types 0, 2, 0 the rows 0 and 1
    // stand for the variables 0 and 2, so a row must never be used directly as a variable index.
    m_variaveis.clear();
    for (int v = 0; v < nv; ++v)
        if (v < vars.Tipo.size() && vars.Tipo[v] != 2)
            m_variaveis.push_back(v);
    const int dep = m_Modelo.Resultados.VarDep;
    // Stays at -1 when the dependent variable is not among the rows; no D is then ticked at the
    // start.
    m_nLinhaDependente = -1;
    for (size_t r = 0; r < m_variaveis.size(); ++r)
        if (m_variaveis[r] == dep)
            m_nLinhaDependente = int(r);

    COpcoesCalculoRL& o = m_Modelo.OpcoesRL;
    // A single fit is not offered: it becomes the simplified walk.
    if (o.Metodo == 3)
        o.Metodo = 2;

    kit::PropertyGridItem* opcoes = m_propriedades->AddCategory(QStringLiteral("Opções"));
    opcoes->SetDescription(QStringLiteral("Calcular a Regressão Linear"));
    m_pTipo = combo(opcoes, QStringLiteral("Tipo"), QStringLiteral("Método de cálculo"),
                    {"Todas as regressões", "Simplificado"}, o.Metodo == 1 ? 0 : 1);
    m_pTransformacoes = static_cast<CProperty_ComboFitLR*>(opcoes->AddChildItem(
        new CProperty_ComboFitLR(o, QStringLiteral("Transformações"), QString())));
    m_pTransformacoes->ClearModified();
    m_pSelecao = combo(opcoes, QStringLiteral("Seleção do Modelo"),
                       QStringLiteral("Selecione a ordem pela qual os modelos serão listados"),
                       {"Regressão", "Estimativa"}, o.SeleMod ? 1 : 0);
    m_pCoeficientes = combo(opcoes, QStringLiteral("Coeficientes"), QStringLiteral("Método de cálculo"),
                            {"Mínimos Quadrados", "Máxima Verossimilhança"}, o.MQ_MV ? 0 : 1);
    m_pNumeroModelos = static_cast<CProperty_Number*>(opcoes->AddChildItem(new CProperty_Number(
        QStringLiteral("Número de modelos"), QStringLiteral("Limita o número máximo de modelos a serem exibidos."),
        o.neModelos, 0)));
    m_pNumeroModelos->ClearModified();
    // Shown for the user's orientation; the search ranks by correlation.
    m_pClassificacao = combo(opcoes, QStringLiteral("Classificação"),
                             QStringLiteral("Selecione a opção de classificação dos modelos."), {"R2", "CR", "F"}, 0);
    opcoes->Expand();

    kit::PropertyGridItem* dependente = m_propriedades->AddCategory(QStringLiteral("Variável Dependente"));
    dependente->SetDescription(QStringLiteral("Relações com a variável dependente."));
    int categoria = 0;
    if (dep >= 0 && dep < vars.Unitario.size())
        categoria = vars.Unitario[dep] != 0 ? 1 : 2;
    m_pCategoria = combo(dependente, QStringLiteral("Categoria"),
                         QStringLiteral("Informe se os valores da variável dependente foram obtidos com base em "
                                        "operaçoes com uma variável independente"),
                         {"Não se aplica", "Unitário", "Total"}, categoria);
    m_pVariavelBase = static_cast<CProperty_ComboVarVinc*>(dependente->AddChildItem(new CProperty_ComboVarVinc(
        vars, QStringLiteral("Variável base"), QStringLiteral("Selecione a variável vinculada à variável dependente"))));
    // The items of this property are numbered like the grid rows, so the linked variable's index
    // is turned into its row before being checked.
    if (dep >= 0 && dep < vars.VarVinculada.size()) {
        const int vinc = vars.VarVinculada[dep];
        for (size_t r = 0; r < m_variaveis.size(); ++r)
            if (m_variaveis[r] == vinc)
                m_pVariavelBase->SetCheck(int(r), true);
    }
    m_pVariavelBase->ClearModified();
    dependente->Expand();

    // Taken after all initial values are set, as these are what Alterado compares with. A property
    // added here later needs an entry too, or only its modified flag will reveal a change.
    m_carregados.clear();
    for (const kit::PropertyGridItem* item : {m_pTipo, static_cast<kit::PropertyGridItem*>(m_pTransformacoes), m_pSelecao,
                                              m_pCoeficientes, static_cast<kit::PropertyGridItem*>(m_pNumeroModelos),
                                              m_pCategoria, static_cast<kit::PropertyGridItem*>(m_pVariavelBase)})
        m_carregados.emplace_back(item, item->GetValue());

    PreencherGrade();
    m_bGuarda = false;
    m_grade->setFocus(Qt::OtherFocusReason);
    return false;
}

// Needs m_variaveis and m_nLinhaDependente, which OnInitDialog works out first.
void CFitRLDlg::PreencherGrade()
{
    CModeloVariaveis& vars = m_Modelo.Variaveis;
    m_grade->DeleteAllColumns();
    m_grade->InsertColumn(colVariavel, QStringLiteral("Variável"), 160);
    m_grade->InsertColumn(colTransformacao, QStringLiteral("Transformação"), 104, kit::GridCellKind::Combo);
    m_grade->InsertColumn(colRestricao, QStringLiteral("Restrição"), 70, kit::GridCellKind::Combo);
    m_grade->InsertColumn(colI, QStringLiteral("I"), 30, kit::GridCellKind::Check);
    m_grade->InsertColumn(colD, QStringLiteral("D"), 30, kit::GridCellKind::Check);
    QStringList transf;
    for (const char* t : kTransformacoes)
        transf << QString::fromUtf8(t);
    m_grade->SetColumnOptions(colTransformacao, transf);
    m_grade->SetColumnOptions(colRestricao, {QStringLiteral("( + )"), QStringLiteral("( - )")});
    m_grade->SetColumnReadOnly(colVariavel, true);
    m_grade->SetRowCount(int(m_variaveis.size()));
    for (size_t r = 0; r < m_variaveis.size(); ++r) {
        const int v = m_variaveis[r];
        const int row = int(r);
        m_grade->SetItemText(row, colVariavel, QString::fromStdWString(vars.Nome[size_t(v)]));
        const int t = v < vars.TransformacaoRL.size() ? vars.TransformacaoRL[v] : 0;
        // A code outside 0 to 7 is shown as "Auto".
        m_grade->SetItemCombo(row, colTransformacao, t >= 0 && t <= 7 ? t : 0);
        // Any value other than zero selects the second choice, "( - )"; a variable with no entry
        // gets the first.
        m_grade->SetItemCombo(row, colRestricao, v < vars.Crescimento.size() && vars.Crescimento[v] != 0 ? 1 : 0);
        const bool dependente = row == m_nLinhaDependente;
        m_grade->SetItemCheck(row, colI, !dependente && v < vars.Habilitada.size() && vars.Habilitada[v] != 0);
        m_grade->SetItemCheck(row, colD, dependente);
        auto* i = new CExtGridCellCheckBoxEx(m_grade, row, colI);
        i->SetOwnerWnd(this);
        i->SetNotifyIds(row + 100, kCheckI);
        auto* d = new CExtGridCellCheckBoxEx(m_grade, row, colD);
        d->SetOwnerWnd(this);
        d->SetNotifyIds(row + 300, kCheckD);
    }
}

// The guard covers the whole of OnCheck, which sets ticks itself: a notice raised by those changes
// is dropped instead of starting another round.
void CFitRLDlg::OnNotificacao(int mensagem, qint64 primeiro, qint64 segundo)
{
    if (mensagem != CExtGridCellCheckBoxEx::kMensagem || m_bGuarda)
        return;
    m_bGuarda = true;
    OnCheck(int(primeiro), int(segundo));
    m_bGuarda = false;
}

void CFitRLDlg::OnCheck(int codigo, int numero)
{
    if (codigo == kCheckI) {
        const int row = numero - 100;
        if (row >= 0 && row < m_grade->GetRowCount() && m_grade->GetItemCheck(row, colI))
            m_grade->SetItemCheck(row, colD, false);
    } else if (codigo == kCheckD) {
        const int row = numero - 300;
        if (row < 0 || row >= m_grade->GetRowCount())
            return;
        if (m_grade->GetItemCheck(row, colD))
            m_grade->SetItemCheck(row, colI, false);
        if (m_nLinhaDependente >= 0 && m_nLinhaDependente != row)
            m_grade->SetItemCheck(m_nLinhaDependente, colD, false);
        m_nLinhaDependente = row;
    }
}

// A property counts as changed if it is flagged as modified or its value differs from the one
// loaded. One without a recorded value is judged by the flag alone.
bool CFitRLDlg::Alterado(const kit::PropertyGridItem* item) const
{
    if (item->IsModified())
        return true;
    for (const auto& [carregado, valor] : m_carregados)
        if (carregado == item)
            return item->GetValue() != valor;
    return false;
}

void CFitRLDlg::OnOK()
{
    // Every choice goes into a copy; the model changes only when all checks pass.
    CModelo copia = m_Modelo;
    CModeloVariaveis& vars = copia.Variaveis;
    int contadas = 0;
    int dependentes = 0;
    int dependente = -1;
    for (size_t r = 0; r < m_variaveis.size(); ++r) {
        const int v = m_variaveis[r];
        const int row = int(r);
        // A cell with no choice gives a negative number, which is stored as 0, "Auto".
        if (v < vars.TransformacaoRL.size())
            vars.TransformacaoRL[v] = std::max(0, m_grade->GetItemCombo(row, colTransformacao));
        const int restricao = m_grade->GetItemCombo(row, colRestricao);
        if (restricao >= 0 && v < vars.Crescimento.size())
            vars.Crescimento[v] = restricao;
        // Either tick enables the variable; contadas includes the dependent one.
        int habilitada = 0;
        if (m_grade->GetItemCheck(row, colI)) {
            habilitada = 1;
            ++contadas;
        }
        if (m_grade->GetItemCheck(row, colD)) {
            habilitada = 1;
            ++contadas;
            ++dependentes;
            dependente = v;
        }
        if (v < vars.Habilitada.size())
            vars.Habilitada[v] = habilitada;
    }
    // A regression needs the dependent variable and at least one other.
    if (contadas < 2) {
        fw::AfxMessageBox(QStringLiteral("Número de variáveis insuficiente!"));
        return;
    }
    // From here on dependente is a valid index, which is why the tests below check only the upper
    // bound.
    if (dependentes != 1) {
        fw::AfxMessageBox(QStringLiteral("A variável dependente não está habilitada!"));
        return;
    }
    // The ticks hold as the user left them, the former dependent's too.
    const Eigen::VectorXi marcadas = vars.Habilitada;
    // The call can itself change Habilitada, so the ticks are compared afterwards; if they differ
    // they are put back and the dependent variable is set once more over them.
    copia.DefinirDependente(dependente);
    if (vars.Habilitada != marcadas) {
        vars.Habilitada = marcadas;
        copia.DefinirDependente(dependente);
    }

    COpcoesCalculoRL& o = copia.OpcoesRL;
    if (Alterado(m_pNumeroModelos)) {
        const double n = m_pNumeroModelos->GetDouble();
        // Written as a negation so that a value that is not a number is refused too.
        if (!(n > 1 && n < 10000)) {
            fw::AfxMessageBox(QStringLiteral("Número de modelos inadequado !"));
            // The property returns to the model's number and is marked unmodified, so the refused
            // value is not taken up by the next attempt.
            m_pNumeroModelos->ResetValue();
            m_pNumeroModelos->SetDouble(m_Modelo.OpcoesRL.neModelos);
            m_pNumeroModelos->ClearModified();
            return;
        }
        o.neModelos = int(std::lround(n));
    }
    // An untouched property leaves its option as the model had it. The choices 0 and 1 are stored
    // as methods 1 and 2.
    if (Alterado(m_pTipo))
        o.Metodo = m_pTipo->GetCurrentIndex() + 1;
    if (Alterado(m_pSelecao))
        o.SeleMod = m_pSelecao->GetCurrentIndex() == 1;
    if (Alterado(m_pCoeficientes))
        o.MQ_MV = m_pCoeficientes->GetCurrentIndex() == 0;
    // The first two entries are always on and have no check box; the six check boxes fill entries
    // 2 to 7.
    o.Transformacoes[0] = true;
    o.Transformacoes[1] = true;
    if (Alterado(m_pTransformacoes))
        for (int c = 0; c < 6; ++c)
            o.Transformacoes[c + 2] = m_pTransformacoes->GetCheck(c);
    if (Alterado(m_pVariavelBase) && dependente < vars.VarVinculada.size()) {
        // With nothing checked the link stays at -1, none. Otherwise the first checked item is a
        // row, turned back into a variable: where the rows stand for variables 0 and 2, item 1
        // stores 2.
        vars.VarVinculada[dependente] = -1;
        const std::vector<qint64> marcadas = m_pVariavelBase->GetCheckedData();
        if (!marcadas.empty() && marcadas.front() >= 0 && size_t(marcadas.front()) < m_variaveis.size())
            vars.VarVinculada[dependente] = m_variaveis[size_t(marcadas.front())];
    }
    if (Alterado(m_pCategoria) && dependente < vars.Unitario.size()) {
        // Indexed by the choice: "Não se aplica" is stored as -1, "Unitário" as 1 and "Total" as
        // 0.
        static const int unitario[] = {-1, 1, 0};
        const int c = m_pCategoria->GetCurrentIndex();
        if (c >= 0 && c < 3)
            vars.Unitario[dependente] = unitario[c];
    }

    if (!VerificarDados(copia))
        return;
    m_Modelo = copia;
    // The data must point at the lasting model, not at the copy, which ends with this method; the
    // statistics are then computed again from it.
    m_Dados.Modelo = &m_Modelo;
    m_Dados.CalcularEstatisticasVariaveis();
    EndDialog(fw::IDOK);
}

// Tests the data the copied model would yield: there must be rows, no constant column and no
// nearly collinear pair. A failure is explained in the warning line under the grids and keeps the
// dialog open.
bool CFitRLDlg::VerificarDados(CModelo& copia)
{
    CModelo* original = m_Dados.Modelo;
    m_Dados.Modelo = &copia;
    const int ok = m_Dados.CalcularEstatisticasVariaveis();
    const Eigen::MatrixXd dados = m_Dados.Dados;
    // Restored before any of the returns, so that the data object is never left pointing at the
    // caller's temporary copy.
    m_Dados.Modelo = original;
    if (!ok || dados.rows() == 0) {
        m_aviso->SetMarkupText(aviso(QStringLiteral("Número de variáveis insuficiente!")));
        return false;
    }
    // The columns of the data follow the copy's enabled variables, so the copy, not the original
    // model, translates a column into a name.
    auto nome = [&](int k) {
        const int v = copia.EnabledToVarIndex(k);
        return v >= 0 && size_t(v) < copia.Variaveis.Nome.size() ? QString::fromStdWString(copia.Variaveis.Nome[size_t(v)])
                                                                 : QString();
    };
    // Comes before the correlations, since a column with no variance has no defined correlation.
    // The test for zero rows above is needed here, because Eigen cannot take the maximum of an
    // empty column.
    for (Eigen::Index k = 0; k < dados.cols(); ++k) {
        if (dados.col(k).maxCoeff() == dados.col(k).minCoeff()) {
            m_aviso->SetMarkupText(aviso(QStringLiteral("A variável %1 é constante!").arg(nome(int(k)))));
            return false;
        }
    }
    Eigen::MatrixXd r, autovetores;
    Eigen::VectorXd autovalores;
    // The correlations are what matters here; the eigen-solution's convergence does not.
    CalcularPCA(dados, r, autovetores, autovalores, 'R');
    bool colineares = false;
    for (Eigen::Index i = 0; i < r.rows(); ++i) {
        for (Eigen::Index j = 0; j < r.cols(); ++j) {
            // The limit is 0.99 in either direction: 0.995 and -0.995 are refused, 0.98 passes.
            // The diagonal is skipped, as a variable always correlates fully with itself.
            if (i != j && (r(i, j) >= 0.99 || r(i, j) <= -0.99)) {
                m_aviso->SetMarkupText(aviso(
                    QStringLiteral("As variáveis %1 e %2 são 100% colineares!").arg(nome(int(i)), nome(int(j)))));
                colineares = true;
                // Ends the inner loop only, so when several pairs reach the limit the warning left
                // showing is that of the last row with one.
                break;
            }
        }
    }
    return !colineares;
}
