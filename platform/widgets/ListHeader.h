#pragma once
// The column captions of every list and grid of the program. A caption wider than its column
// shows its beginning and "…"; it is measured in the font it is painted in (bold for the
// column of a selected cell, the section's own font) against the room the style really leaves
// it (padding, icon and sort mark). Left to the toolkit, a caption measured in one font and
// painted in a wider one, or against a margin the style sheet widens, spills over its column
// and loses its first letters ("ignificância") or both ends ("Dado").

#include <QHeaderView>

class QStyleOptionHeaderV2;
class QTableView;
class QTreeView;

namespace kit {

class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The text a section shows in a painter with that font: its caption, or the caption's
    // beginning and "…" when the caption does not fit.
    QString shownCaption(int logicalIndex, const QRect& rect, const QFont& painterFont) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // The section's option as the header paints it; true when its brushes are the section's
    // own, so that their origin moves to the section.
    bool sectionOption(QStyleOptionHeaderV2& option, int logicalIndex, const QRect& rect) const;
    // The font the caption is painted in.
    QFont captionFont(const QStyleOptionHeaderV2& option, int logicalIndex, const QFont& painterFont) const;
    // Where the caption is painted: the room the style leaves it, or nearly the whole section
    // when that room cannot hold even its first letter and "…".
    QRect captionRect(const QStyleOptionHeaderV2& option, const QFont& font) const;
};

// Gives a tree or table list the captions above (its header's settings are kept).
void UseListHeader(QTreeView* list);
void UseListHeader(QTableView* table);

} // namespace kit
