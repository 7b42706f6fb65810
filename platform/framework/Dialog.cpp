#include "Dialog.h"

#include "Application.h"
#include "DataExchange.h"
#include "MainFrame.h"
#include "SessionEnd.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace fw {

namespace {
ModalDialogHook* g_hook = nullptr;
const char* const kConnected = "fwConnected";
} // namespace

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), m_nIDTemplate(templateId)
{
    onCommand(IDOK, [this] { OnOK(); });
    onCommand(IDCANCEL, [this] { OnCancel(); });
}

Dialog::~Dialog() = default;

void Dialog::initialize()
{
    // Every run starts from the members again, as a freshly created dialog would.
    connectButtons();
    OnInitDialog();
}

int Dialog::DoModal()
{
    m_bEnded = false;
    initialize();
    // A dialog that ends itself while it initialises never shows (exec would reset the result).
    if (m_bEnded)
        return result();
    return execModal(this);
}

bool Dialog::Create()
{
    if (!isVisible())
        initialize();
    show();
    return true;
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::UpdateData(bool saveAndValidate)
{
    return runDataExchange(this, saveAndValidate);
}

void Dialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::EndDialog(int result)
{
    m_bEnded = true;
    QDialog::done(result);
}

QWidget* Dialog::GetDlgItem(int id) const
{
    return findControl(this, id);
}

void Dialog::setControlId(QWidget* control, int id)
{
    control->setObjectName(QString::number(id));
}

void Dialog::connectButtons()
{
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        bool ok = false;
        const int id = b->objectName().toInt(&ok);
        if (!ok || b->property(kConnected).toBool())
            continue;
        // A button of a dialog nested in this one (a property page) sends its commands there.
        QWidget* owner = b->parentWidget();
        while (owner && owner != this && !qobject_cast<Dialog*>(owner))
            owner = owner->parentWidget();
        if (owner != this)
            continue;
        b->setProperty(kConnected, true);
        connect(b, &QAbstractButton::clicked, this, [this, id] { SendCommand(id); });
    }
}

bool Dialog::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    // While its job runs the dialog does nothing a user asks: the job ends first.
    if (m_nJobs > 0 && phase == CmdPhase::Execute)
        return true;
    return handleOwn(id, phase, ui);
}

void Dialog::beginJob()
{
    if (m_nJobs++ > 0)
        return;
    // What the user acts with; charts and read-only listings stay live, to be looked at.
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                           (qobject_cast<QLineEdit*>(w) && !static_cast<QLineEdit*>(w)->isReadOnly());
        // A window of its own inside this one (the job's progress window) is not this dialog's.
        if (!input || !w->isEnabled() || w->window() != this)
            continue;
        // The parts of a spin or combo box (its line edit, its list) follow their box.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != this && !part; p = p->parentWidget())
            part = qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p);
        if (part)
            continue;
        w->setEnabled(false);
        m_disabledForJob.emplace_back(w);
    }
}

void Dialog::endJob()
{
    if (m_nJobs == 0 || --m_nJobs > 0)
        return;
    for (const QPointer<QWidget>& w : m_disabledForJob)
        if (w)
            w->setEnabled(true);
    m_disabledForJob.clear();
}

QWidget* modalParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    // A splash or a tooltip that happens to be active is no parent: it closes by itself and
    // would take the box with it. Nor is a window already hidden, as a closed one waiting to be
    // deleted: the dialog's own event loop would delete it, and the dialog with it.
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible() && w->windowType() != Qt::SplashScreen &&
                                                    w->windowType() != Qt::ToolTip)
        return w;
    Application* app = Application::instance();
    return app ? app->mainFrame() : nullptr;
}

namespace {

class SinglePresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::MouseButtonDblClick
            || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat())
            || QObject::eventFilter(watched, event);
    }
};

} // namespace

void takeSinglePresses(QAbstractButton* button)
{
    if (button && !button->findChild<SinglePresses*>(QString(), Qt::FindDirectChildrenOnly))
        button->installEventFilter(new SinglePresses(button));
}

void fitButtonsToTheirTexts(QWidget* window)
{
    // A button given a fixed least width (Qt's own print dialog does) keeps it even where the
    // translated text and the look's padding need more: the layout then cuts the text.
    window->ensurePolished();
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->ensurePolished();
        const int need = b->sizeHint().width();
        if (b->minimumWidth() > 0 && b->minimumWidth() < need)
            b->setMinimumWidth(need);
    }
}

namespace {

// The window a dialog opens over: its parent's window, else the one a new dialog would sit on.
QWidget* ownerOf(QWidget* window)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : modalParent();
    return owner == window ? nullptr : owner;
}

// The frame the window manager put round a shown window, or none while it is not known.
QMargins frameOf(const QWidget* window)
{
    if (!window || !window->isVisible() || window->isFullScreen())
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The room a window has on the screen, for its client area: the screen's free area less the frame
// round it. The frame is the window's own once the window manager has told it; before that, the
// owner's title bar and borders where the owner has them (a maximised owner may wear no borders),
// else a title bar and thin borders.
QRect roomOnScreen(const QWidget* window, const QWidget* owner, QScreen* screen)
{
    QMargins frame = frameOf(window);
    if (frame.isNull()) {
        const QMargins o = frameOf(owner);
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = QMargins(o.left() > 0 ? o.left() : 4, o.top() > 0 ? o.top() : title, o.right() > 0 ? o.right() : 4,
                         o.bottom() > 0 ? o.bottom() : 4);
    }
    return screen->availableGeometry().marginsRemoved(frame);
}

// Shrinks the window to the room, as far as its least size allows.
void shrinkInto(QWidget* window, const QRect& room)
{
    const QSize size = window->size();
    const QSize fits = size.boundedTo(room.size()).expandedTo(window->minimumSize());
    if (fits != size)
        window->resize(fits);
}

const char* const kScrollName = "fwScreenScroll";

// Where a window's controls go once the least size they need is larger than the room its screen
// gives: the area asks its window for the controls' whole size, but never for more than that
// room, so the window fits and its controls scroll inside it.
class ScreenScroll : public QScrollArea {
public:
    explicit ScreenScroll(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QLatin1String(kScrollName));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // No stop of its own for Tab: the focus goes from control to control, and the area
        // scrolls to the one that takes it, by Tab, a mnemonic or a page showing. Not under a
        // pressed mouse button: the control clicked would move away from the click.
        setFocusPolicy(Qt::NoFocus);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now) && QGuiApplication::mouseButtons() == Qt::NoButton)
                showWhole(now);
        });
    }

    // Scrolls the control into view whole, not only its caret; one larger than the view from its
    // top left corner.
    void showWhole(QWidget* control)
    {
        const QRect r(control->mapTo(widget(), QPoint(0, 0)), control->size());
        ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 4, r.height() / 2 + 4);
    }

    // The most the area asks of its window.
    void setRoom(const QSize& room)
    {
        const QSize r = room.expandedTo(QSize(0, 0));
        if (r == m_room)
            return;
        m_room = r;
        updateGeometry();
    }

    QSize minimumSizeHint() const override { return fitted(widget() ? widget()->minimumSizeHint() : QSize()); }
    QSize sizeHint() const override { return fitted(widget() ? widget()->sizeHint() : QSize()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The controls need more or less room (a page built, a list measured): the window's
        // layout asks the area again, and the controls get their room and bars before their
        // layout places them.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &request);
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize fitted(QSize need) const
    {
        if (widget())
            need = need.expandedTo(widget()->minimumSize());
        need = need.expandedTo(QSize(0, 0));
        // A side that scrolls puts its bar across the other side.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const bool wide = need.width() > m_room.width();
        const bool tall = need.height() + (wide ? bar : 0) > m_room.height();
        const bool wideToo = need.width() + (tall ? bar : 0) > m_room.width();
        return QSize(need.width() + (tall ? bar : 0), need.height() + (wide || wideToo ? bar : 0)).boundedTo(m_room);
    }

    QSize m_room{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

ScreenScroll* screenScrollOf(const QWidget* window)
{
    for (QScrollArea* a : window->findChildren<QScrollArea*>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly))
        if (auto* s = dynamic_cast<ScreenScroll*>(a))
            return s;
    return nullptr;
}

// A bar at an end of a window's column of controls: it stays in view while the controls scroll.
bool isBar(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMenuBar*>(w)
        || qobject_cast<const QDialogButtonBox*>(w);
}

// Moves the controls of the window into a scroll area, with the layout that places them; the
// bars at the top and bottom of a column (a tool bar, the dialog's buttons, a status bar) stay
// outside it, in view. The window shows and keeps the focus as before.
ScreenScroll* scrollControls(QWidget* window)
{
    QLayout* old = window->layout();
    const QPointer<QWidget> focus = window->focusWidget();
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !w->isHidden())
            shown << w;

    QList<QWidget*> above, below;
    if (auto* box = qobject_cast<QBoxLayout*>(old); box && box->direction() == QBoxLayout::TopToBottom) {
        const auto barAt = [box](int i) -> QWidget* {
            QWidget* w = box->itemAt(i)->widget();
            return w && isBar(w) ? w : nullptr;
        };
        while (box->count() > 1 && barAt(0)) {
            above << barAt(0);
            delete box->takeAt(0);
        }
        while (box->count() > 1 && barAt(box->count() - 1)) {
            below.prepend(barAt(box->count() - 1));
            delete box->takeAt(box->count() - 1);
        }
    }
    const QMargins margins = old->contentsMargins();
    const int spacing = old->spacing();
    old->setContentsMargins(0, 0, 0, 0);

    auto* area = new ScreenScroll(window);
    auto* content = new QWidget(area);
    content->setLayout(old); // taken from the window, with the controls it places
    area->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(margins);
    outer->setSpacing(spacing);
    for (QWidget* w : above)
        outer->addWidget(w);
    outer->addWidget(area, 1);
    for (QWidget* w : below)
        outer->addWidget(w);

    // A control that moves is hidden on the way: it shows again in its new place.
    for (const QPointer<QWidget>& w : shown)
        if (w && w->isHidden())
            w->show();
    if (window->isVisible())
        area->show();
    // The dialog's size grip stays above what now covers the window.
    for (QSizeGrip* grip : window->findChildren<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly))
        grip->raise();
    if (focus && focus->isVisible() && window->focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    // Moved, a button of Qt's own dialogs may have its narrow least width again (the print
    // dialog's "Propriedades"): the buttons' texts get their room back.
    fitButtonsToTheirTexts(window);
    return area;
}

// Makes the controls of the window scroll where the least size they need does not fit the room
// (the window's client area), so that the window can be made to fit; a window that fits is left
// as it is. Only a window whose controls a layout places.
void scrollIntoRoom(QWidget* window, const QSize& room)
{
    if (!window->layout())
        return;
    ScreenScroll* area = screenScrollOf(window);
    if (!area) {
        const QSize least = window->layout()->totalMinimumSize();
        if (least.width() <= room.width() && least.height() <= room.height())
            return;
        area = scrollControls(window);
    }
    // The bars and margins round the area keep their size; the area has what is left. The area
    // stands in a column: its own width decides the window's, its height adds to the others'.
    QLayout* outer = window->layout();
    const QMargins m = outer->contentsMargins();
    const QLayoutItem* item = outer->itemAt(outer->indexOf(area));
    const int otherHeights = outer->totalMinimumSize().height() - (item ? item->minimumSize().height() : 0);
    area->setRoom(QSize(room.width() - m.left() - m.right(), room.height() - otherHeights));
    outer->activate();
}

// Keeps a modal window within its screen while it is open, against its own layout: when the
// layout makes it larger (the lists of a loaded record measured, a page built), a window reaching
// past the screen's edges from where it stands shrinks, as far as its least size allows, but never
// below the size it had before it grew. What the user does with the window is the user's: a window
// dragged partly off the screen or sized by hand is left as it is, and its size is the one a later
// growth starts from. It is never moved: where it stands is the window manager's and the user's.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window)
        : QObject(window), m_window(window), m_owner(ownerOf(window)), m_base(window->size())
    {
        window->installEventFilter(this);
        // Once shown: what its layout asked for as it showed counts too.
        schedule();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::LayoutRequest) {
            schedule();
        } else if (event->type() == QEvent::Resize && event->spontaneous()) {
            // Sized by the user or the window manager: that size is the one to keep.
            m_base = static_cast<QResizeEvent*>(event)->size();
        }
        return false;
    }

private:
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { keep(); }, Qt::QueuedConnection);
    }
    void keep()
    {
        m_pending = false;
        QScreen* screen = m_window->screen();
        if (!screen || !m_window->isVisible() || m_window->isMaximized() || m_window->isFullScreen())
            return;
        const QSize now = m_window->size();
        m_base = m_base.boundedTo(now); // made smaller since: a growth starts from there
        if (now.width() <= m_base.width() && now.height() <= m_base.height())
            return; // not grown by its layout
        // As far as its least size allows, no further than the screen's edges from where it
        // stands, and no smaller than before it grew (a side that did not grow stays). Controls
        // that need more than that room scroll inside the window.
        const QRect room = roomOnScreen(m_window, m_owner, screen);
        const QRect r = m_window->geometry();
        const QSize reach(room.right() - std::max(r.left(), room.left()) + 1,
                          room.bottom() - std::max(r.top(), room.top()) + 1);
        scrollIntoRoom(m_window, reach);
        const QSize fits = now.boundedTo(reach).expandedTo(m_base).expandedTo(m_window->minimumSize());
        if (fits != now)
            m_window->resize(fits);
        // A growth that now fits is done with; one its least size keeps past the screen is taken
        // up again when that comes down.
        if (fits.width() <= reach.width() && fits.height() <= reach.height())
            m_base = fits;
    }

    QWidget* m_window;
    QPointer<QWidget> m_owner;
    QSize m_base; // the size before the layout last grew it
    bool m_pending = false;
};

} // namespace

namespace {

// Makes the window fit the room of the screen it opens on, its owner's: its controls scroll
// where they need more than that room, and the window shrinks into it.
void fitIntoItsScreen(QWidget* window)
{
    const QWidget* owner = ownerOf(window);
    QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect room = roomOnScreen(window, owner, screen);
    scrollIntoRoom(window, room.size());
    shrinkInto(window, room);
}

} // namespace

void fitToScreen(QWidget* window)
{
    // A window never given a size takes its layout's as it shows, which Qt keeps within the
    // screen as far as its least size allows; measured before it shows, a list sized to its
    // contents would keep the size it has before it is filled. Where its controls need more than
    // the screen holds, the keeper makes them scroll once it has shown.
    if (window->testAttribute(Qt::WA_Resized))
        fitIntoItsScreen(window);
}

namespace {
const char* const kKeptOnScreen = "fwKeptOnScreen";
}

void keepOnScreen(QWidget* window)
{
    if (!window->property(kKeptOnScreen).toBool()) {
        window->setProperty(kKeptOnScreen, true);
        new ScreenKeeper(window);
    }
}

void keepOthersDialogOnScreen(QDialog* dialog)
{
    if (!dialog->isWindow() || dialog->property(kKeptOnScreen).toBool())
        return;
    fitIntoItsScreen(dialog);
    keepOnScreen(dialog);
}

namespace {
int g_modalLoops = 0;
}

int execModal(QDialog* dialog)
{
    fitButtonsToTheirTexts(dialog);
    fitToScreen(dialog);
    keepOnScreen(dialog);
    if (ModalDialogHook* hook = g_hook) {
        QPointer<QDialog> guard(dialog);
        // Runs once the modal loop has started.
        QTimer::singleShot(0, dialog, [hook, guard] {
            if (guard && g_hook == hook) {
                ++hook->m_count;
                hook->m_handler(guard);
            }
        });
    }
    // Work that shows the wait cursor may still ask the user something: the box gets the arrow.
    const QCursor* cursor = QApplication::overrideCursor();
    const bool waiting = cursor && cursor->shape() == Qt::WaitCursor;
    if (waiting)
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    // Counted until the loop has returned, also once its window has gone.
    struct Loop {
        Loop() { ++g_modalLoops; }
        ~Loop() { --g_modalLoops; }
    } loop;
    const int result = dialog->exec();
    if (waiting)
        QApplication::restoreOverrideCursor();
    return result;
}

int modalLoopsRunning()
{
    return g_modalLoops;
}

ModalDialogHook::ModalDialogHook(Handler handler) : m_handler(std::move(handler)), m_previous(g_hook)
{
    g_hook = this;
}

ModalDialogHook::~ModalDialogHook()
{
    g_hook = m_previous;
}

} // namespace fw
