/*
 * Shows markup texts as the entries of a combo box, both in the closed field and in the open list.
 * The model holds the rows and parses each on demand; the delegate paints and sizes them through
 * the combo, which keeps one common entry height for the current width. That height is learned
 * rather than computed up front: drawing an entry measures it, and a taller one raises the height
 * and makes the list lay itself out again. Changes of width, font or content mark the height as
 * unknown, so the next request measures afresh.
 */
#include "widgets/MarkupComboBox.h"

#include "widgets/Markup.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <iterator>

namespace kit {

namespace {
// The selected entry's colour behind the coloured markup of the entries.
const QColor kSelected(0xA6, 0xAF, 0xC9);
// Pixels on each side of an entry. listWidth() takes it off and the delegate's sizeHint() adds it
// back, so both must agree with the rectangle that paint() draws into.
constexpr int kPadding = 2;
} // namespace

// The entries as their markup texts; each is parsed the first time it is shown or read.
class MarkupComboBox::Model : public QAbstractListModel {
public:
    // The unique_ptr members make a row movable but not copyable. They are mutable because the
    // const readers data() and markup() fill them on first use.
    struct Row {
        QString markup;
        QVariant data;
        mutable std::unique_ptr<Markup> parsed;
        mutable std::unique_ptr<QString> plain;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return valid(index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!valid(index))
            return QVariant();
        const Row& r = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Read for every entry when the list opens (its width) and by typing: the text is
            // kept, the parsed markup only for entries that were drawn.
            if (!r.plain)
                r.plain = std::make_unique<QString>(r.parsed ? r.parsed->toPlainText() : Markup(r.markup).toPlainText());
            return *r.plain;
        case MarkupRole:
            return r.markup;
        case Qt::UserRole:
            return r.data;
        default:
            return QVariant();
        }
    }

    // A text set as the display text is the entry's markup (plain text shows as itself).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!valid(index))
            return false;
        Row& r = m_rows[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == MarkupRole) {
            // Both caches derive from the text, so they go with it; a reference obtained earlier
            // from markup() is dead after this.
            r.markup = value.toString();
            r.parsed.reset();
            r.plain.reset();
        } else if (role == Qt::UserRole) {
            r.data = value;
        } else {
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        // A row equal to rowCount() appends: with 3 rows, row 3 and count 2 announce rows 3 to 4.
        if (parent.isValid() || row < 0 || row > rowCount() || count <= 0)
            return false;
        beginInsertRows(QModelIndex(), row, row + count - 1);
        // Rows can't be copied, so the blank ones are built here and moved in, rather than
        // inserted as copies of one value.
        std::vector<Row> empty(static_cast<size_t>(count));
        m_rows.insert(m_rows.begin() + row, std::make_move_iterator(empty.begin()), std::make_move_iterator(empty.end()));
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
            return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
        endRemoveRows();
        return true;
    }

    // Does not check the row; InsertItem() brings it into 0..rowCount() first.
    void insert(int row, Row r)
    {
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(m_rows.begin() + row, std::move(r));
        endInsertRows();
    }

    void reset(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // The reference points into the row's own heap object, so it survives the vector moving its
    // rows, but not a new text or the removal of the row. An index out of range, such as -1 for no
    // current entry, gives a shared empty markup, so callers need no check of their own.
    const Markup& markup(int row) const
    {
        static const Markup none;
        if (row < 0 || row >= rowCount())
            return none;
        const Row& r = m_rows[size_t(row)];
        if (!r.parsed) {
            r.parsed = std::make_unique<Markup>();
            r.parsed->setWrapByDefault(false);
            r.parsed->setSource(r.markup);
        }
        return *r.parsed;
    }

private:
    bool valid(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() == 0;
    }

    std::vector<Row> m_rows;
};

class MarkupComboBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(MarkupComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? kSelected : option.palette.color(QPalette::Base));
        const Markup& m = m_combo->EntryMarkup(index.row());
        m.render(p, option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding), option.font, option.palette,
                 QPalette::Text);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies just the part common to all style options, such as rectangle, state and
            // palette; the background colour is the focus option's own and is set after it.
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = selected ? kSelected : option.palette.color(QPalette::Base);
            m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, m_combo);
        }
        // Measured at the list's width after painting, so scrolling is what discovers taller
        // entries.
        m_combo->noteDrawn(index.row(), m_combo->listWidth());
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The entries' common height, the asked entry measured with them; an empty entry keeps
        // a text line.
        const int width = m_combo->listWidth();
        m_combo->grow(index.row(), width);
        // With a viewport 200 wide, listWidth() is 196 and the hint is 200 again; a common height
        // of 16 gives 20.
        return QSize(width + 2 * kPadding, std::max(m_combo->EntryHeight(width), 1) + 2 * kPadding);
    }

private:
    MarkupComboBox* m_combo;
};

MarkupComboBox::MarkupComboBox(QWidget* parent)
    : QComboBox(parent), m_model(new Model(this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One height for every entry: the open list lays out without measuring each of them.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    // The new current entry may be taller than those measured so far, and sizeHint() depends on
    // it, so the layout is told as well. An index of -1 passes through grow() without effect.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        grow(index, listWidth());
        updateGeometry();
    });
}

MarkupComboBox::~MarkupComboBox() = default;

const Markup& MarkupComboBox::EntryMarkup(int index) const
{
    return m_model->markup(index);
}

int MarkupComboBox::listWidth() const
{
    // The open list's width, or the control's while it is closed (the list opens as wide).
    QWidget* viewport = view()->viewport();
    return (viewport->isVisible() ? viewport->width() : width()) - 2 * kPadding;
}

// The width is the one without padding. An entry with no content counts as one line of the font.
int MarkupComboBox::heightOf(int index, int width) const
{
    const Markup& m = EntryMarkup(index);
    return m.isEmpty() ? fontMetrics().height() : m.desiredSize(width, font()).height();
}

// Returns the height kept for this width. On a change it starts again from one text line: if the
// current entry now needs 32 and the tallest known one 48, the result is 48. Other entries are not
// measured here, so an unseen one may still be taller until grow() meets it.
int MarkupComboBox::EntryHeight(int width) const
{
    if (width != m_width) {
        // At another width: the current entry and the tallest one seen so far, measured again.
        m_width = width;
        m_tallest = fontMetrics().height();
        for (int index : {currentIndex(), m_tallestIndex})
            if (index >= 0 && index < count())
                m_tallest = std::max(m_tallest, heightOf(index, width));
    }
    return m_tallest;
}

// Calls EntryHeight() first so that m_tallest belongs to this width before the comparison. True
// means the common height rose: at 16, an entry of 32 raises it and returns true, and the same
// entry drawn again returns false, which is what ends the cycle of painting and laying out.
bool MarkupComboBox::grow(int index, int width) const
{
    EntryHeight(width);
    if (index < 0 || index >= count())
        return false;
    const int height = heightOf(index, width);
    if (height <= m_tallest)
        return false;
    m_tallest = height;
    m_tallestIndex = index;
    return true;
}

void MarkupComboBox::noteDrawn(int index, int width) const
{
    // A taller entry came into view: the entries take its height (they only ever grow, so a
    // list lays itself out again a few times at most).
    if (!grow(index, width) || count() == 0)
        return;
    if (QAbstractItemDelegate* d = view()->itemDelegate())
        emit d->sizeHintChanged(m_model->index(index));
    // The closed control's sizeHint() includes the common height, so it has grown too. The cast is
    // needed because painting reaches this through const methods.
    const_cast<MarkupComboBox*>(this)->updateGeometry();
}

// Forgets the height but keeps m_tallestIndex, so the next EntryHeight() still measures that
// entry. Signalling row 0 is enough because the list uses uniform item sizes.
void MarkupComboBox::remeasure()
{
    m_width = -1;
    // One layout of the list, whatever its length.
    if (QAbstractItemDelegate* d = view()->itemDelegate(); d && count() > 0)
        emit d->sizeHintChanged(m_model->index(0));
}

// An index outside 0..count() appends: with 3 entries, 1 inserts at 1, while -1 or 7 inserts at 3.
// The row actually used is returned.
int MarkupComboBox::InsertItem(int index, const QString& markup, qint64 data)
{
    const int at = index < 0 || index > count() ? count() : index;
    m_model->insert(at, Model::Row{markup, QVariant(data), nullptr, nullptr});
    return at;
}

int MarkupComboBox::AddItem(const QString& markup, qint64 data)
{
    return InsertItem(-1, markup, data);
}

void MarkupComboBox::SetItems(std::vector<Entry> entries)
{
    std::vector<Model::Row> rows;
    rows.reserve(entries.size());
    for (Entry& e : entries)
        rows.push_back(Model::Row{std::move(e.markup), QVariant(e.data), nullptr, nullptr});
    // One model reset stands in for an insert signal per entry.
    m_model->reset(std::move(rows));
    // The old height and tallest index belong to the replaced rows. They are dropped before
    // setCurrentIndex(), whose change handler measures the new ones.
    m_width = -1;
    m_tallestIndex = -1;
    if (count() > 0)
        setCurrentIndex(0);
    updateGeometry();
}

void MarkupComboBox::ResetContent()
{
    // QComboBox::clear() empties the list through the model's removeRows().
    clear();
    m_width = -1;
    m_tallestIndex = -1;
    updateGeometry();
}

// An index out of range leaves the selection alone and returns -1. Passing -1 deselects and also
// returns -1, so that result does not tell the two apart.
int MarkupComboBox::SetCurSel(int index)
{
    if (index < -1 || index >= count())
        return -1;
    setCurrentIndex(index);
    return index;
}

QString MarkupComboBox::GetItemMarkup(int index) const
{
    return itemData(index, MarkupRole).toString();
}

// Gives 0 for an index out of range or a row without data, the same as for a stored 0.
qint64 MarkupComboBox::GetItemData(int index) const
{
    return itemData(index).toLongLong();
}

void MarkupComboBox::SetItemData(int index, qint64 data)
{
    setItemData(index, data);
}

QSize MarkupComboBox::sizeHint() const
{
    // As a combo box sizes itself, but from the current entry (the first when none is current)
    // rather than from the text of every entry.
    const QFontMetrics fm = fontMetrics();
    const int shown = currentIndex() >= 0 ? currentIndex() : (count() > 0 ? 0 : -1);
    const Markup& m = EntryMarkup(shown);
    // Width -1 means no limit, so this is the entry's width without wrapping to the control.
    const int natural = m.isEmpty() ? 0 : m.desiredSize(-1, font()).width() + 2 * kPadding;
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QSize content(std::max(natural, 7 * fm.horizontalAdvance(u'x')), std::max(fm.height(), 14) + 2);
    QSize s = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, this);
    // Leaves room for the common entry height, not just the current one: 32 gives at least 32 + 4
    // + 6 = 42.
    s.setHeight(std::max(s.height(), EntryHeight(listWidth()) + 2 * kPadding + 6));
    return s;
}

QSize MarkupComboBox::minimumSizeHint() const
{
    return sizeHint();
}

void MarkupComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    p.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style gets no text or icon to draw; the content comes from the markup drawn below.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const Markup& m = EntryMarkup(currentIndex());
    QPalette pal = palette();
    // Opacity also fades colours set in the markup itself, which a disabled palette would not
    // reach.
    if (!isEnabled())
        p.setOpacity(0.5);
    p.save();
    // Keeps an entry larger than the field from painting over the arrow and frame.
    p.setClipRect(field);
    m.render(&p, field.adjusted(kPadding, 0, -kPadding, 0), font(), pal, QPalette::Text);
    p.restore();
}

void MarkupComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // Entry heights follow the width.
    remeasure();
}

void MarkupComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The measured heights came from the old font, and the size hint depends on it as well.
        remeasure();
        updateGeometry();
    }
}

} // namespace kit
