/*
 * Stretches a dialog's controls with its window and puts an optional tool bar and status bar
 * around them. The controls sit on a body widget whose size changes are caught by an event filter;
 * each change places the anchored controls anew from their rectangles at a reference size. That
 * reference has to be known before the first anchor is stored, so it is worked out from the
 * controls when none was given.
 */
#include "widgets/ResizeDialog.h"

#include "framework/Application.h"
#include "framework/DataExchange.h"
#include "framework/StringTable.h"
#include "widgets/Icons.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace kit {

namespace {

// A command's string is "prompt\ncaption"; a string without the break is the prompt alone.
void splitCommandText(const QString& text, QString& prompt, QString& caption)
{
    // Only the first break counts: found at index 5, it gives the first 5 characters as prompt and
    // the text from index 6 on as caption.
    const int cut = text.indexOf(u'\n');
    prompt = cut >= 0 ? text.left(cut) : text;
    caption = cut >= 0 ? text.mid(cut + 1) : QString();
}

} // namespace

ResizeDialog::ResizeDialog(int templateId, QWidget* parent) : fw::Dialog(templateId, parent), m_body(new QWidget(this))
{
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_body, 1);
    m_body->installEventFilter(this);
}

ResizeDialog::~ResizeDialog() = default;

// A further call adds its buttons to the same bar, whose title and icon size stay those of the
// first call.
QToolBar* ResizeDialog::AddToolBar(const QString& title, const std::vector<fw::CommandId>& ids, const QSize& iconSize)
{
    if (!m_toolBar) {
        m_toolBar = new QToolBar(title, this);
        m_toolBar->setMovable(false);
        m_toolBar->setFloatable(false);
        m_toolBar->setIconSize(iconSize);
        m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_toolBar);
    }
    for (fw::CommandId id : ids) {
        if (id == fw::ID_SEPARATOR) {
            m_toolBar->addSeparator();
            continue;
        }
        QString prompt;
        QString caption;
        splitCommandText(fw::LoadString(id), prompt, caption);
        auto* action = new QAction(this);
        // toolBarAction finds the button by this name.
        action->setObjectName(QString::number(id));
        action->setIcon(commandIcon(id));
        // A button without an icon shows its caption instead.
        action->setText(caption.isEmpty() ? prompt : caption);
        action->setToolTip(caption.isEmpty() ? prompt : caption);
        action->setStatusTip(prompt);
        if (fw::Application* app = fw::Application::instance())
            app->bindAction(action, id, this);
        else
            connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
        m_toolBar->addAction(action);
    }
    return m_toolBar;
}

QAction* ResizeDialog::toolBarAction(fw::CommandId id) const
{
    if (!m_toolBar)
        return nullptr;
    const QString name = QString::number(id);
    for (QAction* a : m_toolBar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// A further call keeps the bar and only replaces its panes.
StatusBar* ResizeDialog::CreateStatusBar(const std::vector<int>& indicators)
{
    if (!m_statusBar) {
        m_statusBar = new StatusBar(this);
        m_statusBar->setSizeGripEnabled(true);
        setSizeGripEnabled(false); // the status bar carries the grip
        layout()->addWidget(m_statusBar);
    }
    m_statusBar->SetIndicators(indicators);
    return m_statusBar;
}

void ResizeDialog::SetMessageText(const QString& text)
{
    if (m_statusBar)
        m_statusBar->SetMessageText(text);
}

// Belongs before the first SetResize: rectangles already stored are not converted to the new
// reference.
void ResizeDialog::SetBodySize(const QSize& size)
{
    m_reference = size;
    m_body->setMinimumSize(size);
}

void ResizeDialog::ensureReference()
{
    if (m_reference.isValid())
        return;
    // Without a given size: the area the controls cover, with the margin they keep on the left and top.
    const QRect covered = m_body->childrenRect();
    // QRect::right() is the last pixel inside, hence the + 1: controls covering x from 10 to 399
    // and y from 8 to 299 give a body of 410 by 308.
    SetBodySize(QSize(covered.right() + 1 + std::max(0, covered.left()), covered.bottom() + 1 + std::max(0, covered.top())));
}

void ResizeDialog::SetResize(QWidget* control, const QPointF& topLeft, const QPointF& bottomRight)
{
    if (!control)
        return;
    ensureReference();
    // An earlier anchor of the same control is replaced, not added to.
    RemoveResize(control);
    // The control's place for the body's reference size.
    QRect placed = control->geometry();
    const QSize now = m_body->size();
    // A visible body may already have grown, so the growth is taken off again: with a reference
    // width of 400 and a body of 500, a right edge at 489 with fraction 1 is stored as 389. A body
    // not yet visible is taken to be at its reference size.
    if (m_body->isVisible() && now != m_reference) {
        const int dx = now.width() - m_reference.width();
        const int dy = now.height() - m_reference.height();
        placed.setCoords(placed.left() - qRound(dx * topLeft.x()), placed.top() - qRound(dy * topLeft.y()),
                         placed.right() - qRound(dx * bottomRight.x()), placed.bottom() - qRound(dy * bottomRight.y()));
    }
    m_anchors.push_back({control, placed, topLeft, bottomRight});
    layoutAnchors();
}

void ResizeDialog::SetResize(int controlId, const QPointF& topLeft, const QPointF& bottomRight)
{
    SetResize(fw::findControl(this, controlId), topLeft, bottomRight);
}

void ResizeDialog::RemoveResize(QWidget* control)
{
    // Also clears out entries whose control has been deleted, where the QPointer has become null.
    std::erase_if(m_anchors, [control](const Anchor& a) { return !a.control || a.control == control; });
}

void ResizeDialog::layoutAnchors()
{
    if (!m_reference.isValid())
        return;
    // A body smaller than the reference counts as the reference, so dx and dy are never negative.
    const QSize now = m_body->size().expandedTo(m_reference);
    const int dx = now.width() - m_reference.width();
    const int dy = now.height() - m_reference.height();
    for (const Anchor& a : m_anchors) {
        if (!a.control)
            continue;
        QRect r;
        // Starts from the stored rectangle, not the current one, so rounding does not add up over
        // many resizes. Growth of 101 at fraction 0.5 moves an edge by 51.
        r.setCoords(a.placed.left() + qRound(dx * a.topLeft.x()), a.placed.top() + qRound(dy * a.topLeft.y()),
                    a.placed.right() + qRound(dx * a.bottomRight.x()), a.placed.bottom() + qRound(dy * a.bottomRight.y()));
        a.control->setGeometry(r);
    }
}

bool ResizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutAnchors();
    return fw::Dialog::eventFilter(watched, event);
}

bool ResizeDialog::event(QEvent* event)
{
    // Prompts of the tool bar's buttons go to the dialog's own status bar.
    if (event->type() == QEvent::StatusTip && m_statusBar) {
        SetMessageText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return fw::Dialog::event(event);
}

} // namespace kit
