/*
 * Lets the keyboard reach the ribbon, by letters shown over its controls or by moving the focus
 * among them. An application-wide event filter waits for Alt or F10, then hands key presses to
 * handleKey, which types into the current tips, steps back or starts navigation. m_level is 0 when
 * no tips are up, 1 for the tab row, 2 for the controls of a tab and 3 for the popup of a folded
 * group; navigation runs with m_level at 0 and its own flag. The focus widget remembered on entry
 * is given back by stopNavigation.
 */
#include "KeyTip.h"

#include "CommandBarButton.h"
#include "CommandBarControls.h"
#include "CommandBars.h"
#include "ControlCombo.h"
#include "QuickAccess.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonTab.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <set>

namespace kit {

namespace {

// Letters a tip may use: unaccented capitals and digits.
QString tipLetters(const QString& text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // ASCII test then drops the mark: "Ação" becomes "ACAO".
    const QString plain = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : plain) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c.toUpper();
    }
    return out;
}

// Two tips clash when one begins with the other, equal ones included. Typing acts on the first
// exact match, so with both "A" and "A1" in use the second could not be reached.
bool conflicts(const QString& tip, const std::set<QString>& used)
{
    for (const QString& u : used)
        if (u.startsWith(tip) || tip.startsWith(u))
            return true;
    return false;
}

} // namespace

// Works in three passes: explicit tips first, then one letter from the caption, then two keys for
// what is left. Earlier requests win within a pass. The result has the same indexes as the
// requests, and a tip stays empty if no combination is free.
std::vector<QString> assignKeyTips(const std::vector<KeyTipRequest>& requests)
{
    std::vector<QString> tips(requests.size());
    std::set<QString> used;
    for (size_t i = 0; i < requests.size(); ++i) {
        // An explicit tip that clashes with an earlier one is dropped, and its request goes
        // through the automatic passes like the others.
        const QString tip = tipLetters(requests[i].explicitTip);
        if (!tip.isEmpty() && !conflicts(tip, used)) {
            tips[i] = tip;
            used.insert(tip);
        }
    }
    std::vector<size_t> pending;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!tips[i].isEmpty())
            continue;
        // The first letters of the words, then every letter of the caption.
        QString candidates;
        // For "Salvar" and then "Salvar como", the first takes S; the second tries S, finds it
        // used, and takes C from the initials.
        for (const QString& word : requests[i].caption.split(u' ', Qt::SkipEmptyParts))
            candidates += tipLetters(word).left(1);
        candidates += tipLetters(requests[i].caption);
        bool found = false;
        for (QChar c : candidates) {
            if (!conflicts(QString(c), used)) {
                tips[i] = QString(c);
                used.insert(tips[i]);
                found = true;
                break;
            }
        }
        if (!found)
            pending.push_back(i);
    }
    // The rest get two keys: a letter no single tip uses, then a digit or letter.
    const QString alphabet = QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBA");
    const QString seconds = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (size_t i : pending) {
        for (QChar first : alphabet) {
            // If Z is a tip of its own, "Z1" would clash with it, as would every other second key,
            // so the search moves on to Y. With Z free, the pending requests get "Z1", "Z2" and so
            // on.
            if (used.count(QString(first)))
                continue;
            bool done = false;
            for (QChar second : seconds) {
                const QString tip = QString(first) + second;
                if (!conflicts(tip, used)) {
                    tips[i] = tip;
                    used.insert(tip);
                    done = true;
                    break;
                }
            }
            if (done)
                break;
        }
    }
    return tips;
}

KeyTipManager::KeyTipManager(RibbonBar* ribbon) : QObject(ribbon), m_ribbon(ribbon)
{
    // Keys go to whichever widget has the focus, so a filter on the ribbon alone would miss them.
    qApp->installEventFilter(this);
}

KeyTipManager::~KeyTipManager()
{
    qApp->removeEventFilter(this);
    // The labels are children of the windows they are shown in, not of this object, so they have
    // to be deleted here.
    hideLabels();
}

void KeyTipManager::setEnabled(bool on)
{
    m_enabled = on;
    // With m_enabled off the event filter ignores keys, so tips left on screen could no longer be
    // dismissed from the keyboard.
    if (!on)
        cancel();
}

bool KeyTipManager::belongsToRibbonWindow() const
{
    QWidget* active = QApplication::activeWindow();
    // An open dialog or menu has the keyboard to itself, even if it was opened from the ribbon's
    // window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    return active && active == m_ribbon->window() && m_ribbon->isVisible();
}

// Builds tips and requests in step, one of each per control, and fills in the keys at the end,
// because they can only be chosen with the whole row known. The order of the sections settles who
// gets a contested letter: system button, quick access, tabs, then the controls in the tab row.
std::vector<KeyTipManager::Tip> KeyTipManager::topLevelTips()
{
    std::vector<Tip> tips;
    std::vector<KeyTipRequest> requests;
    if (CommandBarButton* system = m_ribbon->systemButton()) {
        requests.push_back({system->keyTip(), system->caption()});
        // The button may be destroyed while the tips are up, hence the guarded pointer in the
        // callback.
        QPointer<CommandBarButton> b(system);
        tips.push_back({{}, system, [this, b] {
                            // Ending key tips comes first, so that giving the focus back is over
                            // before the popup opens.
                            cancel();
                            if (b)
                                b->openPopup();
                        }});
    }
    for (CommandBarButton* b : m_ribbon->quickAccess()->buttons()) {
        requests.push_back({b->keyTip(), b->caption()});
        QPointer<CommandBarButton> button(b);
        tips.push_back({{}, b, [this, button] {
                            cancel();
                            if (button)
                                button->activate();
                        }});
    }
    QTabBar* bar = m_ribbon->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        QChar mnemonic;
        const QString caption = stripMnemonic(bar->tabText(i), &mnemonic);
        requests.push_back({mnemonic.isNull() ? QString() : QString(mnemonic), caption});
        // A tab's tip does not end key tips: it selects the tab and replaces the tips with those
        // of its controls.
        tips.push_back({{}, bar, [this, i] {
                            m_ribbon->tabBar()->setCurrentIndex(i);
                            if (RibbonTab* tab = m_ribbon->tabAt(i))
                                showTips(tabTips(tab), 2);
                        }});
    }
    for (CommandBarButton* b : m_ribbon->tabRowControls()) {
        requests.push_back({b->keyTip(), b->caption()});
        QPointer<CommandBarButton> button(b);
        tips.push_back({{}, b, [this, button] {
                            cancel();
                            if (button)
                                button->activate();
                        }});
    }
    const std::vector<QString> keys = assignKeyTips(requests);
    for (size_t i = 0; i < tips.size(); ++i)
        tips[i].keys = keys[i];
    return tips;
}

namespace {
QString captionOf(QWidget* w)
{
    if (auto* b = qobject_cast<CommandBarButton*>(w))
        return b->caption();
    if (auto* c = qobject_cast<QAbstractButton*>(w))
        return c->text();
    return w->accessibleName();
}

QString explicitTipOf(QWidget* w)
{
    if (auto* b = qobject_cast<CommandBarButton*>(w))
        return b->keyTip();
    if (auto* c = qobject_cast<ControlCheckBox*>(w))
        return c->keyTip();
    return QString();
}
} // namespace

// A folded group contributes a single tip, for the button that stands in for it; an open group
// contributes one per control, labels left out, plus its option button.
std::vector<KeyTipManager::Tip> KeyTipManager::tabTips(RibbonTab* tab)
{
    std::vector<Tip> tips;
    std::vector<KeyTipRequest> requests;
    for (RibbonGroup* group : tab->groups()) {
        if (group->isCollapsed()) {
            CommandBarButton* fold = group->collapsedButton();
            requests.push_back({QString(), fold->caption()});
            QPointer<RibbonGroup> g(group);
            tips.push_back({{}, fold, [this, g] {
                                if (!g)
                                    return;
                                // The popup has to be open before its tips are shown, since
                                // showTips passes over widgets that are not visible. m_openGroup
                                // lets back() close it again.
                                g->showPopup();
                                m_openGroup = g;
                                showTips(popupTips(g), 3);
                            }});
            continue;
        }
        QList<QWidget*> controls = group->controls();
        if (group->optionButton())
            controls << group->optionButton();
        for (QWidget* w : controls) {
            if (qobject_cast<ControlLabel*>(w))
                continue;
            requests.push_back({explicitTipOf(w), captionOf(w)});
            QPointer<QWidget> control(w);
            tips.push_back({{}, w, [this, control] {
                                cancel();
                                activateControl(control);
                            }});
        }
    }
    const std::vector<QString> keys = assignKeyTips(requests);
    for (size_t i = 0; i < tips.size(); ++i)
        tips[i].keys = keys[i];
    return tips;
}

std::vector<KeyTipManager::Tip> KeyTipManager::popupTips(RibbonGroup* group)
{
    std::vector<Tip> tips;
    std::vector<KeyTipRequest> requests;
    for (QWidget* w : group->controls()) {
        if (qobject_cast<ControlLabel*>(w))
            continue;
        requests.push_back({explicitTipOf(w), captionOf(w)});
        QPointer<QWidget> control(w);
        QPointer<RibbonGroup> g(group);
        // Unlike the tips of an open group, this does not go through cancel(), so the focus is not
        // sent back to the earlier widget before the control is activated.
        tips.push_back({{}, w, [this, control] {
                            hideLabels();
                            m_level = 0;
                            m_openGroup = nullptr;
                            activateControl(control);
                        }});
    }
    const std::vector<QString> keys = assignKeyTips(requests);
    for (size_t i = 0; i < tips.size(); ++i)
        tips[i].keys = keys[i];
    return tips;
}

void KeyTipManager::showTopLevel()
{
    if (!m_enabled)
        return;
    // Remembered only when starting from rest. Later the focus may already be on a ribbon control,
    // and that would replace the widget the user came from.
    if (m_level == 0 && !m_navigating)
        m_previousFocus = QApplication::focusWidget();
    stopNavigation(false);
    showTips(topLevelTips(), 1);
}

// Replaces whatever tips are up and forgets the letters typed so far, so each level starts with an
// empty input.
void KeyTipManager::showTips(std::vector<Tip> tips, int level)
{
    hideLabels();
    m_tips = std::move(tips);
    m_level = level;
    m_typed.clear();
    QTabBar* bar = m_ribbon->tabBar();
    int tabIndex = 0;
    for (const Tip& tip : m_tips) {
        QWidget* w = tip.widget;
        if (!w || !w->isVisible() || tip.keys.isEmpty())
            continue;
        QWidget* host = w->window();
        // As a child of the window rather than of the control, the label can hang over the
        // control's edge without being clipped.
        auto* label = new QLabel(tip.keys, host);
        label->setObjectName(QStringLiteral("keyTip"));
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        label->setMargin(1);
        // A disabled control still shows its tip, greyed; typed() accepts its keys but does
        // nothing with them.
        label->setEnabled(w->isEnabled());
        QFont small = label->font();
        // 85% of the normal size but at least 6 points: 10 becomes 8.5, while 6.5 would give 5.5
        // and is raised to 6.
        small.setPointSizeF(qMax(6.0, small.pointSizeF() * 0.85));
        label->setFont(small);
        label->adjustSize();
        label->resize(qMax(label->width(), label->height()), label->height());
        // Under the middle of a tab or a large button; at the lower left of a small control.
        QRect target = w->rect();
        if (w == bar)
            target = bar->tabRect(tabIndex++);
        // For a tab 60 x 24 at the origin and a label 14 x 16, the centre is at x 29 and the
        // bottom at y 23, so the label goes to (22, 17) and hangs about 9 pixels below the tab.
        QPoint at;
        const bool large = qobject_cast<CommandBarButton*>(w)
                           && static_cast<CommandBarButton*>(w)->look() == CommandBarButton::Look::Large;
        // The tab row's tips hang under their controls, so the captions stay readable.
        if (w == bar || large || level == 1)
            at = QPoint(target.center().x() - label->width() / 2, target.bottom() - label->height() / 2 + 2);
        else
            at = QPoint(target.left() + 4, target.bottom() - label->height() + 2);
        label->move(w->mapTo(host, at));
        label->show();
        label->raise();
        m_labels.push_back(label);
    }
}

void KeyTipManager::hideLabels()
{
    // A window that was closed and destroyed has taken its labels with it; their guarded pointers
    // are then null, and deleting null does nothing.
    for (const QPointer<QLabel>& l : m_labels)
        delete l.data();
    m_labels.clear();
}

std::vector<KeyTipManager::Shown> KeyTipManager::visibleTips() const
{
    std::vector<Shown> shown;
    if (m_level == 0)
        return shown;
    // Visibility is tested again, since a control may have been hidden after its label was made.
    for (const Tip& t : m_tips)
        if (t.widget && t.widget->isVisible() && !t.keys.isEmpty())
            shown.push_back({t.keys, t.widget});
    return shown;
}

// Returns to rest from any level or from navigation, and gives the focus back. It does not close a
// folded group's popup; back() does that.
void KeyTipManager::cancel()
{
    hideLabels();
    m_tips.clear();
    m_level = 0;
    m_typed.clear();
    m_openGroup = nullptr;
    stopNavigation(true);
}

// Goes up one level at a time: from a folded group's popup to its tab, from the tab to the tab
// row, and from there out of key tips.
void KeyTipManager::back()
{
    if (m_level == 3) {
        if (m_openGroup && m_openGroup->popup())
            m_openGroup->popup()->close();
        m_openGroup = nullptr;
        if (RibbonTab* tab = m_ribbon->currentTab())
            showTips(tabTips(tab), 2);
    } else if (m_level == 2) {
        showTips(topLevelTips(), 1);
    } else {
        cancel();
    }
}

// Adds the key to what was typed and looks for a tip. With tips F, Z1 and Z2, typing Z matches
// none exactly but begins two, so F's label is hidden; typing 1 then makes "Z1" and activates it.
void KeyTipManager::typed(const QString& key)
{
    const QString next = m_typed + tipLetters(key);
    // Characters with no tip letter in them, a space or a comma for instance, change nothing.
    if (next == m_typed)
        return;
    bool prefix = false;
    for (const Tip& t : m_tips) {
        if (!t.widget || !t.widget->isVisible())
            continue;
        if (t.keys == next) {
            m_typed.clear();
            if (t.widget->isEnabled() && t.activate) {
                // Run from a copy: the callback calls showTips or cancel, which replace or empty
                // m_tips and would destroy the function while it is running.
                auto activate = t.activate;
                activate();
            }
            return;
        }
        if (t.keys.startsWith(next))
            prefix = true;
    }
    m_typed = prefix ? next : QString();
    if (prefix)
        for (const QPointer<QLabel>& l : m_labels)
            if (l)
                l->setVisible(l->text().startsWith(next));
}

QWidget* KeyTipManager::navigationControl() const
{
    if (!m_navigating || m_navIndex < 0 || m_navIndex >= int(m_navigation.size()))
        return nullptr;
    return m_navigation[size_t(m_navIndex)];
}

// Swaps the tips for moving the focus through the current tab, group by group. Folded groups take
// part through their button; labels and hidden controls are left out.
void KeyTipManager::startNavigation()
{
    RibbonTab* tab = m_ribbon->currentTab();
    if (!tab)
        return;
    hideLabels();
    m_level = 0;
    m_tips.clear();
    m_navigation.clear();
    m_savedPolicies.clear();
    for (RibbonGroup* group : tab->groups()) {
        QList<QWidget*> controls;
        if (group->isCollapsed()) {
            controls << group->collapsedButton();
        } else {
            controls = group->controls();
            if (group->optionButton())
                controls << group->optionButton();
        }
        for (QWidget* w : controls) {
            if (qobject_cast<ControlLabel*>(w) || !w->isVisible())
                continue;
            m_navigation.push_back(w);
            // Stored at the same index as its control in m_navigation, so that stopNavigation can
            // put the policy back. The two vectors must grow and shrink together.
            m_savedPolicies.push_back(w->focusPolicy());
            if (w->focusPolicy() == Qt::NoFocus)
                w->setFocusPolicy(Qt::TabFocus);
        }
    }
    if (m_navigation.empty())
        return;
    m_navigating = true;
    // Starting before the first control makes the step of +1 land on index 0.
    m_navIndex = -1;
    moveNavigation(+1);
}

void KeyTipManager::moveNavigation(int direction)
{
    const int n = int(m_navigation.size());
    for (int step = 0; step < n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: with 5 controls, going left from 0 gives -1, then 4.
        m_navIndex = ((m_navIndex + direction) % n + n) % n;
        QWidget* w = m_navigation[size_t(m_navIndex)];
        // Controls that were deleted, hidden or disabled are stepped over. After n attempts the
        // loop gives up and the focus stays where it is.
        if (w && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Puts the controls' focus policies back and, if asked, returns the focus to the remembered
// widget. The second part also runs when there was no navigation, because cancel() relies on it to
// leave plain key tips.
void KeyTipManager::stopNavigation(bool restoreFocus)
{
    if (m_navigating) {
        for (size_t i = 0; i < m_navigation.size(); ++i)
            if (m_navigation[i])
                m_navigation[i]->setFocusPolicy(m_savedPolicies[i]);
        m_navigation.clear();
        m_savedPolicies.clear();
        m_navigating = false;
        m_navIndex = -1;
    }
    if (restoreFocus && m_previousFocus) {
        // Cleared before use, so one remembered widget is restored at most once, even if the
        // conditions below refuse it.
        QPointer<QWidget> previous = m_previousFocus;
        m_previousFocus = nullptr;
        // Not while a control's popup or the combo the user entered holds the focus.
        QWidget* now = QApplication::focusWidget();
        // If the focus has meanwhile gone to a widget outside the ribbon, it is left there.
        if (!QApplication::activePopupWidget() && (!now || m_ribbon->isAncestorOf(now) || now == m_ribbon))
            if (!qobject_cast<QLineEdit*>(now))
                previous->setFocus(Qt::OtherFocusReason);
    }
}

// Returns true when the key is used up. Navigation is looked at first because it has its own
// meaning for the arrows, Enter and Escape.
bool KeyTipManager::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    if (m_navigating) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Backtab:
            moveNavigation(-1);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Tab:
            moveNavigation(+1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // Fetched before stopNavigation, which empties the list that navigationControl()
            // reads.
            QPointer<QWidget> w = navigationControl();
            // Combo boxes and edits are entered to type in them, so the focus is not pulled away
            // to the earlier widget.
            const bool keepsFocus = qobject_cast<ControlComboBox*>(w.data()) || qobject_cast<ControlEdit*>(w.data());
            stopNavigation(!keepsFocus);
            activateControl(w);
            return true;
        }
        case Qt::Key_Escape:
            stopNavigation(true);
            return true;
        case Qt::Key_Alt:
        case Qt::Key_F10:
            stopNavigation(true);
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        back();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In the tab row the arrows change tab, wrapping round at both ends, and the tips are
        // built afresh. At the other levels they are swallowed without effect.
        if (m_level == 1) {
            QTabBar* bar = m_ribbon->tabBar();
            const int n = bar->count();
            if (n > 0) {
                bar->setCurrentIndex(((bar->currentIndex() + (key == Qt::Key_Right ? 1 : -1)) % n + n) % n);
                showTips(topLevelTips(), 1);
            }
        }
        return true;
    case Qt::Key_Down:
    case Qt::Key_Tab:
        // Inside a folded group's popup these keys are taken but do not start navigation, which
        // works on the tab's own controls.
        if (m_level <= 2)
            startNavigation();
        return true;
    default:
        break;
    }
    // Printable text is used up even if no tip matches, so it does not end up in the document.
    // Ctrl+C carries a control character instead, so it ends key tips and goes on to the focused
    // widget; a second press of Alt, with no text, ends them too.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        typed(event->text());
        return true;
    }
    // Anything else leaves key tips.
    cancel();
    return false;
}

bool KeyTipManager::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key passes here once per widget it is offered to; what is handled is taken at the
        // first, so it is never offered again.
        if (!watched->isWidgetType())
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_level > 0 || m_navigating) {
            if (handleKey(key))
                return true;
            break;
        }
        if (key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == 0 && !key->isAutoRepeat()) {
            // Alt only arms here and acts on release, so that Alt held for a shortcut does not
            // bring up the tips.
            m_altArmed = belongsToRibbonWindow();
        } else {
            // Another key pressed while Alt is down, as in Alt+F4, disarms it.
            m_altArmed = false;
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && belongsToRibbonWindow()) {
                showTopLevel();
                return true;
            }
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched->isWidgetType() && key->key() == Qt::Key_Alt && m_altArmed && !key->isAutoRepeat()) {
            m_altArmed = false;
            if (m_level > 0 || m_navigating)
                cancel();
            else if (belongsToRibbonWindow())
                showTopLevel();
            // The release is used up, so the focused widget does not react to the same lone Alt.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // A click or a turn of the wheel with Alt held is not a lone Alt either. Navigation ended
        // this way does not send the focus back, as the mouse decides where it goes.
        m_altArmed = false;
        if (m_level > 0 && !(m_level == 3 && m_openGroup && m_openGroup->popup()
                             && m_openGroup->popup()->isAncestorOf(qobject_cast<QWidget*>(watched))))
            cancel();
        else if (m_navigating)
            stopNavigation(false);
        break;
    case QEvent::WindowDeactivate:
        // A popup opening can deactivate the window as well, and that must not end the key tips
        // that opened it.
        if (watched == m_ribbon->window() && (m_level > 0 || m_navigating) && !QApplication::activePopupWidget())
            cancel();
        break;
    default:
        break;
    }
    return false;
}

} // namespace kit
