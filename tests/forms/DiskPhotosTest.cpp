// Saving a record's photos on the disk as it is: a full or failing photo folder at each of the
// save's writes in turn, and a photo folder the user may only read. After each the form goes on,
// the user is told which position failed and why, every file of the folder is whole and named by
// a row, every name a row holds has its file, and nothing private of the save stays.
#include "FormsFixture.h"

#include "db/PhotoStaging.h"
#include "support/DiskFaults.h"

#include <QImage>

using namespace formstest;

namespace {

class FormsDiskPhotos : public FormsTest {
protected:
    // The record with a red photo in position 1, open on its photos, a blue one chosen in its
    // place and a green one in position 3.
    void prepare()
    {
        form.reset();
        QDir(m_fotos).removeRecursively();
        QDir().mkpath(m_fotos);
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(m_fotos + primeira, "PNG"));
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = ?, Foto3_Loc = '' WHERE Id = (SELECT "
                                    "Id_Vistoria FROM TAB_Apartamentos WHERE Id = ?)"),
                     {primeira, m_ids[0]});
        open(m_ids[0]);
        tab(5);
        choose(1, azul);
        choose(3, verde);
        boxes->clear();
    }
    // What any run leaves, once the leftover rule of the next photo save ran (a photo whose name a
    // commit could not give waits for it): the folder holds exactly the files the row names, each
    // whole, the old photo or the new one in position 1.
    void folderMatchesTheRow()
    {
        SettleLeftPhotos(m_fotos, [this](const QSet<QString>& names) { return PhotoNamesNamed(conn, names); });
        QStringList named;
        for (int p : {1, 3})
            if (!storedPhoto(m_ids[0], p).isEmpty())
                named << storedPhoto(m_ids[0], p);
        named.sort();
        EXPECT_EQ(photoFolder(), named);
        const QString first = storedPhoto(m_ids[0], 1);
        EXPECT_EQ(photoColour(first), first == primeira ? QColor(Qt::red) : QColor(Qt::blue));
        if (!storedPhoto(m_ids[0], 3).isEmpty()) {
            EXPECT_EQ(photoColour(storedPhoto(m_ids[0], 3)), QColor(Qt::green));
        }
    }
    void SetUp() override
    {
        FormsTest::SetUp();
        addThree();
        primeira = QStringLiteral("%1_Apto_F1.png").arg(m_ids[0]);
        azul = photo(QStringLiteral("azul.png"), Qt::blue);
        verde = photo(QStringLiteral("verde.png"), Qt::green);
        hook = std::make_unique<fw::ModalDialogHook>([](QDialog* d) { d->done(fw::IDOK); }); // the photo view
    }
    void TearDown() override
    {
        hook.reset();
        FormsTest::TearDown();
    }
    QString primeira, azul, verde;
    std::unique_ptr<fw::ModalDialogHook> hook;
};

TEST_F(FormsDiskPhotos, APhotoTheDiskRefusesIsToldByPositionAndLeavesNoFileWithoutItsRow)
{
    bool salvo = false;
    const int runs = forEachDiskFault(
        QDir(m_fotos).absolutePath().toStdString(), [&] { prepare(); },
        [&](const DiskFaultRun&) { salvo = form->OnSalvarRegistro(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            folderMatchesTheRow();
            const bool todas = storedPhoto(m_ids[0], 1) != primeira && !storedPhoto(m_ids[0], 3).isEmpty();
            if (todas && boxes->calls().empty()) {
                EXPECT_TRUE(salvo);
                EXPECT_TRUE(boxes->calls().empty());
                return;
            }
            // Told, by position, with the disk's reason; nothing waits on another box.
            ASSERT_FALSE(boxes->calls().empty());
            for (const auto& call : boxes->calls()) {
                EXPECT_TRUE(call.text.contains(QStringLiteral("posição"))) << call.text.toStdString();
                EXPECT_TRUE(call.text.contains(QStringLiteral("o disco está cheio")) ||
                            call.text.contains(QStringLiteral("erro de leitura ou gravação")))
                    << call.text.toStdString();
            }
        });
    EXPECT_GT(runs, 0);

    // A photo folder the user may only read.
    prepare();
    {
        ReadOnlyPath somenteLeitura(QDir(m_fotos).absolutePath().toStdString());
        form->OnSalvarRegistro();
    }
    folderMatchesTheRow();
    EXPECT_EQ(storedPhoto(m_ids[0], 1), primeira);
    EXPECT_EQ(photoColour(primeira), QColor(Qt::red));
    EXPECT_TRUE(storedPhoto(m_ids[0], 3).isEmpty());
    ASSERT_EQ(boxes->calls().size(), 2u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("não há permissão para gravar"))) << boxes->calls()[0].text.toStdString();
}

} // namespace
