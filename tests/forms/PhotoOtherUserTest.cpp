// A photo saved while another copy of the program changes the same record: the record deleted
// there, or its photo position filled or replaced there, before this copy's save. Nothing this
// copy wrote may stay in the photo folder without a row that names it, and nothing the other copy
// saved may be written over, emptied or removed unseen.
#include "FormsFixture.h"

#include "support/Espera.h"
#include "support/OtherCopy.h"
#include "support/Prazo.h"
#include "widgets/PhotoButton.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>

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

// The same where the position held a photo of the kind chosen: the new photo takes the old one's
// name, so the inspection row has nothing to change, and yet the save is refused and leaves no file.
TEST_F(FormsPhotoOtherUser, ARecordDeletedElsewhereKeepsNoPhotoOfASaveUnderTheSameName)
{
    const qint64 vistoria = linkOf(3, m_ids[0]);
    const QString name = QStringLiteral("%1_Apto_F2.png").arg(m_ids[0]);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(m_fotos + name, "PNG"));
    elsewhere({QStringLiteral("UPDATE TabAux_Vistoria SET Foto2_Loc = '%1' WHERE Id = %2").arg(name).arg(vistoria)});
    open(m_ids[0]);
    tab(5);
    choose(2, photo(QStringLiteral("fachada.png"), Qt::red));
    // The other copy deletes the record, its photo with it.
    elsewhere({QStringLiteral("DELETE FROM TAB_Apartamentos WHERE Id = %1").arg(m_ids[0]),
               QStringLiteral("DELETE FROM TabAux_Vistoria WHERE Id = %1").arg(vistoria)});
    ASSERT_TRUE(QFile::remove(m_fotos + name));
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

// Another copy, a process of its own, replaced the photo of position 1 (its own file goes, and the
// new photo has a name of its own) after this copy read the record, which still shows the old one.
// Emptying the position, with or without removing its file, or giving it a photo of another kind,
// is refused naming the position, with the offer to read the record again; the other copy's photo
// stays, and its row still names it. Told, the user may save again, and then the save goes through.
class FormsPhotoOtherCopy : public FormsPhotoOtherUser {
protected:
    enum class Acao { Esvaziar, EsvaziarExcluindo, OutroTipo };
    // The record shows its red photo in position 1; the other copy then puts a green one there (or
    // does what `outra` says: a file and "remove", as OtherCopy's "photo" step takes them).
    void trocadaPelaOutraCopia(std::vector<std::string> outra = {})
    {
        if (outra.empty())
            outra = {photo(QStringLiteral("verde.png"), Qt::green).toStdString()};
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(m_fotos + nome(), "PNG"));
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = ? WHERE Id = ?"), {nome(), linkOf(3, m_ids[0])});
        open(m_ids[0]);
        tab(5);
        // The file the user sees is known once its thumbnail shows.
        quoraltest::ateQue([&] { return form->paginaVistoria().photoButton(1)->GetPhotoPath() == m_fotos + nome(); });
        ASSERT_EQ(form->paginaVistoria().photoButton(1)->GetPhotoPath(), m_fotos + nome());
        std::vector<std::string> passo{"photo", m_path.toStdString(), m_fotos.toStdString(), "1", std::to_string(m_ids[0]), "1"};
        passo.insert(passo.end(), outra.begin(), outra.end());
        const OtherCopy::Result other = OtherCopy::run(passo);
        ASSERT_EQ(other.output, "ok\n");
    }
    void fazer(Acao acao)
    {
        if (acao == Acao::OutroTipo) {
            choose(1, photo(QStringLiteral("azul.jpg"), Qt::blue));
            return;
        }
        fw::ModalDialogHook excluir([&](QDialog* d) {
            d->findChild<QRadioButton*>(QStringLiteral("10000"))->click();
            d->findChild<QCheckBox*>()->setChecked(acao == Acao::EsvaziarExcluindo);
            d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        form->paginaVistoria().OnExcluirFoto();
        ASSERT_EQ(excluir.count(), 1);
    }
    QString nome() const { return QStringLiteral("%1_Apto_F1.png").arg(m_ids[0]); }
    // The name the other copy's photo took.
    QString daOutra() const { return QStringLiteral("%1_Apto_F1_2.png").arg(m_ids[0]); }
};

TEST_F(FormsPhotoOtherCopy, APositionAnotherCopyChangedIsNeitherEmptiedNorReplacedUnseen)
{
    for (const Acao acao : {Acao::EsvaziarExcluindo, Acao::Esvaziar, Acao::OutroTipo}) {
        SCOPED_TRACE(int(acao));
        for (const QString& f : photoFolder())
            QFile::remove(m_fotos + f);
        trocadaPelaOutraCopia();
        ASSERT_EQ(storedPhoto(m_ids[0], 1), daOutra());
        ASSERT_GT(photoColour(daOutra()).green(), 200);
        fazer(acao);
        boxes->clear();
        boxes->answer(fw::IDYES);
        EXPECT_FALSE(form->OnSalvarRegistro());
        ASSERT_EQ(boxes->calls().size(), 1u);
        const QString text = boxes->calls()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Outro usuário ou programa gravou uma foto na posição 1 deste registro"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Deseja recarregar o registro?"))) << text.toStdString();
        EXPECT_EQ(storedPhoto(m_ids[0], 1), daOutra());
        EXPECT_EQ(photoFolder(), QStringList{daOutra()});
        EXPECT_GT(photoColour(daOutra()).green(), 200);
        // Read again: the position shows the other copy's photo.
        EXPECT_EQ(form->paginaVistoria().positionText(1), daOutra());
        EXPECT_FALSE(form->paginaVistoria().positionChanged(1));
    }
}

TEST_F(FormsPhotoOtherCopy, ToldOfTheOtherCopysPhotoTheUserMayStillRemoveIt)
{
    trocadaPelaOutraCopia();
    fazer(Acao::EsvaziarExcluindo);
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(form->OnSalvarRegistro());
    EXPECT_EQ(photoFolder(), QStringList{daOutra()});
    EXPECT_TRUE(form->paginaVistoria().positionChanged(1));
    EXPECT_TRUE(form->OnSalvarRegistro()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(storedPhoto(m_ids[0], 1), QString());
    EXPECT_EQ(photoFolder(), QStringList());
}

// The other copy gave position 1 a photo of another kind, or emptied it and removed its file; this
// copy, which still shows the old photo, then chose one of the position's own kind, under the very
// name the column held when read. Its save would write no column and leave its file under a name no
// row holds: it is refused naming the position, and nothing of it stays.
TEST_F(FormsPhotoOtherCopy, APositionAnotherCopyChangedIsNotFilledAgainUnderTheNameRead)
{
    const QString jpg = QStringLiteral("%1_Apto_F1.jpg").arg(m_ids[0]);
    const struct {
        std::vector<std::string> outra;
        QString agora;
        QString texto;
    } casos[] = {
        {{photo(QStringLiteral("verde.jpg"), Qt::green).toStdString(), "remove"}, jpg, QStringLiteral("gravou uma foto na posição 1")},
        {{"-", "remove"}, QString(), QStringLiteral("excluiu a foto da posição 1")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        for (const QString& f : photoFolder())
            QFile::remove(m_fotos + f);
        trocadaPelaOutraCopia(caso.outra);
        choose(1, photo(QStringLiteral("azul.png"), Qt::blue));
        boxes->clear();
        boxes->answer(fw::IDYES);
        EXPECT_FALSE(form->OnSalvarRegistro());
        ASSERT_EQ(boxes->calls().size(), 1u);
        const QString text = boxes->calls()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Outro usuário ou programa %1 deste registro depois que ele foi lido. Nada "
                                                   "foi gravado.\n\nDeseja recarregar o registro?")
                                        .arg(caso.texto)))
            << text.toStdString();
        EXPECT_EQ(storedPhoto(m_ids[0], 1), caso.agora);
        EXPECT_EQ(photoFolder(), caso.agora.isEmpty() ? QStringList() : QStringList{caso.agora});
        EXPECT_EQ(form->paginaVistoria().positionText(1), caso.agora);
    }
}

// Told, and keeping the chosen photo ("Não"), the user saves again: the photo goes in under its
// name and the column names it.
TEST_F(FormsPhotoOtherCopy, ToldThatThePositionChangedTheUserMayStillPutThePhotoThere)
{
    trocadaPelaOutraCopia({"-", "remove"});
    choose(1, photo(QStringLiteral("azul.png"), Qt::blue));
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(form->OnSalvarRegistro());
    EXPECT_EQ(photoFolder(), QStringList());
    EXPECT_TRUE(form->OnSalvarRegistro()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(storedPhoto(m_ids[0], 1), nome());
    EXPECT_EQ(photoFolder(), QStringList{nome()});
    EXPECT_GT(photoColour(nome()).blue(), 200);
}

// Another program put in the position a name with its folder, which this program never writes.
// Told, and keeping the chosen photo, the user's next save goes through, and the column names the
// photo by its file name alone, as every save does.
TEST_F(FormsPhotoOtherUser, ToldOfANameWithAFolderTheUserMayStillPutThePhotoThere)
{
    const qint64 vistoria = linkOf(3, m_ids[0]);
    const QString nome = QStringLiteral("%1_Apto_F1.png").arg(m_ids[0]);
    choose(1, photo(QStringLiteral("azul.png"), Qt::blue));
    elsewhere({QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = '/mnt/fotos/casa.png' WHERE Id = %1").arg(vistoria)});
    boxes->clear();
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.startsWith(QStringLiteral("Outro usuário ou programa gravou uma foto na posição 1")))
        << boxes->calls()[0].text.toStdString();
    EXPECT_TRUE(form->OnSalvarRegistro()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(storedPhoto(m_ids[0], 1), nome);
    EXPECT_EQ(photoFolder(), QStringList{nome});
}

} // namespace
