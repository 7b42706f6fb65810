#pragma once
// A colour split button: its command applies the colour it shows under its icon; its arrow
// opens the popup of colours. The update handler sets the colour shown with setColorOf().

#include "CommandBarButton.h"

#include "framework/Colors.h"

namespace kit {

class ControlPopupColor : public CommandBarButton {
    Q_OBJECT
public:
    explicit ControlPopupColor(QWidget* parent = nullptr);

    void setColor(fw::ColorRef color);
    fw::ColorRef color() const { return m_color; }
    // Sets the colour of every colour button of the action's command.
    static void setColorOf(const QObject* action, fw::ColorRef color);

protected:
    void paintIcon(QPainter* painter, const QRect& rect, bool enabled) override;

private:
    fw::ColorRef m_color = 0;
};

} // namespace kit
