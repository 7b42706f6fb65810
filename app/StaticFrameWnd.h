#pragma once
// A window with a one-pixel border in the colours of the current look: the task panel and the
// table tree of the database frame stand out from the splitter bars around them this way.

#include <QFrame>
#include <QPainter>
#include <QWidget>

#include <type_traits>

template <class Base>
class CStaticFrameWnd : public Base {
public:
    template <class... Args>
    explicit CStaticFrameWnd(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        if constexpr (std::is_base_of_v<QFrame, Base>) {
            this->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            this->setLineWidth(1);
        } else {
            this->setContentsMargins(1, 1, 1, 1);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Base::paintEvent(event);
        if constexpr (!std::is_base_of_v<QFrame, Base>) {
            QPainter p(this);
            const QRect r = this->rect().adjusted(0, 0, -1, -1);
            p.setPen(this->palette().color(QPalette::Mid));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(this->palette().color(QPalette::Light));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
};
