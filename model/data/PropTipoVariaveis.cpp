/*
 * Shows the model's variables in a grid, numeric and text ones apart, and lets the user set each
 * one's class, description, distribution and decimal places. montar copies the variables from
 * m_pFolha into m_variaveis, mostrar loads the selected one into the controls on the right, and
 * their handlers write edits back to that copy. gravar moves the changed entries to m_pFolha when
 * the page is left or applied. A signature taken by montar tells whether the variables are still
 * the ones the grid was built from.
 */
#include "PropTipoVariaveis.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "widgets/Icons.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertySheet.h"
#include "widgets/SpinEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Order matters: montar gives each name its position plus one as the stored class, so
// "Quantitativa" is 1 and "Dependente" is 7. The position also picks the icon.
const char* const kNomesNumericas[] = {"Quantitativa",        "Qualitativa (Códigos Alocados)",
                                       "Proxy",               "Dicotomica",
                                       "Codificação Binária", "Códigos Ajustados",
                                       "Dependente"};

}  // namespace

CPropTipoVariaveis::CPropTipoVariaveis(QWidget* parent) : kit::PropertyPage(IDD, 0, parent)
{
    setWindowTitle(QStringLiteral("Análise preliminar das variáveis"));
    auto* layout = new QHBoxLayout(this);
    m_pLista = new kit::PropertyGrid(this);
    setControlId(m_pLista, IDC_LISTA);
    m_pLista->ShowHeader(QStringLiteral("Variável"), QStringLiteral("Tipo"));
    m_pLista->SetMarkModified(true);
    m_pLista->ShowToolBar(false);
    m_pLista->ShowHelp(false);
    layout->addWidget(m_pLista, 3);

    auto* direita = new QVBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Descrição das variáveis"), this);
    m_pDescricao = new QPlainTextEdit(this);
    m_pDescricao->setTabChangesFocus(true);
    setControlId(m_pDescricao, IDC_DESCRICAO);
    rotulo->setBuddy(m_pDescricao);
    direita->addWidget(rotulo);
    direita->addWidget(m_pDescricao, 1);
    auto* quadro = new QGroupBox(QStringLiteral("Distribuição dos Dados"), this);
    auto* qLayout = new QVBoxLayout(quadro);
    m_pDiscreta = new QRadioButton(QStringLiteral("Discreta"), quadro);
    m_pContinua = new QRadioButton(QStringLiteral("Contínua"), quadro);
    setControlId(m_pDiscreta, IDC_DISCRETA);
    setControlId(m_pContinua, IDC_CONTINUA);
    qLayout->addWidget(m_pDiscreta);
    qLayout->addWidget(m_pContinua);
    direita->addWidget(quadro);
    auto* linha = new QHBoxLayout;
    auto* rotuloDec = new QLabel(QStringLiteral("Casas Decimais"), this);
    m_pDecimais = new kit::SpinEdit(this);
    m_pDecimais->setRange(0, 9);
    m_pDecimais->setAlignment(Qt::AlignCenter);
    setControlId(m_pDecimais, IDC_DECIMAIS);
    rotuloDec->setBuddy(m_pDecimais);
    linha->addWidget(rotuloDec);
    linha->addWidget(m_pDecimais);
    linha->addStretch(1);
    direita->addLayout(linha);
    layout->addLayout(direita, 2);

    connect(m_pLista, &kit::PropertyGrid::selectionChanged, this, [this](kit::PropertyGridItem* item) { mostrar(item); });
    // Only flags the entry; the chosen class stays in the grid item until gravar reads it from
    // there.
    connect(m_pLista, &kit::PropertyGrid::valueChanged, this, [this](kit::PropertyGridItem* item) {
        for (Variavel& v : m_variaveis)
            if (v.item == item)
                v.alterada = v.classeAlterada = true;
        SetModified(true);
    });
    // Like the two handlers below, this one ignores changes made while mostrar loads the controls,
    // which would otherwise count as edits of the selected variable.
    connect(m_pDecimais, &QSpinBox::valueChanged, this, [this](int d) {
        Variavel* v = selecionada();
        if (m_bMostrando || !v || !v->numerica)
            return;
        v->decimais = d;
        v->alterada = true;
        SetModified(true);
    });
    connect(m_pDescricao, &QPlainTextEdit::textChanged, this, [this] {
        Variavel* v = selecionada();
        if (m_bMostrando || !v)
            return;
        v->descricao = m_pDescricao->toPlainText();
        // The grid item holds its own description, set in montar, so it has to follow each edit.
        v->item->SetDescription(v->descricao);
        v->alterada = true;
        SetModified(true);
    });
    // Switching buttons emits toggled twice, once for the button going off and once for the one
    // coming on. Only the latter is used: going from Discreta to Contínua stores 1 once.
    for (QRadioButton* b : {m_pContinua, m_pDiscreta}) {
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            Variavel* v = selecionada();
            if (m_bMostrando || !on || !v || !v->numerica)
                return;
            v->continua = b == m_pContinua ? 1 : 0;
            v->alterada = true;
            SetModified(true);
        });
    }
}

CPropTipoVariaveis::~CPropTipoVariaveis() = default;

bool CPropTipoVariaveis::OnInitDialog()
{
    kit::PropertyPage::OnInitDialog();
    m_pLista->setFocus(Qt::OtherFocusReason);
    return true;
}

// One text per variable, made of name, type and class joined by the control character 0x1F, which
// keeps the three parts apart. A missing type or class counts as 0. Descriptions, decimals and
// distribution are left out, so a change in those alone does not cause a rebuild.
QStringList CPropTipoVariaveis::assinatura() const
{
    QStringList s;
    if (!m_pFolha)
        return s;
    const CModeloVariaveis& v = m_pFolha->Variaveis;
    for (size_t i = 0; i < v.Nome.size(); ++i)
        s << QString::fromStdWString(v.Nome[i]) + QChar(0x1F) +
                 QString::number(int(i) < v.Tipo.size() ? v.Tipo[int(i)] : 0) + QChar(0x1F) +
                 QString::number(int(i) < v.Classificacao.size() ? v.Classificacao[int(i)] : 0);
    return s;
}

// Rebuilds grid and copy from scratch, dropping edits not yet written. Entry i of m_variaveis
// stays variable i of the model although the grid splits them into two categories; gravar and
// Propriedade rely on that.
void CPropTipoVariaveis::montar()
{
    m_pLista->ResetContent();
    m_variaveis.clear();
    m_assinatura = assinatura();
    if (!m_pFolha)
        return;
    const CModeloVariaveis& vars = m_pFolha->Variaveis;
    kit::PropertyGridItem* numericas = m_pLista->AddCategory(QStringLiteral("Variáveis Numéricas"));
    kit::PropertyGridItem* textos = m_pLista->AddCategory(QStringLiteral("Variáveis Alfanuméricas"));
    const int n = int(vars.Nome.size());
    m_variaveis.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        Variavel& v = m_variaveis[size_t(i)];
        // Type 2 is text; any other type, or none stored, is treated as numeric.
        v.numerica = !(i < vars.Tipo.size() && vars.Tipo[i] == 2);
        v.decimais = v.numerica && i < vars.Decimais.size() ? vars.Decimais[i] : 0;
        v.continua = v.numerica && i < vars.Continua.size() ? vars.Continua[i] : 0;
        v.descricao = size_t(i) < vars.Descricao.size() ? QString::fromStdWString(vars.Descricao[size_t(i)]) : QString();
        auto* item = new kit::PropertyGridItem(QString::fromStdWString(vars.Nome[size_t(i)]));
        item->SetFlags(kit::PropertyGridItem::HasComboButton);
        item->SetDescription(v.descricao);
        item->SetItemData(i);
        if (v.numerica) {
            for (int k = 0; k < 7; ++k)
                item->AddConstraint(QString::fromUtf8(kNomesNumericas[k]), k + 1,
                                    kit::imageListIcon(modeldata::IMG_LISTA, k));
            const int c = i < vars.Classificacao.size() ? vars.Classificacao[i] : 1;
            // A class outside 1 to 7 is shown as 1, so a stored 0 or 9 appears as "Quantitativa";
            // gravar leaves the stored value alone unless the class is changed.
            item->SetCurrentData(c >= 1 && c <= 7 ? c : 1);
            numericas->AddChildItem(item);
        } else {
            // Text variables have a single choice, 8, which gravar never writes to the model.
            item->AddConstraint(QStringLiteral("Texto"), 8, kit::imageListIcon(modeldata::IMG_LISTA, 7));
            item->SetCurrentIndex(0);
            textos->AddChildItem(item);
        }
        v.item = item;
    }
    m_pLista->ExpandAll();
    // Numeric variables come first; with no variables at all this is null and mostrar empties and
    // disables the controls.
    kit::PropertyGridItem* primeiro =
        numericas->GetChildCount() > 0 ? numericas->GetChild(0) : (textos->GetChildCount() > 0 ? textos->GetChild(0) : nullptr);
    if (primeiro)
        primeiro->Select();
    mostrar(primeiro);
}

// Finds the entry behind the selected row, or null when a category row is selected, since
// categories have no entry. The pointer lasts only until montar refills the vector.
CPropTipoVariaveis::Variavel* CPropTipoVariaveis::selecionada()
{
    kit::PropertyGridItem* item = m_pLista->GetSelectedItem();
    for (Variavel& v : m_variaveis)
        if (v.item == item)
            return &v;
    return nullptr;
}

// Takes the variable's index in the model, not its row in the grid, and gives null outside the
// range.
kit::PropertyGridItem* CPropTipoVariaveis::Propriedade(int variavel) const
{
    return variavel >= 0 && variavel < int(m_variaveis.size()) ? m_variaveis[size_t(variavel)].item : nullptr;
}

// Loads one variable into the controls, with m_bMostrando raised so that their change signals are
// not taken for edits. A category row or null clears and disables them.
void CPropTipoVariaveis::mostrar(kit::PropertyGridItem* item)
{
    m_bMostrando = true;
    const Variavel* v = nullptr;
    for (const Variavel& x : m_variaveis)
        if (x.item == item)
            v = &x;
    const bool numerica = v && v->numerica;
    m_pDescricao->setEnabled(v != nullptr);
    m_pDescricao->setPlainText(v ? v->descricao : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{m_pDecimais, m_pContinua, m_pDiscreta})
        w->setEnabled(numerica);
    // The spin box stops at 9, so a stored 12 shows as 9 while the entry keeps 12 until the user
    // changes it. A text variable shows 0 and Discreta, both disabled.
    m_pDecimais->setValue(numerica ? v->decimais : 0);
    (numerica && v->continua ? m_pContinua : m_pDiscreta)->setChecked(true);
    m_bMostrando = false;
}

bool CPropTipoVariaveis::OnSetActive()
{
    // Built again whenever the variables changed since (page 2 applied another list).
    if (m_variaveis.empty() || assinatura() != m_assinatura)
        montar();
    if (GetSheet() && GetSheet()->GetLook() == kit::PropertySheet::Wizard)
        GetSheet()->SetWizardButtons(kit::PropertySheet::ButtonBack | kit::PropertySheet::ButtonNext);
    return kit::PropertyPage::OnSetActive();
}

// Writes by position, so it gives up when the signature no longer matches: after another list was
// applied, entry 2 might be a different variable. The signature is taken again at the end because
// a new class alters it; otherwise the next OnSetActive would rebuild the grid for the page's own
// change.
void CPropTipoVariaveis::gravar()
{
    if (!m_pFolha || assinatura() != m_assinatura)
        return;
    CModeloVariaveis& vars = m_pFolha->Variaveis;
    for (size_t i = 0; i < m_variaveis.size(); ++i) {
        Variavel& v = m_variaveis[i];
        const int k = int(i);
        // Only what the user changed: a value the list cannot show (a classification outside
        // 1 to 7, say) stays as it was when the page was only looked at.
        if (!v.alterada && !v.item->IsModified())
            continue;
        vars.Descricao[i] = v.descricao.toStdWString();
        if (v.numerica) {
            // Checked apart from the other fields: editing just the description of a variable
            // whose class is 9, shown as 1, must not turn the 9 into 1.
            if (v.classeAlterada || v.item->IsModified())
                vars.Classificacao[k] = int(v.item->GetCurrentData().value_or(vars.Classificacao[k]));
            vars.Decimais[k] = v.decimais;
            vars.Continua[k] = v.continua;
        }
        // Both marks are cleared so that the next call skips this entry until it is edited again.
        v.alterada = v.classeAlterada = false;
        v.item->ClearModified();
    }
    // What was written is what the list shows now.
    m_assinatura = assinatura();
}

bool CPropTipoVariaveis::OnKillActive()
{
    // Leaving the page (Next, another page) keeps what the user set, in every look.
    gravar();
    return kit::PropertyPage::OnKillActive();
}

bool CPropTipoVariaveis::OnApply()
{
    gravar();
    SetModified(false);
    return true;
}

// Any answer but OK returns -1 before the base class handles the step.
int CPropTipoVariaveis::OnWizardBack()
{
    if (fw::AfxMessageBox(QStringLiteral("As informações fornecidas serão perdidas. Deseja continuar ?"),
                          fw::MB_OKCANCEL | fw::MB_ICONQUESTION) != fw::IDOK)
        return -1;
    return kit::PropertyPage::OnWizardBack();
}
