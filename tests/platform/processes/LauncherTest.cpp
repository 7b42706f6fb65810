// The framework's starts of outside programs when the system refuses them: the caller learns why,
// and opening a file or a page tells the user, naming what was to be opened.

#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "support/RefusedProcesses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

TEST(Launcher, AStartThatFailsSaysWhy)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("editor"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case {
        const char* name;
        QString program;
        int error;
        RefusedProcesses::Step step;
        QString why;
    };
    const QString falta = dir.filePath(QStringLiteral("falta"));
    const Case cases[] = {
        {"missing", falta, 0, RefusedProcesses::Step::Start, QStringLiteral("o programa \"%1\" não foi encontrado").arg(falta)},
        {"process limit", script, EAGAIN, RefusedProcesses::Step::Start,
         QStringLiteral("o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)")},
        {"not runnable", script, EACCES, RefusedProcesses::Step::Exec,
         QStringLiteral("não há permissão para executar o programa \"%1\"").arg(script)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        if (c.error) {
            RefusedProcesses refusal(c.error, c.step);
            EXPECT_FALSE(fw::StartDetached(c.program, {QStringLiteral("/f/foto.jpg")}, QString(), &why));
        } else {
            EXPECT_FALSE(fw::StartDetached(c.program, {QStringLiteral("/f/foto.jpg")}, QString(), &why));
        }
        EXPECT_EQ(why, c.why);
    }
    QString why = QStringLiteral("antes");
    EXPECT_TRUE(fw::StartDetached(QStringLiteral("true"), {}, QString(), &why));
    EXPECT_EQ(why, QStringLiteral("antes"));
}

// Opening a file or a page never fails in silence: the box names what and why, in Portuguese.
TEST(Launcher, OpeningThatCannotStartTellsTheUser)
{
    // The desktop's opener of this test: a stand-in found on the PATH, then none at all.
    QTemporaryDir bin;
    {
        QFile f(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};
    qputenv("PATH", QFile::encodeName(bin.path()));
    const QString file = QDir::temp().filePath(QStringLiteral("relatório.xlsx"));
    struct Case {
        QUrl url;
        QString shown;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(file), QDir::toNativeSeparators(file)},
        {QUrl(QStringLiteral("https://mapas.example.org/maps/place/Rua%20A")),
         QStringLiteral("https://mapas.example.org/maps/place/Rua A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        fw::MessageBoxResponder boxes;
        {
            RefusedProcesses limit;
            EXPECT_FALSE(fw::OpenUrl(c.url));
            EXPECT_GE(limit.refused(), 1);
        }
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  QStringLiteral("Não foi possível abrir \"%1\": o sistema não permitiu iniciar mais um processo (o limite de "
                                 "processos foi atingido).")
                      .arg(c.shown));
        EXPECT_EQ(boxes.calls()[0].icon(), unsigned(fw::MB_ICONEXCLAMATION));
        EXPECT_FALSE(boxes.calls()[0].text.contains(QString::fromUtf8(std::strerror(EAGAIN))));
    }
    // No opener installed.
    QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
    fw::MessageBoxResponder boxes;
    EXPECT_FALSE(fw::OpenUrl(QUrl::fromLocalFile(file)));
    // A test's responder refuses as the system would.
    {
        fw::LaunchResponder refused(false, EACCES);
        EXPECT_FALSE(fw::OpenUrl(QUrl::fromLocalFile(file)));
    }
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].text.endsWith(QStringLiteral(": o programa \"xdg-open\" não foi encontrado.")));
    EXPECT_TRUE(boxes.calls()[1].text.endsWith(QStringLiteral(": não há permissão para executar o programa \"xdg-open\".")));
}
