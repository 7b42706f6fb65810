#include "GridFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace kit {

namespace {

// Lower case without accents, so a filter matches however the user typed it.
QString folded(const QString& text)
{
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

} // namespace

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
    if (visible)
        measureBar();
    rebuildEdits();
    updateGeometry();
    viewport()->update();
}

void GridFilterHeader::setPrompt(const QString& prompt)
{
    m_prompt = prompt;
    for (QLineEdit* edit : m_edits)
        edit->setPlaceholderText(prompt);
}

void GridFilterHeader::setFilterText(int section, const QString& text)
{
    if (QLineEdit* edit = filterEdit(section)) {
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
    QHeaderView::changeEvent(event);
    if (m_barVisible && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        measureBar();
        updateGeometry();
        placeEdits();
    }
}

QSize GridFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += barHeight();
    return size;
}

void GridFilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    ListHeader::paintSection(painter, rect.adjusted(0, 0, 0, -barHeight()), logicalIndex);
}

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
    const int top = viewport()->height() - bar;
    for (int section = 0; section < int(m_edits.size()); ++section) {
        QLineEdit* edit = m_edits[size_t(section)];
        const int size = sectionSize(section);
        if (isSectionHidden(section) || size <= 0) {
            edit->hide();
            continue;
        }
        edit->setGeometry(sectionViewportPosition(section), top, size, bar);
        // A prompt cut to a few letters says nothing: narrow boxes go without it.
        const bool fits = edit->fontMetrics().horizontalAdvance(m_prompt) + 12 <= size;
        edit->setPlaceholderText(fits ? m_prompt : QString());
        edit->show();
    }
}

void GridFilterHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    placeEdits();
}

bool GridFilterHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            emit filterLeft();
            return true;
        }
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeEdits();
    return QHeaderView::eventFilter(watched, event);
}

} // namespace kit
