// A large workbook import while another user, a process of his own, works on the same database:
// the import makes its photos before its write transaction begins, so the other user saves
// meanwhile; its rows stay in memory until the commit, so the other user reads while they are
// written; and a commit kept out takes every photo of the workbook back with its rows.
#include "ExchangeSupport.h"

#include "db/PhotoStaging.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/LayoutExportacao.h"
#include "exchange/Tabelas.h"

#include "support/ImportWorkbook.h"
#include "support/OtherCopy.h"
#include "support/ShareFaults.h"
#include "support/SharedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

class ImportShare : public ExchangeDb {
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("fotos")));
        m_fotos = m_dir.filePath("fotos") + u'/';
    }

    // A firm's workbook of `linhas` apartments: the fixture's first apartment row, repeated; the
    // fixture's three rows name photos beside it.
    QString planilha(int linhas)
    {
        const QString path = LargeImportWorkbook(*engine(), m_dir.filePath("planilhas"), linhas);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }

    ResultadoImportacao importar(const QString& path, std::function<void(int, int)> linha)
    {
        CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
        imp.onLinha = std::move(linha);
        conn.Close(); // the importer works on its own connection
        ResultadoImportacao r = imp.Importar(VerificarPlanilhas(*engine(), {path}));
        conn.Open(connectionString());
        return r;
    }

    QStringList arquivosFotos() const { return QDir(m_fotos).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The workbook at `path` with every apartment row (6 to 5 + linhas) naming a street and a
    // district that no list holds, and the first row's inspection remarked "recusar".
    QString comNomesNovos(const QString& path, int linhas)
    {
        const QString novo = QFileInfo(path).absoluteDir().filePath("nomes.xlsx");
        auto wb = engine()->Open(path.toStdString(), novo.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        for (int r = 6; r < 6 + linhas; ++r) {
            ap->PutText(r, 13, "Bairro Inédito");
            ap->PutText(r, 18, "Rua Inédita");
        }
        ap->PutText(6, exchange::LayoutOf(1)->colVistoria + 7, "recusar");
        wb->Close();
        return novo;
    }
    // The codes the addresses of the apartments after `depois` hold in a column.
    std::vector<qint64> codigos(const char* coluna, qint64 depois)
    {
        std::vector<qint64> out;
        sql::Statement st = conn.prepare(QStringLiteral("SELECT DISTINCT e.\"%1\" FROM TAB_Apartamentos a JOIN TabAux_Endereco e "
                                                        "ON e.Id = a.Id_Endereco WHERE a.Id > ?")
                                             .arg(QLatin1String(coluna)));
        st.bindInt(1, int(depois));
        while (st.step())
            out.push_back(st.columnInt(0));
        return out;
    }
    qint64 linhasDe(const char* tabela, const char* coluna, const char* texto)
    {
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(QLatin1String(tabela), QLatin1String(coluna)),
                           {QString::fromUtf8(texto)})
            .toLongLong();
    }

    QString m_fotos;
};

// Another user saves while the photos are made, and reads while the rows are written, to the last
// of 5 000 rows: more than SQLite's page cache holds by default, past which the import would take
// the exclusive lock before its commit and keep every reader out until its end.
TEST_F(ImportShare, AnotherUserSavesWhileThePhotosAreMadeAndReadsWhileTheRowsAreWritten)
{
    constexpr int kLinhas = 5000;
    const QString path = planilha(kLinhas);
    ChildProcess outro("outro_programa");
    ASSERT_EQ(outro.ask("open\t\t" + m_path.toStdString()), "delete");
    // He asks once and answers at once: locked or not, now.
    ASSERT_EQ(outro.ask("exec\tPRAGMA busy_timeout = 0"), "ok");
    const qint64 antes = count("TAB_Apartamentos");

    int passagem = 0; // 1: the photos are made, 2: the rows are written
    std::vector<std::string> gravadas, lidas;
    const ResultadoImportacao r = importar(path, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (linha != total - 1 && linha != total)
            return;
        if (passagem == 1)
            gravadas.push_back(outro.ask("exec\tUPDATE TabAux_Evento SET Nome_Informante = 'outro' WHERE Id = 1"));
        else
            lidas.push_back(outro.ask("value\tSELECT count(*) FROM TabAux_Vistoria"));
    });
    EXPECT_EQ(r.planilhasComFalha, 0) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(r.linhasImportadas, kLinhas);
    EXPECT_EQ(count("TAB_Apartamentos") - antes, kLinhas);
    EXPECT_EQ(gravadas, std::vector<std::string>{"ok"}) << "saved while the photos were made";
    // Read as it stood before the import: its rows are not there until the commit.
    const std::string vistorias = std::to_string(count("TabAux_Vistoria") - kLinhas);
    EXPECT_EQ(lidas, (std::vector<std::string>{vistorias, vistorias})) << "read at the last row and after it";
    // Every row's photo is in the folder under the name its row holds, and nothing else is.
    QStringList nomeadas = PhotoNamesOfAllRows(conn).values();
    nomeadas.sort();
    EXPECT_EQ(nomeadas.size(), 3);
    EXPECT_EQ(arquivosFotos(), nomeadas);
}

// The commit finds another user reading and cannot wait for him: the workbook fails saying so,
// nothing of it stays, and the photos made before its transaction and put in place inside it are
// gone from the photo folder with its rows.
TEST_F(ImportShare, ACommitKeptOutByAReaderTakesThePhotosBackWithTheRows)
{
    const QString path = planilha(20);
    ChildProcess outro("outro_programa");
    ASSERT_EQ(outro.ask("open\t\t" + m_path.toStdString()), "delete");
    const qint64 antes = count("TAB_Apartamentos");
    sql::setBusyTimeout(50);
    int passagem = 0;
    std::string lendo;
    const ResultadoImportacao r = importar(path, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        // Once the rows are written, he begins a read he holds: the commit waits for him.
        if (passagem == 2 && linha == total)
            lendo = outro.ask("exec\tBEGIN; SELECT count(*) FROM TabAux_UF;");
    });
    sql::setBusyTimeout(3000);
    EXPECT_EQ(lendo, "ok");
    EXPECT_EQ(outro.ask("exec\tCOMMIT"), "ok");
    EXPECT_EQ(r.linhasImportadas, 0);
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_EQ(r.falhas[0], QStringLiteral("grande.xlsx: outro usuário ou programa está lendo o banco de dados "
                                          "\"%1\", e a gravação não pôde esperar que a leitura terminasse; tente de novo "
                                          "em alguns instantes")
                               .arg(QFileInfo(m_path).canonicalFilePath()));
    EXPECT_EQ(count("TAB_Apartamentos"), antes);
    EXPECT_EQ(arquivosFotos(), QStringList()) << "no photo of the workbook stays, none kept aside";
}

// Texts no list holds are matched while the workbook is read and added as its rows are written:
// every row names the one row of each text. The first row adds the district and is refused after
// (its inspection): the district goes back with it, and the next row adds it again. Another user
// adds the street after the first row was read and before the rows are written: the import takes
// his row, and makes no second.
TEST_F(ImportShare, TextsNewToAListAreAddedOnceForTheWholeWorkbook)
{
    constexpr int kLinhas = 6;
    const QString path = comNomesNovos(planilha(kLinhas), kLinhas);
    conn.execute("CREATE TRIGGER recusa BEFORE INSERT ON TabAux_Vistoria WHEN NEW.Observacoes = 'recusar' "
                 "BEGIN SELECT RAISE(ABORT, 'vistoria recusada'); END");
    ChildProcess outro("outro_programa");
    ASSERT_EQ(outro.ask("open\t\t" + m_path.toStdString()), "delete");
    const qint64 ultimo = conn.scalar("SELECT MAX(Id) FROM TAB_Apartamentos").toLongLong();
    int passagem = 0;
    std::string gravou;
    const ResultadoImportacao r = importar(path, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (passagem == 1 && linha == total - 1)
            gravou = outro.ask("exec\tINSERT INTO TabAux_Logradouro (Logradouro) VALUES ('Rua Inédita')");
    });
    EXPECT_EQ(gravou, "ok");
    EXPECT_EQ(r.planilhasComFalha, 0) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(r.linhasImportadas, kLinhas - 1);
    EXPECT_EQ(r.linhasIgnoradas, 1);
    ASSERT_EQ(linhasDe("TabAux_Logradouro", "Logradouro", "Rua Inédita"), 1);
    ASSERT_EQ(linhasDe("TabAux_Bairros", "Bairro", "Bairro Inédito"), 1);
    EXPECT_EQ(codigos("Logradouro_Nome", ultimo),
              std::vector<qint64>{conn.scalar("SELECT Id FROM TabAux_Logradouro WHERE Logradouro = 'Rua Inédita'").toLongLong()});
    EXPECT_EQ(codigos("Bairro", ultimo),
              std::vector<qint64>{conn.scalar("SELECT Id FROM TabAux_Bairros WHERE Bairro = 'Bairro Inédito'").toLongLong()});
}

// A workbook stopped once its rows are written leaves nothing: no row, and no text it added to a
// list.
TEST_F(ImportShare, AStopAfterTheRowsTakesTheNewTextsBackWithThem)
{
    constexpr int kLinhas = 4;
    const QString path = comNomesNovos(planilha(kLinhas), kLinhas);
    const qint64 antes = count("TAB_Apartamentos"), enderecos = count("TabAux_Endereco");
    std::atomic<bool> parar{false};
    int passagem = 0;
    CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
    imp.stop = &parar;
    imp.onLinha = [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (passagem == 2 && linha == total)
            parar = true;
    };
    conn.Close();
    const ResultadoImportacao r = imp.Importar(VerificarPlanilhas(*engine(), {path}));
    conn.Open(connectionString());
    EXPECT_TRUE(r.cancelada);
    EXPECT_EQ(r.linhasImportadas, 0);
    EXPECT_EQ(count("TAB_Apartamentos"), antes);
    EXPECT_EQ(count("TabAux_Endereco"), enderecos);
    EXPECT_EQ(linhasDe("TabAux_Logradouro", "Logradouro", "Rua Inédita"), 0);
    EXPECT_EQ(linhasDe("TabAux_Bairros", "Bairro", "Bairro Inédito"), 0);
}

// Another user deletes a text of a list while the workbook is read, after the import matched its
// rows to it: the rows name no deleted row. A list that takes new texts gets the text again, once;
// from any other, the workbook is refused, naming the text and the sheet, and writes nothing.
TEST_F(ImportShare, AListTextDeletedWhileTheWorkbookIsReadIsMatchedAgainWhereTheRowsAreWritten)
{
    constexpr int kLinhas = 4;
    const QString path = comNomesNovos(planilha(kLinhas), kLinhas);
    ChildProcess outro("outro_programa");
    ASSERT_EQ(outro.ask("open\t\t" + m_path.toStdString()), "delete");
    // The district is known before the import, and no record names it.
    conn.execute("INSERT INTO TabAux_Bairros (Bairro) VALUES ('Bairro Inédito')");
    const qint64 ultimo = conn.scalar("SELECT MAX(Id) FROM TAB_Apartamentos").toLongLong();
    int passagem = 0;
    std::string apagou;
    ResultadoImportacao r = importar(path, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (passagem == 1 && linha == total - 1)
            apagou = outro.ask("exec\tDELETE FROM TabAux_Bairros WHERE Bairro = 'Bairro Inédito'");
    });
    EXPECT_EQ(apagou, "ok");
    EXPECT_EQ(r.planilhasComFalha, 0) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(r.linhasImportadas, kLinhas);
    ASSERT_EQ(linhasDe("TabAux_Bairros", "Bairro", "Bairro Inédito"), 1);
    const qint64 novo = conn.scalar("SELECT Id FROM TabAux_Bairros WHERE Bairro = 'Bairro Inédito'").toLongLong();
    EXPECT_EQ(codigos("Bairro", ultimo), std::vector<qint64>{novo});

    // A list that takes no new text: the plot's shape.
    const QString forma = QFileInfo(path).absoluteDir().filePath("forma.xlsx");
    {
        auto wb = engine()->Open(path.toStdString(), forma.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        for (int linha = 6; linha < 6 + kLinhas; ++linha)
            ap->PutText(linha, exchange::LayoutOf(1)->colLaudo + 28, "Triangular");
        wb->Close();
    }
    const qint64 antes = count("TAB_Apartamentos");
    passagem = 0;
    apagou.clear();
    r = importar(forma, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (passagem == 1 && linha == total - 1)
            apagou = outro.ask("exec\tDELETE FROM TabAux_Forma_Aproximada WHERE Forma = 'Triangular'");
    });
    EXPECT_EQ(apagou, "ok");
    EXPECT_EQ(r.linhasImportadas, 0);
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_EQ(r.falhas[0], QStringLiteral("forma.xlsx, Apartamento: o texto \"Triangular\" da lista TabAux_Forma_Aproximada foi "
                                          "excluído por outro usuário ou programa enquanto a planilha era lida"));
    EXPECT_EQ(count("TAB_Apartamentos"), antes);
}

// Another copy of the program, a process of its own, is killed at each step of an import with
// photos: the database holds all of the workbook's rows or none, no file is under a name that no row
// names, and the next import goes through whole and gives the photos the rows name their names.
TEST_F(ImportShare, AnImportKilledAtAnyStepLeavesRowsAndPhotosWholeForTheNextImport)
{
    // The fixture's three rows, each with a photo.
    const QString path = planilha(3);
    const QString journal = QFileInfo(m_path).fileName() + QStringLiteral("-journal");
    struct Case {
        const char* step;
        QString onShare;
        const char* stopAt;
        bool committed;
    };
    const Case cases[] = {
        {"the photos written ahead", QStringLiteral("/fotos/"), "fsync:1", false},
        {"the photos beside their names, in the transaction", QStringLiteral("/fotos/"), "rename:2", false},
        {"the commit", journal, "fsync:1", false},
        {"committed, the photos not named yet", QStringLiteral("/fotos/"), "rename:4", true},
        {"committed, one photo named", QStringLiteral("/fotos/"), "rename:5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const qint64 antes = count("TAB_Apartamentos");
        ShareFaults faults;
        faults.files = {c.onShare.toStdString()};
        faults.stopAt = c.stopAt;
        {
            OtherCopy killed({"import", m_path.toStdString(), m_fotos.toStdString(), path.toStdString()}, faults.environment());
            ASSERT_TRUE(killed.waitStopped()) << "the import ended first: " << killed.rest();
            killed.kill();
            killed.wait();
        }
        EXPECT_EQ(count("TAB_Apartamentos"), antes + (c.committed ? 3 : 0));
        // No file under a name no row names; a row's photo may wait under a private name.
        const QSet<QString> nomeadas = PhotoNamesOfAllRows(conn);
        for (const QString& f : arquivosFotos())
            EXPECT_TRUE(f.startsWith(u'.') || nomeadas.contains(f)) << f.toStdString();

        const ResultadoImportacao r = importar(path, {});
        EXPECT_EQ(r.linhasImportadas, 3);
        EXPECT_EQ(r.planilhasComFalha, 0) << r.falhas.join(u'\n').toStdString();
        EXPECT_EQ(count("TAB_Apartamentos"), antes + (c.committed ? 6 : 3));
        // The folder holds the files the rows name, each once, and nothing else but the killed
        // copy's private files for names no row names.
        QStringList nomes = PhotoNamesOfAllRows(conn).values();
        nomes.sort();
        QStringList arquivos = arquivosFotos();
        arquivos.removeIf([&](const QString& f) {
            const qsizetype fim = f.lastIndexOf(QLatin1String(".quoral-"));
            return f.startsWith(u'.') && fim > 1 && !nomes.contains(f.mid(1, fim - 1));
        });
        EXPECT_EQ(arquivos, nomes);
    }
}

} // namespace
