#pragma once
// Starting outside programs and opening documents or pages with the desktop's program.
// Always an argument list, never a shell. Tests install a responder that records the calls.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <vector>

namespace fw {

// Starts the program detached; false when it could not be started, with why in Portuguese in
// `why` (the program missing, the system refusing a new process, ...).
bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                   QString* why = nullptr);
// Opens a local file or a web page with the desktop's program for it ("xdg-open"). When that
// cannot be started the user is told what was to be opened and why, and the result is false;
// when it starts but ends without opening (no program for the kind of file), the user is told
// once it has ended.
bool OpenUrl(const QUrl& url);
// The same for a file the program has just written (a report, an export): a failure to open it
// says that the file was written.
bool OpenWrittenFile(const QString& path);

// Why a start failed with the system's error `error`, in Portuguese, naming the program.
QString StartFailure(int error, const QString& program);

struct LaunchCall {
    QString program; // empty for OpenUrl
    QStringList arguments;
    QString workingDir;
    QUrl url;
};

class LaunchResponder {
public:
    // Every start answers `result`; a refused one fails with the system error `error`.
    explicit LaunchResponder(bool result = true, int error = EAGAIN);
    ~LaunchResponder();
    LaunchResponder(const LaunchResponder&) = delete;
    LaunchResponder& operator=(const LaunchResponder&) = delete;

    const std::vector<LaunchCall>& calls() const { return m_calls; }
    // 0 for a start that worked, else its error.
    int respond(const LaunchCall& call)
    {
        m_calls.push_back(call);
        return m_result ? 0 : m_error;
    }

private:
    bool m_result;
    int m_error;
    std::vector<LaunchCall> m_calls;
    LaunchResponder* m_previous;
};

} // namespace fw
