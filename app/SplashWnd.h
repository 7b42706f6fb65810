#pragma once
// The splash window: the program's picture, centred on the screen for three seconds while the
// main window comes up. Clicks and keys pass it by; only its timer closes it.

#include <QPixmap>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    ~CSplashWnd() override;

    // Whether the splash may be shown at all (the command line's choice; off until set).
    static void EnableSplashScreen(bool enable = true);
    // Shows the splash once over the parent (none: the screen alone); nothing when it is
    // disabled, already shown, or its picture is missing.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    // Closes the splash now and repaints the main window.
    static void HideSplashScreen();
    // The splash shown now, or null.
    static CSplashWnd* current() { return c_pSplashWnd; }

    // The picture "Pictures/splash.png" in the program folder.
    static QString PicturePath();
    static constexpr int kDisplayMilliseconds = 3000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd(const QPixmap& picture, QWidget* parent);

    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
    QPixmap m_bitmap;
};
