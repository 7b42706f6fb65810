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
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStackedWidget>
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
const char* const kPagesScrollName = "fwPagesScroll";

// Moves the bar the least that shows lo..hi in a view `size` long; from lo where it is longer.
void reveal(QScrollBar* bar, int lo, int hi, int size)
{
    int value = bar->value();
    if (hi - lo > size || lo < value)
        value = lo;
    else if (hi > value + size)
        value = hi - size;
    bar->setValue(value);
}

// Where a window's controls go once the least size they need is larger than the room its screen
// gives: the area asks its window for the controls' whole size, but never for more than that
// room, so the window fits and its controls scroll inside it.
class ScreenScroll : public QScrollArea {
public:
    ScreenScroll(QWidget* parent, const char* name) : QScrollArea(parent)
    {
        setObjectName(QLatin1String(name));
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

    // Scrolls the control into view whole, not only its caret, with the label that names it;
    // where both are larger than the view, from the label's top left corner on.
    void showWhole(QWidget* control)
    {
        const auto inArea = [this](const QWidget* w) {
            return QRect(w->mapTo(widget(), QPoint(0, 0)), w->size()).adjusted(-4, -4, 4, 4);
        };
        const QRect field = inArea(control);
        QRect named = field;
        for (const QLabel* label : widget()->findChildren<QLabel*>())
            if (QWidget* buddy = label->buddy(); buddy && label->isVisible() && (buddy == control || buddy->isAncestorOf(control)))
                named |= inArea(label);
        const QSize view = viewport()->size();
        for (const QRect& r : {field, named}) {
            reveal(horizontalScrollBar(), r.left(), r.right() + 1, view.width());
            reveal(verticalScrollBar(), r.top(), r.bottom() + 1, view.height());
        }
    }

    // The most the area asks of its window.
    QSize room() const { return m_room; }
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

QList<ScreenScroll*> pagesScrollsOf(const QWidget* window)
{
    QList<ScreenScroll*> out;
    for (QScrollArea* a : window->findChildren<QScrollArea*>(QLatin1String(kPagesScrollName)))
        if (auto* s = dynamic_cast<ScreenScroll*>(a); s && s->window() == window)
            out << s;
    return out;
}

// The layout, the given one or one nested in it, that places the widget itself; none.
QLayout* layoutPlacing(QLayout* layout, const QWidget* w)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return layout;
        if (QLayout* inner = layoutPlacing(item->layout(), w))
            return inner;
    }
    return nullptr;
}

// The window's least size, measured again at once after the areas changed what they ask for.
QSize leastSizeOf(QWidget* window, const QList<ScreenScroll*>& changed)
{
    for (QWidget* w : changed)
        for (; w != window; w = w->parentWidget()) {
            w->updateGeometry();
            if (QLayout* l = w->parentWidget()->layout()) {
                l->invalidate();
                l->activate();
            }
        }
    return window->layout()->totalMinimumSize();
}

bool fitsIn(const QSize& size, const QSize& room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// Gives the areas the most room the window leaves them within `room`: each side the window's
// least size passes it by is taken from the areas. False where that is not enough, something
// else needing more.
bool fitAreas(QWidget* window, const QList<ScreenScroll*>& areas, const QSize& room)
{
    if (areas.isEmpty())
        return fitsIn(window->layout()->totalMinimumSize(), room);
    for (ScreenScroll* a : areas)
        a->setRoom(room);
    // A scroll bar that comes or goes changes what the others need: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const QSize over = leastSizeOf(window, areas) - room;
        if (over.width() <= 0 && over.height() <= 0)
            return true;
        for (ScreenScroll* a : areas) {
            const QSize least = a->minimumSizeHint();
            a->setRoom(QSize(over.width() > 0 ? least.width() - over.width() : a->room().width(),
                             over.height() > 0 ? least.height() - over.height() : a->room().height()));
        }
    }
    return fitsIn(leastSizeOf(window, areas), room);
}

// The stacks of pages the window's layouts place (a sheet's or a wizard's pages under their tabs,
// list or buttons), each outside any other.
QList<QStackedWidget*> placedStacksOf(QWidget* window)
{
    QList<QStackedWidget*> out;
    for (QStackedWidget* s : window->findChildren<QStackedWidget*>()) {
        if (s->window() != window || s->isHidden() || !layoutPlacing(s->parentWidget()->layout(), s))
            continue;
        bool inside = false;
        for (QWidget* p = s->parentWidget(); p && p != window && !inside; p = p->parentWidget())
            inside = qobject_cast<QStackedWidget*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!inside)
            out << s;
    }
    return out;
}

// Moves each stack of pages into a scroll area of its own, in its place: what switches the pages
// (tabs, a list, buttons) and what stands beside them stay in view while a page scrolls.
QList<ScreenScroll*> scrollPages(QWidget* window)
{
    const QPointer<QWidget> focus = window->focusWidget();
    QList<ScreenScroll*> areas;
    for (QStackedWidget* stack : placedStacksOf(window)) {
        QWidget* parent = stack->parentWidget();
        auto* area = new ScreenScroll(parent, kPagesScrollName);
        delete layoutPlacing(parent->layout(), stack)->replaceWidget(stack, area);
        area->setWidget(stack);
        if (parent->isVisible())
            area->show();
        areas << area;
    }
    if (focus && focus->isVisible() && window->focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    return areas;
}

// A bar at an end of a window's column of controls: it stays in view while the controls scroll.
bool isBar(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMenuBar*>(w)
        || qobject_cast<const QDialogButtonBox*>(w);
}

// Moves the controls of the window into a scroll area, with the layout that places them; the
// bars at the top and bottom of a column (a tool bar, the dialog's buttons, a status bar) stay
// outside it, in view, and so do the buttons that close the window (its OK and Cancel), in a
// column beside the area, at the top where they stood in the upper half. The window shows and
// keeps the focus as before.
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
    old->activate(); // where the closing buttons stand
    QList<QWidget*> closing;
    bool closingAtTop = false;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QString id = b->objectName();
        if (QLayout* l = (id == QString::number(IDOK) || id == QString::number(IDCANCEL)) && !b->isHidden()
                             ? layoutPlacing(old, b)
                             : nullptr) {
            closingAtTop = closingAtTop || b->mapTo(window, b->rect().center()).y() < window->height() / 2;
            l->removeWidget(b);
            closing << b;
        }
    }
    const QMargins margins = old->contentsMargins();
    const int spacing = old->spacing();
    old->setContentsMargins(0, 0, 0, 0);

    auto* area = new ScreenScroll(window, kScrollName);
    auto* content = new QWidget(area);
    content->setLayout(old); // taken from the window, with the controls it places
    area->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(margins);
    outer->setSpacing(spacing);
    for (QWidget* w : above)
        outer->addWidget(w);
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addWidget(area, 1);
    if (!closing.isEmpty()) {
        auto* column = new QVBoxLayout;
        if (!closingAtTop)
            column->addStretch(1);
        for (QWidget* b : closing)
            column->addWidget(b);
        if (closingAtTop)
            column->addStretch(1);
        row->addLayout(column);
    }
    outer->addLayout(row, 1);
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
// as it is. The pages of a sheet scroll first, inside it, their tabs in view; where the rest
// still needs more, all the controls scroll. Only a window whose controls a layout places.
void scrollIntoRoom(QWidget* window, const QSize& room)
{
    if (!window->layout())
        return;
    ScreenScroll* area = screenScrollOf(window);
    if (!area) {
        QList<ScreenScroll*> pages = pagesScrollsOf(window);
        if (pages.isEmpty()) {
            if (fitsIn(window->layout()->totalMinimumSize(), room))
                return;
            pages = scrollPages(window);
        }
        if (fitAreas(window, pages, room))
            return;
        // The pages' share is not enough: they take their whole size again, inside the area.
        for (ScreenScroll* p : pages)
            p->setRoom(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        leastSizeOf(window, pages);
        area = scrollControls(window);
    }
    fitAreas(window, {area}, room);
    window->layout()->activate();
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
