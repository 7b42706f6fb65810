/*
 * Shows a row of labels addressed by index or id, and keeps the message text and the key-lock
 * indicators current from events seen elsewhere in the application. SetIndicators() builds the
 * labels and m_panes holds them in that order for the other pane calls. Two event filters feed the
 * bar: the one on qApp sees key releases in the application's widgets, and the one on the
 * top-level window catches its status tips and activation. Tips end in SetMessageText(), which
 * falls back to m_idle; key changes end in updateIndicators(), which asks m_keyState about each
 * indicator.
 */
#include "StatusBar.h"
#include "X11Lights.h"

#include "framework/CommandTarget.h"
#include "framework/Ids.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTimer>

namespace kit {

namespace {

bool isIndicator(int id)
{
    // Relies on the indicator ids being consecutive from EXT to REC.
    return id >= fw::ID_INDICATOR_EXT && id <= fw::ID_INDICATOR_REC;
}

QString indicatorText(int id)
{
    const QString table = fw::LoadString(id);
    if (!table.isEmpty())
        return table;
    switch (id) {
    case fw::ID_INDICATOR_EXT:
        return QStringLiteral("EXT");
    case fw::ID_INDICATOR_CAPS:
        return QStringLiteral("CAP");
    case fw::ID_INDICATOR_NUM:
        return QStringLiteral("NUM");
    case fw::ID_INDICATOR_SCRL:
        return QStringLiteral("SCRL");
    case fw::ID_INDICATOR_OVR:
        return QStringLiteral("OVR");
    case fw::ID_INDICATOR_REC:
        return QStringLiteral("REC");
    default:
        return QString();
    }
}

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), m_keyState(&StatusBar::systemKeyState)
{
    setObjectName(QString::number(fw::ID_VIEW_STATUS_BAR));
    m_idle = fw::LoadString(fw::AFX_IDS_IDLEMESSAGE);
    if (m_idle.isEmpty())
        m_idle = QStringLiteral("Pronto");
    setSizeGripEnabled(false);
    qApp->installEventFilter(this);
}

StatusBar::~StatusBar()
{
    qApp->removeEventFilter(this);
}

bool StatusBar::SetIndicators(const std::vector<int>& ids)
{
    // The bar is rebuilt from nothing, so texts written into the old panes are lost.
    for (Pane& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int id : ids) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("pane%1").arg(id));
        Pane pane{id, label, isIndicator(id), isIndicator(id) ? indicatorText(id) : QString()};
        // Only a separator that comes first becomes the stretching message pane; a later one is a
        // permanent pane on the right like the rest.
        if (id == fw::ID_SEPARATOR && m_panes.empty()) {
            label->setText(m_idle);
            label->setMinimumWidth(100);
            addWidget(label, 1);
        } else {
            label->setAlignment(Qt::AlignCenter);
            if (pane.indicator) {
                // As wide as the text, shown or not, so the bar does not jump.
                label->setMinimumWidth(label->fontMetrics().horizontalAdvance(pane.text) + 12);
            }
            addPermanentWidget(label);
        }
        m_panes.push_back(pane);
    }
    updateIndicators();
    return true;
}

int StatusBar::CommandToIndex(int id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

int StatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetPaneCount() ? m_panes[size_t(index)].id : -1;
}

void StatusBar::SetPaneInfo(int index, int id, bool stretch, int width)
{
    if (index < 0 || index >= GetPaneCount())
        return;
    Pane& pane = m_panes[size_t(index)];
    pane.id = id;
    pane.label->setMinimumWidth(width);
    if (stretch) {
        // removeWidget() hides the label, hence the show() once it is back in. It now stands at
        // the left end, while its index in m_panes stays the same.
        removeWidget(pane.label);
        insertWidget(0, pane.label, 1);
        pane.label->show();
    }
}

void StatusBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= GetPaneCount())
        return;
    m_panes[size_t(index)].label->setText(text);
}

QString StatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetPaneCount())
        return QString();
    return m_panes[size_t(index)].label->text();
}

void StatusBar::SetMessageText(const QString& text)
{
    // In a bar without a separator pane this is -1 and the text is dropped.
    const int index = CommandToIndex(fw::ID_SEPARATOR);
    if (index >= 0)
        SetPaneText(index, text.isEmpty() ? m_idle : text);
}

QString StatusBar::messageText() const
{
    return GetPaneText(CommandToIndex(fw::ID_SEPARATOR));
}

void StatusBar::setIdleMessage(const QString& text)
{
    // Has to be compared before m_idle changes. A prompt on show is left alone, and the new text
    // appears at the next empty message.
    const bool idleShown = messageText() == m_idle;
    m_idle = text;
    if (idleShown)
        SetMessageText(QString());
}

void StatusBar::setKeyStateProvider(KeyState provider)
{
    // An empty provider brings back the default, so m_keyState does not end up empty.
    m_keyState = provider ? std::move(provider) : KeyState(&StatusBar::systemKeyState);
    updateIndicators();
}

void StatusBar::updateIndicators()
{
    for (Pane& p : m_panes) {
        if (!p.indicator)
            continue;
        const bool on = m_keyState && m_keyState(p.id);
        p.label->setText(on ? p.text : QString());
    }
}

void StatusBar::bindToggleCommand(fw::CommandTarget* frame, int id)
{
    if (!frame)
        return;
    // The handlers may run after the bar is gone; self is then null, the command does nothing and
    // its entry is disabled.
    QPointer<StatusBar> self(this);
    frame->onCommand(id, [self] {
        if (self)
            self->setVisible(self->isHidden());
    });
    frame->onUpdate(id, [self](fw::CmdUI& ui) {
        ui.Enable(self != nullptr);
        ui.SetCheck(self && !self->isHidden() ? 1 : 0);
    });
}

bool StatusBar::systemKeyState(int indicatorId)
{
    QString light;
    const char* indicator = nullptr;
    switch (indicatorId) {
    case fw::ID_INDICATOR_CAPS:
        light = QStringLiteral("capslock");
        indicator = "Caps Lock";
        break;
    case fw::ID_INDICATOR_NUM:
        light = QStringLiteral("numlock");
        indicator = "Num Lock";
        break;
    case fw::ID_INDICATOR_SCRL:
        light = QStringLiteral("scrolllock");
        indicator = "Scroll Lock";
        break;
    default:
        // EXT, OVR and REC have no light to ask about, so they count as off.
        return false;
    }
    // On an X display (a virtual or remote one too) the server knows the lights of the keyboard
    // the user types on.
    if (const std::optional<bool> lit = x11IndicatorLit(indicator))
        return *lit;
    // Elsewhere each local keyboard exposes its lights as input<N>::<name>; any one lit counts.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    // For Caps Lock the pattern is *::capslock, which matches a name such as input3::capslock. An
    // unreadable or non-numeric brightness counts as 0, and with no match the lock is reported
    // off.
    for (const QString& name : leds.entryList({QStringLiteral("*::") + light}, QDir::Dirs | QDir::System)) {
        QFile f(leds.filePath(name + QStringLiteral("/brightness")));
        if (f.open(QIODevice::ReadOnly) && f.readLine(16).trimmed().toInt() > 0)
            return true;
    }
    return false;
}

void StatusBar::watchWindow()
{
    // The top-level window changes when the bar is moved into another one, so the filter moves
    // along with it.
    QWidget* w = window();
    if (w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    if (w && w != this)
        w->installEventFilter(this);
}

void StatusBar::showPrompt(const QString& tip)
{
    SetMessageText(tip);
}

void StatusBar::showEvent(QShowEvent* event)
{
    QStatusBar::showEvent(event);
    watchWindow();
    updateIndicators();
}

bool StatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QStatusBar::event(event);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // The prompt of what the pointer is over reaches the window; the window would only
        // paint it over the panes.
        if (watched == m_watched) {
            // An empty tip, as sent when the pointer leaves, brings the idle message back.
            showPrompt(static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
        break;
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) && watched->isWidgetType()) {
            // The light changes just after the key.
            QPointer<StatusBar> self(this);
            // Reading the lights 60 ms later avoids showing the old state. With the bar as context
            // object, the timer does nothing once the bar is destroyed.
            QTimer::singleShot(60, this, [self] {
                if (self)
                    self->updateIndicators();
            });
        }
        break;
    }
    case QEvent::WindowActivate:
        // The lock keys may have been pressed in another application meanwhile, where no key
        // release reaches this filter.
        if (watched == m_watched)
            updateIndicators();
        break;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace kit
