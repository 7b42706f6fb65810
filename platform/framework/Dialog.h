#pragma once
// Dialogs: modal runs that answer IDOK or IDCANCEL, an initialisation step and data exchange
// between controls and members. Controls carry their numeric id as objectName.

#include "CommandTarget.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractButton;

namespace fw {

class DataExchange;

class Dialog : public QDialog, public CommandTarget {
    Q_OBJECT
public:
    explicit Dialog(int templateId = 0, QWidget* parent = nullptr);
    ~Dialog() override;

    int templateId() const { return m_nIDTemplate; }

    // Runs the dialog modally (OnInitDialog first, at every run); returns the code given to
    // EndDialog (IDOK, IDCANCEL, ...), also when OnInitDialog itself ended the dialog.
    int DoModal();
    // Shows the dialog modeless, after its initialisation.
    bool Create();

    // Before the dialog shows; by default loads the controls from the members.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    // true: controls -> members with validation (false and focus on the control when a check
    // fails); false: members -> controls.
    bool UpdateData(bool saveAndValidate = true);
    // Button 1: validate and end with IDOK. Button 2, Escape and the title bar: end with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    // Gives the control its numeric id; clicking a button with an id sends that command.
    static void setControlId(QWidget* control, int id);

    void accept() override { SendCommand(IDOK); }
    void reject() override { SendCommand(IDCANCEL); }

    // A job that this dialog started runs (a progress window over it, fw::ProgressDialog tells
    // it): meanwhile the dialog's buttons, fields and lists are disabled, it takes no command and
    // does not close, so that nothing starts a second job or ends the dialog under the first.
    // They come back as they were when the job ends. Calls nest.
    void beginJob();
    void endJob();
    bool runningJob() const { return m_nJobs > 0; }

    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

protected:
    // Connects the buttons that carry an id to the command map (done before OnInitDialog;
    // call again for buttons added later).
    void connectButtons();

private:
    void initialize();
    int m_nIDTemplate;
    bool m_bEnded = false;
    int m_nJobs = 0;
    std::vector<QPointer<QWidget>> m_disabledForJob;
};

// The window a new modal box or file dialog sits on: the modal dialog open now, else the
// active window (a splash or tooltip never), else the main frame.
QWidget* modalParent();

// Gives every push button of the window at least the width its text needs, where a fixed least
// width smaller than that was set on it.
void fitButtonsToTheirTexts(QWidget* window);

// A window that can be made smaller is made to fit the screen it opens on, frame included, so its
// lower edge (a status bar, the buttons there) is never out of reach on a small screen or a large
// scale. Where the controls a layout places need more than the screen holds, the pages of a sheet
// scroll inside it first, under their tabs; where that is not enough, the controls move into a
// scroll area (the window's tool bar, status bar, dialog buttons and its OK and Cancel buttons stay
// outside it, in view), so the window fits and every control is reached by scrolling, the one that
// takes the focus shown with its label; on a screen that holds them the window is left as it is. A
// window without a layout that cannot shrink keeps its size.
void fitToScreen(QWidget* window);
// From now on, whenever the window's layout changes (a page built the first time it shows, a list
// measured again), a window reaching past its screen's edges from where it stands shrinks as far
// as its least size allows, its controls scrolling where they need more; it is never moved.
void keepOnScreen(QWidget* window);
// The same for a dialog that Qt itself opens (the printer's properties from the print dialog),
// as it first shows: made to fit the screen and kept on it. Dialogs of the program's own are kept
// as they open; this leaves them as they are.
void keepOthersDialogOnScreen(QDialog* dialog);

// The button takes one press per click: the second half of a double-click and a held key's
// repeats are not presses of it. For buttons whose click moves on (a wizard's next page, a job's
// stop), where a second press would act on what the first one brought.
void takeSinglePresses(QAbstractButton* button);

// Runs a dialog modally, telling the installed test hook first. Every modal dialog of the
// program starts through here, its buttons fitted to their texts and the window to the screen.
int execModal(QDialog* dialog);

// While it lives, receives each modal dialog as its modal loop starts, so that a test can
// act on its controls and close it.
class ModalDialogHook {
public:
    using Handler = std::function<void(QDialog*)>;
    explicit ModalDialogHook(Handler handler);
    ~ModalDialogHook();
    ModalDialogHook(const ModalDialogHook&) = delete;
    ModalDialogHook& operator=(const ModalDialogHook&) = delete;
    int count() const { return m_count; }

private:
    friend int execModal(QDialog*);
    Handler m_handler;
    int m_count = 0;
    ModalDialogHook* m_previous;
};

} // namespace fw
