#pragma once
// A button of the command bars: large (32-pixel icon, caption in up to two lines under it),
// small (16-pixel icon, caption at its right) or icon only, as a plain, split, popup or
// button-popup control. Its command state (enabled, checked) comes from the action it shows,
// which the idle update pass sets; its caption and prompt come from the string table. A button
// whose command has no icon keeps the icon's place (large and small) or shows its caption
// (icon only), so rows line up the same with or without pictures.

#include "CommandBarDefs.h"
#include "ToolTip.h"

#include <QStringList>
#include <QToolButton>

namespace kit {

class CommandBarButton : public QToolButton, public ToolTipSource {
    Q_OBJECT
public:
    enum class Look { Large, Small, IconOnly };

    explicit CommandBarButton(QWidget* parent = nullptr);

    // Shows the command: caption (may carry "&") and prompt; with an action the button takes its
    // enabled and checked state and runs it; without one (a plain popup) it only opens its popup.
    void setCommand(int id, QAction* action, const QString& caption, const QString& prompt, const QIcon& icon);
    int commandId() const { return m_id; }
    QAction* commandAction() const { return m_action; }

    void setLook(Look look);
    Look look() const { return m_look; }
    // Plain button, split, popup or button-popup (other types behave as plain buttons).
    void setKind(ControlType kind);
    ControlType kind() const { return m_kind; }
    // Draws a popup arrow without a menu of its own (a button that opens another popup).
    void setArrow(bool on);
    bool hasArrow() const;

    QString caption() const { return m_caption; }
    QString prompt() const { return m_prompt; }
    // The caption as a large button draws it.
    QStringList captionLines() const;
    // The letter the caption marks with "&", or the key tip the bar gives.
    QString keyTip() const { return m_keyTip; }
    void setKeyTip(const QString& tip) { m_keyTip = tip; }

    // What a key tip, Enter or Space does: run the command, or open the popup.
    virtual void activate();
    // Opens the popup of a split or popup button now.
    void openPopup();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ToolTipInfo toolTipInfo(const QPoint& pos) const override;

    // The part of a split button that opens its popup, in the button's coordinates.
    QRect popupZone() const;

signals:
    // A button with an arrow but no menu of its own was pressed.
    void popupRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    bool event(QEvent* event) override;
    // A click runs the button's command as fired by the button, so the command knows its control.
    void nextCheckState() override;
    // Draws the icon in its place; a colour button adds its colour.
    virtual void paintIcon(QPainter* painter, const QRect& rect, bool enabled);
    QRect iconRect() const;
    bool popupIsEmpty() const;

private:
    int arrowWidth() const;
    int edge() const;
    bool captionStandsForIcon() const;
    void drawArrow(QPainter* painter, const QRect& rect, bool enabled) const;

    int m_id = 0;
    QAction* m_action = nullptr;
    QString m_caption;
    QString m_prompt;
    QString m_keyTip;
    Look m_look = Look::Small;
    ControlType m_kind = ControlType::Button;
    bool m_arrow = false;
    // No hover is shown after a window took over until the pointer moves again.
    bool m_hoverSuspended = false;
    QPoint m_suspendedAt;
};

} // namespace kit
