/*
 * Joins an editable combo to a command, and optionally replaces its list with a gallery in a popup
 * window of its own. A pick in the list, a pick in the gallery and Enter all end in execute(),
 * which fires the command and then hands the focus back to where the user came from. Text set by
 * the program goes through setEditText(), which also remembers it as the text Esc restores. The
 * last part converts between twips and point texts for font sizes.
 */
#include "ControlCombo.h"

#include "CommandBars.h"
#include "Gallery.h"
#include "GalleryControl.h"

#include "framework/Numbers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace kit {

namespace {

// The bottom edge of a drop-down gallery: dragging it changes the popup's height.
class PopupGrip : public QWidget {
public:
    explicit PopupGrip(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(8);
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        // Three dots in the middle show where to grab.
        const int cx = width() / 2;
        p.setPen(palette().color(QPalette::Dark));
        for (int dx : {-4, 0, 4})
            p.drawPoint(cx + dx, height() / 2);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The start is kept in global coordinates because the grip moves along with the window's
        // edge while it is dragged; local positions would shift under the mouse.
        m_start = event->globalPosition().toPoint();
        m_height = window()->height();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int dy = event->globalPosition().toPoint().y() - m_start.y();
        QWidget* w = window();
        // The height is worked out from the one at the press, not step by step. From 200, a drag
        // of 50 down gives 250, and one of 180 up gives 60 instead of 20. The screen limit comes
        // last, so it wins over the minimum.
        int height = qMax(60, m_height + dy);
        if (QScreen* s = w->screen())
            height = qMin(height, s->availableGeometry().bottom() - w->y());
        w->resize(w->width(), height);
    }

private:
    QPoint m_start;
    int m_height = 0;
};

} // namespace

// --- GalleryPopup ----------------------------------------------------------------------------

GalleryPopup::GalleryPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), m_gallery(new ControlGallery(this)), m_grip(new PopupGrip(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setForegroundRole(QPalette::Mid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_gallery, 1);
    layout->addWidget(m_grip);
    m_grip->hide();
}

void GalleryPopup::setResizable(bool on)
{
    m_grip->setVisible(on);
}

bool GalleryPopup::isResizable() const
{
    // isHidden() tells whether the grip itself was hidden. isVisible() would be false for as long
    // as the popup is closed, and popup() asks before showing it.
    return !m_grip->isHidden();
}

void GalleryPopup::popup(QWidget* below, QSize size)
{
    QSize want = size;
    // An invalid size means the gallery's own preferred size, plus one pixel of layout margin on
    // each side. The grip's height is added on top of either size.
    if (!want.isValid())
        want = m_gallery->sizeHint() + QSize(2, 2);
    if (isResizable())
        want.rheight() += m_grip->height();
    QPoint at = below->mapToGlobal(QPoint(0, below->height()));
    if (QScreen* screen = below->screen()) {
        const QRect area = screen->availableGeometry();
        const int spaceBelow = area.bottom() - at.y();
        const int spaceAbove = below->mapToGlobal(QPoint(0, 0)).y() - area.top();
        // The popup goes above only when it does not fit below and there is more room above.
        // Wanting 300 with 200 below and 500 above, it opens above at 300; with only 150 above, it
        // stays below, cut to 200.
        if (want.height() > spaceBelow && spaceAbove > spaceBelow) {
            want.setHeight(qMin(want.height(), spaceAbove));
            at.setY(below->mapToGlobal(QPoint(0, 0)).y() - want.height());
        } else {
            want.setHeight(qMin(want.height(), spaceBelow));
        }
        if (at.x() + want.width() > area.right())
            at.setX(qMax(area.left(), area.right() - want.width()));
    }
    resize(want);
    move(at);
    show();
    m_gallery->setFocus(Qt::PopupFocusReason);
}

void GalleryPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Sent for every way the popup can vanish, including a click outside it, which Qt closes
    // without a call from the combo.
    emit closed();
}

// --- ControlComboBox -------------------------------------------------------------------------

ControlComboBox::ControlComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Without this, QComboBox would add typed texts to its own list on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::ClickFocus);
    // The completer of a plain editable combo would add a popup of its own.
    setCompleter(nullptr);
    // Enter and Esc are taken here (see editKey), so activated comes only from the list. The
    // edit's focus proxy is the combo, which gets the user's keys; keys sent to the edit itself
    // are watched as well.
    lineEdit()->installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { execute(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Where the user was before the combo, to return there after Enter or Esc.
        if (now && (now == lineEdit() || now == this) && old && old != this && old != lineEdit()
            && old->window()->windowType() != Qt::Popup)
            m_previousFocus = old;
    });
}

bool ControlComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && editKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

bool ControlComboBox::editKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        execute();
        return true;
    case Qt::Key_Escape:
        // Esc gives up what was typed and leaves the combo.
        lineEdit()->setText(m_shown);
        giveFocusBack();
        return true;
    default:
        return false;
    }
}

ControlComboBox::~ControlComboBox()
{
    // The popup is created without a parent, so the combo has to delete it. The pointer is null
    // when no gallery was set, and deleting null does nothing.
    delete m_popup.data();
}

void ControlComboBox::setCommand(int id, QAction* action, const QString& caption, const QString& prompt)
{
    m_id = id;
    setObjectName(QString::number(id));
    m_action = action;
    m_caption = stripMnemonic(caption);
    m_prompt = prompt;
    setStatusTip(prompt);
    setAccessibleName(m_caption);
    if (action) {
        registerControl(action, this);
        // The combo copies the action's enabled state now and after every change of the action.
        // Without an action its own enabled state is left alone.
        auto sync = [this] {
            if (m_action)
                setEnabled(m_action->isEnabled());
        };
        connect(action, &QAction::changed, this, sync);
        sync();
    }
}

void ControlComboBox::setDropDownGallery(const GalleryDef& def, GalleryItems* items, QAction* galleryAction)
{
    m_galleryDef = def;
    // The popup and its connections are made once; later calls only give the same gallery new
    // contents and settings.
    if (!m_popup) {
        m_popup = new GalleryPopup;
        m_popup->gallery()->setRunsCommand(false);
        connect(m_popup->gallery(), &ControlGallery::itemExecuted, this, [this](int index) {
            const GalleryItems* items = m_popup->gallery()->items();
            if (const GalleryItem* item = items ? items->item(index) : nullptr) {
                // The text has to be in place before execute(), because the command's handler
                // reads it from the combo. The gallery itself runs no command, so a pick fires
                // just this one.
                setEditText(item->caption());
                execute();
            }
        });
        connect(m_popup, &GalleryPopup::closed, this, [this] { update(); });
    }
    ControlGallery* g = m_popup->gallery();
    g->setCommand(def.id, galleryAction);
    g->setRunsCommand(false);
    g->setItems(items);
    g->setShowLabels(def.labels);
    g->setShowScrollBar(def.scrollBar);
    m_popup->setResizable(def.resizable);
    if (items)
        connect(items, &GalleryItems::changed, this, &ControlComboBox::refreshCompletion, Qt::UniqueConnection);
    refreshCompletion();
}

ControlGallery* ControlComboBox::dropDownGallery() const
{
    return m_popup ? m_popup->gallery() : nullptr;
}

void ControlComboBox::setAutoComplete(bool on)
{
    if (!on) {
        // This only detaches the completer. Its parent is the combo, not the edit, so it survives
        // and is used again when completion is turned back on.
        lineEdit()->setCompleter(nullptr);
        return;
    }
    if (!m_completer) {
        m_completions = new QStringListModel(this);
        m_completer = new QCompleter(m_completions, this);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setCompletionMode(QCompleter::InlineCompletion);
    }
    lineEdit()->setCompleter(m_completer);
    refreshCompletion();
}

void ControlComboBox::refreshCompletion()
{
    // There is no model until setAutoComplete(true) is first called, so the gallery may be set
    // before or after that.
    if (!m_completions)
        return;
    QStringList texts;
    // A gallery with items takes precedence over the combo's own list. Its labels are headings
    // rather than values and are skipped, and a caption that occurs twice is offered once.
    if (const ControlGallery* g = dropDownGallery(); g && g->items()) {
        for (int i = 0; i < g->items()->count(); ++i)
            if (const GalleryItem* item = g->items()->item(i); !item->isLabel() && !texts.contains(item->caption()))
                texts << item->caption();
    } else {
        for (int i = 0; i < count(); ++i)
            texts << itemText(i);
    }
    m_completions->setStringList(texts);
}

void ControlComboBox::setEditText(const QString& text)
{
    // This hides the non-virtual QComboBox::setEditText(), so a call through a QComboBox pointer
    // would leave the text for Esc unchanged. Equal text is not set again, since setText() would
    // move the cursor and drop the selection.
    m_shown = text;
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

bool ControlComboBox::hasEditFocus() const
{
    // An open drop-down is a window of its own and may hold the focus instead of the edit, so both
    // kinds are asked separately.
    return lineEdit()->hasFocus() || hasFocus() || (m_popup && m_popup->isVisible()) || view()->isVisible();
}

void ControlComboBox::showText(const QObject* action, const QString& text)
{
    for (ControlComboBox* combo : controlsOf<ControlComboBox>(action))
        if (!combo->hasEditFocus())
            combo->setEditText(text);
}

void ControlComboBox::execute()
{
    // The handler may delete the combo, for example by closing its window, so no member is touched
    // afterwards until self is checked. With a disabled action nothing runs, but the focus is
    // still returned.
    QPointer<ControlComboBox> self(this);
    if (m_action && m_action->isEnabled())
        fireCommand(this, m_action);
    if (self && lineEdit()->hasFocus())
        giveFocusBack();
}

void ControlComboBox::showPopup()
{
    if (!m_popup) {
        QComboBox::showPopup();
        return;
    }
    ControlGallery* g = m_popup->gallery();
    // The drop-down opens on the entry the combo shows.
    int current = -1;
    if (GalleryItems* items = g->items()) {
        // The first entry whose caption equals the text exactly, case included, is taken; current
        // stays -1 when the text is not in the gallery.
        for (int i = 0; i < items->count(); ++i)
            if (!items->item(i)->isLabel() && items->item(i)->caption() == currentText()) {
                current = i;
                break;
            }
    }
    // Zero or negative sizes in the definition are filled in separately. With neither set, a combo
    // 120 wide and a gallery hint 300 high give 120 by 302.
    QSize size(m_galleryDef.width, m_galleryDef.height);
    if (size.width() <= 0)
        size.setWidth(width());
    if (size.height() <= 0)
        size = QSize(size.width(), g->sizeHint().height() + 2);
    m_popup->popup(this, size);
    g->setSelectedItem(current);
    g->ensureVisible(current);
}

void ControlComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void ControlComboBox::keyPressEvent(QKeyEvent* event)
{
    // Only Alt+Down opens the gallery; a plain Down goes on to QComboBox.
    if (m_popup && (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)))) {
        showPopup();
        return;
    }
    if (editKey(event))
        return;
    QComboBox::keyPressEvent(event);
}

void ControlComboBox::giveFocusBack()
{
    // The earlier widget may have been deleted or hidden meanwhile; then the edit merely loses the
    // focus.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus != lineEdit())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else
        lineEdit()->clearFocus();
}

ToolTipInfo ControlComboBox::toolTipInfo(const QPoint&) const
{
    ToolTipInfo info;
    info.title = m_caption;
    info.description = m_prompt;
    if (m_action)
        info.shortcut = m_action->shortcut();
    return info;
}

// --- ControlSizeComboBox ---------------------------------------------------------------------

QString ControlSizeComboBox::TwipsToPointString(int twips)
{
    // A twentieth of a point has at most two decimals; trailing zeros are not shown.
    const int decimals = twips % 20 == 0 ? 0 : (twips % 2 == 0 ? 1 : 2);
    // 240 twips give 12 with no decimals, 210 give 10.5 with one, 215 give 10.75 with two. The
    // divisor is a double, as whole division would lose the fraction.
    return fw::formatNumber(twips / 20.0, decimals);
}

int ControlSizeComboBox::GetTwipSize(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    std::optional<double> points = fw::parseNumber(trimmed);
    if (!points) {
        // A point typed as the decimal mark ("10.5") is read as well.
        bool ok = false;
        const double c = QLocale::c().toDouble(trimmed, &ok);
        if (ok)
            points = c;
    }
    // NaN passes both range comparisons, so it needs the isfinite() test. As valid sizes start at
    // 20 twips, 0 can only mean that there is no usable size.
    if (!points || !std::isfinite(*points) || *points < 1 || *points > 1638)
        return 0;
    // Rounds to the nearest twip: 10.53 points are 210.6, so 211.
    return int(std::lround(*points * 20));
}

} // namespace kit
