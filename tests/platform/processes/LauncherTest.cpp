// The framework's starts of outside programs when the system refuses them: the caller learns why,
// and opening a file or a page tells the user, naming what was to be opened.

#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "support/NoProgramOpener.h"
#include "support/Prazo.h"
#include "support/RefusedProcesses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// An executable script of this text at `path`.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(Launcher, AStartThatFailsSaysWhy)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("editor"));
    writeScript(script, "#!/bin/sh\n");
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

// A stand-in for the desktop's opener, "xdg-open" with the given script, first on the PATH (alone
// there, or before the system's folders) while it lives.
struct Opener {
    QTemporaryDir bin;
    QByteArray path = qgetenv("PATH");
    Opener(const QByteArray& script, bool withSystem)
    {
        writeScript(bin.filePath(QStringLiteral("xdg-open")), script);
        qputenv("PATH", QFile::encodeName(bin.path()) + (withSystem ? QByteArray(":/usr/bin:/bin") : QByteArray()));
    }
    ~Opener() { qputenv("PATH", path); }
};

// Opening a file or a page never fails in silence: the box names what and why, in Portuguese.
TEST(Launcher, OpeningThatCannotStartTellsTheUser)
{
    // The desktop's opener of this test: a stand-in found on the PATH, then none at all.
    const Opener opener("#!/bin/sh\n", false);
    const QTemporaryDir& bin = opener.bin;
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

// The opener can start and still not open the file (nothing installed for its kind): the user is
// told once it has ended, why in Portuguese; an opener that opened says nothing. Neither is left
// with our standard channels.
TEST(Launcher, AnOpenerThatEndsWithoutOpeningIsTold)
{
    // Exits with the number in the file's name; says whether its output is ours.
    QTemporaryDir marksDir;
    const QString marks = marksDir.filePath(QStringLiteral("marcas"));
    const Opener opener(QStringLiteral("#!/bin/sh\n"
                                       "[ \"$(readlink /proc/$$/fd/1)\" = /dev/null ] && echo nulo >> '%1'\n"
                                       "case \"$1\" in *ruido*) echo \"$0: 491: test: Illegal number: \" >&2; exit 3;; "
                                       "*codigo3*) exit 3;; *codigo9*) exit 9;; esac\nexit 0\n")
                            .arg(marks)
                            .toUtf8(),
                        true);

    fw::MessageBoxResponder boxes;
    const QString aberto = QDir::temp().filePath(QStringLiteral("relatório.xlsx"));
    const QString semPrograma = QDir::temp().filePath(QStringLiteral("codigo3.xlsx"));
    const QString comErro = QDir::temp().filePath(QStringLiteral("codigo9.xlsx"));
    // The opener's own complaints, under its path, are no program's words.
    const QString comRuido = QDir::temp().filePath(QStringLiteral("ruido.xlsx"));
    for (const QString& file : {aberto, semPrograma, comErro, comRuido})
        EXPECT_TRUE(fw::OpenUrl(QUrl::fromLocalFile(file)));
    const auto marked = [&] {
        QFile f(marks);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::qWaitFor([&] { return boxes.calls().size() >= 3 && marked().count('\n') >= 4; }, quoraltest::limiteMs(10000));
    ASSERT_EQ(boxes.calls().size(), 3u);
    QStringList texts{boxes.calls()[0].text, boxes.calls()[1].text, boxes.calls()[2].text};
    texts.sort();
    EXPECT_EQ(texts[0], QStringLiteral("Não foi possível abrir \"%1\": nenhum programa está definido no sistema para "
                                       "abrir este tipo de arquivo.")
                            .arg(semPrograma));
    EXPECT_EQ(texts[1], QStringLiteral("Não foi possível abrir \"%1\": o programa do sistema terminou com erro (código 9) "
                                       "sem abri-lo.")
                            .arg(comErro));
    EXPECT_EQ(texts[2], QStringLiteral("Não foi possível abrir \"%1\": nenhum programa está definido no sistema para "
                                       "abrir este tipo de arquivo.")
                            .arg(comRuido));
    EXPECT_EQ(marked(), QByteArray("nulo\nnulo\nnulo\nnulo\n"));
}

// Nothing set for the kind of file: the look-ups' English lines are no program's words. A file
// the program has just written is said to be written.
TEST(Launcher, NoProgramForTheKindOfFileIsToldAsSuch)
{
    const NoProgramOpener opener;
    const QString file = QDir::temp().filePath(QStringLiteral("relatório.xlsx"));
    const QString why = QStringLiteral("nenhum programa está definido no sistema para abrir este tipo de arquivo.");
    const struct {
        bool written;
        QString text;
    } cases[] = {
        {false, QStringLiteral("Não foi possível abrir \"%1\": ").arg(file) + why},
        {true, QStringLiteral("O arquivo \"%1\" foi gravado, mas não foi aberto: ").arg(file) + why},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        fw::MessageBoxResponder boxes;
        EXPECT_TRUE(c.written ? fw::OpenWrittenFile(file) : fw::OpenUrl(QUrl::fromLocalFile(file)));
        (void)QTest::qWaitFor([&] { return !boxes.calls().empty(); }, quoraltest::limiteMs(10000));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.text);
    }
}

// The system's own opener, run for real: it says it has no way to open a file also after the
// program it tried for it has ended abnormally. The user reads which happened: no program for
// the file (what its look-ups, the mailcap chooser and the MIME opener, say when they find none
// is no program's word), or the program's failure with its last words.
TEST(Launcher, TheSystemsOpenerTellsAFailingProgramFromNone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
            .isEmpty())
        GTEST_SKIP() << "the system's opener (xdg-utils) is not installed";
    // A session of the opener's simplest kind: no display, no desktop, a home of its own; the
    // program it tries for any file is the one BROWSER names.
    QTemporaryDir home;
    const QString crashing = home.filePath(QStringLiteral("quebra"));
    writeScript(crashing, "#!/bin/sh\necho \"quebra: falha ao abrir $1\" >&2\nkill -SEGV $$\n");
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    const auto set = [&saved](const char* name, const std::optional<QByteArray>& value) {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "XDG_UTILS_DEBUG_LEVEL"})
        set(name, std::nullopt);
    set("HOME", QFile::encodeName(home.path()));
    set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    const QString file = home.filePath(QStringLiteral("laudo.dat"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    }
    struct Case {
        const char* name;
        QByteArray browser;
        std::optional<QByteArray> display; // the MIME opener is tried only on a display
        QString starts;
    };
    const QString prefix = QStringLiteral("Não foi possível abrir \"%1\": ").arg(file);
    const QString none = prefix + QStringLiteral("nenhum programa está definido no sistema para abrir este tipo de arquivo.");
    const Case cases[] = {
        {"a program that ends abnormally", QFile::encodeName(crashing), std::nullopt,
         prefix + QStringLiteral("o programa que o sistema usou para abri-lo terminou com erro (mensagem do programa: ")},
        {"no program", "programa-que-nao-existe", std::nullopt, none},
        {"no program, on a display", "programa-que-nao-existe", QByteArray(":97"), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("BROWSER", c.browser);
        set("DISPLAY", c.display);
        fw::MessageBoxResponder boxes;
        EXPECT_TRUE(fw::OpenUrl(QUrl::fromLocalFile(file)));
        QTest::qWaitFor([&] { return !boxes.calls().empty(); }, quoraltest::limiteMs(15000));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.startsWith(c.starts)) << boxes.calls()[0].text.toStdString();
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
}
