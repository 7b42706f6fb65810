// The record form on the disk as it is: its save, new, duplicate and delete meet a full or
// failing disk at each of their writes, and a database the user may only read. Each ends with
// the record whole as before or whole as written, says a failure once naming the database file,
// and the form goes on: the user's edits stay on screen and the same command works again.
#include "FormsFixture.h"

#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"

#include <QImage>
#include <QPlainTextEdit>

#include <optional>

using namespace formstest;

namespace {

const char* const kFalhaGravar = "Não foi possível gravar o registro: ";

class FormsDisk : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addThree();
    }
    // Counts of the record's six tables.
    std::vector<qint64> counts()
    {
        std::vector<qint64> out;
        for (const char* t : kTables)
            out.push_back(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong());
        return out;
    }
    std::vector<qint64> plus(std::vector<qint64> c, int n)
    {
        for (auto& x : c)
            x += n;
        return c;
    }
    QString integrity() { return value(QStringLiteral("PRAGMA integrity_check")).toString(); }
    // A failure said once, naming the database file.
    void toldOnce(const QString& start)
    {
        const QStringList t = boxTexts();
        ASSERT_EQ(t.size(), 1) << t.join(u'\n').toStdString();
        EXPECT_TRUE(t[0].startsWith(start)) << t[0].toStdString();
        EXPECT_TRUE(t[0].contains(m_path)) << t[0].toStdString();
    }
    // The form opened anew on the record, as the user's window, with no box shown yet.
    void reopen(qint32 id)
    {
        form.reset();
        open(id);
        QApplication::setActiveWindow(form.get());
        boxes->clear();
    }
    // Changes a field of four of the record's rows: address, event, the apartment, inspection.
    void edit(int n)
    {
        type(0, 4540, QString::number(n));
        type(1, 4516, QStringLiteral("Contato %1").arg(n));
        type(3, 4459, QString::number(n % 90));
        ctl<QPlainTextEdit>(5, 4541)->setPlainText(QStringLiteral("Notas %1").arg(n));
    }
};

// A save writing four rows: all four written, or none, and then told; the edits stay on screen
// and the save goes through once the disk answers.
TEST_F(FormsDisk, ASaveMeetingTheDiskWritesTheRecordWholeOrNotAtAll)
{
    int n = 0;
    std::vector<QVariantList> antes;
    bool salvo = false;
    int falhas = 0;
    forEachDiskFault(
        dir.path().toStdString(),
        [&] {
            reopen(m_ids[0]);
            antes = snapshot(m_ids[0]);
            edit(++n);
        },
        [&](const DiskFaultRun&) { salvo = form->OnSalvarRegistro(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(integrity(), QStringLiteral("ok"));
            const std::vector<QVariantList> depois = snapshot(m_ids[0]);
            if (!salvo) {
                ++falhas;
                EXPECT_EQ(depois, antes) << "part of the save stayed";
                toldOnce(QString::fromUtf8(kFalhaGravar));
                EXPECT_TRUE(form->IsRecordChanged()) << "the edits were lost";
                boxes->clear();
                ASSERT_TRUE(form->OnSalvarRegistro()) << boxTexts().join(u'\n').toStdString();
            } else {
                EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
            }
            const std::vector<QVariantList> salvos = snapshot(m_ids[0]);
            EXPECT_EQ(salvos[0][18].toString(), QString::number(n));
            EXPECT_EQ(salvos[1][2].toString(), QStringLiteral("Contato %1").arg(n));
            EXPECT_EQ(salvos[5][5].toInt(), n % 90);
            EXPECT_EQ(salvos[3][8].toString(), QStringLiteral("Notas %1").arg(n));
        });
    EXPECT_GT(falhas, 0);
}

// A new record and a copy of one write six rows: all six, or none and told.
TEST_F(FormsDisk, ANewOrDuplicatedRecordMeetingTheDiskIsWholeOrAbsent)
{
    for (const char* comando : {"new", "duplicate"}) {
        SCOPED_TRACE(comando);
        const bool copia = QLatin1String(comando) == QLatin1String("duplicate");
        std::vector<qint64> antes;
        int falhas = 0;
        forEachDiskFault(
            dir.path().toStdString(),
            [&] {
                reopen(m_ids[0]);
                antes = counts();
                if (copia)
                    boxes->answer(fw::IDYES);
            },
            [&](const DiskFaultRun&) { command(QString::fromLatin1(comando)); },
            [&](const DiskFaultRun& run) {
                SCOPED_TRACE(run.what);
                EXPECT_EQ(integrity(), QStringLiteral("ok"));
                const std::vector<qint64> depois = counts();
                QStringList t = boxTexts();
                if (copia && !t.isEmpty())
                    t.removeFirst(); // the question
                if (depois == plus(antes, 1)) {
                    EXPECT_NE(shown(), QString::number(m_ids[0])) << "the form does not show the new record";
                } else {
                    ++falhas;
                    EXPECT_EQ(depois, antes) << "part of the new record stayed";
                    ASSERT_EQ(t.size(), 1) << t.join(u'\n').toStdString();
                    EXPECT_TRUE(t[0].startsWith(QString::fromUtf8(kFalhaGravar))) << t[0].toStdString();
                    EXPECT_TRUE(t[0].contains(m_path)) << t[0].toStdString();
                    EXPECT_EQ(shown(), QString::number(m_ids[0]));
                }
                if (run.at == 0) {
                    EXPECT_EQ(depois, plus(antes, 1));
                }
            });
        EXPECT_GT(falhas, 0);
    }
}

// The form's deletion of its record: all six rows go, or none and told, the form standing on it.
TEST_F(FormsDisk, ADeletionFromTheFormMeetingTheDiskIsWholeOrAbsent)
{
    int n = 3;
    qint32 id = 0;
    qint64 linhas[6] = {};
    int falhas = 0;
    forEachDiskFault(
        dir.path().toStdString(),
        [&] {
            form.reset();
            id = addApartment(++n);
            for (int t = 0; t < 6; ++t)
                linhas[t] = linkOf(t, id);
            reopen(id);
            boxes->answer(fw::IDYES);
        },
        [&](const DiskFaultRun&) { form->OnExcluirRegistro(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(integrity(), QStringLiteral("ok"));
            int presentes = 0;
            for (int t = 0; t < 6; ++t)
                presentes += rowOf(conn, QLatin1String(kTables[t]), linhas[t]).isEmpty() ? 0 : 1;
            QStringList textos = boxTexts();
            textos.removeFirst(); // the question
            if (presentes == 6) {
                ++falhas;
                ASSERT_EQ(textos.size(), 1) << textos.join(u'\n').toStdString();
                EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Não foi possível excluir o registro: ")))
                    << textos[0].toStdString();
                EXPECT_TRUE(textos[0].contains(m_path)) << textos[0].toStdString();
                EXPECT_EQ(shown(), QString::number(id));
            } else {
                EXPECT_EQ(presentes, 0) << "part of the record stayed";
                EXPECT_TRUE(textos.isEmpty()) << textos.join(u'\n').toStdString();
            }
            if (run.at == 0) {
                EXPECT_EQ(presentes, 0);
            }
        });
    EXPECT_GT(falhas, 0);
}

// A database the user may only read (the file, or its folder): the form shows the record, and
// each command that writes says once which of them keeps the write out, changing nothing.
TEST_F(FormsDisk, OnAReadOnlyDatabaseTheFormShowsTheRecordAndEachWriteSaysSoOnce)
{
    const std::vector<QVariantList> antes = snapshot(m_ids[1]);
    const std::vector<qint64> contagens = counts();
    const QString pergunta = QStringLiteral("Deseja criar um novo dado copiando as informações do registro corrente?");
    conn.Close();
    for (const bool pasta : {false, true}) {
        SCOPED_TRACE(pasta ? "read-only folder" : "read-only file");
        // A folder that may not be written keeps the journal out, whatever the file allows: it is named.
        const QString motivo =
            pasta ? pastaSemGravacao(m_path)
                  : QStringLiteral("o arquivo do banco de dados \"%1\" só pode ser lido, não alterado").arg(m_path);
        const QString gravar = QStringLiteral("Não foi possível gravar o registro: %1. Nada foi gravado.").arg(motivo);
        const QString excluir = QStringLiteral("Não foi possível excluir o registro: %1. Nada foi excluído.").arg(motivo);
        {
            ReadOnlyPath ro((pasta ? dir.path() : m_path).toStdString());
            boxes->clear();
            open(m_ids[1]);
            QApplication::setActiveWindow(form.get());
            EXPECT_EQ(shown(), QString::number(m_ids[1]));
            EXPECT_EQ(ctl<QLineEdit>(1, 4535)->text(), QStringLiteral("Informante 2"));
            EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();

            type(1, 4516, QStringLiteral("Contato novo"));
            EXPECT_FALSE(form->OnSalvarRegistro());
            EXPECT_EQ(boxTexts(), QStringList{gravar});
            EXPECT_EQ(ctl<QLineEdit>(1, 4516)->text(), QStringLiteral("Contato novo"));

            boxes->clear();
            boxes->answer(fw::IDNO); // the unsaved edit is let go
            command(QStringLiteral("new"));
            EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Deseja salvar as alterações do registro atual?"), gravar}));

            // The edit is still on screen: let go again, then the copy is asked for.
            boxes->clear();
            boxes->answer(fw::IDNO);
            boxes->answer(fw::IDYES);
            command(QStringLiteral("duplicate"));
            EXPECT_EQ(boxTexts(),
                      (QStringList{QStringLiteral("Deseja salvar as alterações do registro atual?"), pergunta, gravar}));

            boxes->clear();
            boxes->answer(fw::IDYES);
            form->OnExcluirRegistro();
            EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Deseja excluir o registro corrente?"), excluir}));
            EXPECT_EQ(shown(), QString::number(m_ids[1]));
            form.reset();
        }
        conn.Open(m_connection);
        EXPECT_EQ(snapshot(m_ids[1]), antes);
        EXPECT_EQ(counts(), contagens);
        conn.Close();
    }
    conn.Open(m_connection);
}

// A save that brings a photo: the photo file is there and named by the record, or the save
// failed and the photo folder holds only what the rows name, the earlier photo as it was.
TEST_F(FormsDisk, ASaveWithAPhotoMeetingTheDiskLeavesNoPhotoWithoutItsRow)
{
    const fw::ModalDialogHook vista([](QDialog* d) { d->done(fw::IDOK); }); // the photo view
    // The database in a folder of its own, apart from the photos: the faults here are the
    // database's (the photo files' own are the photo routes' to prove).
    conn.Close();
    const QString dados = dir.filePath(QStringLiteral("Dados"));
    ASSERT_TRUE(QDir().mkpath(dados));
    ASSERT_TRUE(QFile::rename(m_path, dados + QStringLiteral("/QuoralBR.db")));
    m_path = dados + QStringLiteral("/QuoralBR.db");
    m_connection = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
    conn.Open(m_connection);
    const QString fonte = photo(QStringLiteral("fachada.png"), Qt::red);
    // The record's first photo, to be replaced by the save.
    open(m_ids[0]);
    tab(5);
    choose(1, photo(QStringLiteral("antiga.png"), Qt::blue));
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString nome = value(QStringLiteral("SELECT Foto1_Loc FROM TabAux_Vistoria WHERE Id = ?"), {linkOf(3, m_ids[0])})
                             .toString();
    ASSERT_FALSE(nome.isEmpty());
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray antiga = bytes(m_fotos + nome);
    bool salvo = false;
    int falhas = 0, n = 0;
    forEachDiskFault(
        dados.toStdString(),
        [&] {
            form.reset();
            for (const QString& f : QDir(m_fotos).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(m_fotos + f);
            QFile f(m_fotos + nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(antiga);
            f.close();
            conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = ? WHERE Id = ?"),
                         {nome, linkOf(3, m_ids[0])});
            reopen(m_ids[0]);
            tab(5);
            choose(1, fonte);
            // With a field of the inspection row, so the save writes the database too.
            ctl<QPlainTextEdit>(5, 4541)->setPlainText(QStringLiteral("Vistoria %1").arg(++n));
            boxes->clear();
        },
        [&](const DiskFaultRun&) { salvo = form->OnSalvarRegistro(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(integrity(), QStringLiteral("ok"));
            QStringList nomeadas;
            sql::Statement st = conn.prepare(QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM "
                                                            "TabAux_Vistoria"));
            while (st.step())
                for (int c = 0; c < 4; ++c)
                    if (st.columnText(c).size() > 1)
                        nomeadas << st.columnText(c);
            for (const QString& arquivo : QDir(m_fotos).entryList(QDir::Files | QDir::Hidden))
                EXPECT_TRUE(nomeadas.contains(arquivo)) << "a photo file no row names: " << arquivo.toStdString();
            if (run.at == 0) {
                EXPECT_TRUE(salvo) << boxTexts().join(u'\n').toStdString();
            }
            if (salvo) {
                // The new photo under a name of its own; the one it replaced is gone.
                const QString nova = value(QStringLiteral("SELECT Foto1_Loc FROM TabAux_Vistoria WHERE Id = ?"),
                                           {linkOf(3, m_ids[0])})
                                         .toString();
                EXPECT_NE(nova, nome);
                EXPECT_EQ(QImage(m_fotos + nova).pixelColor(0, 0), QColor(Qt::red));
                EXPECT_FALSE(QFile::exists(m_fotos + nome));
            } else {
                ++falhas;
                EXPECT_EQ(bytes(m_fotos + nome), antiga) << "the earlier photo is not as it was";
                toldOnce(QString::fromUtf8(kFalhaGravar));
            }
        });
    EXPECT_GT(falhas, 0);
}

} // namespace
