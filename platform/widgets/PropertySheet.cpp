/*
 * Shows one of several pages at a time and keeps a tab bar, a list, a widget stack and a painted
 * header in step with it. Clicks, shortcuts and wizard answers all end in SetActivePage(int),
 * which asks the old page, builds the new one and reports the change only once the new page
 * accepts. m_pages, the tabs and the list share one index order; m_active is the index shown, or
 * -1. m_syncing is set while the code itself changes the bars, so their signals do not come back
 * as navigation.
 */
#include "PropertySheet.h"

#include "PropertyPage.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

namespace {

// "&Endereço" shows as "Endereço" where no access key applies.
QString withoutAccessKeys(QString text)
{
    // A doubled mark stands for a real ampersand, so it is parked as character 1 while the single
    // marks are removed: "R&&D &Custos" becomes "R&D Custos".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

} // namespace

// The band over the page; the sheet paints it, widgets of the caller sit at its right end.
class PropertySheetHeader : public QWidget {
public:
    explicit PropertySheetHeader(PropertySheet* sheet) : QWidget(sheet), m_sheet(sheet) {}

    // sizeHint() measures with this font and OnDrawPageHeader() paints with it, so a change here
    // reaches both. A 9 pt font gives a bold 10.8 pt title.
    static QFont titleFont(const QWidget* widget)
    {
        QFont title = widget->font();
        title.setBold(true);
        title.setPointSizeF(title.pointSizeF() * 1.2);
        return title;
    }

    // Wide enough for the longest title (within reason) beside the caller's widgets.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(titleFont(this));
        int widest = 0;
        for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
            const PropertyPage* page = m_sheet->GetPage(i);
            const QPixmap image = page->GetHeaderImage();
            // The width the picture has once scaled to the band less 5 px above and below, plus a
            // 5 px gap: 80 x 80 in a 50 px band gives 80 * 40 / 80 + 5 = 45. The max() keeps a
            // zero height out of the division.
            const int imageWidth = image.isNull() ? 0 : image.width() * (height() - 10) / std::max(1, image.height()) + 5;
            widest = std::max(widest, imageWidth + fm.horizontalAdvance(page->GetHeaderTitle()));
        }
        const int widgets = layout() ? layout()->sizeHint().width() : 0;
        // Only the picture and title are capped; the caller's widgets are added in full. A 700 px
        // title beside 120 px of widgets asks for 560 + 30 + 120 = 710.
        return QSize(std::min(widest, 560) + 30 + widgets, height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Painting goes through the sheet's virtual method, so a subclass of the sheet can replace
        // it. The index is -1 while no page is shown.
        m_sheet->OnDrawPageHeader(painter, m_sheet->GetActiveIndex(), rect());
    }

private:
    PropertySheet* m_sheet;
};

PropertySheet::PropertySheet(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Parts a look's style sheet can reach: kit--PropertySheet #tabs, #navigation, #header.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    outer->addWidget(m_tabs);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    outer->addLayout(body, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("navigation"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSpacing(2);
    body->addWidget(m_list);

    m_frame = new QFrame(this);
    auto* inner = new QVBoxLayout(m_frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    body->addWidget(m_frame, 1);

    m_header = new PropertySheetHeader(this);
    m_header->setObjectName(QStringLiteral("header"));
    // Built with the sheet, which it asks for pages and painting, then moved into the frame that
    // lays it out.
    m_header->setParent(m_frame);
    m_headerLayout = new QHBoxLayout(m_header);
    m_headerLayout->setContentsMargins(10, 4, 10, 4);
    // The stretch comes first, so widgets appended later are pushed to the right end.
    m_headerLayout->addStretch(1);
    m_header->hide();
    inner->addWidget(m_header);

    m_stack = new QStackedWidget(m_frame);
    inner->addWidget(m_stack, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { navigate(index); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { navigate(row); });

    auto shortcut = [this](QKeySequence keys, int delta) {
        auto* s = new QShortcut(keys, this);
        // The keys work while the focus is on the sheet or on anything inside it, such as a
        // control of the page.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, delta] { step(delta); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Qt reports Tab with Shift held as Key_Backtab, so that is the key to register.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);

    updateLook();
}

PropertySheet::~PropertySheet()
{
    // The pages are their owners': they leave before the sheet deletes its children.
    for (PropertyPage* page : m_pages) {
        // A page may outlive the sheet; with the pointer cleared, its destructor and setters no
        // longer call back here.
        page->m_sheet = nullptr;
        page->hide();
        // Without a parent the page is out of reach of QWidget's destructor, which deletes the
        // children that are left.
        page->setParent(nullptr);
    }
}

void PropertySheet::AddPage(PropertyPage* page)
{
    if (!page || page->m_sheet == this)
        return;
    page->m_sheet = this;
    // Its buttons send their commands to the page: claimed now, before the dialog that holds
    // the sheet connects every button it finds to itself.
    page->claimButtons();
    m_pages.push_back(page);
    m_stack->addWidget(page);
    // The first tab added to an empty bar becomes current and emits currentChanged(0). The flag
    // keeps that from building and showing the page at once.
    m_syncing = true;
    m_tabs->addTab(page->GetCaption());
    m_list->addItem(withoutAccessKeys(page->GetCaption()));
    m_syncing = false;
    // A tab bar not shown yet does not tell the layout that it grew: a window laid out before
    // its pages were added would show the bar 0 px high, and its pages only by the keyboard.
    m_tabs->updateGeometry();
    syncNavigation();
    updateLook();
    // A visible sheet shows its first page right away; a hidden one leaves that to showEvent() or
    // Create().
    if (m_active < 0 && isVisible())
        SetActivePage(0);
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    // An index out of range, -1 included, gives null. GetActivePage() relies on this with no page
    // shown, and SetActivePage() when a wizard steps past either end.
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[size_t(i)] == page)
            return i;
    }
    return -1;
}

bool PropertySheet::SetActivePage(PropertyPage* page)
{
    // A page that is not in this sheet, or null, becomes index -1 and is refused.
    return SetActivePage(GetPageIndex(page));
}

bool PropertySheet::SetActivePage(int index)
{
    PropertyPage* page = GetPage(index);
    if (!page)
        return false;
    // No hooks run for the page already shown, so its controls are neither stored nor reloaded.
    if (index == m_active)
        return true;
    PropertyPage* old = GetActivePage();
    // A click has already moved the tab bar or the list by now, so a refusal has to set them back
    // to the page that stays.
    if (old && !old->OnKillActive()) {
        syncNavigation();
        return false;
    }
    const int previous = m_active;
    // Builds the page on its first showing only. It comes before m_active changes, so
    // OnInitDialog() still sees the previous page as the active one.
    page->create();
    m_active = index;
    m_stack->setCurrentWidget(page);
    syncNavigation();
    if (m_look == Wizard) {
        // With three pages the masks are 2 (Next), 3 (Back and Next) and 5 (Back and Finish). They
        // are set before OnSetActive(), so a page can replace them there with SetWizardButtons().
        unsigned buttons = 0;
        if (index > 0)
            buttons |= ButtonBack;
        buttons |= index + 1 < GetPageCount() ? ButtonNext : ButtonFinish;
        SetWizardButtons(buttons);
    }
    // The keyboard goes into the page, unless it is walking the tabs or the list.
    if (!m_tabs->hasFocus() && !m_list->hasFocus()) {
        // The focus chain is a ring through the whole window: the walk ends when it returns to the
        // page, and isAncestorOf() passes over controls outside it. isVisibleTo() also accepts
        // controls of a sheet that is not on screen yet.
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    // A refusal counts only when there is a page to return to; the first page shown stays even if
    // it answers false.
    if (!page->OnSetActive() && old) {
        // The page would not be shown: back to the one before.
        m_active = previous;
        m_stack->setCurrentWidget(old);
        syncNavigation();
        // The old page was already told it was being left, so it is activated again; by default
        // that reloads its controls from its members. Its answer is not used.
        old->OnSetActive();
        return false;
    }
    m_header->update();
    emit pageActivated(index);
    return true;
}

bool PropertySheet::Create(QWidget* parent)
{
    if (parent)
        setParent(parent);
    // setParent() leaves a widget hidden, so show() has to follow it. In a visible parent this
    // runs showEvent(), which activates the first page; the check below covers a parent not shown
    // yet.
    show();
    if (m_active < 0 && GetPageCount() > 0)
        SetActivePage(0);
    return true;
}

void PropertySheet::SetLook(Look look, int navigationWidth)
{
    // SetActivePage() works out the default wizard buttons, so choose Wizard before the first page
    // is shown; otherwise they arrive with the next change of page.
    m_look = look;
    m_navigationWidth = navigationWidth;
    updateLook();
}

void PropertySheet::updateLook()
{
    m_tabs->setVisible(m_look == Tabs);
    m_list->setVisible(m_look == List);
    m_frame->setFrameShape(m_look == Tabs ? QFrame::StyledPanel : QFrame::NoFrame);
    // The given width is a minimum. With 100, a longest entry of 90 px makes the list 122 px wide,
    // while one of 60 px leaves it at 100.
    int width = m_navigationWidth;
    for (int i = 0; i < m_list->count(); ++i)
        width = std::max(width, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()) + 32);
    m_list->setFixedWidth(width);
}

void PropertySheet::EnablePageHeader(int height)
{
    m_header->setVisible(height > 0);
    // Hiding the band keeps its last height. The fixed height also feeds sizeHint(), which scales
    // the pictures by it.
    if (height > 0)
        m_header->setFixedHeight(height);
}

QWidget* PropertySheet::GetPageHeader() const
{
    return m_header;
}

void PropertySheet::AddHeaderWidget(QWidget* widget)
{
    // The header becomes the widget's parent and so deletes it along with itself.
    widget->setParent(m_header);
    m_headerLayout->addWidget(widget);
}

void PropertySheet::SetWizardButtons(unsigned buttons)
{
    m_wizardButtons = buttons;
    emit wizardButtonsChanged(buttons);
}

bool PropertySheet::IsAnyPageModified() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const PropertyPage* p) { return p->IsModified(); });
}

bool PropertySheet::Apply()
{
    // Only the page shown needs this check: any other built page passed its own OnKillActive()
    // when it was left.
    if (PropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = m_pages[size_t(i)];
        // A page never built holds nothing of the record, so it has nothing to apply.
        if (page->isCreated() && !page->OnApply()) {
            SetActivePage(i); // the page that refused shows why
            return false;
        }
    }
    // Reached only when every built page accepted; after a refusal all the flags stay, even for
    // pages that already applied. Writing the members directly sends one signal in place of one
    // per page.
    for (PropertyPage* page : m_pages)
        page->m_modified = false;
    emit modifiedChanged(false);
    return true;
}

bool PropertySheet::Cancel()
{
    if (PropertyPage* active = GetActivePage(); active && !active->OnQueryCancel())
        return false;
    for (PropertyPage* page : m_pages) {
        // Nothing can be refused from here on: OnReset() returns no answer.
        if (page->isCreated())
            page->OnReset();
    }
    return true;
}

bool PropertySheet::WizardBack()
{
    PropertyPage* page = GetActivePage();
    if (!page)
        return false;
    // Asked before SetActivePage() runs OnKillActive(), so the values now in the controls are not
    // yet stored by this move.
    const int answer = page->OnWizardBack();
    if (answer == -1)
        return false;
    // From page 2, the answer 0 leads to page 1 and the answer 120 to the page with template 120.
    // Before the first page, or with an unknown template, the index is -1 and the move returns
    // false.
    return SetActivePage(answer == 0 ? m_active - 1 : indexOfTemplate(answer));
}

bool PropertySheet::WizardNext()
{
    PropertyPage* page = GetActivePage();
    if (!page)
        return false;
    const int answer = page->OnWizardNext();
    if (answer == -1)
        return false;
    // After the last page the index equals the page count, which SetActivePage() refuses.
    return SetActivePage(answer == 0 ? m_active + 1 : indexOfTemplate(answer));
}

bool PropertySheet::WizardFinish()
{
    PropertyPage* page = GetActivePage();
    // Neither OnKillActive() nor OnApply() runs here; storing the values is up to the page's
    // OnWizardFinish().
    return page && page->OnWizardFinish();
}

int PropertySheet::indexOfTemplate(int templateId) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        // The first match wins when pages share a template id. Template 0 cannot be reached this
        // way, since the answer 0 means the neighbouring page.
        if (m_pages[size_t(i)]->templateId() == templateId)
            return i;
    }
    return -1;
}

void PropertySheet::OnDrawPageHeader(QPainter& painter, int pageIndex, const QRect& rect)
{
    const QPalette& pal = palette();
    painter.fillRect(rect, pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    PropertyPage* page = GetPage(pageIndex);
    if (!page)
        return;
    int left = rect.left() + 5;
    const QPixmap image = page->GetHeaderImage();
    if (!image.isNull()) {
        // Shrinks to fit but never enlarges: in a 50 px band an 80 x 80 picture is drawn at 40 x
        // 40, while one of 16 x 16 keeps its size.
        const QSize size = image.size().scaled(rect.size() - QSize(10, 10), Qt::KeepAspectRatio).boundedTo(image.size());
        painter.drawPixmap(QRect(QPoint(left, rect.center().y() - size.height() / 2), size), image);
        left += size.width() + 5;
    }
    // The title stops where the caller's header widgets start.
    int right = rect.right() - 10;
    // The stretch is an item without a widget and is passed over. In a band 400 px wide the limit
    // starts at 389; a widget at x = 300 brings it to 290.
    for (int i = 0; i < m_headerLayout->count(); ++i) {
        if (QWidget* w = m_headerLayout->itemAt(i)->widget(); w && w->isVisible())
            right = std::min(right, w->geometry().left() - 10);
    }
    const QFont title = PropertySheetHeader::titleFont(this);
    painter.setFont(title);
    painter.setPen(pal.color(QPalette::Text));
    // When the widgets leave no room the width is held at 0 instead of going negative.
    const QRect text(left + 10, rect.top(), std::max(0, right - left - 10), rect.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(title).elidedText(page->GetHeaderTitle(), Qt::ElideRight, text.width()));
}

void PropertySheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The test on m_active keeps the current page when the sheet is hidden and shown again.
    if (m_active < 0 && GetPageCount() > 0)
        SetActivePage(0);
}

void PropertySheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateLook();
}

void PropertySheet::pageDestroyed(PropertyPage* page)
{
    // Called from the page's destructor, when its derived parts are already gone: the pointer is
    // only compared here, and no hook of the page may be called.
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    // Removing the current tab or row makes the bars choose another and signal it; the flag keeps
    // that from navigating.
    m_syncing = true;
    m_tabs->removeTab(index);
    // takeItem() hands the item over to the caller, who has to delete it.
    delete m_list->takeItem(index);
    m_syncing = false;
    m_tabs->updateGeometry();
    // The later pages move down by one: with page 2 shown, losing page 0 makes it page 1.
    if (index < m_active) {
        --m_active;
    } else if (index == m_active) {
        // Set before SetActivePage(), which would otherwise call OnKillActive() on whatever now
        // has this index, or return early on an equal index. The next page takes over, or the new
        // last one: losing page 2 of 0 to 2 shows page 1.
        m_active = -1;
        if (GetPageCount() > 0 && isVisible())
            SetActivePage(std::min(index, GetPageCount() - 1));
    }
    syncNavigation();
}

void PropertySheet::pageCaptionChanged(PropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    m_tabs->setTabText(index, page->GetCaption());
    m_tabs->updateGeometry();
    m_list->item(index)->setText(withoutAccessKeys(page->GetCaption()));
    // Header titles and pictures come through here too. A new caption can widen the list, and a
    // new title or picture the header's size hint.
    updateLook();
    m_header->updateGeometry();
    m_header->update();
}

void PropertySheet::pageModifiedChanged()
{
    // Counted afresh, because another page may still be modified when this one no longer is.
    emit modifiedChanged(IsAnyPageModified());
}

void PropertySheet::navigate(int index)
{
    // The bars send -1 when they have no current entry.
    if (m_syncing || index < 0 || index == m_active)
        return;
    SetActivePage(index);
}

void PropertySheet::step(int delta)
{
    const int count = GetPageCount();
    if (m_look == Wizard || count < 2)
        return;
    // Adding the count keeps the remainder from going negative: of three pages, one step back from
    // page 0 gives (0 - 1 + 3) % 3 = 2.
    SetActivePage(((m_active < 0 ? 0 : m_active) + delta + count) % count);
}

void PropertySheet::syncNavigation()
{
    // The tabs and the list show the page shown, also after a refusal.
    m_syncing = true;
    if (m_active >= 0) {
        m_tabs->setCurrentIndex(m_active);
        m_list->setCurrentRow(m_active);
    }
    m_syncing = false;
}

} // namespace kit
