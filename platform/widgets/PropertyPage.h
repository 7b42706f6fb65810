#pragma once
// A page of a property sheet: a dialog without a frame of its own (controls with numeric ids,
// data exchange), built the first time the sheet shows it, with the hooks the sheet calls when
// the page is shown, left, applied or cancelled, and, in a wizard, on Back, Next and Finish.

#include "framework/Dialog.h"

#include <QPixmap>

namespace kit {

class PropertySheet;

class PropertyPage : public fw::Dialog {
    Q_OBJECT
public:
    // The caption id names the tab's text in the string table; 0 takes the page's window title
    // (set by the page as its dialog caption).
    explicit PropertyPage(int templateId = 0, int captionId = 0, QWidget* parent = nullptr);
    ~PropertyPage() override;

    // The text of its tab or list entry ("&" marks the access key).
    QString GetCaption() const;
    void SetCaption(const QString& caption);
    // The header over the page (when the sheet shows one): a title (the caption by default)
    // and a picture.
    QString GetHeaderTitle() const;
    void SetHeaderTitle(const QString& title);
    QPixmap GetHeaderImage() const { return m_headerImage; }
    void SetHeaderImage(const QPixmap& image);

    PropertySheet* GetSheet() const { return m_sheet; }
    // Whether the sheet has built it (run its OnInitDialog); until then its controls hold
    // nothing of the record and it neither loads nor stores anything.
    bool isCreated() const { return m_created; }

    // A modified page enables the sheet's Apply.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }

    // Hooks. Those returning bool refuse with false: the page stays, or the sheet stays open.
    // Shown: after its first showing, the controls are loaded from the members again.
    virtual bool OnSetActive();
    // About to be left (another page, OK, Apply, Back, Next): stores and checks the controls.
    virtual bool OnKillActive();
    // OK or Apply, for every page built: by default OnOK().
    virtual bool OnApply();
    // Cancel pressed while the page shows: false keeps the sheet open.
    virtual bool OnQueryCancel();
    // The sheet was cancelled, for every page built: by default OnCancel().
    virtual void OnReset();
    // Wizard: 0 goes to the page before or after, -1 stays, another number is the template id
    // of the page to go to.
    virtual int OnWizardBack();
    virtual int OnWizardNext();
    // Wizard: Finish; false keeps the wizard open.
    virtual bool OnWizardFinish();
    // The sheet ends, not the page: these only tell the page.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class PropertySheet;
    bool create();
    void claimButtons() { connectButtons(); }

    PropertySheet* m_sheet = nullptr;
    int m_captionId;
    QString m_caption;
    QString m_headerTitle;
    QPixmap m_headerImage;
    bool m_created = false;
    bool m_firstSetActive = true;
    bool m_modified = false;
};

} // namespace kit
