// A photo saved while another copy of the program changes the same record: the record deleted
// there, or its photo position filled there, before this copy's save. Nothing this copy wrote
// may stay in the photo folder without a row that names it, and nothing the other copy saved
// may be written over.
#include "FormsFixture.h"

#include <QImage>

#include <thread>

using namespace formstest;

namespace {

class FormsPhotoOtherUser : public FormsOnPhotos {
protected:
    // Runs statements as the other copy does: a connection of its own, on a thread of its own.
    void elsewhere(const QStringList& statements)
    {
        const QString cs = m_connection;
        std::thread other([cs, statements] {
            sql::Connection c;
            c.Open(cs);
            sql::Transaction tx(c);
            for (const QString& s : statements)
                c.execute(s);
            tx.commit();
        });
        other.join();
    }
};

TEST_F(FormsPhotoOtherUser, ARecordDeletedElsewhereKeepsNoPhotoOfTheRefusedSave)
{
    const qint64 vistoria = linkOf(3, m_ids[0]);
    choose(2, photo(QStringLiteral("fachada.png"), Qt::red));
    elsewhere({QStringLiteral("DELETE FROM TAB_Apartamentos WHERE Id = %1").arg(m_ids[0]),
               QStringLiteral("DELETE FROM TabAux_Vistoria WHERE Id = %1").arg(vistoria)});
    boxes->answers({fw::IDNO, fw::IDNO, fw::IDNO});
    form->OnSalvarRegistro();
    EXPECT_EQ(photoFolder(), QStringList()) << boxTexts().join(u'\n').toStdString();
    EXPECT_FALSE(boxTexts().isEmpty());
}

TEST_F(FormsPhotoOtherUser, APositionFilledElsewhereUnderAnotherKindIsNotTakenOver)
{
    // The other copy saved a JPEG in position 2; this copy, which read the position empty, a PNG.
    const qint64 vistoria = linkOf(3, m_ids[0]);
    const QString theirs = QStringLiteral("%1_Apto_F2.jpg").arg(m_ids[0]);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(m_fotos + theirs, "JPG"));
    choose(2, photo(QStringLiteral("fachada.png"), Qt::red));
    elsewhere({QStringLiteral("UPDATE TabAux_Vistoria SET Foto2_Loc = '%1' WHERE Id = %2").arg(theirs).arg(vistoria)});
    boxes->answers({fw::IDNO, fw::IDNO, fw::IDNO});
    form->OnSalvarRegistro();
    EXPECT_EQ(value(QStringLiteral("SELECT Foto2_Loc FROM TabAux_Vistoria WHERE Id = ?"), {vistoria}).toString(), theirs);
    EXPECT_EQ(photoFolder(), QStringList{theirs}) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(QImage(m_fotos + theirs).pixelColor(0, 0).green() > 200, true);
    EXPECT_FALSE(boxTexts().isEmpty());
}

} // namespace
