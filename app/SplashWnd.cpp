/*
 * Runs at most one splash at a time, tracked by c_pSplashWnd. EnableSplashScreen has to come
 * before ShowSplashScreen, which otherwise returns at once; the timer started there ends in
 * HideSplashScreen.
 */
#include "SplashWnd.h"

#include "framework/Application.h"
#include "framework/MainFrame.h"
#include "framework/ProgramFolder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

CSplashWnd::CSplashWnd(const QPixmap& picture, QWidget* parent)
    // Above the main window for its three seconds: the main window is shown maximised after it, and
    // a window manager stacks a newly shown window on top of one it already placed.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_bitmap(picture)
{
    setObjectName(QStringLiteral("279"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Uses logical pixels: a picture 800 wide with a device pixel ratio of 2 gives a window 400
    // wide.
    setFixedSize(m_bitmap.deviceIndependentSize().toSize());
}

CSplashWnd::~CSplashWnd()
{
    // HideSplashScreen clears the pointer before the deferred deletion, so by now it may already
    // name a newer splash.
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    c_bShowSplashWnd = enable;
}

QString CSplashWnd::PicturePath()
{
    return fw::ProgramPath(QStringLiteral("Pictures/splash.png"));
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const QPixmap picture(PicturePath());
    if (picture.isNull())
        return;
    c_pSplashWnd = new CSplashWnd(picture, parent);
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r(QPoint(), c_pSplashWnd->size());
        r.moveCenter(screen->geometry().center());
        c_pSplashWnd->move(r.topLeft());
    }
    c_pSplashWnd->show();
    // Paints at once, without waiting for the event loop, which start-up work may keep from
    // running.
    c_pSplashWnd->repaint();
    // With the splash as context object, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(kDisplayMilliseconds, c_pSplashWnd, &CSplashWnd::HideSplashScreen);
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash)
        return;
    // Cleared first, so a second call returns early.
    c_pSplashWnd = nullptr;
    splash->hide();
    splash->deleteLater();
    if (auto* app = fw::Application::instance(); app && app->mainFrame())
        app->mainFrame()->update();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}
