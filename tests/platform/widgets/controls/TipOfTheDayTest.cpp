// The tip of the day: the tips file, cycling, and the position and check kept in the settings.
#include "ControlsFixture.h"

#include "framework/Dialog.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "widgets/MarkupLabel.h"
#include "widgets/TipOfTheDay.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using controlstest::ControlsTest;

namespace {

// Drives kit::TipOfTheDay from the tips file through the dialog to the stored settings. writeTips
// makes the file that LoadTips reads, and shown reads back the page the dialog displays. DoModal
// holds the test until the dialog closes, so a ModalDialogHook that works and closes the dialog
// has to be in place before the call. What one dialog leaves in fw::Profile decides where the next
// one starts.
class KitControlsTipOfTheDay : public ControlsTest {
protected:
    // Each call overwrites the same tips.txt, so a test has one tips file at a time. The QFile
    // closes on return, which flushes the content before the caller loads it.
    QString writeTips(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("tips.txt"));
        QFile f(path);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function returning QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }

    // Static, so that the hooks' lambdas can call it without capturing the fixture. The current
    // page must be a MarkupLabel or a QLabel, as the last cast is not checked for null.
    static QString shown(QDialog* d)
    {
        auto* views = d->findChild<QStackedWidget*>();
        if (auto* rich = qobject_cast<kit::MarkupLabel*>(views->currentWidget()))
            return rich->GetMarkupText();
        return qobject_cast<QLabel*>(views->currentWidget())->text();
    }
};

// The file the program writes when the tips are missing.
const QByteArray kMissing = "O arquivo de dica está faltando!\nReinstale o Quoral para corrigir este problema.\n\n"
                            "<TextBlock>You can use <Bold>Markup</Bold> feature in <Run Foreground='Red'>TipOfTheDay</Run> "
                            "dialog</TextBlock>\n";

TEST_F(KitControlsTipOfTheDay, ReadsOneTipALineAndCyclesThroughThem)
{
    kit::TipOfTheDay tip;
    ASSERT_TRUE(tip.LoadTips(writeTips(kMissing + "; um comentário\r\n   \r\nÚltima dica.\r\n")));
    // Three tips from kMissing, whose blank line is dropped, plus the last line; the one starting
    // with a semicolon and the one of spaces do not count.
    ASSERT_EQ(tip.GetTips().size(), 4);
    EXPECT_EQ(tip.GetTips().at(0), QStringLiteral("O arquivo de dica está faltando!"));
    EXPECT_EQ(tip.GetTips().at(3), QStringLiteral("Última dica."));
    // Past the end the index wraps: 5 with four tips gives 1.
    tip.ShowTip(5);
    EXPECT_EQ(tip.GetCurrentTip(), 1);
    tip.ShowTip(3);
    tip.NextTip();
    EXPECT_EQ(tip.GetCurrentTip(), 0) << "after the last comes the first";

    // A file in the old Windows code page still reads.
    ASSERT_TRUE(tip.LoadTips(writeTips("Dica em c\xF3" "digo antigo\n")));
    // F3 followed by a plain letter is not valid UTF-8. The literal is split because the d would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(tip.GetTips().at(0), QStringLiteral("Dica em código antigo"));
    // A failed load also drops the tips read before.
    EXPECT_FALSE(tip.LoadTips(dir.filePath(QStringLiteral("falta.txt"))));
    EXPECT_TRUE(tip.GetTips().isEmpty());

    // Without a path: the file next to the program.
    fw::setProgramFolder(dir.path());
    writeTips("Dica ao lado do programa\n");
    EXPECT_TRUE(tip.LoadTips());
    // The folder is a program-wide setting, so it is reset here; the tips are already in memory.
    fw::setProgramFolder(QString());
    EXPECT_EQ(tip.GetTips(), QStringList{QStringLiteral("Dica ao lado do programa")});
}

TEST_F(KitControlsTipOfTheDay, RemembersTheNextTipAndTheStartUpCheck)
{
    const QString path = writeTips(kMissing);
    EXPECT_TRUE(kit::TipOfTheDay::ShowAtStartup()) << "shown until the user says otherwise";
    {
        kit::TipOfTheDay tip;
        tip.LoadTips(path);
        tip.EnableMarkup(true);
        fw::ModalDialogHook hook([](QDialog* d) {
            EXPECT_EQ(shown(d), QStringLiteral("O arquivo de dica está faltando!"));
            d->findChild<QPushButton*>(QStringLiteral("next"))->click();
            d->findChild<QPushButton*>(QStringLiteral("next"))->click();
            EXPECT_TRUE(shown(d).startsWith(QStringLiteral("<TextBlock>"))) << "a markup tip in the markup label";
            EXPECT_TRUE(qobject_cast<kit::MarkupLabel*>(d->findChild<QStackedWidget*>()->currentWidget()));
            d->findChild<QCheckBox*>()->setChecked(false);
            d->findChild<QPushButton*>(QStringLiteral("close"))->click();
        });
        tip.DoModal();
    }
    EXPECT_FALSE(kit::TipOfTheDay::ShowAtStartup());
    // The default of -1 tells a missing entry from a stored 0. Two clicks went from tip 0 to 2,
    // and 2 + 1 wraps to 0.
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Tip"), QStringLiteral("Index"), -1), 0)
        << "the third of three was read: the first comes next";

    kit::TipOfTheDay again;
    again.LoadTips(path);
    fw::ModalDialogHook hook([](QDialog* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>()->isChecked());
        EXPECT_EQ(shown(d), QStringLiteral("O arquivo de dica está faltando!"));
        // Leaving with Esc stores the position too: tip 0 was shown, so 1 is next.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    again.DoModal();
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Tip"), QStringLiteral("Index"), -1), 1);
}

TEST_F(KitControlsTipOfTheDay, Screenshot)
{
    kit::TipOfTheDay tip;
    tip.SetTips({QStringLiteral("<TextBlock>Use o <Bold>filtro</Bold> do painel <Run Foreground='Blue'>Consulta Tabela "
                                "de dados</Run> para listar só os imóveis de um bairro, de um período ou de um tipo de "
                                "negócio.</TextBlock>")});
    tip.EnableMarkup(true);
    fw::ModalDialogHook hook([](QDialog* d) {
        quoraltest::screenshot(d, QStringLiteral("kit-controls-tipoftheday"));
        // Without this DoModal would not return.
        d->reject();
    });
    tip.DoModal();
}

} // namespace
