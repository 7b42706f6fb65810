// The lookup editors on the disk as it is: a row dialog's save and a grid's deletion meet a full
// or failing disk at each of their writes, and a database the user may only read. Each stores
// the row whole or not at all, says a failure once naming the database file, and the grid and
// its recordset go on: the same command works once the disk answers.
#include "RowDialogFixture.h"

#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"

#include <optional>

namespace gridtest {

namespace {

class GridsDisk : public RowDialogTest {
protected:
    int bairros(const QString& nome)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros WHERE Bairro = ?"), {nome}).toInt();
    }
    QString integrity() { return scalar(QStringLiteral("PRAGMA integrity_check")).toString(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& c : boxes->calls())
            out << c.text;
        return out;
    }
    // The dialog adding a neighbourhood (row 0) or renaming the one of a grid row, on the
    // recordset it is given, as the address editor runs it; true when it closed having stored.
    bool save(const std::shared_ptr<sql::Recordset>& rs, int row, const QString& nome)
    {
        ::CDialEdit dlg;
        dlg.m_nTable = 2;
        dlg.m_pRecordset = rs;
        dlg.m_nMode = row > 0 ? 0 : 2;
        dlg.m_strCodigo = row > 0 ? VariantToString(rs->value(QStringLiteral("Id"))) : QStringLiteral("Auto Numeração");
        dlg.m_cbUF.SetStringBox(&states, QString());
        return run(dlg, [&] {
                   type(&dlg, 1005, nome);
                   clickSave(&dlg);
               })
            == fw::IDOK;
    }
    // A failure said once, naming the database file.
    void toldOnce(const QStringList& t, const QString& start)
    {
        ASSERT_EQ(t.size(), 1) << t.join(u'\n').toStdString();
        EXPECT_TRUE(t[0].startsWith(start)) << t[0].toStdString();
        EXPECT_TRUE(t[0].contains(m_path)) << t[0].toStdString();
    }
};

// Adding and renaming a neighbourhood through its dialog.
TEST_F(GridsDisk, ARowDialogMeetingTheDiskStoresTheRowWholeOrNotAtAll)
{
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row ? "renaming" : "adding");
        int n = 0, falhas = 0;
        QString nome;
        int antes = 0;
        bool salvo = false;
        forEachDiskFault(
            dir.path().toStdString(),
            [&] {
                open(QStringLiteral("TabAux_Bairros"), row);
                nome = QStringLiteral("Vila do Disco %1.%2").arg(row).arg(++n);
                antes = scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt();
                boxes->clear();
            },
            [&](const DiskFaultRun&) { salvo = save(grid->m_pRecordset, row, nome); },
            [&](const DiskFaultRun& run) {
                SCOPED_TRACE(run.what);
                EXPECT_EQ(integrity(), QStringLiteral("ok"));
                const int depois = scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt();
                EXPECT_EQ(depois, antes + (salvo && row == 0 ? 1 : 0));
                EXPECT_EQ(bairros(nome), salvo ? 1 : 0);
                if (salvo) {
                    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'\n').toStdString();
                } else {
                    ++falhas;
                    toldOnce(texts(), QStringLiteral("Não foi possível gravar o registro: "));
                    // The same recordset takes the same row once the disk answers.
                    if (row > 0)
                        grid->SelectRow(row);
                    boxes->clear();
                    EXPECT_TRUE(save(grid->m_pRecordset, row, nome)) << texts().join(u'\n').toStdString();
                    EXPECT_EQ(bairros(nome), 1);
                }
            });
        EXPECT_GT(falhas, 0);
    }
}

// Deleting a neighbourhood from the grid.
TEST_F(GridsDisk, AGridDeletionMeetingTheDiskDeletesTheRowOrNothing)
{
    int n = 0, falhas = 0;
    QString nome, id;
    bool apagou = false;
    forEachDiskFault(
        dir.path().toStdString(),
        [&] {
            nome = QStringLiteral("Apagar %1").arg(++n);
            conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Bairro) VALUES (?)"), {nome});
            id = QString::number(conn.lastInsertId());
            open(QStringLiteral("TabAux_Bairros"));
            grid->SelectLastRow();
            ASSERT_EQ(cell(*grid, grid->GetCurrentRow(), 0), id);
            boxes->clear();
            boxes->answer(fw::IDYES);
        },
        [&](const DiskFaultRun&) { apagou = grid->DeleteCurrentRow(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(integrity(), QStringLiteral("ok"));
            EXPECT_EQ(bairros(nome), apagou ? 0 : 1);
            QStringList t = texts();
            t.removeFirst(); // the question
            if (apagou) {
                EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
            } else {
                ++falhas;
                toldOnce(t, QStringLiteral("Não foi possível excluir o registro: "));
                // Still shown, and deleted by the same command once the disk answers.
                grid->SelectLastRow();
                ASSERT_EQ(cell(*grid, grid->GetCurrentRow(), 0), id);
                boxes->answer(fw::IDYES);
                EXPECT_TRUE(grid->DeleteCurrentRow());
                EXPECT_EQ(bairros(nome), 0);
            }
        });
    EXPECT_GT(falhas, 0);
}

// A database the user may only read (the file, or its folder): the grid lists its rows, and a
// dialog's save and a deletion each say once that the file can only be read.
TEST_F(GridsDisk, OnAReadOnlyDatabaseTheEditorsListAndEachWriteSaysSoOnce)
{
    const int antes = scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt();
    const QString cs = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
    conn.Close();
    for (const bool pasta : {false, true}) {
        SCOPED_TRACE(pasta ? "read-only folder" : "read-only file");
        // A folder that may not be written keeps the journal out, whatever the file allows: it is named.
        const QString clausula =
            pasta ? pastaSemGravacao(m_path)
                  : QStringLiteral("o arquivo do banco de dados \"%1\" só pode ser lido, não alterado").arg(m_path);
        {
            ReadOnlyPath ro((pasta ? dir.path() : m_path).toStdString());
            conn.Open(cs);
            open(QStringLiteral("TabAux_Bairros"), 2);
            EXPECT_EQ(grid->GetRowCount(), antes + 1);
            boxes->clear();
            EXPECT_FALSE(save(grid->m_pRecordset, 2, QStringLiteral("Outro nome")));
            EXPECT_EQ(texts(), QStringList{QStringLiteral("Não foi possível gravar o registro: %1. Nada foi gravado.")
                                               .arg(clausula)});
            boxes->clear();
            boxes->answer(fw::IDYES);
            EXPECT_FALSE(grid->DeleteCurrentRow());
            EXPECT_EQ(texts(), (QStringList{QStringLiteral("Deseje realmente excluir?"),
                                            QStringLiteral("Não foi possível excluir o registro: %1. Nada foi excluído.")
                                                .arg(clausula)}));
            grid.reset();
            conn.Close();
        }
        conn.Open(cs);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt(), antes);
        EXPECT_EQ(bairros(QStringLiteral("Outro nome")), 0);
        conn.Close();
    }
    conn.Open(cs);
}

} // namespace

} // namespace gridtest
