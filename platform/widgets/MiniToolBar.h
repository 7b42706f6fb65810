#pragma once
// The mini tool bar: a small floating bar of formatting controls (combos and icon buttons) in
// rows of a given width, shown alone at a point or above the entries of a context menu.

#include "CommandBarDefs.h"

#include <QFrame>

#include <vector>

namespace kit {

class CommandBars;

struct MiniToolBarDef {
    int id = 0;
    QString title;
    int width = 180;
    std::vector<ControlDef> controls;
};

class MiniToolBar : public QFrame {
    Q_OBJECT
public:
    MiniToolBar(const MiniToolBarDef& def, const CommandBars* bars, QWidget* parent = nullptr);

    int id() const { return m_id; }
    QList<QWidget*> controls() const { return m_controls; }
    QWidget* control(int id) const;

    // Shows the bar alone, as a popup at the point.
    void popup(const QPoint& globalPos);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int layoutControls(int width, bool apply);

    int m_id;
    int m_width;
    QList<QWidget*> m_controls;
};

} // namespace kit
