#include "PropertyPage.h"

#include "PropertySheet.h"

#include "framework/StringTable.h"

#include <QKeyEvent>

namespace kit {

PropertyPage::PropertyPage(int templateId, int captionId, QWidget* parent)
    : fw::Dialog(templateId, parent), m_captionId(captionId)
{
    // A page lives inside its sheet, never as a window of its own (and is never centred over
    // its parent as a dialog would be).
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_Moved);
}

PropertyPage::~PropertyPage()
{
    if (m_sheet)
        m_sheet->pageDestroyed(this);
}

QString PropertyPage::GetCaption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    if (m_captionId != 0)
        return fw::LoadString(m_captionId);
    return windowTitle();
}

void PropertyPage::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (m_sheet)
        m_sheet->pageCaptionChanged(this);
}

QString PropertyPage::GetHeaderTitle() const
{
    if (!m_headerTitle.isEmpty())
        return m_headerTitle;
    QString caption = GetCaption();
    // The access-key marks belong to the tab, not to a title.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(QChar(1), u'&');
    return caption;
}

void PropertyPage::SetHeaderTitle(const QString& title)
{
    m_headerTitle = title;
    if (m_sheet)
        m_sheet->pageCaptionChanged(this);
}

void PropertyPage::SetHeaderImage(const QPixmap& image)
{
    m_headerImage = image;
    if (m_sheet)
        m_sheet->pageCaptionChanged(this);
}

void PropertyPage::SetModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (m_sheet)
        m_sheet->pageModifiedChanged();
}

bool PropertyPage::create()
{
    if (m_created)
        return true;
    m_created = true;
    connectButtons();
    OnInitDialog();
    return true;
}

bool PropertyPage::OnSetActive()
{
    // Shown again: the controls show the members as they are now.
    if (m_firstSetActive)
        m_firstSetActive = false;
    else
        UpdateData(false);
    return true;
}

bool PropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool PropertyPage::OnApply()
{
    OnOK();
    return true;
}

bool PropertyPage::OnQueryCancel()
{
    return true;
}

void PropertyPage::OnReset()
{
    OnCancel();
}

int PropertyPage::OnWizardBack()
{
    return 0;
}

int PropertyPage::OnWizardNext()
{
    return 0;
}

bool PropertyPage::OnWizardFinish()
{
    return true;
}

void PropertyPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc belong to the window that holds the sheet (its default button, its Cancel),
    // not to the page, which would close itself as a dialog does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        fw::Dialog::keyPressEvent(event);
    }
}

void PropertyPage::changeEvent(QEvent* event)
{
    fw::Dialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && m_sheet && m_caption.isEmpty() && m_captionId == 0)
        m_sheet->pageCaptionChanged(this);
}

} // namespace kit
