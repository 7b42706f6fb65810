// The photos of a record change only with its own rows: a duplicate's shared file is never
// written over for the other record, and a save that rolls back leaves the photo folder as it was.
#include "FormsFixture.h"

#include "widgets/PhotoButton.h"
#include "support/Prazo.h"

#include <QImage>
#include <QTest>

#include <cstdio>

using namespace formstest;

namespace {

class FormsPhotoSafety : public FormsOnPhotos {
protected:
    // Another copy of the program saves a photo of one colour in a position of the record: its
    // file put in place under the position's name, then its row.
    void outroUsuarioGrava(qint32 id, int position, const QString& name, Qt::GlobalColor color)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(color);
        const QString tmp = m_fotos + QStringLiteral(".outro.png");
        ASSERT_TRUE(img.save(tmp, "PNG"));
        ASSERT_EQ(std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_fotos + name).constData()), 0);
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto%1_Loc = ? WHERE Id = (SELECT Id_Vistoria FROM "
                                    "TAB_Apartamentos WHERE Id = ?)")
                         .arg(position),
                     {name, id});
    }
    // The page has looked at the stored photo of the position (its thumbnail shows it).
    void viu(int position, const QString& name)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return form->paginaVistoria().photoButton(position)->GetPhotoPath() == m_fotos + name;
        }, quoraltest::limiteMs(5000))) << "the thumbnail of position " << position << " never showed " << name.toStdString();
    }
};

TEST_F(FormsPhotoSafety, ReplacingAPhotoNeverChangesAnotherRecordsPhoto)
{
    choose(2, photo(QStringLiteral("fachada.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString shared = storedPhoto(m_ids[0], 2);
    ASSERT_EQ(shared, QStringLiteral("%1_Apto_F2.png").arg(m_ids[0]));
    boxes->answer(fw::IDYES);
    form->OnDuplicarRegistro();
    const qint32 copia = g_IdRegistroAtual;
    ASSERT_NE(copia, m_ids[0]);
    EXPECT_EQ(storedPhoto(copia, 2), shared); // the copy names the original's file

    // Back on the original, a new photo of the same kind in the same position.
    form->OnPrimeiroRegistro();
    ASSERT_EQ(shown(), QString::number(m_ids[0]));
    choose(2, photo(QStringLiteral("nova.png"), Qt::blue));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString proprio = storedPhoto(m_ids[0], 2);
    EXPECT_NE(proprio, shared);
    EXPECT_EQ(photoColour(proprio), QColor(Qt::blue));
    EXPECT_EQ(storedPhoto(copia, 2), shared);
    EXPECT_EQ(photoColour(shared), QColor(Qt::red));
    EXPECT_EQ(form->paginaVistoria().positionText(2), proprio);

    // Replaced again: the new photo takes a name of its own, and the record's own file, which no
    // other row names, goes once the rows name the new one.
    choose(2, photo(QStringLiteral("verde.png"), Qt::green));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString terceiro = storedPhoto(m_ids[0], 2);
    EXPECT_EQ(terceiro, QStringLiteral("%1_Apto_F2_3.png").arg(m_ids[0]));
    EXPECT_EQ(photoColour(terceiro), QColor(Qt::green));
    EXPECT_EQ(photoColour(shared), QColor(Qt::red));
    EXPECT_EQ(photoFolder(), (QStringList{shared, terceiro}));
}

TEST_F(FormsPhotoSafety, ASaveThatRollsBackLeavesThePhotosAsTheyWere)
{
    choose(1, photo(QStringLiteral("antiga.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString antiga = storedPhoto(m_ids[0], 1);
    const QStringList antes = photoFolder();

    // A replaced photo and a new one, then a write the database refuses.
    const QString substituta = photo(QStringLiteral("substituta.png"), Qt::blue);
    const QString nova = photo(QStringLiteral("nova.png"), Qt::green);
    choose(1, substituta);
    choose(3, nova);
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON TabAux_Vistoria BEGIN SELECT RAISE(ABORT, "
                                "'recusado'); END"));
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(photoFolder(), antes);
    EXPECT_EQ(photoColour(antiga), QColor(Qt::red));
    EXPECT_EQ(storedPhoto(m_ids[0], 1), antiga);
    EXPECT_EQ(storedPhoto(m_ids[0], 3), QString());
    // The page still holds the files the user chose, and saves them once the write goes through.
    auto& pagina = form->paginaVistoria();
    EXPECT_EQ(pagina.positionText(1), substituta);
    EXPECT_EQ(pagina.positionText(3), nova);
    EXPECT_TRUE(pagina.positionChanged(3));
    quoraltest::screenshot(form.get(), QStringLiteral("FrmApartamentos_fotos_apos_falha"));

    conn.execute(QStringLiteral("DROP TRIGGER recusa"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    // The replaced photo goes once the rows name the one that replaces it, under a name of its own.
    const QString primeira = storedPhoto(m_ids[0], 1);
    EXPECT_EQ(primeira, QStringLiteral("%1_Apto_F1_2.png").arg(m_ids[0]));
    EXPECT_EQ(photoColour(primeira), QColor(Qt::blue));
    const QString terceira = storedPhoto(m_ids[0], 3);
    EXPECT_EQ(terceira, QStringLiteral("%1_Apto_F3.png").arg(m_ids[0]));
    EXPECT_EQ(photoColour(terceira), QColor(Qt::green));
    EXPECT_EQ(photoFolder(), (QStringList{primeira, terceira}));
}

// Deleting a record takes its own photo files with it; a file another record still names (the
// original of a duplicate) stays until the last record that names it goes, and a deletion the
// database refuses removes nothing.
TEST_F(FormsPhotoSafety, DeletingARecordRemovesTheFilesNoRowNamesAnyMore)
{
    choose(2, photo(QStringLiteral("fachada.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString shared = storedPhoto(m_ids[0], 2);
    boxes->answer(fw::IDYES);
    form->OnDuplicarRegistro();
    const qint32 copia = g_IdRegistroAtual;
    ASSERT_EQ(storedPhoto(copia, 2), shared);
    // The copy gets a photo of its own, named for it.
    choose(3, photo(QStringLiteral("sala.png"), Qt::blue));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString propria = storedPhoto(copia, 3);
    ASSERT_EQ(propria, QStringLiteral("%1_Apto_F3.png").arg(copia));
    ASSERT_EQ(photoFolder(), (QStringList{shared, propria}));

    // Refused: the rows and the files stay.
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON TAB_Apartamentos BEGIN SELECT RAISE(ABORT, "
                                "'recusado'); END"));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(storedPhoto(copia, 3), propria);
    EXPECT_EQ(photoFolder(), (QStringList{shared, propria}));
    conn.execute(QStringLiteral("DROP TRIGGER recusa"));

    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TAB_Apartamentos WHERE Id = ?"), {copia}).toInt(), 0);
    EXPECT_EQ(photoFolder(), QStringList{shared});
    EXPECT_EQ(photoColour(shared), QColor(Qt::red));

    // The original was the last to name the shared file.
    form->OnPrimeiroRegistro();
    ASSERT_EQ(shown(), QString::number(m_ids[0]));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(photoFolder(), QStringList{});
}

// Two users who each save a photo in the same position: the second is told, by position, and
// nothing of it is written; the first user's photo stays. That holds for a position empty when the
// second user read the record and for one whose photo both replace.
TEST_F(FormsPhotoSafety, ASecondUserSavingAPhotoInThePositionIsToldAndOverwritesNothing)
{
    const QString nome = QStringLiteral("%1_Apto_F2.png").arg(m_ids[0]);
    // The position was empty when this user read the record.
    outroUsuarioGrava(m_ids[0], 2, nome, Qt::blue);
    choose(2, photo(QStringLiteral("vermelha.png"), Qt::red));
    boxes->clear();
    boxes->answer(fw::IDNO); // keep the edits
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("foto na posição 2"))) << boxes->calls()[0].text.toStdString();
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("Nada foi gravado")));
    EXPECT_EQ(photoColour(nome), QColor(Qt::blue));
    EXPECT_EQ(storedPhoto(m_ids[0], 2), nome);
    EXPECT_EQ(photoFolder(), QStringList{nome});
    EXPECT_TRUE(form->paginaVistoria().positionChanged(2));
    // Told, the user keeps the photo: the next save puts it there, in place of the other's.
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxes->calls().empty());
    const QString minha = storedPhoto(m_ids[0], 2);
    EXPECT_EQ(photoColour(minha), QColor(Qt::red));
    EXPECT_EQ(photoFolder(), QStringList{minha});
    viu(2, minha);

    // Both replace the photo: the other user first.
    outroUsuarioGrava(m_ids[0], 2, nome, Qt::green);
    choose(2, photo(QStringLiteral("amarela.png"), Qt::yellow));
    boxes->answer(fw::IDYES); // read the record again
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("foto na posição 2")));
    EXPECT_EQ(photoColour(nome), QColor(Qt::green));
    EXPECT_EQ(photoFolder(), (QStringList{nome, minha}));
    // Read again: the page shows the stored photo and saves nothing of its own.
    EXPECT_FALSE(form->paginaVistoria().positionChanged(2));
    EXPECT_EQ(form->paginaVistoria().positionText(2), nome);
    viu(2, nome);
    auto& pagina = form->paginaVistoria();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int p = 1; p <= 4; ++p)
            if (pagina.photoButton(p)->IsLoading())
                return false;
        return true;
    }, quoraltest::limiteMs(5000)));
    quoraltest::screenshot(form.get(), QStringLiteral("FrmApartamentos_foto_de_outro_usuario"));
}

// A file under the position's name that no row of this database names (another database's photo
// in a shared folder, or one a killed copy left) is never written over: the record's photo takes a
// name of its own, and the file stays as it is.
TEST_F(FormsPhotoSafety, AFileNoRowNamesIsNeverWrittenOver)
{
    const QString nome = QStringLiteral("%1_Apto_F3.png").arg(m_ids[0]);
    QImage outro(10, 10, QImage::Format_RGB32);
    outro.fill(Qt::black);
    ASSERT_TRUE(outro.save(m_fotos + nome, "PNG"));
    choose(3, photo(QStringLiteral("sala.png"), Qt::red));
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxes->calls().empty());
    const QString propria = QStringLiteral("%1_Apto_F3_2.png").arg(m_ids[0]);
    EXPECT_EQ(storedPhoto(m_ids[0], 3), propria);
    EXPECT_EQ(photoColour(propria), QColor(Qt::red));
    EXPECT_EQ(photoColour(nome), QColor(Qt::black));
    EXPECT_EQ(photoFolder(), (QStringList{nome, propria}));
}

} // namespace
