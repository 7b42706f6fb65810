#include "PageEngine.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "grids/DataComboBox.h"
#include "grids/Mascaras.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/FieldNote.h"
#include "widgets/MaskEdit.h"
#include "widgets/MemoEdit.h"
#include "widgets/TextLimit.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QAbstractItemView>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>
#include <map>

namespace forms {

namespace {

class TextEditor : public CFieldEditor {
public:
    explicit TextEditor(QLineEdit* edit) : m_edit(edit)
    {
        QObject::connect(edit, &QLineEdit::textEdited, [this] { edited(); });
    }
    QWidget* widget() const override { return m_edit; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_edit);
        m_edit->setText(v.toString());
        m_edit->setCursorPosition(0);
    }
    QVariant value() const override { return m_edit->text(); }

private:
    QLineEdit* m_edit;
};

class MemoEditor : public CFieldEditor {
public:
    explicit MemoEditor(kit::MemoEdit* edit) : m_edit(edit)
    {
        QObject::connect(edit, &QPlainTextEdit::textChanged, [this] { edited(); });
    }
    QWidget* widget() const override { return m_edit; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(v.toString());
    }
    QVariant value() const override { return m_edit->toPlainText(); }

private:
    kit::MemoEdit* m_edit;
};

class MaskEditor : public CFieldEditor {
public:
    explicit MaskEditor(kit::MaskEdit* edit) : m_edit(edit)
    {
        QObject::connect(edit, &QLineEdit::textEdited, [this] { m_changed = true; });
    }
    QWidget* widget() const override { return m_edit; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_edit);
        m_edit->SetMaskedText(v.toString());
    }
    // The digits alone: the mask's literals and prompt characters never reach the column.
    QVariant value() const override
    {
        QString text = m_edit->GetMaskedText();
        for (QChar c : {u'-', u'.', u'/', u'_'})
            text.remove(c);
        return text;
    }

private:
    kit::MaskEdit* m_edit;
};

class NumberEditor : public CFieldEditor {
public:
    explicit NumberEditor(kit::NumberEdit* edit) : m_edit(edit)
    {
        // Changed while the text differs from the value the column holds (as read or as saved
        // last): a refused number puts that text back, and the column is then not written at all
        // (a currency read with more decimals than the column type writes would lose them).
        QObject::connect(edit, &QLineEdit::textChanged, [this] { m_changed = m_edit->IsValueEdited(); });
    }
    QWidget* widget() const override { return m_edit; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_edit);
        m_edit->SetValue(v.toDouble());
    }
    QVariant value() const override { return m_edit->GetValue(); }
    bool finishTyping() override { return m_edit->Commit(); }

protected:
    void changeCleared() override { m_edit->KeepValueShown(); }

private:
    kit::NumberEdit* m_edit;
};

class CheckEditor : public CFieldEditor {
public:
    explicit CheckEditor(QCheckBox* box) : m_box(box)
    {
        QObject::connect(box, &QAbstractButton::clicked, [this] { m_changed = true; });
    }
    QWidget* widget() const override { return m_box; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_box);
        m_box->setChecked(v.toInt() != 0);
    }
    QVariant value() const override { return m_box->isChecked() ? 1 : 0; }

private:
    QCheckBox* m_box;
};

// Longest entry, in average characters, a list widens for; a longer one is cut in the closed list
// but still shows whole in the open one. Room for a long name with what tells it apart from a
// namesake ("… (CPF 123.123.123-00)").
constexpr int kMaxListChars = 64;

// Keeps a list as wide as its longest entry, so the chosen entry shows whole whatever the list
// holds and whatever the font: its entries are read again after every fill and font change.
class ListWidthFitter : public QObject {
public:
    explicit ListWidthFitter(QComboBox* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
        QAbstractItemModel* model = box->model();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &ListWidthFitter::schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &ListWidthFitter::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ListWidthFitter::schedule);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            schedule();
        else if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous() && m_pending)
            fitBeforeShowing();
        return false;
    }

private:
    // A fill adds its entries one by one: the width is measured once, after the last. A list filled
    // while its window has not shown yet is measured as the window is about to show, before the
    // window manager places it: a window its layout makes larger just after it was mapped is put
    // back by the toolkit where it stood before it was placed (a form with its title bar above
    // the screen).
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        if (QWidget* window = m_box->window(); !window->isVisible() && window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            window->installEventFilter(this);
        }
        QMetaObject::invokeMethod(this, &ListWidthFitter::fit, Qt::QueuedConnection);
    }
    // Measured, and the layouts from the list out take its width at once, the window within its
    // screen: it shows at the size it keeps.
    void fitBeforeShowing()
    {
        fit();
        for (QWidget* w = m_box->parentWidget(); w; w = w->parentWidget()) {
            if (QLayout* l = w->layout())
                l->activate();
            if (w->isWindow())
                break;
        }
        fw::fitToScreen(m_box->window());
    }
    void fit()
    {
        m_pending = false;
        const QFontMetrics fm = m_box->fontMetrics();
        int widest = 0;
        for (int i = 0; i < m_box->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(m_box->itemText(i)));
        QStyleOptionComboBox opt;
        opt.initFrom(m_box);
        opt.editable = m_box->isEditable();
        opt.frame = m_box->hasFrame();
        // An editable list shows its text in a line edit, with that edit's own margins.
        const int text = std::min(widest, fm.averageCharWidth() * kMaxListChars) + (opt.editable ? 6 : 0);
        const QSize need = m_box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), m_box);
        m_box->setMinimumWidth(need.width());
        const int bar = m_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_box);
        m_box->view()->setMinimumWidth(widest + bar + 16);
    }

    QComboBox* m_box;
    QPointer<QWidget> m_window; // the window whose first showing measures the list
    bool m_pending = false;
};

class ListEditor : public CFieldEditor {
public:
    ListEditor(CDataComboBox* box, bool byId) : m_box(box), m_byId(byId)
    {
        new ListWidthFitter(box);
        QObject::connect(box, qOverload<int>(&QComboBox::activated), [this](int index) {
            m_changed = true;
            noteEntryText(index);
        });
        if (box->lineEdit())
            QObject::connect(box->lineEdit(), &QLineEdit::textEdited, [this] { edited(); });
    }
    QWidget* widget() const override { return m_box; }
    // A position out of range or a code no entry carries shows no selection.
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_box);
        const qint64 code = v.toLongLong();
        int index = -1;
        if (m_byId) {
            for (int i = 0; i < m_box->count(); ++i)
                if (m_box->itemData(i).toLongLong() == code) {
                    index = i;
                    break;
                }
        } else if (code >= 0 && code < m_box->count()) {
            index = int(code);
        }
        m_box->setCurrentIndex(index);
        if (index < 0 && m_box->isEditable())
            m_box->setEditText(QString());
        noteEntryText(index);
    }
    QVariant value() const override
    {
        const int index = m_box->currentIndex();
        if (index < 0)
            return -1;
        return m_byId ? QVariant(m_box->itemData(index).toLongLong()) : QVariant(index);
    }

private:
    // A typed list shows an entry's name cut to what the lookup column holds.
    void noteEntryText(int index)
    {
        if (QLineEdit* e = m_box->lineEdit(); e && index >= 0)
            setStoredText(int(m_box->itemText(index).size()), e->maxLength());
        else
            setStoredText(0, 0);
    }

    CDataComboBox* m_box;
    bool m_byId;
};

class DateEditor : public CFieldEditor {
public:
    explicit DateEditor(kit::DateEdit* edit) : m_edit(edit)
    {
        QObject::connect(edit, &kit::DateEdit::valueChanged, [this] { m_changed = true; });
    }
    QWidget* widget() const override { return m_edit; }
    void setValue(const QVariant& v) override
    {
        const QSignalBlocker block(m_edit);
        m_edit->SetValue(v.toDateTime());
    }
    QVariant value() const override { return m_edit->IsNull() ? QVariant() : QVariant(m_edit->GetValue()); }
    bool finishTyping() override { return m_edit->Commit(); }

private:
    kit::DateEdit* m_edit;
};

bool isTextKind(Kind k)
{
    return k == Kind::Text || k == Kind::Memo || k == Kind::Mask;
}

bool isListKind(Kind k)
{
    return k == Kind::ListPos || k == Kind::ListId || k == Kind::EditListId;
}

} // namespace

QString TextCutMessage(const QString& label, int storedChars, int controlChars)
{
    return QStringLiteral("O texto gravado em \"%1\" tem %2 caracteres, mas o campo guarda no máximo %3. "
                          "Ao salvar, ele será cortado em %3 caracteres.")
        .arg(label)
        .arg(storedChars)
        .arg(controlChars);
}

void CFieldEditor::setStoredText(int storedChars, int controlChars)
{
    m_storedChars = storedChars;
    m_controlChars = controlChars;
    m_told = false;
}

void CFieldEditor::edited()
{
    m_changed = true;
    if (m_told || m_controlChars <= 0 || m_storedChars <= m_controlChars)
        return;
    m_told = true;
    // Said under the box the user types in, as its limit is (a message box would take the keys
    // typed next); the note names the limit, so the limit's own note does not replace it.
    QWidget* box = widget();
    if (auto* list = qobject_cast<QComboBox*>(box); list && list->lineEdit())
        box = list->lineEdit();
    kit::ShowFieldNote(box, TextCutMessage(m_label, m_storedChars, m_controlChars));
}

QString FieldName(const PageDef& page, const FieldDef& field)
{
    if (field.label && *field.label)
        return QString::fromUtf8(field.label);
    for (const GroupDef& g : page.groups)
        if (g.id == field.group && g.title)
            return QString::fromUtf8(g.title).trimmed();
    return QString();
}

namespace {

std::map<QString, std::vector<const PageDef*>>& tablePages()
{
    static std::map<QString, std::vector<const PageDef*>> pages;
    return pages;
}

} // namespace

void RegisterTablePages(const QString& table, std::vector<const PageDef*> pages)
{
    tablePages()[table.toLower()] = std::move(pages);
}

QString RegisteredFieldName(const QString& table, int ordinal)
{
    const auto it = tablePages().find(table.toLower());
    if (it == tablePages().end())
        return QString();
    for (const PageDef* page : it->second)
        for (const FieldDef& f : page->fields)
            if (f.ordinal == ordinal)
                return FieldName(*page, f);
    return QString();
}

int ColumnChars(const sql::RowAccessor& record, int ordinal)
{
    const auto ord = std::size_t(ordinal);
    if (record.BoundType(ord) != sql::DBTYPE_WSTR)
        return 0;
    return std::max(int(record.BoundCapacity(ord) / sizeof(char16_t)) - 1, 0);
}

CTablePage::CTablePage(const PageDef& def, QWidget* parent) : CXTPPropertyPageEx(def.dialogId, 0, parent), m_def(def)
{
    setWindowTitle(QString::fromUtf8(def.caption));
    for (const FieldDef& f : m_def.fields)
        m_fields[f.id] = &f;
}

CTablePage::~CTablePage() = default;

void CTablePage::BuildControls()
{
    if (m_built)
        return;
    m_built = true;
    build();
}

void CTablePage::build()
{
    auto* pageLayout = new QGridLayout(this);
    pageLayout->setContentsMargins(8, 8, 8, 8);
    pageLayout->setHorizontalSpacing(10);
    pageLayout->setVerticalSpacing(6);
    const QString face = QStringLiteral("Verdana");
    const QColor text = palette().color(QPalette::ButtonText);
    const QColor back = palette().color(QPalette::ToolTipBase);
    auto style = [&](QWidget* w, bool strong) {
        auto s = std::make_unique<CLabelStyle>();
        s->Setup(w, text, back, face, 8.25f, strong, strong);
        m_styles.push_back(std::move(s));
    };
    // A frame's bold italic title must not reach the controls inside it.
    auto plain = [](QWidget* w) {
        QFont f = w->font();
        f.setBold(false);
        f.setItalic(false);
        w->setFont(f);
    };
    int lastRow = 0;
    for (const GroupDef& g : m_def.groups) {
        lastRow = std::max(lastRow, g.row + g.rowSpan);
        QWidget* frame;
        if (g.title) {
            auto* box = new QGroupBox(QString::fromUtf8(g.title), this);
            setControlId(box, g.id);
            style(box, true);
            frame = box;
        } else {
            frame = new QWidget(this);
        }
        auto* grid = new QGridLayout(frame);
        if (!g.title)
            grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        int slot = 0;
        for (const FieldDef& f : m_def.fields) {
            if (f.group != g.id)
                continue;
            const int row = g.perColumn > 0 ? slot % g.perColumn : slot / g.columns;
            const int col = (g.perColumn > 0 ? slot / g.perColumn : slot % g.columns) * 2;
            ++slot;
            QWidget* w = nullptr;
            std::unique_ptr<CFieldEditor> ed;
            const QString label = f.label ? QString::fromUtf8(f.label) : QString();
            switch (f.kind) {
            case Kind::Text: {
                auto* e = new QLineEdit(frame);
                ed = std::make_unique<TextEditor>(e);
                w = e;
                break;
            }
            case Kind::Memo: {
                auto* e = new kit::MemoEdit(frame);
                e->setTabChangesFocus(true);
                ed = std::make_unique<MemoEditor>(e);
                w = e;
                break;
            }
            case Kind::Mask: {
                auto* e = new kit::MaskEdit(frame);
                e->SetEditMask(mascaras::kCEP.mascara(), mascaras::kCEP.modelo(), mascaras::kCEP.mascara());
                ed = std::make_unique<MaskEditor>(e);
                w = e;
                break;
            }
            case Kind::Number:
            case Kind::Currency: {
                kit::NumberEdit* e = f.kind == Kind::Currency ? new kit::CurrencyEdit(f.whole, f.frac, frame)
                                                              : new kit::NumberEdit(f.whole, f.frac, true, frame);
                e->SetFieldName(label);
                ed = std::make_unique<NumberEditor>(e);
                w = e;
                break;
            }
            case Kind::Check: {
                auto* b = new QCheckBox(label, frame);
                ed = std::make_unique<CheckEditor>(b);
                w = b;
                break;
            }
            case Kind::ListPos:
            case Kind::ListId:
            case Kind::EditListId: {
                auto* b = new CDataComboBox(frame, f.kind == Kind::EditListId);
                b->setMinimumContentsLength(12);
                b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                ed = std::make_unique<ListEditor>(b, f.kind != Kind::ListPos);
                w = b;
                break;
            }
            case Kind::Date: {
                auto* e = new kit::DateEdit(frame);
                e->SetNullable(true);
                ed = std::make_unique<DateEditor>(e);
                w = e;
                break;
            }
            }
            ed->setLabel(FieldName(m_def, f));
            setControlId(w, f.id);
            style(w, false);
            plain(w);
            if (f.kind == Kind::Check || label.isEmpty()) {
                grid->addWidget(w, row, col, 1, 2);
            } else {
                auto* l = new QLabel(label, frame);
                l->setBuddy(w);
                style(l, false);
                plain(l);
                grid->addWidget(l, row, col);
                if (f.unit) {
                    auto* cell = new QHBoxLayout;
                    cell->setSpacing(4);
                    cell->addWidget(w, 1);
                    auto* u = new QLabel(QString::fromUtf8(f.unit), frame);
                    style(u, false);
                    plain(u);
                    cell->addWidget(u);
                    grid->addLayout(cell, row, col + 1);
                } else {
                    grid->addWidget(w, row, col + 1);
                }
            }
            m_editors[f.id] = std::move(ed);
        }
        const int columns = g.perColumn > 0 ? std::max(g.columns, (slot + g.perColumn - 1) / g.perColumn) : g.columns;
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c * 2 + 1, 1);
        pageLayout->addWidget(frame, g.row, g.column, g.rowSpan, g.columnSpan);
    }
    // Frames keep their height; what is left goes below them.
    pageLayout->setRowStretch(lastRow, 1);
    AfterBuild(pageLayout);
}

bool CTablePage::OnInitDialog()
{
    BuildControls();
    // Digit limits and column ranges come from the table and the bound column.
    for (const FieldDef& f : m_def.fields) {
        QWidget* w = control(f.id);
        if (auto* e = qobject_cast<kit::NumberEdit*>(w)) {
            e->SetMaxWholeDigits(f.whole);
            e->SetMaxFracDigits(f.frac);
            if (m_pRecord) {
                switch (m_pRecord->BoundType(std::size_t(f.ordinal))) {
                case sql::DBTYPE_I2: e->SetColumnType(kit::NumberEdit::Int16); break;
                case sql::DBTYPE_I4: e->SetColumnType(kit::NumberEdit::Int32); break;
                default: e->SetColumnType(f.kind == Kind::Currency ? kit::NumberEdit::Currency : kit::NumberEdit::Real);
                }
            }
        } else if (m_pRecord && (f.kind == Kind::Text || f.kind == Kind::Memo)) {
            // A text stops at what its column holds, so nothing typed is cut at the save; the
            // user is told when it stops.
            const int chars = ColumnChars(*m_pRecord, f.ordinal);
            if (auto* t = qobject_cast<QLineEdit*>(w); t && chars > 0) {
                t->setMaxLength(chars);
                kit::TellTextLimit(t, FieldName(m_def, f));
            } else if (auto* m = qobject_cast<kit::MemoEdit*>(w)) {
                m->SetLimitText(chars);
                m->SetFieldName(FieldName(m_def, f));
            }
        }
    }
    CarregarListas();
    if (LoadsOnInit())
        CarregarDados();
    return true;
}

void CTablePage::CarregarListas(bool tellFailure)
{
    if (m_listsLoaded)
        return;
    BuildControls();
    // A page without lists opens nothing, so a connection that fails is told only by the pages
    // that need it.
    if (std::none_of(m_def.fields.begin(), m_def.fields.end(),
                     [](const FieldDef& f) { return isListKind(f.kind) && f.sql; })) {
        m_listsLoaded = true;
        return;
    }
    try {
        m_conn.Open(m_strConnection);
    } catch (const sql::Error& e) {
        if (tellFailure)
            fw::AfxMessageBox(e.message(), fw::MB_OK | fw::MB_ICONSTOP);
        return;
    }
    // A list the database refused (another program's write holds it) is told once for the page,
    // not once for each list, and the lists are read again the next time the page shows.
    m_listsLoaded = true;
    for (const FieldDef& f : m_def.fields)
        if (isListKind(f.kind) && f.sql)
            if (CDataComboBox* box = list(f.id); box && !FillList(f, *box)) {
                m_listsLoaded = false;
                return;
            }
}

bool CTablePage::FillList(const FieldDef& field, CDataComboBox& box)
{
    const QString sqlText = QString::fromUtf8(field.sql);
    QVariantList params;
    if (sqlText.contains(u'?'))
        params << int(g_TipoImovelAtual);
    return box.FillFromQuery(m_conn, sqlText, QString::fromUtf8(field.textColumn), QStringLiteral("Id"), sql::adCmdText, params);
}

bool CTablePage::CarregarDados()
{
    if (!m_pRecord || !isCreated())
        return true;
    m_loading = true;
    for (const FieldDef& f : m_def.fields) {
        CFieldEditor* ed = editor(f.id);
        if (!ed)
            continue;
        const auto ord = std::size_t(f.ordinal);
        const sql::DBSTATUS st = m_pRecord->GetColumnStatus(ord);
        QVariant v = m_pRecord->GetColumnValue(ord);
        if (st == sql::DBSTATUS_S_ISNULL)
            v = f.kind == Kind::Date ? QVariant() : QVariant(isTextKind(f.kind) ? QVariant(QString()) : QVariant(isListKind(f.kind) ? -1 : 0));
        else if (st != sql::DBSTATUS_S_OK && st != sql::DBSTATUS_S_TRUNCATED)
            v = isListKind(f.kind) ? QVariant(-1) : QVariant();
        ed->setValue(v);
        ed->setChanged(false);
        if (isTextKind(f.kind))
            ed->setStoredText(st == sql::DBSTATUS_S_TRUNCATED ? int(m_pRecord->GetColumnLength(ord) / sizeof(char16_t)) : 0,
                              ColumnChars(*m_pRecord, f.ordinal));
    }
    AfterLoad();
    m_loading = false;
    // The record shown on the page in view: its first field selected again as coming to the page
    // selects it (the text just set has none).
    if (m_def.selectFirst > 0 && window() && isVisibleTo(window()))
        if (auto* e = qobject_cast<QLineEdit*>(control(m_def.focusId)))
            e->setSelection(0, m_def.selectFirst);
    return true;
}

bool CTablePage::SaveField(const FieldDef&, CFieldEditor&)
{
    return false;
}

void CTablePage::ReportRefused(const FieldDef& field, const QVariant& value)
{
    fw::AfxMessageBox(QStringLiteral("O valor %1 de \"%2\" não cabe na coluna do banco de dados e não foi gravado.")
                          .arg(value.toString(), QString::fromUtf8(field.label ? field.label : "")),
                      fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

bool CTablePage::SalvarDados()
{
    m_recusa.reset();
    if (!m_pRecord || !isCreated())
        return true;
    // A value still being typed is judged first: refused, it leaves the previous value.
    FinishTyping();
    for (const FieldDef& f : m_def.fields) {
        CFieldEditor* ed = editor(f.id);
        if (!ed || !ed->isChanged())
            continue;
        if (SaveField(f, *ed))
            continue;
        const auto ord = std::size_t(f.ordinal);
        QVariant v = ed->value();
        const sql::DBTYPE type = m_pRecord->BoundType(ord);
        if (f.kind == Kind::Number && (type == sql::DBTYPE_I2 || type == sql::DBTYPE_I4))
            v = qint64(std::llround(v.toDouble()));
        if (!m_pRecord->SetColumnValue(ord, v))
            ReportRefused(f, v);
    }
    return true;
}

bool CTablePage::FinishTyping()
{
    bool accepted = true;
    for (const auto& [id, ed] : m_editors)
        accepted = ed->finishTyping() && accepted;
    return accepted;
}

bool CTablePage::IsRecordChanged() const
{
    for (const auto& [id, ed] : m_editors)
        if (ed->isChanged())
            return true;
    return false;
}

void CTablePage::ClearChanged()
{
    for (const auto& [id, ed] : m_editors)
        ed->setChanged(false);
}

std::vector<int> CTablePage::IgnoreUntouched()
{
    std::vector<int> out;
    if (!m_pRecord || !isCreated())
        return out;
    for (const FieldDef& f : m_def.fields) {
        CFieldEditor* ed = editor(f.id);
        if (!ed || ed->isChanged() || isTextKind(f.kind))
            continue;
        const auto ord = std::size_t(f.ordinal);
        if (m_pRecord->GetColumnStatus(ord) == sql::DBSTATUS_S_OK) {
            m_pRecord->SetColumnStatus(ord, sql::DBSTATUS_S_IGNORE);
            out.push_back(f.ordinal);
        }
    }
    return out;
}

void CTablePage::RestoreUntouched(const std::vector<int>& ordinals)
{
    for (int ord : ordinals)
        m_pRecord->SetColumnStatus(std::size_t(ord), sql::DBSTATUS_S_OK);
}

bool CTablePage::OnSetActive()
{
    if (QWidget* w = control(m_def.focusId)) {
        w->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (m_def.selectAll)
                e->selectAll();
            else if (m_def.selectFirst > 0)
                e->setSelection(0, m_def.selectFirst);
            else
                e->setCursorPosition(0);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w); memo && m_def.selectAll) {
            memo->selectAll();
            memo->ensureCursorVisible();
        }
    }
    return CXTPPropertyPageEx::OnSetActive();
}

CFieldEditor* CTablePage::editor(int id) const
{
    auto it = m_editors.find(id);
    return it == m_editors.end() ? nullptr : it->second.get();
}

QWidget* CTablePage::control(int id) const
{
    CFieldEditor* ed = editor(id);
    return ed ? ed->widget() : GetDlgItem(id);
}

CDataComboBox* CTablePage::list(int id) const
{
    return qobject_cast<CDataComboBox*>(control(id));
}

} // namespace forms
