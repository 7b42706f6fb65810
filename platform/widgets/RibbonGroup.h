#pragma once
// A group of a ribbon tab: its controls in columns (large buttons a column each, small controls
// three to a column) or, when grouped, in clusters on two rows; its caption underneath with an
// optional option button. Its width is measured once (again only when the font or style
// changes). When the tab is too narrow the group folds into one large button whose popup shows
// the same controls.

#include "RibbonDefs.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QFrame;

namespace kit {

class CommandBarButton;
class RibbonBar;
class RibbonTab;

class RibbonGroup : public QWidget {
    Q_OBJECT
public:
    RibbonGroup(RibbonTab* tab, int id, const QString& caption);
    ~RibbonGroup() override;

    int id() const { return m_id; }
    QString caption() const { return m_caption; }
    RibbonTab* tab() const { return m_tab; }

    void setOptions(unsigned options);
    unsigned options() const { return m_options; }
    // The small button beside the caption that opens the group's dialog.
    void setOptionButton(int id);
    QWidget* optionButton() const { return m_optionButton; }

    QWidget* addControl(const ControlDef& def);
    // The controls, in order.
    QList<QWidget*> controls() const;
    // The first control of the command, or null.
    QWidget* control(int id) const;
    std::vector<int> commandIds() const;

    // Width with every control shown, measured once; width folded.
    int expandedWidth() const;
    int collapsedWidth() const;
    // The height the controls need (without the caption), measured once.
    int naturalContentHeight() const;
    // The height of the controls' area all groups of the ribbon share.
    void setContentHeight(int height);
    int contentHeight() const { return m_contentHeight; }
    // The whole group's height for a content height.
    int heightFor(int contentHeight) const;
    void invalidateMeasure();

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    CommandBarButton* collapsedButton() const { return m_foldButton; }
    // The popup of a folded group (shown under its button); null until first opened.
    QFrame* popup() const { return m_popup; }
    void showPopup();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        ControlDef def;
    };
    class Panel;
    struct Plan;
    void measure() const;
    void applyPlan();
    void moveOptionButton();

    RibbonTab* m_tab;
    int m_id;
    QString m_caption;
    unsigned m_options = 0;
    std::vector<Entry> m_entries;
    Panel* m_panel;
    QWidget* m_optionButton = nullptr;
    CommandBarButton* m_foldButton;
    QFrame* m_popup = nullptr;
    bool m_collapsed = false;
    int m_contentHeight = 0;
    mutable int m_naturalHeight = -1;
    mutable std::unique_ptr<Plan> m_plan;
};

} // namespace kit
