#pragma once
// The one way the program shows a message box. Tests install a responder that records every
// box and answers from a queue, so no test ever waits on a real box.

#include "Ids.h"

#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

namespace fw {

// Shows the box and returns IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE.
// An empty caption shows the application's name.
int MessageBox(const QString& text, const QString& caption = QString(), unsigned flags = MB_OK);
int AfxMessageBox(const QString& text, unsigned flags = MB_OK);
int AfxMessageBox(int stringId, unsigned flags = MB_OK);

// The answer a box gives when closed with Escape or by its title bar, or left to its default.
int defaultAnswer(unsigned flags);

// The narrowest a box may be for its caption to show whole in the title bar.
int messageBoxTitleWidth(const QString& caption);

struct MessageBoxCall {
    QString text;
    QString caption; // as shown (the application's name when none was given)
    unsigned flags = 0;
    int answer = 0;
    bool fromQueue = false; // false: the queue was empty and the default button answered
    unsigned icon() const { return flags & MB_ICONMASK; }
    unsigned buttons() const { return flags & MB_TYPEMASK; }
};

class MessageBoxResponder {
public:
    MessageBoxResponder();
    ~MessageBoxResponder();
    MessageBoxResponder(const MessageBoxResponder&) = delete;
    MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

    MessageBoxResponder& answer(int id);
    MessageBoxResponder& answers(std::initializer_list<int> ids);
    // Runs while each box is "shown", before it is answered: what a real box's own event loop
    // would run meanwhile (posted commands, timers).
    MessageBoxResponder& whileShown(std::function<void()> fn)
    {
        m_whileShown = std::move(fn);
        return *this;
    }
    // Shows each box for real, with its own modal loop, and records it with the answer the user
    // gave: for a test that answers the boxes themselves (a modal dialog hook presses a button).
    MessageBoxResponder& showBoxes()
    {
        m_show = true;
        return *this;
    }
    const std::vector<MessageBoxCall>& calls() const { return m_calls; }
    size_t pending() const { return m_queue.size(); }
    void clear() { m_calls.clear(); }

private:
    friend int MessageBox(const QString&, const QString&, unsigned);
    int respond(const QString& text, const QString& caption, unsigned flags);
    std::deque<int> m_queue;
    std::vector<MessageBoxCall> m_calls;
    std::function<void()> m_whileShown;
    bool m_show = false;
    MessageBoxResponder* m_previous;
};

} // namespace fw
