#pragma once
// A window that holds what the user typed takes part in the session's end (SIGTERM): in place of
// being cancelled, it keeps the typing (saves it, or asks whether to) and then closes. Asked
// again while it stays open.
//
//   class CDialEditEmpresa : public fw::Dialog, public fw::SessionEnd {
//       void OnSessionEnd() override;   // ask, then save or cancel
//   };

namespace fw {

class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    virtual void OnSessionEnd() = 0;
};

// The modal loops running now (execModal), a dialog's counted until its loop has returned even
// when its window is already gone: the end comes from none of them, whose windows and documents
// are still in use there (a question's answer not yet taken, say).
int modalLoopsRunning();

} // namespace fw
