#pragma once
// A property sheet in a dialog of its own: OK, Cancel and Apply (Apply enabled only while a
// page is modified), or, as a wizard, Back, Next, Finish and Cancel. DoModal returns IDOK
// (ID_WIZFINISH for a finished wizard) or IDCANCEL.

#include "PropertySheet.h"

#include "framework/Dialog.h"

class QPushButton;

namespace kit {

// The buttons' command ids.
inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;

class PropertySheetDialog : public fw::Dialog {
    Q_OBJECT
public:
    explicit PropertySheetDialog(const QString& caption = QString(), PropertySheet::Look look = PropertySheet::Tabs,
                                 QWidget* parent = nullptr);
    ~PropertySheetDialog() override;

    PropertySheet* GetSheet() const { return m_sheet; }
    void AddPage(PropertyPage* page) { m_sheet->AddPage(page); }
    int GetPageCount() const { return m_sheet->GetPageCount(); }
    PropertyPage* GetPage(int index) const { return m_sheet->GetPage(index); }
    int GetActiveIndex() const { return m_sheet->GetActiveIndex(); }
    PropertyPage* GetActivePage() const { return m_sheet->GetActivePage(); }
    bool SetActivePage(int index) { return m_sheet->SetActivePage(index); }
    void SetLook(PropertySheet::Look look, int navigationWidth = 100);
    PropertySheet::Look GetLook() const { return m_sheet->GetLook(); }
    void EnablePageHeader(int height) { m_sheet->EnablePageHeader(height); }
    void SetWizardButtons(unsigned buttons) { m_sheet->SetWizardButtons(buttons); }
    bool IsWizard() const { return GetLook() == PropertySheet::Wizard; }

    // Shows the first page.
    bool OnInitDialog() override;
    // OK: the sheet applies, then the dialog ends. Cancel: the sheet may refuse.
    void OnOK() override;
    void OnCancel() override;

    QPushButton* button(int id) const;

protected:
    // After a page was shown.
    virtual void OnActivatePage(PropertyPage* page);
    // Paints the header over the page; by default the page's picture and title.
    virtual void OnDrawPageHeader(QPainter& painter, int pageIndex, const QRect& rect);

private:
    class Sheet;
    void updateButtons();

    PropertySheet* m_sheet;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
};

} // namespace kit
