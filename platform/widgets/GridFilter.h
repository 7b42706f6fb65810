#pragma once
// The column headings of a cell grid, with an optional filter bar under them: one box per
// column in which the user types what the column's cells must hold for their rows to stay
// shown. The header only collects the texts; the grid decides which rows pass.

#include "ListHeader.h"

#include <QFont>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QStyle;

namespace kit {

// A header's size hint as the toolkit makes it (the largest caption of the first and the last
// hundred shown sections), with one caption measured per class instead of each: captions that
// differ only in their digits are measured once, each digit as the font's widest, so that a
// sheet's thousands of "Col 16384" or row numbers cost a few measurements and are never cut.
// Sections with a font or a picture of their own are measured each.
class HeaderHint {
public:
    HeaderHint() = default;
    HeaderHint(const HeaderHint&) = delete;
    HeaderHint& operator=(const HeaderHint&) = delete;
    ~HeaderHint();
    // Measures a caption text as the header measures its section.
    using Measure = std::function<QSize(int logicalIndex, const QString& text)>;
    QSize of(const QHeaderView& header, const Measure& measure) const;
    // Measures everything again: the header's style or font changed (a new style sheet keeps
    // the style object and changes its metrics).
    void forget();

private:
    void watch(const QHeaderView& header) const;

    mutable QHash<QString, QSize> m_sizes; // by caption class
    mutable QFont m_font;
    mutable const QStyle* m_style = nullptr;
    mutable bool m_sortShown = false;
    mutable QChar m_widestDigit;
    // The last hint and the sections it was taken from: a header asks for its hint at every
    // change of its geometry, dozens of times as a window shows, and the captions seldom change.
    mutable QPointer<const QAbstractItemModel> m_model; // whose changes clear `m_hint`
    mutable std::vector<QMetaObject::Connection> m_watches;
    mutable std::vector<int> m_sampled;
    mutable QSize m_hint;
    mutable bool m_hintKnown = false;
};

// The row numbers of a cell grid, sized by HeaderHint.
class GridRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridRowHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    HeaderHint m_hint;
};

// The text filter of a cell: true when the cell's text does not hold the filter text, letter
// case and accents aside ("são" finds "SAO PAULO"). An empty filter hides nothing.
bool gridTextFilterHides(const QString& cellText, const QString& filter);

class GridFilterHeader : public ListHeader {
    Q_OBJECT
public:
    explicit GridFilterHeader(QWidget* parent = nullptr);

    void setFilterBarVisible(bool visible);
    bool filterBarVisible() const { return m_barVisible; }
    // The sections that have a filter box (none while the bar is hidden).
    int filterEditCount() const { return int(m_edits.size()); }
    // Grey text shown in an empty box.
    void setPrompt(const QString& prompt);
    QString prompt() const { return m_prompt; }
    // Sets a box's text without reporting it.
    void setFilterText(int section, const QString& text);
    QString filterText(int section) const;
    QLineEdit* filterEdit(int section) const;

    QSize sizeHint() const override;

signals:
    void filterTextChanged(int section, const QString& text);
    // The user left a box with Down, Enter or Escape: the grid takes the focus back.
    void filterLeft();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildEdits();
    void placeEdits();
    int barHeight() const { return m_barVisible ? m_barHeight : 0; }
    void measureBar();

    HeaderHint m_hint;
    std::vector<QLineEdit*> m_edits;
    QString m_prompt;
    bool m_barVisible = false;
    int m_barHeight = 0;
};

} // namespace kit
