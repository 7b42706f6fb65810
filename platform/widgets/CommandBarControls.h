#pragma once
// The controls of the command bars other than buttons (check boxes, labels, edits), and the one
// factory that turns a control row into its widget for a ribbon group, a tool bar, the mini tool
// bar or the quick-access bar.

#include "CommandBarButton.h"
#include "CommandBarDefs.h"
#include "ToolTip.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class QAction;

namespace fw {
class CommandTarget;
}

namespace kit {

class CommandBars;

// A check box bound to a command: the update pass checks it; clicking runs the command.
class ControlCheckBox : public QCheckBox, public ToolTipSource {
    Q_OBJECT
public:
    explicit ControlCheckBox(QWidget* parent = nullptr);
    void setCommand(int id, QAction* action, const QString& caption, const QString& prompt);
    int commandId() const { return m_id; }
    QAction* commandAction() const { return m_action; }
    QString keyTip() const { return m_keyTip; }
    ToolTipInfo toolTipInfo(const QPoint& pos) const override;

protected:
    void nextCheckState() override;

private:
    void sync();
    int m_id = 0;
    QPointer<QAction> m_action;
    QString m_prompt;
    QString m_keyTip;
};

// A text on a bar; a handler may change it (setText).
class ControlLabel : public QLabel {
    Q_OBJECT
public:
    explicit ControlLabel(QWidget* parent = nullptr);
    void setCommand(int id, QAction* action);
    int commandId() const { return m_id; }

private:
    int m_id = 0;
};

// An edit on a bar (a value box, a position box). Enter runs its command; the owner follows the
// focus through focusGained and focusLost.
class ControlEdit : public QLineEdit, public ToolTipSource {
    Q_OBJECT
public:
    explicit ControlEdit(QWidget* parent = nullptr);
    void setCommand(int id, QAction* action, const QString& caption, const QString& prompt);
    int commandId() const { return m_id; }
    QAction* commandAction() const { return m_action; }
    QString editText() const { return text(); }
    void setEditText(const QString& text) { setText(text); }
    ToolTipInfo toolTipInfo(const QPoint& pos) const override;

signals:
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_id = 0;
    QPointer<QAction> m_action;
    QString m_caption;
    QString m_prompt;
};

// Where a control is placed; it decides the look of an automatic button.
enum class ControlPlace {
    RibbonGroup,   // large with a 32-pixel icon, else small with its caption
    RibbonGrouped, // icon only, in clusters of a grouped ribbon group
    ToolBar,       // icon only
    MiniToolBar,   // icon only
    QuickAccess    // icon only
};

// The widget of the row, bound to its command (through the owner, or the main route).
QWidget* createControl(const ControlDef& def, const CommandBars* bars, fw::CommandTarget* owner, ControlPlace place,
                       QWidget* parent);
// The command id a control created above shows (0 for none).
int controlCommandId(const QWidget* control);
// What a key tip or Enter does to the control: run it, open its popup, or put the focus in it.
void activateControl(QWidget* control);

} // namespace kit
