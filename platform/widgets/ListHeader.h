#pragma once
// The column captions of the program's lists. A caption wider than its column ends in "…" on
// the right: left to the toolkit, a right-aligned caption would lose its first letters instead
// ("ignificância").

#include <QHeaderView>

class QTreeView;

namespace kit {

class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

// Gives a tree or table list the captions above (its header's settings are kept).
void UseListHeader(QTreeView* list);

} // namespace kit
