#pragma once
// How the interface thread waits for a lock another user holds on the database (another copy's
// save or import committing): its windows keep painting and answering the window system while
// what the user does meanwhile is not taken. Commands are ignored and posted ones wait, as during
// long work; clicks and keys are dropped; the wait cursor shows. The wait lasts the busy time-out
// at most, and a read or a write that still finds the file locked is refused with the layer's
// Portuguese text. A wait of a moment changes nothing on the screen.
//
//   DatabaseWait wait;   // for the lifetime of the application object, on the interface thread

#include <QObject>

#include <chrono>

class DatabaseWait : public QObject {
public:
    DatabaseWait();
    ~DatabaseWait() override;
    DatabaseWait(const DatabaseWait&) = delete;
    DatabaseWait& operator=(const DatabaseWait&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    bool between();
    void end();

    // Waits in progress on the thread (a call made while the windows lived may wait too).
    int m_depth = 0;
    std::chrono::steady_clock::time_point m_since;
    // The windows answer: the application is busy, input is dropped, the wait cursor shows.
    bool m_answering = false;
};
