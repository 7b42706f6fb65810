#include "DataComboBox.h"

#include "DDXFields.h"

#include "db/TextHelpers.h"
#include "framework/MessageBox.h"
#include "platform/database/Types.h"
#include "widgets/TextLimit.h"

#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>

#include <algorithm>
#include <map>

namespace {

// Entry data: the row's id (what owners read), and the row's bookmark in the query.
constexpr int kBookmarkRole = Qt::UserRole + 1;
// A line edit's own maximum length.
constexpr int kNoLimit = 32767;

} // namespace

CDataComboBox::CDataComboBox(QWidget* parent, bool editable) : QComboBox(parent)
{
    if (editable) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Every entry is one line of text: the open list measures one, not each of a street
    // list's 100 000 on its first opening after a fill.
    if (auto* lista = qobject_cast<QListView*>(view()))
        lista->setUniformItemSizes(true);
    connect(this, &QComboBox::activated, this, &CDataComboBox::MoveToSelection);
}

// Closing the recordset cannot fail here, and destruction shows nothing.
CDataComboBox::~CDataComboBox() = default;

bool CDataComboBox::FillFromQuery(const sql::Connection& conn, const QString& sqlText, const QString& textField,
                                  const QString& idField, int options, const QVariantList& params)
{
    m_bNoRecordset = false;
    m_pRecordset = std::make_shared<sql::Recordset>();
    m_strSQL = sqlText;
    m_strTextField = textField;
    m_strIdField = idField;
    clear();
    m_nCurSel = 0;
    // Every entry goes in at once: a list of 100 000 streets is one insertion, not 100 000.
    QList<QStandardItem*> entries;
    const auto listar = [this, &entries] {
        if (auto* model = qobject_cast<QStandardItemModel*>(this->model()); model && !entries.isEmpty())
            model->invisibleRootItem()->appendRows(entries);
        entries.clear();
    };
    try {
        m_pRecordset->setCursorLocation(sql::adUseClient);
        m_pRecordset->Open(m_strSQL, conn, sql::adOpenStatic, sql::adLockReadOnly, options, params);
        const int text = m_pRecordset->fieldIndex(m_strTextField);
        const int id = m_pRecordset->fieldIndex(m_strIdField);
        if (text < 0 || id < 0)
            throw sql::Error(sql::ADO_E_ITEMNOTFOUND,
                             QStringLiteral("Não há campo chamado %1.").arg(text < 0 ? m_strTextField : m_strIdField));
        // A typed name goes into the text column: it stops at what that column holds.
        if (QLineEdit* edit = lineEdit()) {
            const int size = sql::declaredTextSize(m_pRecordset->field(text).declaredType);
            edit->setMaxLength(size > 0 ? size : kNoLimit);
            kit::TellTextLimit(edit);
        }
        const long rows = m_pRecordset->RecordCount();
        for (long r = 1; r <= rows; ++r) {
            const QVariant shown = m_pRecordset->valueAt(r, text);
            if (shown.isNull())
                continue;
            const QVariant code = m_pRecordset->valueAt(r, id);
            m_pRecordset->setAbsolutePosition(r);
            auto* entry = new QStandardItem(VariantToString(shown));
            entry->setData(code.isNull() ? 0 : code.toInt(), Qt::UserRole);
            entry->setData(m_pRecordset->bookmark(), kBookmarkRole);
            entries.push_back(entry);
        }
        listar();
    } catch (const sql::Error& e) {
        listar();
        fw::MessageBox(e.message());
        setCurrentIndex(-1);
        m_nCurSel = -1;
        return false;
    }
    if (m_pRecordset->RecordCount() > 0)
        m_pRecordset->MoveFirst();
    if (count() == 0) {
        // No rows: nothing to choose, and no all-entry alone.
        m_nCurSel = -1;
        return true;
    }
    if (m_bAllEntry)
        addItem(m_strAllEntry, 0);
    setCurrentIndex(0);
    PositionRecordset(0);
    return true;
}

void CDataComboBox::TellApartRepeatedTexts(const QStringList& fields)
{
    if (m_bNoRecordset || !m_pRecordset || m_pRecordset->State() != sql::adStateOpen)
        return;
    const int text = m_pRecordset->fieldIndex(m_strTextField);
    if (text < 0)
        return;
    std::vector<int> keys;
    for (const QString& f : fields)
        keys.push_back(m_pRecordset->fieldIndex(f));
    try {
        // Entry i lists the i-th row whose text is not NULL, as the fill made them.
        std::vector<long> rowOf;
        const long rows = m_pRecordset->RecordCount();
        for (long r = 1; r <= rows; ++r)
            if (!m_pRecordset->valueAt(r, text).isNull())
                rowOf.push_back(r);
        std::map<QString, std::vector<int>> groups;
        for (int i = 0; i < int(rowOf.size()) && i < count(); ++i)
            groups[ChaveNome(itemText(i))].push_back(i);
        auto valueOf = [this, &rowOf](int entry, int field) {
            return field < 0 ? QString() : VariantToString(m_pRecordset->valueAt(rowOf[std::size_t(entry)], field)).trimmed();
        };
        // A CPF is compared by its digits and shown with its mask, however it was stored.
        auto keyOf = [&fields](std::size_t k, const QString& v) {
            return fields[qsizetype(k)] == u"CPF" ? ChaveCpf(v) : sql::foldKey(v);
        };
        for (const auto& [key, entries] : groups) {
            if (entries.size() < 2)
                continue;
            for (int entry : entries) {
                QString shown;
                for (std::size_t k = 0; k < keys.size() && shown.isEmpty(); ++k) {
                    const QString v = valueOf(entry, keys[k]);
                    const QString own = keyOf(k, v);
                    if (own.isEmpty())
                        continue;
                    const bool shared = std::any_of(entries.begin(), entries.end(), [&](int other) {
                        return other != entry && keyOf(k, valueOf(other, keys[k])) == own;
                    });
                    if (!shared)
                        shown = fields[qsizetype(k)] + QLatin1Char(' ') + (fields[qsizetype(k)] == u"CPF" ? CpfComMascara(v) : v);
                }
                if (shown.isEmpty())
                    shown = QStringLiteral("código %1").arg(itemData(entry).toLongLong());
                setItemText(entry, QStringLiteral("%1 (%2)").arg(itemText(entry), shown));
            }
        }
    } catch (const sql::Error&) {
        // The entries keep their names: the fill itself went through.
    }
}

void CDataComboBox::SetStringBox(const CArrayStringBox* box, const QString& value)
{
    m_bNoRecordset = true;
    m_pStringBox = box;
    m_strValue = value;
}

void CDataComboBox::FillFromStringBox()
{
    int sel = m_strValue.isEmpty() ? 0 : -1;
    if (m_pStringBox) {
        for (std::size_t i = 0; i < m_pStringBox->size(); ++i) {
            const CStrBox& e = (*m_pStringBox)[i];
            if (!m_strValue.isEmpty() && m_strValue == e.m_strCode)
                sel = int(i);
            addItem(e.m_strText);
        }
    }
    if (sel >= count())
        sel = -1;
    m_nCurSel = sel;
    setCurrentIndex(sel);
}

void CDataComboBox::ShowStringBoxValue(const QString& value)
{
    m_strValue = value;
    clear();
    FillFromStringBox();
    if (value.isEmpty())
        setCurrentIndex(-1);
}

QString CDataComboBox::GetSelectedValue() const
{
    const int sel = currentIndex();
    if (!m_pStringBox || sel < 0 || sel >= int(m_pStringBox->size()))
        return QString();
    return (*m_pStringBox)[std::size_t(sel)].m_strCode;
}

bool CDataComboBox::IsAllEntrySelected() const
{
    return m_bAllEntry && !m_bNoRecordset && count() > 0 && currentIndex() == count() - 1;
}

void CDataComboBox::MoveToSelection(int index)
{
    if (index == m_nCurSel)
        return;
    m_nCurSel = index;
    PositionRecordset(index);
}

void CDataComboBox::PositionRecordset(int index)
{
    if (m_bNoRecordset || !m_pRecordset || m_pRecordset->State() != sql::adStateOpen)
        return;
    try {
        const QVariant mark = itemData(index, kBookmarkRole);
        if (mark.isValid())
            m_pRecordset->setBookmark(mark.toLongLong());
        else if (m_pRecordset->RecordCount() > 0)
            m_pRecordset->Move(1, sql::adBookmarkLast); // the all-entry: past the last row
    } catch (const sql::Error&) {
        // The list and its codes stay right; only the recordset's place is not followed.
    }
}

void TellProfessionalsApart(CDataComboBox& box)
{
    box.TellApartRepeatedTexts({QStringLiteral("CPF"), QStringLiteral("CREA")});
}
