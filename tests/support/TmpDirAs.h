// The system's temporary folder (TMPDIR) pointed elsewhere while it lives: a folder that is
// missing, a file, a folder without rights.
//
//   TmpDirAs tmp(dir.filePath(QStringLiteral("um-arquivo")));
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class TmpDirAs {
public:
    explicit TmpDirAs(const QString& path)
    {
        if (qEnvironmentVariableIsSet("TMPDIR"))
            m_was = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TmpDirAs()
    {
        if (m_was)
            qputenv("TMPDIR", *m_was);
        else
            qunsetenv("TMPDIR");
    }
    TmpDirAs(const TmpDirAs&) = delete;
    TmpDirAs& operator=(const TmpDirAs&) = delete;

private:
    std::optional<QByteArray> m_was;
};
