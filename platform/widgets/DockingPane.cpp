/*
 * Moves panes between the inner main window, the side bars and the sliding overlay, and saves and
 * restores where they are. A pane's own methods mostly forward to the manager, which records the
 * outcome in the pane's m_autoHidden and m_closed; the two are independent, so a closed pane
 * remembers whether it belongs on a bar. InstallDockingPanes has to come first, because panes are
 * created inside its host. Content is requested late, through the showWindow signal, when a pane
 * without any is about to be seen.
 */
#include "DockingPane.h"

#include "AutoHide.h"
#include "DockHost.h"
#include "Icons.h"
#include "PaneNavigation.h"

#include "framework/Profile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QLayout>
#include <QMainWindow>
#include <QStyle>
#include <QVBoxLayout>

namespace kit {

namespace {

Qt::DockWidgetArea toArea(DockDirection d)
{
    switch (d) {
    case DockDirection::Left: return Qt::LeftDockWidgetArea;
    case DockDirection::Right: return Qt::RightDockWidgetArea;
    case DockDirection::Top: return Qt::TopDockWidgetArea;
    case DockDirection::Bottom: return Qt::BottomDockWidgetArea;
    }
    return Qt::LeftDockWidgetArea;
}

bool alongWidth(DockDirection d)
{
    return d == DockDirection::Left || d == DockDirection::Right;
}

// The size that matters at an edge: 200 by 120 gives 200 at the left or right and 120 at the top
// or bottom.
int extentFor(DockDirection d, QSize size)
{
    return alongWidth(d) ? size.width() : size.height();
}

constexpr quint32 kStateMagic = 0x51445031; // "QDP1"
// restoreState refuses any other number, so a change to the fields that saveState writes needs a
// new one.
constexpr quint32 kStateVersion = 1;
const QString kStateValue = QStringLiteral("DockingPaneLayout");

} // namespace

// ---- DockingPane ---------------------------------------------------------------------------

DockingPane::DockingPane(int id, DockingPaneManager* manager, QWidget* parent)
    : QDockWidget(parent), m_nID(id), m_manager(manager)
{
    // QMainWindow matches docks to a saved layout by object name, so a pane must get the same id
    // in every run.
    setObjectName(QString::number(id));
    m_titleBar = new DockTitleBar(this);
    m_titleBar->setPane(this);
    setTitleBarWidget(m_titleBar);
    connect(m_titleBar, &DockTitleBar::pinClicked, this, [this] { m_manager->ToggleAutoHide(this); });
    connect(m_titleBar, &DockTitleBar::closeClicked, this, [this] { m_manager->ClosePane(this); });
    // A dock also counts as not visible while it lies behind another tab, so m_shown means really
    // on screen. With the manager as context, the connection ends with it.
    connect(this, &QDockWidget::visibilityChanged, manager, [this](bool visible) {
        m_shown = visible;
        m_manager->paneVisibilityChanged(this, visible);
    });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { updateFeatures(); });
    updateFeatures();
}

DockingPane::~DockingPane()
{
    // The teardown flag is tested before m_host is read, as the host and its bars may be partly
    // destroyed by then.
    if (m_manager->m_tearingDown || !m_autoHidden || !m_manager->m_host)
        return;
    if (AutoHideSideBar* bar = m_manager->m_host->sideBar(m_side))
        bar->removePane(this);
}

void DockingPane::SetTitle(const QString& title)
{
    // The caption picks up the new title from windowTitleChanged by itself; the side bar has to be
    // told.
    setWindowTitle(title);
    if (m_manager->m_host)
        m_manager->m_host->sideBar(m_side)->refresh();
}

void DockingPane::SetIcon(const QIcon& icon)
{
    setWindowIcon(icon);
    if (m_manager->m_host)
        m_manager->m_host->sideBar(m_side)->refresh();
}

void DockingPane::SetOptions(int options)
{
    m_options = options;
    updateFeatures();
}

void DockingPane::updateFeatures()
{
    DockWidgetFeatures f = DockWidgetMovable;
    if (!(m_options & PaneNoCloseable))
        f |= DockWidgetClosable;
    if (!(m_options & PaneNoFloatable))
        f |= DockWidgetFloatable;
    setFeatures(f);
    m_titleBar->setCloseVisible(!(m_options & PaneNoCloseable));
    // A floating pane has no edge to hide at.
    m_titleBar->setPinVisible(!isFloating());
}

void DockingPane::Attach(QWidget* content)
{
    if (!content || content == m_content)
        return;
    // While the pane is slid out its content is shown by the overlay, so a replacement goes there
    // and not into the dock. m_content is kept in both cases, because the other methods use it to
    // tell whether there is content.
    m_content = content;
    AutoHideOverlay* overlay = m_manager->m_host ? m_manager->m_host->overlay() : nullptr;
    if (overlay && overlay->pane() == this)
        overlay->setContent(content);
    else
        setWidget(content);
}

void DockingPane::Select()
{
    m_manager->ShowPane(this, false);
}

void DockingPane::Close()
{
    m_manager->ClosePane(this);
}

void DockingPane::Hide()
{
    m_manager->HidePane(this);
}

void DockingPane::closeEvent(QCloseEvent* event)
{
    // A floating pane's window closed by the window manager.
    if (m_options & PaneNoCloseable) {
        event->ignore();
        return;
    }
    // m_closed follows only an accepted close; otherwise ShowPane and ClosePane would treat a pane
    // still on screen as closed.
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

// ---- DockingPaneManager --------------------------------------------------------------------

DockingPaneManager::DockingPaneManager(QObject* parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this] { updateActiveCaption(); });
}

DockingPaneManager::~DockingPaneManager()
{
    // The host and its panes go with the manager, whatever order the frame's members die in.
    m_tearingDown = true;
    delete m_host.data();
}

// Puts the host into the site. A layout that holds exactly one widget gives that widget up as the
// client, and the host takes its place; with none or several, the host is added beside them and
// the client stays unset. Returns false when a host is already there.
bool DockingPaneManager::InstallDockingPanes(QWidget* site)
{
    if (m_host || !site)
        return false;
    m_site = site;
    // ~DockHost leaves this set when an earlier host is destroyed; the new host's panes need it
    // cleared.
    m_tearingDown = false;
    m_host = new DockHost(this, site);
    QLayout* layout = site->layout();
    QWidget* client = nullptr;
    if (layout) {
        int widgets = 0;
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget()) {
                client = w;
                ++widgets;
            }
        if (widgets == 1) {
            // replaceWidget hands back the layout item of the old widget, which the caller owns;
            // the widget itself lives on as the client.
            delete layout->replaceWidget(client, m_host);
        } else {
            client = nullptr;
            if (auto* box = qobject_cast<QBoxLayout*>(layout))
                box->addWidget(m_host, 1);
            else
                layout->addWidget(m_host);
        }
    } else {
        auto* box = new QVBoxLayout(site);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_host);
    }
    if (client)
        m_host->mainWindow()->setCentralWidget(client);
    // A child created under a parent that is already visible stays hidden until it is shown.
    if (site->isVisible())
        m_host->show();
    return true;
}

void DockingPaneManager::setClient(QWidget* client)
{
    // The inner window takes ownership of the client and disposes of a different one it held
    // before.
    if (m_host && client)
        m_host->mainWindow()->setCentralWidget(client);
}

QWidget* DockingPaneManager::client() const
{
    return m_host ? m_host->mainWindow()->centralWidget() : nullptr;
}

QMainWindow* DockingPaneManager::mainWindow() const
{
    return m_host ? m_host->mainWindow() : nullptr;
}

QWidget* DockingPaneManager::host() const
{
    return m_host;
}

// Returns null without a host or when the id is taken, since lookup and saved state both go by id.
// The neighbour counts only while it is docked in this manager; otherwise the pane goes to the
// edge named by direction.
DockingPane* DockingPaneManager::CreatePane(int id, QSize size, DockDirection direction, DockingPane* neighbour)
{
    if (!m_host || FindPane(id))
        return nullptr;
    QMainWindow* main = m_host->mainWindow();
    auto* pane = new DockingPane(id, this, main);
    pane->m_createdAt = direction;
    pane->m_side = direction;
    pane->m_initialSize = size;
    pane->m_slideSize = qMax(0, extentFor(direction, size));
    pane->setWindowIcon(commandIcon(id));

    const Qt::Orientation o = alongWidth(direction) ? Qt::Horizontal : Qt::Vertical;
    const Qt::DockWidgetArea neighbourArea = neighbour ? main->dockWidgetArea(neighbour) : Qt::NoDockWidgetArea;
    if (neighbour && neighbour->GetDockingPaneManager() == this && neighbourArea != Qt::NoDockWidgetArea &&
        !neighbour->isAutoHidden() && !neighbour->isFloating()) {
        // Beside the neighbour, in its area: after it for right and bottom, before it for left
        // and top (a neighbour in a tab group keeps its group, so the pane goes after it).
        main->addDockWidget(neighbourArea, pane);
        main->splitDockWidget(neighbour, pane, o);
        const bool before = direction == DockDirection::Left || direction == DockDirection::Top;
        // The split above gives neighbour, pane; splitting again with the two swapped gives pane,
        // neighbour.
        if (before && main->tabifiedDockWidgets(neighbour).isEmpty())
            main->splitDockWidget(pane, neighbour, o);
    } else {
        main->addDockWidget(toArea(direction), pane);
    }
    m_panes.push_back(pane);
    // Arms the size pass again. It runs at once if the host is visible, otherwise from
    // DockHost::showEvent.
    m_initialSizesApplied = false;
    applyInitialSizes();
    return pane;
}

void DockingPaneManager::applyInitialSizes()
{
    if (!m_host || m_initialSizesApplied)
        return;
    // The sizes of new panes, once the window that hosts them shows.
    if (!m_host->isVisible())
        return;
    m_initialSizesApplied = true;
    QMainWindow* main = m_host->mainWindow();
    QList<QDockWidget*> wide, tall;
    QList<int> widths, heights;
    for (const auto& p : m_panes) {
        // A size with either side zero or less, such as 200 by 0, counts as no wish. A pane
        // skipped because it is hidden, closed or floating keeps its size for the pass after the
        // next CreatePane.
        if (!p || p->m_initialSize.isEmpty() || p->m_autoHidden || p->m_closed || p->isFloating())
            continue;
        const Qt::DockWidgetArea area = main->dockWidgetArea(p);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            wide.append(p);
            widths.append(p->m_initialSize.width());
        } else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
            tall.append(p);
            heights.append(p->m_initialSize.height());
        }
        // Each wish is used once, so creating another pane later does not undo a size the user has
        // dragged.
        p->m_initialSize = QSize();
    }
    if (!wide.isEmpty())
        main->resizeDocks(wide, widths, Qt::Horizontal);
    if (!tall.isEmpty())
        main->resizeDocks(tall, heights, Qt::Vertical);
}

void DockingPaneManager::AttachPane(DockingPane* pane, DockingPane* neighbour)
{
    if (!m_host || !pane || !neighbour || pane == neighbour)
        return;
    // Tabs are formed inside the inner window, so a pane that sits on a side bar has to be docked
    // first.
    if (pane->m_autoHidden)
        dock(pane);
    if (neighbour->m_autoHidden)
        dock(neighbour);
    m_host->mainWindow()->tabifyDockWidget(neighbour, pane);
}

DockingPane* DockingPaneManager::FindPane(int id) const
{
    for (const auto& p : m_panes)
        if (p && p->m_nID == id)
            return p;
    return nullptr;
}

std::vector<DockingPane*> DockingPaneManager::GetPaneList() const
{
    std::vector<DockingPane*> list;
    for (const auto& p : m_panes)
        if (p)
            list.push_back(p);
    return list;
}

void DockingPaneManager::ShowPane(int id, bool setFocus)
{
    ShowPane(FindPane(id), setFocus);
}

void DockingPaneManager::ShowPane(DockingPane* pane, bool setFocus)
{
    if (!pane || !m_host)
        return;
    // ClosePane took the tab off the bar, so it is put back here. The flag has to be cleared
    // first, because slideOut ignores a closed pane.
    if (pane->m_closed) {
        pane->m_closed = false;
        if (pane->m_autoHidden)
            m_host->sideBar(pane->m_side)->addPane(pane);
    }
    if (pane->m_autoHidden) {
        slideOut(pane, setFocus);
        return;
    }
    pane->show();
    pane->raise(); // brings its tab to the front
    // Read after show(), which can lead through visibilityChanged and showWindow to the content
    // being attached.
    if (setFocus && pane->m_content)
        activatePane(pane->m_content);
}

void DockingPaneManager::HidePane(int id)
{
    HidePane(FindPane(id));
}

// Hiding means reducing the pane to its tab: a docked or floating pane becomes auto-hidden, a
// slid-out one slides back, and a closed auto-hidden one gets its tab again without sliding out.
void DockingPaneManager::HidePane(DockingPane* pane)
{
    if (!pane || !m_host)
        return;
    if (pane->m_autoHidden) {
        if (pane->m_closed) {
            pane->m_closed = false;
            m_host->sideBar(pane->m_side)->addPane(pane);
        } else if (slidOutPane() == pane) {
            slideIn();
        }
        return;
    }
    // Cleared before autoHide, which adds a tab only for a pane that is not closed.
    pane->m_closed = false;
    autoHide(pane);
}

void DockingPaneManager::ClosePane(int id)
{
    ClosePane(FindPane(id));
}

void DockingPaneManager::ClosePane(DockingPane* pane)
{
    if (!pane || !m_host || pane->m_closed)
        return;
    if (slidOutPane() == pane)
        slideIn(false);
    // m_autoHidden stays set, so that ShowPane later brings back the tab instead of docking the
    // pane.
    if (pane->m_autoHidden)
        m_host->sideBar(pane->m_side)->removePane(pane);
    else
        pane->hide();
    pane->m_closed = true;
}

void DockingPaneManager::ToggleAutoHide(DockingPane* pane)
{
    if (!pane)
        return;
    if (pane->m_autoHidden)
        dock(pane);
    else
        autoHide(pane);
}

DockingPane* DockingPaneManager::DockSidePane(DockingPane* pane, DockDirection direction, QSize size)
{
    if (!pane || !m_host)
        return pane;
    if (slidOutPane() == pane)
        slideIn(false);
    if (pane->m_autoHidden) {
        // Must come before m_side changes below, since m_side is what tells which bar holds the
        // tab.
        m_host->sideBar(pane->m_side)->removePane(pane);
        pane->m_autoHidden = false;
    }
    // Docked at that edge first, so the pane returns there when it is pinned.
    pane->setFloating(false);
    m_host->mainWindow()->addDockWidget(toArea(direction), pane);
    pane->m_slideSize = qMax(0, extentFor(direction, size));
    pane->m_initialSize = QSize();
    pane->m_side = direction;
    pane->m_autoHidden = true;
    pane->hide();
    // A closed pane only has its new edge recorded; its tab appears when ShowPane or HidePane
    // reopens it.
    if (!pane->m_closed)
        m_host->sideBar(direction)->addPane(pane);
    return pane;
}

void DockingPaneManager::SetIcon(int id, const QIcon& icon)
{
    if (DockingPane* pane = FindPane(id))
        pane->SetIcon(icon);
}

Qt::DockWidgetArea DockingPaneManager::areaOf(DockingPane* pane) const
{
    return m_host ? m_host->mainWindow()->dockWidgetArea(pane) : Qt::NoDockWidgetArea;
}

void DockingPaneManager::autoHide(DockingPane* pane)
{
    if (pane->m_autoHidden || !m_host)
        return;
    // A floating pane docks where it was docked last, and hides at that edge.
    const bool wasFloating = pane->isFloating();
    if (wasFloating)
        pane->setFloating(false);
    DockDirection side = pane->m_side;
    // The user may have dragged the pane elsewhere, so the area it occupies now wins over the
    // remembered side, which serves only when there is no area.
    switch (areaOf(pane)) {
    case Qt::LeftDockWidgetArea: side = DockDirection::Left; break;
    case Qt::RightDockWidgetArea: side = DockDirection::Right; break;
    case Qt::TopDockWidgetArea: side = DockDirection::Top; break;
    case Qt::BottomDockWidgetArea: side = DockDirection::Bottom; break;
    default: break;
    }
    // It slides out as large as it was docked.
    if (pane->m_shown && !wasFloating) {
        // A pane docked left at 240 by 600 will slide out 240 wide. One that was floating or not
        // on screen has no docked size to measure, so it keeps its earlier m_slideSize.
        const int now = alongWidth(side) ? pane->width() : pane->height();
        if (now > 0)
            pane->m_slideSize = now;
    }
    pane->m_side = side;
    pane->m_autoHidden = true;
    pane->m_initialSize = QSize();
    pane->hide();
    if (!pane->m_closed)
        m_host->sideBar(side)->addPane(pane);
    updateActiveCaption();
}

void DockingPaneManager::dock(DockingPane* pane)
{
    if (!pane->m_autoHidden || !m_host)
        return;
    if (slidOutPane() == pane)
        slideIn(false);
    m_host->sideBar(pane->m_side)->removePane(pane);
    pane->m_autoHidden = false;
    // A closed pane just stops being auto-hidden; the next ShowPane shows it docked.
    if (pane->m_closed)
        return;
    pane->show();
    pane->raise();
    if (pane->m_slideSize > 0)
        m_host->mainWindow()->resizeDocks({pane}, {pane->m_slideSize},
                                          alongWidth(pane->m_side) ? Qt::Horizontal : Qt::Vertical);
}

void DockingPaneManager::slideOut(DockingPane* pane, bool focus)
{
    if (!m_host || !pane->m_autoHidden || pane->m_closed)
        return;
    AutoHideOverlay* overlay = m_host->overlay();
    // Already out: sliding again is pointless, so only the focus moves, to the overlay itself if
    // the pane has no content.
    if (overlay->isOpen() && overlay->pane() == pane) {
        if (focus)
            activatePane(pane->m_content ? pane->m_content.data() : overlay);
        return;
    }
    // Asks pane() rather than isOpen(), so that a pane the overlay still holds without being open
    // is let go too. It closes without animation, as the next pane opens right away.
    if (overlay->pane())
        overlay->close(0);
    ensureContent(pane);
    overlay->open(pane, animationDuration(), focus);
    updateActiveCaption();
}

void DockingPaneManager::slideIn(bool animate)
{
    if (m_host)
        m_host->overlay()->close(animate ? animationDuration() : 0);
}

DockingPane* DockingPaneManager::slidOutPane() const
{
    if (!m_host)
        return nullptr;
    AutoHideOverlay* overlay = m_host->overlay();
    return overlay->isOpen() ? overlay->pane() : nullptr;
}

void DockingPaneManager::setAnimationDuration(int ms)
{
    // A negative value means that none was set, so the argument is clamped: -5 becomes 0, which is
    // no animation, not a return to the style's choice.
    m_animationMs = qMax(0, ms);
}

int DockingPaneManager::animationDuration() const
{
    if (m_animationMs >= 0)
        return m_animationMs;
    // Quick, and none at all where the style turns animations off.
    return qMin(150, qApp->style()->styleHint(QStyle::SH_Widget_Animation_Duration));
}

void DockingPaneManager::ensureContent(DockingPane* pane)
{
    // Asked again at each showing until the receiver attaches something; during teardown nobody
    // should build content any more.
    if (!pane->m_content && !m_tearingDown)
        emit showWindow(pane);
}

void DockingPaneManager::paneVisibilityChanged(DockingPane* pane, bool visible)
{
    // An auto-hidden pane is left out because slideOut requests its content itself.
    if (visible && !pane->m_autoHidden)
        ensureContent(pane);
}

void DockingPaneManager::updateActiveCaption()
{
    // Tested first: while the host is being destroyed, reading it as a DockHost is undefined.
    if (m_tearingDown || !m_host)
        return;
    QWidget* focus = QApplication::focusWidget();
    AutoHideOverlay* overlay = m_host->overlay();
    DockingPane* active = nullptr;
    // Tested first, because content shown in the overlay does not have its DockingPane among its
    // parents and the walk below would miss it.
    if (focus && overlay->isOpen() && overlay->isAncestorOf(focus)) {
        active = overlay->pane();
    } else {
        // The check on m_manager makes the walk pass over panes of another manager nested inside
        // this one and go on outwards.
        for (QWidget* w = focus; w; w = w->parentWidget())
            if (auto* p = qobject_cast<DockingPane*>(w); p && p->m_manager == this) {
                active = p;
                break;
            }
    }
    // Goes through all panes so that the caption active before is switched off. An auto-hidden
    // pane is marked on the overlay's title bar instead.
    for (const auto& p : m_panes)
        if (p)
            p->m_titleBar->setActive(p == active && !p->m_autoHidden);
    // Without the test of active, an empty overlay would match a null pane and light up.
    overlay->titleBar()->setActive(active && overlay->pane() == active);
}

// ---- state ---------------------------------------------------------------------------------

QByteArray DockingPaneManager::saveState() const
{
    QByteArray bytes;
    if (!m_host)
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the bytes readable when the program runs with a later Qt. The
    // order and widths written here must match the reads in restoreState.
    out.setVersion(QDataStream::Qt_6_0);
    out << kStateMagic << kStateVersion << m_host->mainWindow()->saveState();
    const auto panes = GetPaneList();
    out << qint32(panes.size());
    for (const DockingPane* p : panes)
        out << qint32(p->m_nID) << p->m_closed << p->m_autoHidden << qint32(p->m_side) << qint32(p->m_slideSize);
    return bytes;
}

// Panes have to be created before this call: an entry whose id is unknown is ignored, and a pane
// without an entry keeps its flags.
bool DockingPaneManager::restoreState(const QByteArray& state)
{
    if (!m_host || state.isEmpty())
        return false;
    struct Entry {
        qint32 id, side, slide;
        bool closed, autoHidden;
    };
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    QByteArray mainState;
    qint32 count = 0;
    in >> magic >> version >> mainState >> count;
    if (in.status() != QDataStream::Ok || magic != kStateMagic || version != kStateVersion || count < 0 ||
        count > 10000)
        return false;
    // All entries are read and checked before anything is touched, so cut-off data returns false
    // and leaves the panes as they were.
    std::vector<Entry> entries;
    for (qint32 i = 0; i < count; ++i) {
        Entry e{};
        in >> e.id >> e.closed >> e.autoHidden >> e.side >> e.slide;
        // The side becomes a DockDirection and an index into the four bars, so only 0 to 3 will
        // do.
        if (in.status() != QDataStream::Ok || e.side < 0 || e.side > 3)
            return false;
        entries.push_back(e);
    }

    // Done while the pane's old flags and side still hold, since both are overwritten below.
    slideIn(false);
    if (!m_host->mainWindow()->restoreState(mainState))
        return false;
    // The restored layout brings its own sizes; a pending size pass would override them.
    m_initialSizesApplied = true;
    for (const Entry& e : entries) {
        DockingPane* pane = FindPane(e.id);
        if (!pane)
            continue;
        pane->m_initialSize = QSize();
        // The old tab goes while m_side still names its bar.
        if (pane->m_autoHidden)
            m_host->sideBar(pane->m_side)->removePane(pane);
        pane->m_autoHidden = e.autoHidden;
        pane->m_closed = e.closed;
        pane->m_side = DockDirection(e.side);
        // A negative value becomes 0, which dock() takes as no size to apply.
        pane->m_slideSize = qMax(0, e.slide);
        // The inner window put every pane back where it was; an auto-hidden pane was hidden
        // there, and takes its tab again.
        if (pane->m_autoHidden) {
            pane->hide();
            if (!pane->m_closed)
                m_host->sideBar(pane->m_side)->addPane(pane);
        }
    }
    updateActiveCaption();
    return true;
}

bool DockingPaneManager::SaveState(const QString& section) const
{
    if (!m_host)
        return false;
    return fw::Profile::WriteBinary(section, kStateValue, saveState());
}

bool DockingPaneManager::LoadState(const QString& section)
{
    // If the stored value comes back empty, restoreState returns false and the current layout
    // stays.
    return restoreState(fw::Profile::GetBinary(section, kStateValue));
}

} // namespace kit
