// A copy of the program killed at any step of a record's photo save, a process of its own: the
// record's row and the photos it names stay as they were or as the save made them, never a mix, and
// what the copy left is private, for the leftover rule. Meanwhile the record's form shows the photo
// the row names, though its file still waits beside its name, and a photo chosen in its place is
// saved, not refused as another user's. The next photo save goes through whole and finishes what
// the rows name: the folder then holds the files the rows name, and no other but the killed copy's
// private files, which the leftover rule removes in its time.
#include "FormsFixture.h"

#include "support/OtherCopy.h"
#include "support/Espera.h"
#include "support/ShareFaults.h"

#include "platform/files/Replace.h"
#include "widgets/PhotoButton.h"

#include <QImage>

using namespace formstest;

namespace {

class FormsPhotoDeath : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addThree();
    }
    // The record's position 1 holds its red photo.
    void fotoVermelha()
    {
        QDir(m_fotos).removeRecursively();
        QDir().mkpath(m_fotos);
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(m_fotos + antiga(), "PNG"));
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = ?, Foto2_Loc = '' WHERE Id = ?"),
                     {antiga(), linkOf(3, m_ids[0])});
    }
    QString antiga() const { return QStringLiteral("%1_Apto_F1.png").arg(m_ids[0]); }
    std::vector<std::string> passo(int position, const QString& file) const
    {
        return {"photo", m_path.toStdString(), m_fotos.toStdString(), "1", std::to_string(m_ids[0]),
                std::to_string(position), file.toStdString()};
    }
};

TEST_F(FormsPhotoDeath, AKilledSaveLeavesThePhotosAsBeforeOrAfterAndTheNextSaveFinishesIt)
{
    const QString journal = QFileInfo(m_path).fileName() + QStringLiteral("-journal");
    struct Case {
        const char* step;
        QString onShare; // the files whose calls count
        const char* stopAt;
        bool committed;
    };
    const Case cases[] = {
        {"the new photo written beside its name", QStringLiteral("/Fotos/"), "fsync:1", false},
        {"the old photo taken out of its name, in the transaction", QStringLiteral("/Fotos/"), "rename:1", false},
        {"the commit", journal, "fsync:1", false},
        {"committed, the new photo not named yet", QStringLiteral("/Fotos/"), "rename:2", true},
        {"committed and named, the old photo not removed yet", QStringLiteral("/Fotos/"), "unlink:1", true},
    };
    const QString azul = photo(QStringLiteral("azul.png"), Qt::blue);
    const QString verde = photo(QStringLiteral("verde.png"), Qt::green);
    const QString amarela = photo(QStringLiteral("amarela.png"), Qt::yellow);
    // The files of the folder but the private ones the killed copy `pid` left.
    const auto folderBut = [this](pid_t pid) {
        QStringList folder = photoFolder();
        folder.removeIf([&](const QString& f) {
            const qsizetype end = f.lastIndexOf(QLatin1String(".quoral-"));
            if (!f.startsWith(u'.') || end < 2)
                return false;
            const std::string n = QFile::encodeName(f).toStdString();
            const auto owner = files::privateName(n, files::temporaryPrefix(n.substr(1, std::size_t(end) - 1)));
            return owner && owner->owned && owner->pid == pid;
        });
        return folder;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        fotoVermelha();
        ShareFaults faults;
        faults.files = {c.onShare.toStdString()};
        faults.stopAt = c.stopAt;
        pid_t pid = 0;
        {
            OtherCopy killed(passo(1, azul), faults.environment());
            ASSERT_TRUE(killed.waitStopped()) << "the save ended first: " << killed.rest();
            pid = killed.pid();
            killed.kill();
            killed.wait();
        }
        // As it was, or as the save made it: no file under a name the row does not hold.
        const QString agora = storedPhoto(m_ids[0], 1);
        if (c.committed) {
            EXPECT_TRUE(agora.startsWith(QStringLiteral("%1_Apto_F1_").arg(m_ids[0]))) << agora.toStdString();
        } else {
            EXPECT_EQ(agora, antiga());
        }
        for (const QString& f : photoFolder())
            EXPECT_TRUE(f == agora || f.startsWith(u'.')) << f.toStdString();

        // This copy's form shows the photo the row names, and saves one chosen in its place.
        open(m_ids[0]);
        tab(5);
        kit::PhotoButton* botao = form->paginaVistoria().photoButton(1);
        ASSERT_TRUE(quoraltest::ateQue([&] { return !botao->GetPhotoPath().isEmpty(); }));
        EXPECT_EQ(QImage(botao->GetPhotoPath()).pixelColor(0, 0), c.committed ? QColor(Qt::blue) : QColor(Qt::red));
        {
            const fw::ModalDialogHook vista([](QDialog* d) { d->done(fw::IDOK); }); // the photo view
            choose(1, amarela);
        }
        boxes->clear();
        EXPECT_TRUE(form->OnSalvarRegistro());
        EXPECT_EQ(boxTexts(), QStringList());
        form.reset();
        const QString primeira = storedPhoto(m_ids[0], 1);
        EXPECT_EQ(photoColour(primeira), QColor(Qt::yellow));

        // Another copy's next photo save goes through whole.
        ASSERT_EQ(OtherCopy::run(passo(2, verde)).output, "ok\n");
        const QString segunda = storedPhoto(m_ids[0], 2);
        EXPECT_EQ(photoColour(segunda), QColor(Qt::green));
        QStringList rows{primeira, segunda};
        rows.sort();
        EXPECT_EQ(folderBut(pid), rows);
    }
}

} // namespace
