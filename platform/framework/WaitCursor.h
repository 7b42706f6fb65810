#pragma once
// Shows the wait cursor for the lifetime of the guard.

namespace fw {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Puts the wait cursor back after something (a message box) changed it.
    void Restore();

private:
    bool m_active = false;
};

} // namespace fw
