// A large workbook import while another user, a process of his own, works on the same database:
// the import makes its photos before its write transaction begins, so the other user saves
// meanwhile; its rows stay in memory until the commit, so the other user reads while they are
// written; and a commit kept out takes every photo of the workbook back with its rows.
#include "ExchangeSupport.h"

#include "db/PhotoStaging.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/LayoutExportacao.h"
#include "exchange/Tabelas.h"

#include "support/SharedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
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
        const QString folder = m_dir.filePath("planilhas");
        EXPECT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}),
                  0);
        const QString path = QDir(folder).filePath("grande.xlsx");
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        const int colunas = exchange::LastColumn(*exchange::LayoutOf(1));
        struct Celula {
            int coluna, tipo;
            double numero;
            std::string texto;
        };
        std::vector<Celula> linha;
        std::vector<int> fotos;
        for (const exchange::ExportCell& cell : exchange::BlocoVistoria().cells)
            if (cell.read == exchange::Read::Foto)
                fotos.push_back(exchange::LayoutOf(1)->colVistoria + cell.col);
        for (int c = 1; c <= colunas; ++c)
            if (const int tipo = ap->GetCellKind(6, c); tipo != CellEmpty && std::find(fotos.begin(), fotos.end(), c) == fotos.end())
                linha.push_back({c, tipo, tipo == CellText ? 0.0 : ap->GetReal(6, c), ap->GetText(6, c)});
        for (int r = 9; r < 6 + linhas; ++r)
            for (const Celula& c : linha) {
                if (c.tipo == CellText)
                    ap->PutText(r, c.coluna, c.texto);
                else
                    ap->PutReal(r, c.coluna, c.numero);
            }
        wb->Close();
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
    EXPECT_EQ(r.falhas[0], QStringLiteral("grande.xlsx, Apartamento: outro usuário ou programa está lendo o banco de dados "
                                          "\"%1\", e a gravação não pôde esperar que a leitura terminasse; tente de novo "
                                          "em alguns instantes")
                               .arg(QFileInfo(m_path).canonicalFilePath()));
    EXPECT_EQ(count("TAB_Apartamentos"), antes);
    EXPECT_EQ(arquivosFotos(), QStringList()) << "no photo of the workbook stays, none kept aside";
}

} // namespace
