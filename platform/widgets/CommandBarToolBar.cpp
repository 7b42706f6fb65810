/*
 * Fills a QToolBar from control rows and keeps the created widgets in m_controls, in the order
 * they were added. LoadToolBar and addEdit build rows and pass them to addControl, the one place
 * that extends the list; the lookups read it back. Separators go to the QToolBar alone and never
 * appear in the list.
 */
#include "CommandBarToolBar.h"

#include "CommandBarButton.h"
#include "CommandBarControls.h"
#include "CommandBars.h"

#include <QAction>

namespace kit {

ToolBar::ToolBar(const QString& title, const CommandBars* bars, fw::CommandTarget* owner, QWidget* parent)
    : QToolBar(title, parent), m_bars(bars), m_owner(owner)
{
    setObjectName(title);
    setIconSize(QSize(20, 20));
    setMovable(false);
    setFloatable(false);
}

QWidget* ToolBar::addControl(const ControlDef& def)
{
    if (def.beginGroup && !m_controls.isEmpty())
        addSeparator();
    QWidget* w = createControl(def, m_bars, m_owner, ControlPlace::ToolBar, this);
    if (!w)
        return nullptr;
    if (auto* b = qobject_cast<CommandBarButton*>(w)) {
        // In a dialog or frame the keyboard reaches the bar's buttons with Tab.
        b->setFocusPolicy(Qt::TabFocus);
        b->setIconSize(iconSize());
        b->setLook(b->look());
        // With the button as context object, Qt drops the connection when the button is destroyed.
        connect(this, &QToolBar::iconSizeChanged, b, [b](const QSize& size) {
            b->setIconSize(size);
            b->setLook(b->look());
        });
    }
    addWidget(w);
    m_controls << w;
    return w;
}

void ToolBar::LoadToolBar(const std::vector<int>& ids)
{
    // A zero only raises this flag, so runs collapse and a trailing zero adds nothing; addControl
    // ignores the flag on an empty bar. {0, 5, 0, 0, 6, 0} gives 5, a separator, 6.
    bool separator = false;
    for (int id : ids) {
        if (id == 0) {
            separator = true;
            continue;
        }
        ControlDef def = button(id);
        def.beginGroup = separator;
        separator = false;
        addControl(def);
    }
}

ControlEdit* ToolBar::addEdit(int id, int width, unsigned flags)
{
    return qobject_cast<ControlEdit*>(addControl(edit(id, width, flags)));
}

QWidget* ToolBar::control(int id) const
{
    for (QWidget* w : m_controls)
        if (controlCommandId(w) == id)
            return w;
    return nullptr;
}

QList<QWidget*> ToolBar::controls() const
{
    return m_controls;
}

// Controls without a command (id 0) are left out, while repeated ids stay.
std::vector<int> ToolBar::commandIds() const
{
    std::vector<int> ids;
    for (QWidget* w : m_controls)
        if (const int id = controlCommandId(w))
            ids.push_back(id);
    return ids;
}

void ToolBar::SetCloseable(bool on)
{
    toggleViewAction()->setVisible(on);
}

void ToolBar::EnableDocking(bool on)
{
    setMovable(on);
    setFloatable(on);
    setAllowedAreas(on ? Qt::AllToolBarAreas : Qt::TopToolBarArea);
}

} // namespace kit
