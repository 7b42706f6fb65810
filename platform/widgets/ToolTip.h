#pragma once
// Tooltips of the command bars: a bold title (the caption, with the command's shortcut) over a
// description (the status prompt) wrapped to a maximum width, with the control's icon beside
// them, shown after a delay while the pointer rests on a control.

#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;

namespace kit {

struct ToolTipInfo {
    QString title;
    QString description;
    QIcon icon;
    QKeySequence shortcut; // shown after the title when the user wants it
    bool isEmpty() const { return title.isEmpty() && description.isEmpty(); }
};

// A control with tips of its own (a gallery's items, a button's caption and prompt).
class ToolTipSource {
public:
    virtual ~ToolTipSource() = default;
    // The tip for the point (in the control's coordinates); empty for none.
    virtual ToolTipInfo toolTipInfo(const QPoint& pos) const = 0;
};

// The tip window itself.
class ToolTipWindow : public QFrame {
    Q_OBJECT
public:
    explicit ToolTipWindow(QWidget* parent = nullptr);
    // The info as shown: the title already carries the shortcut when one is to show.
    void setInfo(const ToolTipInfo& info, int maxWidth, int margin, bool showImage);
    QString title() const;
    QString description() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
};

class ToolTipContext : public QObject {
    Q_OBJECT
public:
    explicit ToolTipContext(QObject* parent = nullptr);
    ~ToolTipContext() override;

    // Shows this context's tips for the control (its own QToolTip is no longer shown).
    void install(QWidget* control);

    void setMaxTipWidth(int pixels) { m_maxWidth = pixels; }
    int maxTipWidth() const { return m_maxWidth; }
    void setMargin(int pixels) { m_margin = pixels; }
    int margin() const { return m_margin; }
    void setInitialDelay(int ms) { m_delay = ms; }
    int initialDelay() const { return m_delay; }
    // Title and description (else the title alone), and the control's icon.
    void showTitleAndDescription(bool on) { m_showDescription = on; }
    bool isDescriptionShown() const { return m_showDescription; }
    void showImage(bool on) { m_showImage = on; }
    // The user's options: tips at all, and the shortcut after the title.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    void setShowShortcuts(bool on) { m_showShortcuts = on; }
    bool showShortcuts() const { return m_showShortcuts; }

    // What the control shows at the point, as this context would show it.
    ToolTipInfo infoFor(QWidget* control, const QPoint& pos) const;
    // Shows the tip of the control now (under the pointer, or under the control).
    void showTipFor(QWidget* control, const QPoint& pos);
    void hideTip();
    // The tip shown now, or null.
    ToolTipWindow* visibleTip() const;

    // The context of controls created without command bars.
    static ToolTipContext* defaultContext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WindowWatcher;
    void arm(QWidget* control, const QPoint& pos);
    void watchWindowOf(QWidget* control);

    int m_maxWidth = 180;
    int m_margin = 2;
    int m_delay = 900;
    bool m_showDescription = true;
    bool m_showImage = true;
    bool m_enabled = true;
    bool m_showShortcuts = true;
    QTimer* m_timer;
    QPointer<QWidget> m_pending;
    QPoint m_pendingPos;
    QPointer<QWidget> m_shownFor;
    ToolTipInfo m_shownInfo;
    QPointer<ToolTipWindow> m_window;
    WindowWatcher* m_windowWatcher;
};

} // namespace kit
