#include "FrmUP.h"

#include "PageTables.h"

#include "app/QuoralApp.h"
#include "app/ShellWindows.h"
#include "db/LaudoListas.h"
#include "db/LookupHelpers.h"
#include "db/TextHelpers.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "grids/DataComboBox.h"
#include "grids/Mascaras.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/Icons.h"
#include "widgets/MaskEdit.h"
#include "widgets/NumberEdit.h"
#include "widgets/PropertySheet.h"
#include "platform/database/WriteRefusal.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QChar separadorMilhar()
{
    if (CQuoralApp* app = CQuoralApp::instance(); app && !app->m_strThousandSep.isEmpty())
        return app->m_strThousandSep.at(0);
    return u'.';
}

QGridLayout* gridOf(QWidget* w)
{
    return w && w->parentWidget() ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
}

// A label in the pages' plain font.
QLabel* rotulo(const QString& text, QWidget* parent, const QFont& font, bool wrap = true)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(wrap);
    return l;
}

// A computed or shown-only value: read-only, reached by the mouse but not by Tab, and grey like
// the page behind it, so that it does not look like a field to type in.
void somenteLeitura(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(true);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setReadOnly(true);
    else
        return;
    w->setFocusPolicy(Qt::ClickFocus);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    w->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pages

bool CFrmUPPage::OnKillActive()
{
    if (m_savesOnLeave)
        SalvarDados();
    return CTablePage::OnKillActive();
}

void CFrmUPPage::AfterBuild(QGridLayout*)
{
    // Long labels wrap instead of widening the page.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text().size() > 30)
            l->setWordWrap(true);
    // A "Sim" box sits at the right of the question it answers.
    for (const laudo::Pergunta& p : laudo::kPerguntas) {
        auto* box = qobject_cast<QCheckBox*>(control(p.id));
        QGridLayout* grid = gridOf(box);
        if (!grid)
            continue;
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
        grid->removeWidget(box);
        auto* line = new QWidget(box->parentWidget());
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        QLabel* question = rotulo(QString::fromUtf8(p.texto), line, box->font());
        question->setBuddy(box);
        h->addWidget(question, 1);
        box->setParent(line);
        h->addWidget(box);
        grid->addWidget(line, row, column, rowSpan, columnSpan);
    }
}

bool CFrmUPPage::FillList(const forms::FieldDef& field, CDataComboBox& box)
{
    const LaudoListQuery q = LaudoLookupList(QString::fromUtf8(field.sql), int(g_TipoImovelAtual));
    return !q.isValid()
        || box.FillFromQuery(m_conn, q.sql, QString::fromUtf8(field.textColumn), QStringLiteral("Id"), sql::adCmdText,
                             q.params);
}

void CFrmUPPage::Tabela(int, const std::vector<const char*>& columns, const std::vector<const char*>& rows,
                        const std::vector<std::vector<int>>& cells)
{
    QGridLayout* grid = nullptr;
    for (const auto& r : cells)
        for (int id : r)
            if (!grid && id >= 0)
                grid = gridOf(control(id));
    if (!grid)
        return;
    QWidget* frame = grid->parentWidget();
    const QFont font = control(cells[0][0])->font();
    for (const auto& r : cells)
        for (int id : r)
            if (id >= 0)
                grid->removeWidget(control(id));
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        QLabel* h = rotulo(QString::fromUtf8(columns[c]), frame, font);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, int(c) + 1);
        grid->setColumnStretch(int(c) + 1, 1);
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
        QLabel* l = rotulo(QString::fromUtf8(rows[r]), frame, font);
        grid->addWidget(l, int(r) + 1, 0);
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            if (cells[r][c] >= 0) {
                // A cell has no label of its own: a refusal names it by its row and column.
                if (auto* number = qobject_cast<kit::NumberEdit*>(control(cells[r][c])); number && c < columns.size())
                    number->SetFieldName(QStringLiteral("%1 - %2").arg(QString::fromUtf8(rows[r]).trimmed(),
                                                                       QString::fromUtf8(columns[c]).trimmed()));
                grid->addWidget(control(cells[r][c]), int(r) + 1, int(c) + 1);
                if (c == 0 || cells[r][c - 1] < 0)
                    l->setBuddy(control(cells[r][c]));
            }
    }
}

void CFrmUPPage::StoreText(int ordinal, QString text)
{
    // The edits stop at the column's length; a masked text is kept inside it here.
    const int chars = forms::ColumnChars(*m_pRecord, ordinal);
    if (text.size() > chars)
        text.truncate(chars);
    m_pRecord->SetColumnValue(std::size_t(ordinal), text);
}

bool CFrmUPPage::SaveField(const forms::FieldDef& field, forms::CFieldEditor& editor)
{
    switch (field.kind) {
    case forms::Kind::Check:
        // The database's own true, as the record form's new rows hold it.
        m_pRecord->SetColumnValue(std::size_t(field.ordinal),
                                  static_cast<QCheckBox*>(editor.widget())->isChecked() ? -1 : 0);
        return true;
    case forms::Kind::Text:
    case forms::Kind::Memo: StoreText(field.ordinal, editor.value().toString()); return true;
    default: return false;
    }
}

double CFrmUPPage::Numero(int id) const
{
    auto* e = qobject_cast<QLineEdit*>(control(id));
    return e ? TextToDouble(e->text(), separadorMilhar()) : 0.0;
}

void CFrmUPPage::Definir(int id, double value)
{
    if (qobject_cast<kit::CurrencyEdit*>(control(id)))
        value = fw::roundDecimals(value, 2);
    if (forms::CFieldEditor* ed = editor(id)) {
        ed->setValue(value);
        ed->setChanged(true);
    } else if (auto* e = qobject_cast<kit::NumberEdit*>(control(id))) {
        e->SetValue(value);
    }
}

void CFrmUPPage::AoAlterar(int id, std::function<void()> handler)
{
    if (auto* e = qobject_cast<kit::NumberEdit*>(control(id)))
        connect(e, &kit::NumberEdit::valueEdited, this, [handler = std::move(handler)] { handler(); });
}

// Page 1 --------------------------------------------------------------------------------------

CFrmUP_AbasFrm_Page1::CFrmUP_AbasFrm_Page1() : CFrmUPPage(laudo::kPagina1) {}

namespace {
const struct {
    int id;
    mascaras::Mascara mascara;
} kMascaras[] = {{4422, mascaras::kOS}, {4392, mascaras::kCPF}, {4390, mascaras::kCNPJ}};
}

void CFrmUP_AbasFrm_Page1::AfterBuild(QGridLayout* pageLayout)
{
    CFrmUPPage::AfterBuild(pageLayout);
    for (const auto& m : kMascaras)
        if (auto* e = qobject_cast<kit::MaskEdit*>(control(m.id)))
            e->SetEditMask(m.mascara.mascara(), m.mascara.modelo(), QString());
}

void CFrmUP_AbasFrm_Page1::AfterLoad()
{
    // The masks are filled from the stored digits alone, so no stored literal shifts them.
    for (const auto& m : kMascaras) {
        auto* e = qobject_cast<kit::MaskEdit*>(control(m.id));
        const forms::FieldDef* f = nullptr;
        for (const auto& d : definition().fields)
            if (d.id == m.id)
                f = &d;
        if (!e || !f)
            continue;
        QString digits;
        for (QChar c : m_pRecord->GetColumnValue(std::size_t(f->ordinal)).toString())
            if (c.isDigit())
                digits += c;
        const QSignalBlocker block(e);
        e->SetMaskedText(digits);
    }
}

bool CFrmUP_AbasFrm_Page1::SaveField(const forms::FieldDef& field, forms::CFieldEditor& editor)
{
    auto* e = qobject_cast<kit::MaskEdit*>(editor.widget());
    if (!e)
        return CFrmUPPage::SaveField(field, editor);
    const QString typed = e->GetMaskedText();
    if (field.id == 4422) {
        // The O.S. keeps its literals but never the mask's empty places; with no digit typed it
        // is empty, never the bare mask.
        bool anyDigit = false;
        for (QChar c : typed)
            anyDigit = anyDigit || c.isDigit();
        StoreText(field.ordinal, anyDigit ? mascaras::TextoPreenchido(e->GetDisplayText()) : QString());
    } else {
        StoreText(field.ordinal, typed);
    }
    return true;
}

// Page 2 --------------------------------------------------------------------------------------

CFrmUP_AbasFrm_Page2::CFrmUP_AbasFrm_Page2() : CFrmUPPage(laudo::kPagina2) {}

void CFrmUP_AbasFrm_Page2::AfterBuild(QGridLayout* pageLayout)
{
    CFrmUPPage::AfterBuild(pageLayout);
    // The region's three frames sit in one frame of their own, titled as theirs are.
    QWidget* usos = GetDlgItem(4247);
    QWidget* infra = GetDlgItem(4234);
    QWidget* servicos = GetDlgItem(4243);
    if (!usos || !infra || !servicos)
        return;
    auto* regiao = new QGroupBox(QStringLiteral("Caracterização da Região"), this);
    setControlId(regiao, 4242);
    regiao->setFont(usos->font());
    regiao->setPalette(usos->palette());
    // Tight inside: the form keeps its designed width.
    auto* grade = new QGridLayout(regiao);
    grade->setContentsMargins(1, 2, 1, 2);
    grade->setHorizontalSpacing(2);
    grade->setVerticalSpacing(pageLayout->verticalSpacing());
    for (QWidget* w : {usos, infra, servicos})
        pageLayout->removeWidget(w);
    grade->addWidget(usos, 0, 0);
    grade->addWidget(infra, 0, 1);
    grade->addWidget(servicos, 1, 0, 1, 2);
    pageLayout->addWidget(regiao, 0, 0, 2, 2);
    // Moved frames join the end of the focus chain: Tab follows the fields' order again.
    QWidget* anterior = nullptr;
    for (const forms::FieldDef& f : definition().fields) {
        QWidget* w = control(f.id);
        if (anterior && w)
            QWidget::setTabOrder(anterior, w);
        if (w)
            anterior = w;
    }
}

// Page 3 --------------------------------------------------------------------------------------

namespace {
constexpr int kEntradasArea[] = {4445, 4440, 4441, 4499, 4496, 4497, 4386};
}

CFrmUP_AbasFrm_Page3::CFrmUP_AbasFrm_Page3() : CFrmUPPage(laudo::kPagina3) {}

void CFrmUP_AbasFrm_Page3::AfterBuild(QGridLayout* pageLayout)
{
    CFrmUPPage::AfterBuild(pageLayout);
    Tabela(4300, {"Privativa (m²)", "de Uso Comum (m²)", "Total (m²)"},
           {"Unidade ", "Estacionamento", "Outros", "Total", "Áreas não Averbadas (m²)", "Somatório das Áreas (m²)"},
           {{4445, 4499, 4495},
            {4440, 4496, 4492},
            {4441, 4497, 4493},
            {4443, 4498, 4494},
            {-1, -1, 4386},
            {-1, -1, 4486}});
    for (int id : {4495, 4492, 4493, 4443, 4498, 4494, 4486})
        somenteLeitura(control(id));
    for (int id : kEntradasArea)
        AoAlterar(id, [this, id] { Somar(id); });
}

void CFrmUP_AbasFrm_Page3::Somar(int inputId)
{
    auto privativa = [this] { Definir(4443, Numero(4445) + Numero(4440) + Numero(4441)); };
    auto comum = [this] { Definir(4498, Numero(4499) + Numero(4496) + Numero(4497)); };
    auto geral = [this] {
        Definir(4494, Numero(4443) + Numero(4498));
        Definir(4486, Numero(4494) + Numero(4386));
    };
    switch (inputId) {
    case 4445: privativa(); Definir(4495, Numero(4445) + Numero(4499)); geral(); break;
    case 4440: privativa(); Definir(4492, Numero(4440) + Numero(4496)); geral(); break;
    case 4441: privativa(); Definir(4493, Numero(4441) + Numero(4497)); geral(); break;
    case 4499: comum(); Definir(4495, Numero(4445) + Numero(4499)); geral(); break;
    case 4496: comum(); Definir(4492, Numero(4440) + Numero(4496)); geral(); break;
    case 4497: comum(); Definir(4493, Numero(4441) + Numero(4497)); geral(); break;
    case 4386: Definir(4486, Numero(4494) + Numero(4386)); break;
    default: break;
    }
}

bool CFrmUP_AbasFrm_Page3::SalvarDados()
{
    // Totals follow their inputs even when the page is left without leaving the input edit.
    FinishTyping();
    if (isCreated()) {
        bool changed = false;
        for (int id : kEntradasArea)
            changed = changed || (editor(id) && editor(id)->isChanged());
        if (changed)
            for (int id : {4445, 4440, 4441, 4499, 4496, 4497})
                Somar(id);
    }
    return CFrmUPPage::SalvarDados();
}

// Page 4 --------------------------------------------------------------------------------------

namespace {
// The land, building and improvements products.
constexpr int kProdutos[3] = {4451, 4449, 4447};
} // namespace

CFrmUP_AbasFrm_Page4::CFrmUP_AbasFrm_Page4() : CFrmUPPage(laudo::kPagina4) {}

void CFrmUP_AbasFrm_Page4::AfterBuild(QGridLayout* pageLayout)
{
    CFrmUPPage::AfterBuild(pageLayout);
    QWidget* itemizada = control(4488)->parentWidget();
    for (int i = 0; i < 3; ++i) {
        m_produtos[i] = new kit::CurrencyEdit(15, 2, itemizada);
        setControlId(m_produtos[i], kProdutos[i]);
    }
    Tabela(4237, {"Terreno", "Edificação", "Benfeitorias"}, {"Área (m²)", "Valor unitário (R$/m²)", "Valor total (Produto)"},
           {{4488, 4395, 4387}, {4489, 4396, 4388}, {4451, 4449, 4447}});
    const QFont font = control(4488)->font();
    auto* grid = qobject_cast<QGridLayout*>(itemizada->layout());
    m_soma = new kit::CurrencyEdit(15, 2, itemizada);
    setControlId(m_soma, 4485);
    QLabel* somaRotulo = rotulo(QStringLiteral("Valor total=Somatório(Terreno+Edificação+Benfeitorias) R$"), itemizada, font);
    somaRotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(somaRotulo, 4, 0, 1, 3);
    grid->addWidget(m_soma, 4, 3);
    for (kit::NumberEdit* e : {m_produtos[0], m_produtos[1], m_produtos[2], m_soma}) {
        e->setFont(font);
        somenteLeitura(e);
    }
    somenteLeitura(control(4505));
    // The words of the value, below it; never stored.
    QWidget* avaliacao = control(4500)->parentWidget();
    auto* grid4212 = qobject_cast<QGridLayout*>(avaliacao->layout());
    m_extenso = new QPlainTextEdit(avaliacao);
    setControlId(m_extenso, 4527);
    m_extenso->setFont(font);
    m_extenso->setTabChangesFocus(true);
    m_extenso->setFixedHeight(48);
    QLabel* extensoRotulo = rotulo(QStringLiteral("Valor extenso"), avaliacao, font, false);
    extensoRotulo->setBuddy(m_extenso);
    grid4212->addWidget(extensoRotulo, 1, 0, Qt::AlignTop);
    grid4212->addWidget(m_extenso, 1, 1);

    AoAlterar(4500, [this] { AtualizarExtenso(); });
    for (int id : {4380, 4504})
        AoAlterar(id, [this] { CalcularValorGlobal(); });
    const int entradas[3][2] = {{4488, 4489}, {4395, 4396}, {4387, 4388}};
    for (int i = 0; i < 3; ++i)
        for (int id : entradas[i])
            AoAlterar(id, [this, i, entradas] {
                Definir(kProdutos[i], Numero(entradas[i][0]) * Numero(entradas[i][1]));
                CalcularSomaItemizada();
            });
}

void CFrmUP_AbasFrm_Page4::AfterLoad()
{
    auto v = [this](int id) { return editor(id)->value().toDouble(); };
    m_extenso->setPlainText(AmountInWords(v(4500)));
    Definir(kProdutos[0], v(4488) * v(4489));
    Definir(kProdutos[1], v(4395) * v(4396));
    Definir(kProdutos[2], v(4387) * v(4388));
    Definir(4485, m_produtos[0]->GetValue() + m_produtos[1]->GetValue() + m_produtos[2]->GetValue());
}

void CFrmUP_AbasFrm_Page4::CalcularValorGlobal()
{
    Definir(4505, Numero(4380) * Numero(4504));
}

void CFrmUP_AbasFrm_Page4::CalcularProdutos()
{
    Definir(kProdutos[0], Numero(4488) * Numero(4489));
    Definir(kProdutos[1], Numero(4395) * Numero(4396));
    Definir(kProdutos[2], Numero(4387) * Numero(4388));
}

void CFrmUP_AbasFrm_Page4::CalcularSomaItemizada()
{
    Definir(4485, Numero(4451) + Numero(4449) + Numero(4447));
}

void CFrmUP_AbasFrm_Page4::AtualizarExtenso()
{
    m_extenso->setPlainText(AmountInWords(Numero(4500)));
}

bool CFrmUP_AbasFrm_Page4::SalvarDados()
{
    FinishTyping();
    if (isCreated() && ((editor(4380) && editor(4380)->isChanged()) || (editor(4504) && editor(4504)->isChanged())))
        CalcularValorGlobal();
    return CFrmUPPage::SalvarDados();
}

// Pages 5 and 6 -------------------------------------------------------------------------------

CFrmUP_AbasFrm_Page5::CFrmUP_AbasFrm_Page5() : CFrmUPPage(laudo::kPagina5, false) {}

CFrmUP_AbasFrm_Page6::CFrmUP_AbasFrm_Page6() : CFrmUPPage(laudo::kPagina6) {}

// Page 7 --------------------------------------------------------------------------------------

CFrmUP_AbasFrm_Page7::CFrmUP_AbasFrm_Page7() : CFrmUPPage(laudo::kPagina7) {}

CFrmUP_AbasFrm_Page7::~CFrmUP_AbasFrm_Page7() = default;

void CFrmUP_AbasFrm_Page7::AfterBuild(QGridLayout* pageLayout)
{
    CFrmUPPage::AfterBuild(pageLayout);
    const struct {
        int list;
        int cpf, crea;
        const char* cpfLabel;
        const char* creaLabel;
    } rows[] = {{4040, 4518, 4520, "CPF do RT", "CREA do RT"}, {4039, 4517, 4519, "CPF do RL", "CREA do RL"}};
    QGridLayout* grid = nullptr;
    int lastRow = 0;
    for (const auto& r : rows) {
        CDataComboBox* box = list(r.list);
        grid = gridOf(box);
        if (!grid)
            continue;
        QWidget* frame = box->parentWidget();
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
        lastRow = std::max(lastRow, row);
        // Each box is wide enough for a whole CPF with its punctuation or a CREA with its region.
        auto add = [&](int id, const char* text, int col, const QString& cheio) {
            auto* e = new QLineEdit(frame);
            setControlId(e, id);
            e->setFont(box->font());
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(cheio) + 24);
            somenteLeitura(e);
            QLabel* l = rotulo(QString::fromUtf8(text), frame, box->font(), false);
            l->setBuddy(e);
            grid->addWidget(l, row, col);
            grid->addWidget(e, row, col + 1);
            grid->setColumnStretch(col + 1, 1);
            return e;
        };
        m_documentos[r.list] = {add(r.cpf, r.cpfLabel, 2, mascaras::kCPF.mascara()),
                                add(r.crea, r.creaLabel, 4, QStringLiteral("CREA-UF 0000000000"))};
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, id = r.list] { MostrarProfissional(id); });
    }
    if (grid) {
        QFont italic = control(4040)->font();
        italic.setItalic(true);
        QLabel* obs = rotulo(QStringLiteral("Obs.: RL - Representante legal da empresa e RT - Responsável Técnico"),
                             grid->parentWidget(), italic);
        setControlId(obs, 4349);
        grid->addWidget(obs, lastRow + 1, 0, 1, 6);
    }
    // The market observations take the whole width of their frame.
    if (auto* obsMercado = qobject_cast<QPlainTextEdit*>(control(4541))) {
        obsMercado->setTabChangesFocus(true);
        if (QGridLayout* g = gridOf(obsMercado)) {
            int row, column, rowSpan, columnSpan;
            g->getItemPosition(g->indexOf(obsMercado), &row, &column, &rowSpan, &columnSpan);
            g->removeWidget(obsMercado);
            g->addWidget(obsMercado, row, column, 1, 3);
        }
    }
}

bool CFrmUP_AbasFrm_Page7::FillList(const forms::FieldDef& field, CDataComboBox& box)
{
    // The technical responsibles (category 2) and the legal representatives (category 1).
    const LaudoListQuery q = LaudoProfessionalsList(field.id == 4040 ? 2 : 1);
    if (!box.FillFromQuery(m_conn, q.sql, QString::fromUtf8(field.textColumn), QStringLiteral("Id"), sql::adCmdText,
                           q.params))
        return false;
    TellProfessionalsApart(box);
    if (field.id != 4039)
        return true;
    // Read once: the CPF and CREA shown are those of the tab's first showing.
    try {
        m_rsProfissionais.Open(LaudoProfessionals().sql, connection(), sql::adOpenDynamic, sql::adLockOptimistic,
                               sql::adCmdText);
    } catch (const sql::Error& e) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível ler a lista de profissionais: %1.").arg(sql::failureReason(e)),
                          fw::MB_OK | fw::MB_ICONSTOP);
    }
    return true;
}

void CFrmUP_AbasFrm_Page7::MostrarProfissional(int listId)
{
    CDataComboBox* box = list(listId);
    auto it = m_documentos.find(listId);
    if (!box || it == m_documentos.end())
        return;
    const int index = box->currentIndex();
    const qint64 id = index >= 0 ? box->itemData(index).toLongLong() : -1;
    QString cpf, crea;
    if (id >= 0 && m_rsProfissionais.State() == sql::adStateOpen) {
        cpf = LookupAuxText(&m_rsProfissionais, QStringLiteral("CPF"), std::uint32_t(id));
        crea = LookupAuxText(&m_rsProfissionais, QStringLiteral("CREA"), std::uint32_t(id));
    }
    it->second.first->setText(cpf);
    it->second.second->setText(crea);
}

void CFrmUP_AbasFrm_Page7::AfterLoad()
{
    // A new row's 0: the first professional is preselected and stored.
    for (const auto& f : definition().fields) {
        if (f.id != 4040 && f.id != 4039)
            continue;
        CDataComboBox* box = list(f.id);
        if (box && box->currentIndex() < 0 && box->count() > 0 &&
            m_pRecord->GetColumnStatus(std::size_t(f.ordinal)) == sql::DBSTATUS_S_OK &&
            m_pRecord->GetColumnValue(std::size_t(f.ordinal)).toLongLong() == 0) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(0);
            editor(f.id)->setChanged(true);
        }
    }
    // Each signatory's CPF and CREA, also of the one just preselected; none for no one.
    for (int listId : {4040, 4039})
        MostrarProfissional(listId);
}

// ---------------------------------------------------------------------------------------------
// Form

CFrmUP::CFrmUP(QWidget* parent) : fw::Dialog(515, parent)
{
    setWindowTitle(QStringLiteral("Laudo de Avaliação"));
    setWindowIcon(kit::commandIcon(515));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Endereço do imóvel"), this);
    m_endereco = new QPlainTextEdit(this);
    setControlId(m_endereco, 4525);
    m_endereco->setReadOnly(true);
    m_endereco->setTabChangesFocus(true);
    m_endereco->setFixedHeight(40);
    label->setBuddy(m_endereco);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    setControlId(fechar, 1);
    fechar->setDefault(true);
    fechar->setMinimumWidth(100);
    top->addWidget(label, 0, Qt::AlignTop);
    top->addWidget(m_endereco, 1);
    top->addWidget(fechar, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_sheet = new kit::PropertySheet(this);
    // Not resizable: the form is as wide as its tabs, so every page has its tab on screen,
    // whole, without scrolling the strip.
    m_sheet->GetTabBar()->setUsesScrollButtons(false);
    m_sheet->GetTabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(m_sheet, 1);

    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page1>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page2>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page3>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page4>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page5>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page6>());
    m_pages.push_back(std::make_unique<CFrmUP_AbasFrm_Page7>());
    ajustarTamanho();
}

void CFrmUP::ajustarTamanho()
{
    static constexpr QSize kDesenhado(800, 580);
    QLayout* l = layout();
    const QSize tamanho = l ? kDesenhado.expandedTo(l->totalMinimumSize()) : kDesenhado;
    if (tamanho != minimumSize() || tamanho != maximumSize())
        setFixedSize(tamanho);
}

bool CFrmUP::eventFilter(QObject* watched, QEvent* event)
{
    // A layout on a page not shown is not laid out, so a control that grows there (a list that
    // took its entries' width, a font or a look changed) tells nobody above the page: its
    // layouts are laid out here and the form measures again, whenever that happens.
    if (event->type() == QEvent::LayoutRequest) {
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isVisible() && w->layout()) {
            w->layout()->activate();
            // A page the sheet keeps hidden tells its stack by hand.
            if (w->isHidden() && w->parentWidget())
                w->parentWidget()->updateGeometry();
        }
    }
    return fw::Dialog::eventFilter(watched, event);
}

bool CFrmUP::event(QEvent* event)
{
    const bool handled = fw::Dialog::event(event);
    // A page built or a font changed: the layout asks again for what it needs.
    if (event->type() == QEvent::LayoutRequest)
        ajustarTamanho();
    return handled;
}

CFrmUP::~CFrmUP()
{
    // The sheet goes before the pages it shows.
    delete m_sheet;
    m_sheet = nullptr;
}

bool CFrmUP::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    for (const auto& p : m_pages) {
        p->m_strConnection = m_strConnection;
        p->m_pRecord = m_pLaudo;
        p->m_pSheet = m_sheet;
        m_sheet->AddPage(p.get());
    }
    // Every page's controls and lists from the start, though each reads the row only when first
    // shown: the form takes the size its largest page needs and keeps it from page to page,
    // whatever the look does to the frames and whatever the lists hold. The lists measure their
    // entries in the look they are shown in. A connection that fails here is told by each page
    // as it is first shown.
    for (const auto& p : m_pages) {
        p->BuildControls();
        p->installEventFilter(this);
        for (QWidget* w : p->findChildren<QWidget*>())
            if (w->layout())
                w->installEventFilter(this);
    }
    ensurePolished();
    for (const auto& p : m_pages)
        p->CarregarListas(false);
    m_sheet->Create(this);
    m_endereco->setPlainText(m_strEndereco);
    return true;
}

bool CFrmUP::SalvarPaginas()
{
    for (const auto& p : m_pages)
        if (p->isCreated())
            p->SalvarDados();
    return true;
}

void CFrmUP::OnOK()
{
    SalvarPaginas();
    EndDialog(fw::IDOK);
}

// ---------------------------------------------------------------------------------------------
// Opener

int EditarLaudo(QString connection, int /*idLaudo*/, sql::RowAccessor* laudo, QString address)
{
    CFrmUP dlg;
    dlg.m_strConnection = connection;
    dlg.m_pLaudo = laudo;
    dlg.m_strEndereco = address;
    return dlg.DoModal();
}

void RegisterLaudoForm()
{
    shell::windows().Register(shell::EditarLaudo, EditarLaudo);
    // The record form writes the valuation-report row: it names its fields as these pages do.
    forms::RegisterTablePages(QStringLiteral("TabAux_Laudo_Avaliacao"),
                              {&laudo::kPagina1, &laudo::kPagina2, &laudo::kPagina3, &laudo::kPagina4, &laudo::kPagina5,
                               &laudo::kPagina6, &laudo::kPagina7});
}
