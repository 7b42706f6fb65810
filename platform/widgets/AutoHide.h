#pragma once
// Auto-hide of docking panes: the side bar of one edge with a tab per hidden pane, and the
// overlay in which a hidden pane slides out over the frame's client. The overlay keeps the
// pane's size (the user may drag its inner edge; the size stays inside the frame) and closes on
// Esc, on its pushpin or close button, and on a click anywhere else in the same window.

#include "DockingPane.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

class QBoxLayout;
class QPropertyAnimation;
class QVBoxLayout;

namespace kit {

class DockHost;
class DockTitleBar;

class AutoHideTab : public QAbstractButton {
    Q_OBJECT
public:
    AutoHideTab(DockingPane* pane, DockDirection side, QWidget* parent);
    DockingPane* pane() const { return m_pane; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<DockingPane> m_pane;
    DockDirection m_side;
};

class AutoHideSideBar : public QWidget {
    Q_OBJECT
public:
    AutoHideSideBar(DockDirection side, DockHost* host);

    DockDirection side() const { return m_side; }
    void addPane(DockingPane* pane);
    void removePane(DockingPane* pane);
    AutoHideTab* tabOf(const DockingPane* pane) const;
    int count() const;
    // Repaints the tabs after a title or icon changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockDirection m_side;
    DockHost* m_host;
    QBoxLayout* m_box;
};

class AutoHideOverlay : public QFrame {
    Q_OBJECT
public:
    explicit AutoHideOverlay(DockHost* host);
    ~AutoHideOverlay() override;

    DockingPane* pane() const { return m_pane; }
    // Out, and not on its way back in.
    bool isOpen() const { return m_pane && isVisible() && !m_closing; }
    DockTitleBar* titleBar() const { return m_title; }

    void open(DockingPane* pane, int animationMs, bool focus);
    // Slides the pane back in; its content returns to the pane.
    void close(int animationMs);
    // The pane's content came while it is slid out.
    void setContent(QWidget* content);
    // Keeps the overlay on its edge and inside the frame after the frame resized.
    void reposition();
    // The rectangle (in the host) the overlay takes for the pane at full size.
    QRect targetGeometry() const;
    // Sets the size along the slide (clamped) and remembers it for the pane.
    void setSlideSize(int size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Grip;
    int clamp(int size) const;
    QRect collapsedGeometry() const;
    void finishClose();
    void layoutParts();

    DockHost* m_host;
    QPointer<DockingPane> m_pane;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    DockTitleBar* m_title;
    Grip* m_grip;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    QPropertyAnimation* m_animation;
    bool m_closing = false;
    bool m_filtering = false;
};

} // namespace kit
