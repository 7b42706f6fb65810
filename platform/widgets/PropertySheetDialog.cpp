/*
 * Wraps a property sheet in a dialog with a row of buttons for either the wizard or the OK, Cancel
 * and Apply form. The buttons' commands go to the sheet, which asks its pages, and the dialog
 * closes only when the sheet agrees. In return the sheet's signals lead to updateButtons(), which
 * derives the whole row from the look, the wizard mask and the modified state. Header painting
 * travels from the sheet to the dialog's virtual method and, by default, back to the sheet's own
 * drawing.
 */
#include "PropertySheetDialog.h"

#include "PropertyPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

// The sheet hands its header painting to the dialog, so a dialog's subclass can paint it.
class PropertySheetDialog::Sheet : public PropertySheet {
public:
    explicit Sheet(PropertySheetDialog* dialog) : PropertySheet(dialog), m_dialog(dialog) {}
    void drawDefaultHeader(QPainter& painter, int pageIndex, const QRect& rect)
    {
        // The qualified name skips the override below. A virtual call would go to the dialog,
        // whose default comes back here, without end.
        PropertySheet::OnDrawPageHeader(painter, pageIndex, rect);
    }

protected:
    void OnDrawPageHeader(QPainter& painter, int pageIndex, const QRect& rect) override
    {
        m_dialog->OnDrawPageHeader(painter, pageIndex, rect);
    }

private:
    PropertySheetDialog* m_dialog;
};

PropertySheetDialog::PropertySheetDialog(const QString& caption, PropertySheet::Look look, QWidget* parent)
    : fw::Dialog(0, parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_sheet = new Sheet(this);
    layout->addWidget(m_sheet, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto add = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        // button() later finds the button by an object name equal to its id in decimal.
        setControlId(b, id);
        row->addWidget(b);
        return b;
    };
    m_back = add(QStringLiteral("< &Voltar"), ID_WIZBACK);
    m_next = add(QStringLiteral("&Avançar >"), ID_WIZNEXT);
    m_finish = add(QStringLiteral("&Concluir"), ID_WIZFINISH);
    m_ok = add(QStringLiteral("OK"), fw::IDOK);
    m_cancel = add(QStringLiteral("Cancelar"), fw::IDCANCEL);
    m_apply = add(QStringLiteral("&Aplicar"), ID_APPLY_NOW);
    layout->addLayout(row);
    // A double-click moves one page, as one click does: its second half would land on the
    // page the first one brought, and that page would pass unseen.
    for (QPushButton* b : {m_back, m_next, m_finish})
        fw::takeSinglePresses(b);

    onCommand(ID_WIZBACK, [this] { m_sheet->WizardBack(); });
    onCommand(ID_WIZNEXT, [this] { m_sheet->WizardNext(); });
    // A refusal leaves the wizard open on the same page.
    onCommand(ID_WIZFINISH, [this] {
        if (m_sheet->WizardFinish())
            EndDialog(ID_WIZFINISH);
    });
    // The answer is not needed: after a refusal the sheet shows the page concerned, and after
    // success modifiedChanged turns this button off.
    onCommand(ID_APPLY_NOW, [this] { m_sheet->Apply(); });
    connect(m_sheet, &PropertySheet::wizardButtonsChanged, this, [this] { updateButtons(); });
    connect(m_sheet, &PropertySheet::modifiedChanged, this, [this] { updateButtons(); });
    connect(m_sheet, &PropertySheet::pageActivated, this, [this](int index) {
        // The buttons are set first, so an override of OnActivatePage() can still change them for
        // its page.
        updateButtons();
        OnActivatePage(m_sheet->GetPage(index));
    });
    // Comes last because updateButtons() touches the sheet and all six buttons.
    SetLook(look);
}

PropertySheetDialog::~PropertySheetDialog() = default;

void PropertySheetDialog::SetLook(PropertySheet::Look look, int navigationWidth)
{
    m_sheet->SetLook(look, navigationWidth);
    updateButtons();
}

bool PropertySheetDialog::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // A page that is already active is kept; only a sheet without one starts at the first.
    if (m_sheet->GetActiveIndex() < 0 && m_sheet->GetPageCount() > 0)
        m_sheet->SetActivePage(0);
    updateButtons();
    return true;
}

void PropertySheetDialog::OnOK()
{
    // When a page refuses, the dialog stays open and nothing is marked unmodified.
    if (m_sheet->Apply())
        EndDialog(fw::IDOK);
}

void PropertySheetDialog::OnCancel()
{
    if (m_sheet->Cancel())
        EndDialog(fw::IDCANCEL);
}

QPushButton* PropertySheetDialog::button(int id) const
{
    for (QPushButton* b : {m_back, m_next, m_finish, m_ok, m_cancel, m_apply}) {
        // An id that none of the six carries gives null.
        if (b->objectName() == QString::number(id))
            return b;
    }
    return nullptr;
}

void PropertySheetDialog::OnActivatePage(PropertyPage*) {}

void PropertySheetDialog::OnDrawPageHeader(QPainter& painter, int pageIndex, const QRect& rect)
{
    // The cast holds because the constructor creates m_sheet as a Sheet.
    static_cast<Sheet*>(m_sheet)->drawDefaultHeader(painter, pageIndex, rect);
}

void PropertySheetDialog::updateButtons()
{
    const bool wizard = IsWizard();
    const unsigned buttons = m_sheet->GetWizardButtons();
    // Either finish flag puts Finish in the row, but only ButtonFinish enables it. A mask of 9
    // (Back and DisabledFinish) shows Back enabled, Finish greyed and no Next.
    const bool finish = buttons & (PropertySheet::ButtonFinish | PropertySheet::ButtonDisabledFinish);
    m_back->setVisible(wizard);
    m_back->setEnabled(buttons & PropertySheet::ButtonBack);
    // In a wizard Finish takes the place of Next when the page asks for it.
    m_next->setVisible(wizard && !finish);
    m_next->setEnabled(buttons & PropertySheet::ButtonNext);
    m_finish->setVisible(wizard && finish);
    m_finish->setEnabled(buttons & PropertySheet::ButtonFinish);
    m_ok->setVisible(!wizard);
    m_apply->setVisible(!wizard);
    m_apply->setEnabled(m_sheet->IsAnyPageModified());
    // Enter presses the default button, so it follows the look: OK, or whichever of Next and
    // Finish is in the row. The loop also clears the previous default.
    QPushButton* main = wizard ? (finish ? m_finish : m_next) : m_ok;
    for (QPushButton* b : {m_back, m_next, m_finish, m_ok, m_cancel, m_apply})
        b->setDefault(b == main);
}

} // namespace kit
