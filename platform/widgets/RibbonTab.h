#pragma once
// A tab of the ribbon: its groups side by side. When the tab is narrower than its groups want,
// groups fold into popup buttons from the right until the rest fits (the widths are measured
// once, so resizing only compares numbers).

#include "RibbonDefs.h"

#include <QWidget>

#include <vector>

namespace kit {

class RibbonBar;
class RibbonGroup;

class RibbonTab : public QWidget {
    Q_OBJECT
public:
    RibbonTab(RibbonBar* bar, int id, const QString& caption);

    int id() const { return m_id; }
    QString caption() const { return m_caption; }
    RibbonBar* ribbonBar() const { return m_bar; }

    RibbonGroup* addGroup(int id, const QString& caption = QString());
    RibbonGroup* addGroup(const RibbonGroupDef& def);
    const std::vector<RibbonGroup*>& groups() const { return m_groups; }
    RibbonGroup* group(int id) const;

    // Which groups fold at a width (a group folds when the groups left of it and it do not fit
    // unfolded; none while the ribbon's group reduction is off); applied on every resize.
    std::vector<bool> foldingFor(int width) const;
    // The commands whose controls show on the tab now (folded groups' controls excluded).
    std::vector<int> visibleCommandIds() const;
    std::vector<int> commandIds() const;

    void relayout();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RibbonBar* m_bar;
    int m_id;
    QString m_caption;
    std::vector<RibbonGroup*> m_groups;
};

} // namespace kit
