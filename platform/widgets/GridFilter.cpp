/*
 * Gives grid headers a size hint that stays cheap when asked for again, and puts a row of filter
 * line edits under the captions of a horizontal header. Both headers hand HeaderHint a callback
 * that measures one section; it measures a sample of sections, caches sizes by caption and drops
 * the final hint when the model's headers change. Typing in an edit emits filterTextChanged with
 * its section, and gridTextFilterHides decides whether a cell's text fails a filter. The bar's
 * height must be measured before the edits are built and placed, since placing them reads it.
 */
#include "GridFilter.h"
#include "TextWidth.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionHeader>

namespace kit {

namespace {

// Lower case without accents, so a filter matches however the user typed it.
QString folded(const QString& text)
{
    // Canonical decomposition splits "ç" into "c" and a combining cedilla, which the loop then
    // drops, so "Ação" folds to "acao".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        out += ch.toCaseFolded();
    }
    return out;
}

// A section measured as the toolkit measures it, with `text` as its caption: the caption in the
// bold face of the section's font, its picture, room for a sort mark when the header shows one.
template <class Header>
QSize measureSection(const Header& header, int logicalIndex, const QString& text,
                     void (Header::*init)(QStyleOptionHeader*) const)
{
    // The initialiser comes in as a member pointer because QHeaderView keeps it protected: only
    // code inside the header class can name it, not this free function.
    const QAbstractItemModel* model = header.model();
    QStyleOptionHeaderV2 option;
    (header.*init)(&option);
    option.section = logicalIndex;
    const QVariant font = model->headerData(logicalIndex, header.orientation(), Qt::FontRole);
    QFont face = font.isValid() && font.canConvert<QFont>() ? qvariant_cast<QFont>(font) : header.font();
    face.setBold(true);
    option.fontMetrics = QFontMetrics(face);
    option.text = text;
    const QVariant picture = model->headerData(logicalIndex, header.orientation(), Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(picture);
    // The decoration role may hold a pixmap instead of an icon, and either one widens the section.
    if (option.icon.isNull())
        option.icon = qvariant_cast<QPixmap>(picture);
    if (header.isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    // The contents size is left empty because the style works the section's size out from the
    // option's text, icon and font metrics.
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header);
}

} // namespace

HeaderHint::~HeaderHint()
{
    // The slots capture this while their context is the header, so Qt would not drop them when the
    // hint is destroyed before the header.
    for (const QMetaObject::Connection& c : m_watches)
        QObject::disconnect(c);
}

// Drops the measured sizes along with the hint, for changes of font or style that make every size
// stale. The handlers set up in watch() drop only the hint, as sizes are kept by caption and a new
// caption simply finds no entry.
void HeaderHint::forget()
{
    m_sizes.clear();
    m_hintKnown = false;
}

// Moves the subscriptions to the header's present model. The old connections go first, or a former
// model would go on invalidating the hint; with no model, nothing is connected.
void HeaderHint::watch(const QHeaderView& header) const
{
    for (const QMetaObject::Connection& c : m_watches)
        QObject::disconnect(c);
    m_watches.clear();
    m_model = header.model();
    m_hintKnown = false;
    const QAbstractItemModel* model = m_model.data();
    if (!model)
        return;
    // Any change of the captions, of their number or of their order.
    const auto forget = [this] { m_hintKnown = false; };
    m_watches = {
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, &header, forget),
        QObject::connect(model, &QAbstractItemModel::modelReset, &header, forget),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &header, forget),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &header, forget),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &header, forget),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &header, forget),
        QObject::connect(model, &QAbstractItemModel::columnsInserted, &header, forget),
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, &header, forget),
        QObject::connect(model, &QAbstractItemModel::columnsMoved, &header, forget),
    };
}

// Returns the largest width and the largest height among the sampled sections, which may come from
// different sections, or 0 by 0 without a model.
QSize HeaderHint::of(const QHeaderView& header, const Measure& measure) const
{
    const QAbstractItemModel* model = header.model();
    QSize hint(0, 0);
    if (model != m_model.data())
        watch(header);
    if (!model)
        return hint;
    // Polishing can change the font, so it has to come before the font is compared with the cached
    // one.
    header.ensurePolished();
    // What every measurement depends on besides the caption.
    if (header.font() != m_font || header.style() != m_style || header.isSortIndicatorShown() != m_sortShown) {
        m_hintKnown = false;
        m_sizes.clear();
        m_font = header.font();
        m_style = header.style();
        m_sortShown = header.isSortIndicatorShown();
        QFont bold = m_font;
        bold.setBold(true);
        // Taken from the bold face because measureSection() measures captions in bold.
        m_widestDigit = widestDigit(QFontMetrics(bold));
    }
    const Qt::Orientation o = header.orientation();
    const auto add = [&](int section) {
        const QVariant own = model->headerData(section, o, Qt::SizeHintRole);
        // A size given by the model replaces measurement altogether; the caption is not even read.
        if (own.isValid()) {
            hint = hint.expandedTo(qvariant_cast<QSize>(own));
            return;
        }
        QString text = model->headerData(section, o, Qt::DisplayRole).toString();
        // A section with its own font or picture is measured each time, since its size depends on
        // more than the caption that keys the cache.
        if (model->headerData(section, o, Qt::FontRole).isValid() ||
            model->headerData(section, o, Qt::DecorationRole).isValid()) {
            hint = hint.expandedTo(measure(section, text));
            return;
        }
        // Captions that digitClass() turns into the same text share one measurement, which spares
        // measuring each number of a long row header.
        text = digitClass(std::move(text), m_widestDigit);
        auto it = m_sizes.constFind(text);
        if (it == m_sizes.constEnd())
            it = m_sizes.insert(text, measure(section, text));
        hint = hint.expandedTo(*it);
    };
    // The sections the toolkit looks at: the first hundred shown, then the last hundred.
    std::vector<int> sampled;
    const int count = header.count();
    int i = 0;
    for (int checked = 0; checked < 100 && i < count; ++i) {
        if (header.isSectionHidden(i))
            continue;
        ++checked;
        sampled.push_back(i);
    }
    // Starts no lower than where the first pass stopped, so no section is sampled twice. With 250
    // sections, none hidden, the passes take 0 to 99 and 249 down to 150; with 120, they take 0 to
    // 99 and 119 down to 100.
    i = std::max(i, count - 100);
    for (int j = count - 1, checked = 0; j >= i && checked < 100; --j) {
        if (header.isSectionHidden(j))
            continue;
        ++checked;
        sampled.push_back(j);
    }
    // Hiding or showing a section sends no model signal, so the sample itself is compared too
    // before the stored hint is reused.
    if (m_hintKnown && sampled == m_sampled)
        return m_hint;
    for (const int section : sampled)
        add(section);
    m_sampled = std::move(sampled);
    m_hint = hint;
    m_hintKnown = true;
    return hint;
}

GridRowHeader::GridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table's own row header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize GridRowHeader::sizeHint() const
{
    return m_hint.of(*this, [this](int section, const QString& text) {
        return measureSection(*this, section, text, &GridRowHeader::initStyleOption);
    });
}

void GridRowHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint.forget();
    QHeaderView::changeEvent(event);
}

// A blank filter hides nothing. Otherwise the cell must contain the trimmed filter, accents and
// case ignored: " acao " keeps "Ação" and hides "Saldo".
bool gridTextFilterHides(const QString& cellText, const QString& filter)
{
    const QString wanted = folded(filter.trimmed());
    if (wanted.isEmpty())
        return false;
    return !folded(cellText).contains(wanted);
}

GridFilterHeader::GridFilterHeader(QWidget* parent) : ListHeader(Qt::Horizontal, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, &GridFilterHeader::rebuildEdits);
    connect(this, &QHeaderView::sectionResized, this, &GridFilterHeader::placeEdits);
    connect(this, &QHeaderView::sectionMoved, this, &GridFilterHeader::placeEdits);
    connect(this, &QHeaderView::geometriesChanged, this, &GridFilterHeader::placeEdits);
}

void GridFilterHeader::setFilterBarVisible(bool visible)
{
    if (visible == m_barVisible)
        return;
    m_barVisible = visible;
    // Measured before rebuildEdits(), which ends by placing the edits at this height.
    if (visible)
        measureBar();
    rebuildEdits();
    updateGeometry();
    viewport()->update();
}

void GridFilterHeader::setPrompt(const QString& prompt)
{
    // Kept as well as applied, so that edits built later get the same prompt.
    m_prompt = prompt;
    for (QLineEdit* edit : m_edits)
        edit->setPlaceholderText(prompt);
}

void GridFilterHeader::setFilterText(int section, const QString& text)
{
    if (QLineEdit* edit = filterEdit(section)) {
        // With signals blocked, setting a text from code does not come back as filterTextChanged.
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

QString GridFilterHeader::filterText(int section) const
{
    const QLineEdit* edit = filterEdit(section);
    return edit ? edit->text() : QString();
}

QLineEdit* GridFilterHeader::filterEdit(int section) const
{
    // Null for a section without an edit, as for all of them while the bar is hidden;
    // setFilterText() then does nothing and filterText() returns an empty text.
    return section >= 0 && size_t(section) < m_edits.size() ? m_edits[size_t(section)] : nullptr;
}

void GridFilterHeader::measureBar()
{
    // As tall as a line edit in the header's font and look.
    QLineEdit probe;
    probe.setFont(font());
    m_barHeight = probe.sizeHint().height();
}

void GridFilterHeader::changeEvent(QEvent* event)
{
    // Forgotten before the base class handles the event, so a size hint asked for from there on is
    // measured afresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint.forget();
    QHeaderView::changeEvent(event);
    if (m_barVisible && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        measureBar();
        updateGeometry();
        placeEdits();
    }
}

QSize GridFilterHeader::sizeHint() const
{
    QSize size = m_hint.of(*this, [this](int section, const QString& text) {
        return measureSection(*this, section, text, &GridFilterHeader::initStyleOption);
    });
    size.rheight() += barHeight();
    return size;
}

void GridFilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The caption is painted only above the bar; the strip below belongs to the edits.
    ListHeader::paintSection(painter, rect.adjusted(0, 0, 0, -barHeight()), logicalIndex);
}

// Matches the number of edits to the section count, or to zero when the bar is hidden. Edits are
// added and removed only at the end, so an edit's index stays its logical section, which the
// textChanged lambda captures. Hiding the bar deletes the edits with their texts, without emitting
// filterTextChanged.
void GridFilterHeader::rebuildEdits()
{
    const int wanted = m_barVisible ? count() : 0;
    while (int(m_edits.size()) > wanted) {
        delete m_edits.back();
        m_edits.pop_back();
    }
    while (int(m_edits.size()) < wanted) {
        const int section = int(m_edits.size());
        auto* edit = new QLineEdit(viewport());
        edit->setPlaceholderText(m_prompt);
        edit->setClearButtonEnabled(false);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this,
                [this, section](const QString& text) { emit filterTextChanged(section, text); });
        m_edits.push_back(edit);
    }
    placeEdits();
}

void GridFilterHeader::placeEdits()
{
    if (!m_barVisible)
        return;
    const int bar = barHeight();
    // The edits sit along the viewport's bottom edge, each under its section's current position,
    // so they follow moved and resized sections.
    const int top = viewport()->height() - bar;
    for (int section = 0; section < int(m_edits.size()); ++section) {
        QLineEdit* edit = m_edits[size_t(section)];
        const int size = sectionSize(section);
        if (isSectionHidden(section) || size <= 0) {
            edit->hide();
            continue;
        }
        edit->setGeometry(sectionViewportPosition(section), top, size, bar);
        edit->show();
    }
}

void GridFilterHeader::updateGeometries()
{
    // The base class goes first so that the edits are placed by the updated geometry.
    QHeaderView::updateGeometries();
    placeEdits();
}

bool GridFilterHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            // These keys leave the filter and are consumed here, so the line edit never sees them
            // and its returnPressed is not emitted.
            emit filterLeft();
            return true;
        }
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeEdits();
    return QHeaderView::eventFilter(watched, event);
}

} // namespace kit
