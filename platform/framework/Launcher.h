#pragma once
// Starting outside programs and opening documents or pages with the desktop's program.
// Always an argument list, never a shell. Tests install a responder that records the calls.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace fw {

// Starts the program detached; false when it could not be started.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir = QString());
// Opens a local file or a web page with the desktop's program for it.
bool OpenUrl(const QUrl& url);

struct LaunchCall {
    QString program; // empty for OpenUrl
    QStringList arguments;
    QString workingDir;
    QUrl url;
};

class LaunchResponder {
public:
    explicit LaunchResponder(bool result = true);
    ~LaunchResponder();
    LaunchResponder(const LaunchResponder&) = delete;
    LaunchResponder& operator=(const LaunchResponder&) = delete;

    const std::vector<LaunchCall>& calls() const { return m_calls; }
    bool respond(const LaunchCall& call)
    {
        m_calls.push_back(call);
        return m_result;
    }

private:
    bool m_result;
    std::vector<LaunchCall> m_calls;
    LaunchResponder* m_previous;
};

} // namespace fw
