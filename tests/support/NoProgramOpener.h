// A desktop where no program is set for any kind of file: a stand-in for its opener, "xdg-open",
// first on the PATH while it lives. It writes what the system's opener and its look-ups write
// then (the mailcap chooser's and the MIME opener's "no program" lines, the shell's "not found"
// for each browser tried, its own "no method") and ends with the opener's status for that, 3.
//
//   NoProgramOpener opener;
//   fw::OpenWrittenFile(path);   // the box comes once the stand-in has ended
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class NoProgramOpener {
public:
    NoProgramOpener()
    {
        QFile f(m_bin.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "type=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\n"
                "echo \"Error: no \\\"view\\\" mailcap rules found for type \\\"$type\\\"\" >&2\n"
                "printf '%s\\n' \"WARNING: You don't seem to have any mimeinfo.cache files.\" "
                "'Try running the update-desktop-database command. If you' "
                "\"don't have this command you should install the\" "
                "'desktop-file-utils package. This package is available from' "
                "'http://freedesktop.org/wiki/Software/desktop-file-utils/' >&2\n"
                "printf 'No applications found for mimetype: %s\\n.' \"$type\" >&2\n"
                "for b in x-www-browser firefox www-browser w3m; do\n"
                "  echo \"/usr/bin/xdg-open: 882: $b: not found\" >&2\n"
                "done\n"
                "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                "exit 3\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }
    ~NoProgramOpener() { qputenv("PATH", m_path); }
    NoProgramOpener(const NoProgramOpener&) = delete;
    NoProgramOpener& operator=(const NoProgramOpener&) = delete;

private:
    QTemporaryDir m_bin;
    QByteArray m_path = qgetenv("PATH");
};
