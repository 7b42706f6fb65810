// The workbook import: the header check, the import of workbooks written by openpyxl and by the
// export (the round trip), rows rolled back whole, refused photos and the stop.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"
#include "exchange/ImportadorPlanilhas.h"
#include "reports/form/FrmUP.h"
#include "exchange/Tabelas.h"

#include "platform/threads/Stop.h"
#include "support/OtherProgram.h"
#include "support/Prazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <atomic>

#include <unistd.h>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

class ExchangeImport : public ExchangeDb {
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("fotos")));
        m_fotos = m_dir.filePath("fotos") + u'/';
    }

    QString fixtures()
    {
        const QString folder = m_dir.filePath("planilhas/w");
        const int rc = QProcess::execute("/usr/bin/python3",
                                         {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder});
        EXPECT_EQ(rc, 0);
        return folder;
    }

    ResultadoImportacao importar(const QStringList& paths, QStringList* log = nullptr,
                                 const std::atomic<bool>* stop = nullptr, std::function<void(int, int)> linha = {},
                                 std::function<void(const QString&)> logado = {})
    {
        auto planilhas = VerificarPlanilhas(*engine(), paths);
        CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
        imp.stop = stop;
        imp.onLinha = std::move(linha);
        imp.onLog = [log, logado](const QString& line) {
            if (log)
                *log << line;
            if (logado)
                logado(line);
        };
        conn.Close(); // the importer works on its own connection
        ResultadoImportacao r = imp.Importar(planilhas);
        conn.Open(connectionString());
        return r;
    }

    QVariant campo(const QString& sql, const QVariantList& params = {}) { return conn.scalar(sql, params); }

    // The files of the photo folder (hidden ones too) and the names the inspection rows hold.
    QStringList arquivosFotos() const
    {
        QStringList names = QDir(m_fotos).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QStringList fotosNomeadas()
    {
        QStringList names;
        sql::Statement st = conn.prepare("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria");
        while (st.step())
            for (int c = 0; c < 4; ++c)
                if (!st.isNull(c) && !st.columnText(c).isEmpty())
                    names << st.columnText(c);
        names.sort();
        return names;
    }

    QString m_fotos;
};

TEST(ExchangeImportText, FileKinds)
{
    EXPECT_EQ(TipoArquivo("/a/B.XLSX"), 1);
    EXPECT_EQ(TipoArquivo("/a/b.xls"), 0);
    EXPECT_EQ(TipoArquivo("/a/b.ods"), 2);
    EXPECT_EQ(TipoArquivo("/a/semponto"), 3);
    EXPECT_EQ(NomeArquivo("/a/B.XLSX"), "B.XLSX");
    EXPECT_TRUE(VersaoAceita("DORAR", "1.0.0.1"));
    EXPECT_FALSE(VersaoAceita("Quoral", "1.0.0.2"));
    EXPECT_FALSE(VersaoAceita("quoral", "1.0.0.1"));
}

// The layout flags for the typical workbooks (each with "Header" and "Empresa" unless said).
TEST(ExchangeImportHeader, LayoutFlagTable)
{
    struct Caso {
        const char* name;
        std::vector<const char*> sheets;
        const char* marker;
        bool proprio;
        bool unidades;
    };
    const Caso casos[] = {
        {"own", {"Versão", "Header", "Empresa", "Apartamento"}, "Outro", true, false},
        {"units", {"Versao", "Header", "Empresa", "Uni_Predio"}, "ZEZAR", false, true},
        {"both", {"Versão", "Versao", "Header", "Empresa", "Apartamento"}, "Quoral", true, true},
        {"own+units sheet", {"Versão", "Header", "Empresa", "Uni_Predio"}, "Quoral", true, false},
        {"own+units sheet, other marker", {"Versão", "Header", "Empresa", "Uni_Predio"}, "X", false, false},
        {"own, no company", {"Versão", "Header"}, "Quoral", true, false},
        {"units, no company", {"Versao", "Header"}, "ZEZAR", false, true},
        {"no version", {"Header", "Empresa", "Apartamento"}, "", false, false},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".xlsx");
        {
            auto wb = engine()->Create(path.toStdString());
            for (const char* s : c.sheets) {
                auto ws = wb->AddWorksheet(s);
                if (QString::fromUtf8(s).startsWith("Vers")) {
                    ws->PutInteger(1, 2, 1);
                    ws->PutInteger(1, 3, 0);
                    ws->PutInteger(1, 4, 0);
                    ws->PutInteger(1, 5, 1);
                    ws->PutText(3, 2, c.marker);
                }
                if (QString::fromUtf8(s) == "Header")
                    ws->PutInteger(1, 2, 7);
            }
            wb->Close();
        }
        const auto recs = VerificarPlanilhas(*engine(), {path});
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].m_bFormatoProprio, c.proprio);
        EXPECT_EQ(recs[0].m_bFormatoUnidades, c.unidades);
        EXPECT_EQ(recs[0].m_nApartamentosHeader, 7);
        if (!QString::fromUtf8(c.marker).isEmpty()) {
            EXPECT_EQ(recs[0].m_strVersao, "1.0.0.1");
        }
    }
}

TEST_F(ExchangeImport, HeaderCheckOfTheFixtures)
{
    const QString folder = fixtures();
    QFile(QDir(folder).filePath("lista.ods")).open(QIODevice::WriteOnly);
    const QStringList paths = {folder + "/own.xlsx",   folder + "/units.xlsx", folder + "/marker.xlsx",
                               folder + "/noheader.xlsx", folder + "/terreno.xlsx", folder + "/lista.ods"};
    const auto recs = VerificarPlanilhas(*engine(), paths);
    ASSERT_EQ(recs.size(), 6u);
    const auto& own = recs[0];
    EXPECT_TRUE(own.m_bImportar);
    EXPECT_TRUE(own.m_bFormatoProprio);
    EXPECT_EQ(own.m_strSoftware, "Quoral");
    EXPECT_EQ(own.m_strEmpresa, "Imobiliária Planilha");
    EXPECT_EQ(own.m_strCNPJ, "12345678000199");
    EXPECT_EQ(own.m_nApartamentos, 4);
    EXPECT_EQ(own.m_nApartamentosHeader, 2);
    EXPECT_EQ(own.m_nCasas, 1);
    EXPECT_EQ(own.m_nLotes, 1);
    EXPECT_TRUE(recs[1].m_bImportar);
    EXPECT_TRUE(recs[1].m_bFormatoUnidades);
    EXPECT_FALSE(recs[1].m_bFormatoProprio);
    EXPECT_FALSE(recs[2].m_bImportar); // "quoral"
    EXPECT_TRUE(recs[3].m_bImportar);  // accepted, but no counts without "Header"
    EXPECT_EQ(recs[3].m_nApartamentos, 0);
    EXPECT_EQ(recs[3].m_strEmpresa, "");
    EXPECT_EQ(recs[4].m_nLotes, 1);    // plots sheet named "Terreno"
    EXPECT_EQ(recs[5].m_nTipoArquivo, 2);
    EXPECT_FALSE(recs[5].m_bImportar);
    EXPECT_EQ(recs[5].m_strVersao, "");
}

TEST_F(ExchangeImport, ImportsFixtureRowsWithLinksPhotosAndLog)
{
    const QString folder = fixtures();
    const qint64 apBefore = count("TAB_Apartamentos");
    const qint64 maxAp = campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
    QStringList log;
    const ResultadoImportacao r =
        importar({folder + "/own.xlsx", folder + "/units.xlsx", folder + "/marker.xlsx", folder + "/terreno.xlsx"}, &log);
    EXPECT_EQ(r.planilhasComFalha, 1) << log.join('\n').toStdString(); // marker.xlsx
    // own: 3 apartments (row 8 empty), a house, a plot; units: the one row flagged 1; terreno: 5 more.
    EXPECT_EQ(r.linhasImportadas, 5 + 1 + 5);
    EXPECT_EQ(r.linhasIgnoradas, 1 + 2 + 1);
    EXPECT_EQ(count("TAB_Apartamentos") - apBefore, 3 + 1 + 3);
    EXPECT_EQ(r.cnpj, "12345678000199");

    const QVariant idAp = campo("SELECT MIN(Id) FROM TAB_Apartamentos WHERE Id > ?", {maxAp});
    auto ap = [&](const QString& col) { return campo(QString("SELECT %1 FROM TAB_Apartamentos WHERE Id = ?").arg(col), {idAp}); };
    EXPECT_EQ(ap("Qtd_Elevadores_Prd").toInt(), 3);
    EXPECT_DOUBLE_EQ(ap("Idade_Estimada_Prd").toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(ap("Area_Privativa_Coberta_Un").toDouble(), 80.25);
    const QVariant end = ap("Id_Endereco"), evt = ap("Id_Evento"), cond = ap("Id_Condominio");
    const QVariant vist = ap("Id_Vistoria"), laudo = ap("Id_Laudo");
    EXPECT_EQ(campo("SELECT LatitudeG FROM TabAux_Endereco WHERE Id = ?", {end}).toInt(), 23);
    EXPECT_DOUBLE_EQ(campo("SELECT LatitudeS FROM TabAux_Endereco WHERE Id = ?", {end}).toDouble(), 15.5);
    EXPECT_EQ(campo("SELECT Municipio FROM TabAux_Endereco WHERE Id = ?", {end}).toInt(), 1);
    EXPECT_EQ(campo("SELECT CEP FROM TabAux_Endereco WHERE Id = ?", {end}).toString(), "69900000");
    EXPECT_EQ(campo("SELECT b.Bairro FROM TabAux_Endereco e JOIN TabAux_Bairros b ON b.Id = e.Bairro WHERE e.Id = ?", {end})
                  .toString(),
              "Bairro Planilha 1");
    EXPECT_DOUBLE_EQ(campo("SELECT Preco_total FROM TabAux_Evento WHERE Id = ?", {evt}).toDouble(), 1234.5);
    EXPECT_EQ(campo("SELECT Data_Evento FROM TabAux_Evento WHERE Id = ?", {evt}).toString(), "2014-03-05 00:00:00");
    EXPECT_EQ(campo("SELECT Data_Coleta FROM TabAux_Evento WHERE Id = ?", {evt}).toString(), "2014-03-06 10:30:00");
    EXPECT_DOUBLE_EQ(campo("SELECT Localizacao_Cond FROM TabAux_Condominio WHERE Id = ?", {cond}).toDouble(), 2.5);
    EXPECT_NE(campo("SELECT Eq_Piscina_Cond FROM TabAux_Condominio WHERE Id = ?", {cond}).toInt(), 0);
    EXPECT_EQ(campo("SELECT Observacoes FROM TabAux_Vistoria WHERE Id = ?", {vist}).toString(), "obs 1");
    const QString foto = QString("%1_Apto_F1.png").arg(idAp.toInt());
    EXPECT_EQ(campo("SELECT Foto1_Loc FROM TabAux_Vistoria WHERE Id = ?", {vist}).toString(), foto);
    EXPECT_TRUE(QFile::exists(m_fotos + foto));
    EXPECT_EQ(campo("SELECT Foto2_Loc FROM TabAux_Vistoria WHERE Id = ?", {vist}).toString(), "");
    EXPECT_EQ(campo("SELECT Foto3_Loc FROM TabAux_Vistoria WHERE Id = ?", {vist}).toString(), "");
    EXPECT_EQ(campo("SELECT Ordem_Servico FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo}).toString(), "OS-1");
    EXPECT_EQ(campo("SELECT Data_Avaliacao FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo}).toString(),
              "2014-03-05 00:00:00");
    EXPECT_DOUBLE_EQ(campo("SELECT Valor_Avaliacao FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo}).toDouble(), 250000.0);
    const QVariant rtId = campo("SELECT Nome_RT FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo});
    EXPECT_EQ(campo("SELECT CPF FROM TabAux_Profissionais WHERE Id = ?", {rtId}).toString(), "99988877766");
    EXPECT_EQ(campo("SELECT Nome_RL FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo}).toInt(), 0); // no name

    // The second row's date came as "05.03.2014"; the fourth's was no date and was logged.
    const QVariant evt2 = campo("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?", {idAp.toInt() + 1});
    EXPECT_EQ(campo("SELECT Data_Evento FROM TabAux_Evento WHERE Id = ?", {evt2}).toString(), "2014-03-05 00:00:00");
    const QString all = log.join('\n');
    EXPECT_TRUE(all.contains("não é data")) << all.toStdString();
    EXPECT_EQ(all.count("recusada"), 2 * 2) << all.toStdString(); // "../x.jpg" and "/etc/hostname", own and terreno
    EXPECT_TRUE(all.contains("Header indica 2")) << all.toStdString();

    // Houses keep the parking value as it stands; plots read from "Lote" and from "Terreno".
    EXPECT_EQ(campo("SELECT Estacionamento_Un FROM TAB_Casas ORDER BY Id DESC LIMIT 1").toInt(), -1);
    EXPECT_NE(campo("SELECT Eq_Churrasqueira_Un FROM TAB_Casas ORDER BY Id DESC LIMIT 1").toInt(), 0);
    EXPECT_DOUBLE_EQ(campo("SELECT Area_Total FROM TAB_Terrenos ORDER BY Id DESC LIMIT 1").toDouble(), 360.5);
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TAB_Terrenos WHERE Area_Total = 360.5").toInt(), 2);
}

// Files that cannot be read as workbooks (random bytes named .xlsx or .xls, a zip that holds
// no workbook, a text file) count as failed, each with its file name and reason; the workbook
// among them is still imported.
TEST_F(ExchangeImport, FilesThatAreNoWorkbooksCountAsFailedWithTheirReason)
{
    const QString folder = fixtures();
    auto escrever = [&](const QString& nome, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray lixo(2048, Qt::Uninitialized);
    for (int i = 0; i < lixo.size(); ++i)
        lixo[i] = char((i * 7919 + 13) % 251);
    const QString zip = QDir(folder).filePath("falso.xlsx");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                                                           "z.writestr('leia-me.txt', 'nada'); z.close()",
                                                     zip}),
              0);
    const QStringList nomes = {"aleatorio.xlsx", "falso.xlsx", "aleatorio.xls", "notas.txt"};
    const QStringList paths = {escrever("aleatorio.xlsx", lixo), zip, escrever("aleatorio.xls", lixo),
                               escrever("notas.txt", "texto"), folder + "/own.xlsx"};
    const auto recs = VerificarPlanilhas(*engine(), paths);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(recs[size_t(i)].m_bImportar) << nomes[i].toStdString();
        EXPECT_FALSE(recs[size_t(i)].m_strErro.isEmpty()) << nomes[i].toStdString();
    }
    EXPECT_TRUE(recs[4].m_strErro.isEmpty());
    QStringList log;
    const ResultadoImportacao r = importar(paths, &log);
    EXPECT_EQ(r.planilhasComFalha, 4);
    ASSERT_EQ(r.falhas.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(r.falhas[i].startsWith(nomes[i] + ": ")) << r.falhas[i].toStdString();
    EXPECT_TRUE(r.falhas[0].contains("não foi possível ler o arquivo como planilha: ")) << r.falhas[0].toStdString();
    EXPECT_TRUE(r.falhas[3].contains("não é uma planilha")) << r.falhas[3].toStdString();
    EXPECT_EQ(r.linhasImportadas, 5);
}

// A row that cannot be written leaves nothing behind and is logged; a stop rolls back the workbook.
TEST_F(ExchangeImport, FailingRowRolledBackAndStopRollsBackWorkbook)
{
    const QString folder = fixtures();
    conn.execute("CREATE TRIGGER recusa BEFORE INSERT ON TabAux_Vistoria WHEN NEW.Observacoes = 'obs 2' "
                 "BEGIN SELECT RAISE(ABORT, 'vistoria recusada'); END");
    const qint64 enderecos = count("TabAux_Endereco"), laudos = count("TabAux_Laudo_Avaliacao");
    const qint64 aps = count("TAB_Apartamentos");
    const qint64 maxAp = campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
    QStringList log;
    const ResultadoImportacao r = importar({folder + "/own.xlsx"}, &log);
    EXPECT_EQ(r.linhasImportadas, 4);
    EXPECT_EQ(r.linhasIgnoradas, 2);
    EXPECT_EQ(count("TAB_Apartamentos") - aps, 2);
    EXPECT_EQ(count("TabAux_Endereco") - enderecos, 4);
    EXPECT_EQ(count("TabAux_Laudo_Avaliacao") - laudos, 4);
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Evento WHERE Nome_Informante = 'Informante 2'").toInt(), 0);
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TAB_Apartamentos WHERE Id_Vistoria <= 0 AND Id > ?", {maxAp}).toInt(), 0);
    EXPECT_TRUE(log.join('\n').contains("own.xlsx, Apartamento, linha 7")) << log.join('\n').toStdString();

    std::atomic<bool> stop{true};
    const ResultadoImportacao parado = importar({folder + "/units.xlsx"}, nullptr, &stop);
    EXPECT_TRUE(parado.cancelada);
    EXPECT_EQ(parado.linhasImportadas, 0);
    EXPECT_EQ(count("TAB_Apartamentos") - aps, 2);
}

// Another user's write holds the file: the workbook is not imported, its reason says in Portuguese
// that another user is writing, and the same import then goes through.
TEST_F(ExchangeImport, ABusyDatabaseFailsTheWorkbookForNowWithItsReason)
{
    sql::setBusyTimeout(20);
    const QString folder = fixtures();
    const qint64 aps = count("TAB_Apartamentos");
    OtherProgram other(m_path);
    other.lock();
    const ResultadoImportacao r = importar({folder + "/own.xlsx"});
    other.unlock();
    EXPECT_EQ(r.planilhasComFalha, 1);
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_EQ(r.falhas[0], QStringLiteral("own.xlsx: outro usuário ou programa está gravando no banco de dados "
                                          "\"%1\" neste momento; tente de novo em alguns instantes")
                               .arg(QFileInfo(m_path).canonicalFilePath()));
    EXPECT_EQ(count("TAB_Apartamentos"), aps);
    const ResultadoImportacao again = importar({folder + "/own.xlsx"});
    EXPECT_EQ(again.planilhasComFalha, 0);
    EXPECT_GT(count("TAB_Apartamentos"), aps);
    sql::setBusyTimeout(3000);
}

// Workbooks that yield no table fail, each with its reason: another layout's marker, a layout the
// import does not take (the Fidora export), an export of an empty list.
TEST_F(ExchangeImport, WorkbooksThatYieldNoTableFailWithTheirReason)
{
    const QString folder = fixtures();
    const DadosEmpresa empresa{"Avalia Ltda", "Avalia", "CREA-1", 3, 2026};
    const int casa = int(inserir(conn, "TAB_Casas", {{"Area_Total_Un", 100.0}}));
    const QString fidora = m_dir.filePath("fidora.xlsx"), vazia = m_dir.filePath("vazia.xlsx");
    ASSERT_TRUE(CExportarExcel(engine(), empresa, false).Exportar(fidora, 2, {casa}, connectionString()));
    ASSERT_TRUE(CExportarExcel(engine(), empresa, true).Exportar(vazia, 2, {}, connectionString()));
    QStringList log;
    const ResultadoImportacao r = importar({folder + "/marker.xlsx", fidora, vazia, folder + "/terreno.xlsx"}, &log);
    EXPECT_EQ(r.planilhasComFalha, 3);
    EXPECT_EQ(r.linhasImportadas, 5);
    ASSERT_EQ(r.falhas.size(), 3) << r.falhas.join('\n').toStdString();
    EXPECT_EQ(r.falhas[0], "marker.xlsx: o formato \"quoral\" versão \"1.0.0.1\" não é importado (são importados Quoral, "
                           "DORAR e ZEZAR na versão 1.0.0.1)");
    EXPECT_TRUE(r.falhas[1].startsWith("fidora.xlsx: o formato \"Fidora\"")) << r.falhas[1].toStdString();
    EXPECT_EQ(r.falhas[2], "vazia.xlsx: não há linhas de apartamentos, casas ou lotes para importar");
    const QString msg = MensagemImportacao(r);
    EXPECT_TRUE(msg.startsWith("Linhas importadas: 5\nLinhas não importadas: 1\nPlanilhas com falha: 3\n\nmarker.xlsx: "))
        << msg.toStdString();
}

// A text longer than its column is cut to the column (255 characters for the inspection's notes)
// and listed with its field; the fields the workbook has no cell for are listed by table. Each
// field is named by the label the record forms show for it, never by its column; a reserved
// column, which no window shows, is not listed.
TEST_F(ExchangeImport, LongTextsAreCutAndListedWithMissingFields)
{
    RegisterLaudoForm(); // as the program does at start-up: the report's fields go by its labels
    const QString folder = fixtures();
    const QString longo = m_dir.filePath("longo.xlsx");
    {
        auto wb = engine()->Open((folder + "/own.xlsx").toStdString(), longo.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        ap->PutText(6, 111, std::string(300, 'a') + "ção");
        ap->PutText(6, 19, std::string(60, '7'));
        wb->Close();
    }
    QStringList log;
    const ResultadoImportacao r = importar({longo}, &log);
    ASSERT_EQ(r.linhasImportadas, 5) << log.join('\n').toStdString();
    ASSERT_EQ(r.textosCortados.size(), 2) << r.textosCortados.join('\n').toStdString();
    EXPECT_EQ(r.textosCortados[0], "longo.xlsx, Apartamento, linha 6: \"Nº\" do endereço tem 60 caracteres; gravados os 49 primeiros.");
    EXPECT_EQ(r.textosCortados[1],
              "longo.xlsx, Apartamento, linha 6: \"Observações\" da vistoria tem 303 caracteres; gravados os 255 primeiros.");
    EXPECT_EQ(campo("SELECT MAX(LENGTH(Observacoes)) FROM TabAux_Vistoria").toInt(), 255);
    const QString msg = MensagemImportacao(r);
    EXPECT_TRUE(msg.contains(
        "\n\nCampos que a planilha não traz (ficaram vazios ou zerados):\n"
        "Apartamentos: \"Aquecimento solar\", \"Padrão de acabamento\", \"Estado de conservação\"\n"
        "Evento: \"Luvas (R$)\", \"Prazo do Contrato (anos)\", \"Período Reajuste (anos)\", \"Data do Contrato\", "
        "\"Valor histórico\"\n"
        "Condomínio: \"Nome do condomínio\" (tomado do nome do condomínio do endereço)\n"
        "Laudo de avaliação: \"Num. do processo\", \"Agua\", \"Esgoto sanitário\", \"Lado direito (m)\", "
        "\"Lado esquerdo (m)\", \"Fundos (m)\", \"Fechamento das paredes\", \"Identificação dos pavimentos\"\n"))
        << msg.toStdString();
    for (const char* coluna : {"Reservado", "Casas:", "_"})
        EXPECT_FALSE(msg.contains(QString::fromUtf8(coluna))) << coluna << "\n" << msg.toStdString();
    EXPECT_TRUE(msg.contains("\n\nTextos maiores que o campo, cortados:\nlongo.xlsx, Apartamento, linha 6: \"Nº\" do endereço"))
        << msg.toStdString();
}

// A professional the workbook names and the database lacks is added with its CPF and CREA and
// belongs to the registered company the workbook names by its corporate name, however either of
// them writes it (case, blanks, punctuation) and whatever mask its CNPJ has.
TEST_F(ExchangeImport, AnUnknownProfessionalJoinsTheCompanyNamedByTheWorkbook)
{
    const qint64 novo = inserir(conn, "TabAux_Profissionais",
                                {{"Id_CNPJ", 0}, {"CPF", "77788899900"}, {"Nome", "Téo Novo"}, {"CREA", "N-7"}, {"Categoria", 2}});
    const qint64 laudo = inserir(conn, "TabAux_Laudo_Avaliacao", {{"Nome_RT", novo}, {"Nome_RL", rl}});
    const int casa = int(inserir(conn, "TAB_Casas", {{"Id_Laudo", laudo}}));
    const QString path = m_dir.filePath("novo.xlsx");
    ASSERT_TRUE(CExportarExcel(engine(), {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}, true).Exportar(path, 2, {casa}, connectionString()));
    conn.execute("DELETE FROM TabAux_Profissionais WHERE Id = ?", {novo});
    conn.execute("UPDATE TabAux_Empresas SET Razao_Social = ' AVALIA  LTDA.', CNPJ = '12.345.678/0001-99' WHERE Id = ?", {empresa});
    const qint64 empresas = count("TabAux_Empresas");
    const ResultadoImportacao r = importar({path});
    ASSERT_EQ(r.linhasImportadas, 1);
    const QVariant rtId = campo("SELECT Nome_RT FROM TabAux_Laudo_Avaliacao ORDER BY Id DESC LIMIT 1");
    EXPECT_EQ(campo("SELECT Nome || '|' || CPF || '|' || CREA || '|' || Categoria || '|' || Id_CNPJ FROM TabAux_Profissionais "
                    "WHERE Id = ?",
                    {rtId})
                  .toString(),
              QString("Téo Novo|77788899900|N-7|2|%1").arg(empresa));
    EXPECT_EQ(campo("SELECT Nome_RL FROM TabAux_Laudo_Avaliacao ORDER BY Id DESC LIMIT 1").toLongLong(), rl);
    EXPECT_EQ(count("TabAux_Empresas"), empresas);
    EXPECT_EQ(r.cnpj, "12345678000199"); // the import's company is the registered one
}


// Another firm's export names its firm by trade name, not by CNPJ: its unknown professionals are
// added without a company. With a CNPJ (punctuated or not) the workbook adds its company once.
// The firm's three technicians share one CPF: they are one person, added once.
TEST_F(ExchangeImport, AWorkbookAddsAtMostOneCompany)
{
    const QString folder = fixtures();
    const qint64 empresas = count("TabAux_Empresas"), profissionais = count("TabAux_Profissionais");
    QStringList log;
    ResultadoImportacao r = importar({folder + "/firma.xlsx"}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_EQ(count("TabAux_Empresas"), empresas);
    EXPECT_EQ(count("TabAux_Profissionais") - profissionais, 3 + 1 + 3); // inspectors, the technician, representatives
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id > ? AND Id_CNPJ <> 0", {rl}).toInt(), 0);

    // The same people unknown again by name, in the workbook that gives its CNPJ: the technician
    // is still known by the CPF.
    conn.execute("UPDATE TabAux_Profissionais SET Nome = Nome || ' (antes)' WHERE Id > ?", {rl});
    const qint64 ultimo = campo("SELECT MAX(Id) FROM TabAux_Profissionais").toLongLong();
    r = importar({folder + "/firma_cnpj.xlsx"}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_EQ(r.cnpj, "98765432000110");
    EXPECT_EQ(count("TabAux_Empresas"), empresas + 1);
    const QVariant nova = campo("SELECT Id FROM TabAux_Empresas WHERE CNPJ = '98765432000110'");
    ASSERT_FALSE(nova.isNull());
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id > ? AND Id_CNPJ = ?", {ultimo, nova}).toInt(), 3 + 3);
}

// A professional the database refuses to add fails the row that names it, with the field in the
// reason: the inspector of the first row, the technician of the second, the representative of the
// third. Nothing of those rows stays, their professionals included.
TEST_F(ExchangeImport, AProfessionalThatCannotBeAddedFailsItsRow)
{
    const QString folder = fixtures();
    conn.execute("CREATE TRIGGER recusa BEFORE INSERT ON TabAux_Profissionais "
                 "WHEN NEW.Nome IN ('Vistoriador 1', 'Técnico 2', 'Representante 3') "
                 "BEGIN SELECT RAISE(ABORT, 'profissional recusado'); END");
    const qint64 profissionais = count("TabAux_Profissionais"), laudos = count("TabAux_Laudo_Avaliacao");
    QStringList log;
    const ResultadoImportacao r = importar({folder + "/firma.xlsx"}, &log);
    const QString all = log.join('\n');
    EXPECT_EQ(r.linhasImportadas, 0) << all.toStdString();
    EXPECT_EQ(r.linhasIgnoradas, 3);
    EXPECT_EQ(count("TabAux_Profissionais"), profissionais);
    EXPECT_EQ(count("TabAux_Laudo_Avaliacao"), laudos);
    const char* campos[][2] = {{"6", "o responsável pela vistoria \"Vistoriador 1\""},
                               {"7", "o responsável técnico do laudo \"Técnico 2\""},
                               {"8", "o representante legal do laudo \"Representante 3\""}};
    for (const auto& c : campos)
        EXPECT_TRUE(all.contains(QString("firma.xlsx, Apartamento, linha %1: linha não importada (%2 não pôde ser gravado no "
                                         "cadastro de profissionais: um valor não obedece às regras da tabela")
                                     .arg(c[0], QString::fromUtf8(c[1]))))
            << c[1] << "\n" << all.toStdString();
}

// The CREA of a professional the workbook adds is cut to its column and listed like any other text.
TEST_F(ExchangeImport, ACreaLongerThanItsColumnIsCutAndListed)
{
    const QString folder = fixtures();
    const QString path = m_dir.filePath("crea.xlsx");
    {
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        wb->WorksheetByName("Apartamento")->PutText(6, 112 + 96, "CREA " + std::string(295, '9') + "ção");
        wb->Close();
    }
    QStringList log;
    const ResultadoImportacao r = importar({path}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    ASSERT_EQ(r.textosCortados.size(), 1) << r.textosCortados.join('\n').toStdString();
    EXPECT_EQ(r.textosCortados[0],
              "crea.xlsx, Apartamento, linha 6: \"CREA\" do profissional tem 303 caracteres; gravados os 254 primeiros.");
    EXPECT_EQ(campo("SELECT CREA FROM TabAux_Profissionais WHERE Nome = 'Técnico 1'").toString(),
              "CREA " + QString(249, '9'));
    EXPECT_TRUE(MensagemImportacao(r).contains("\n\nTextos maiores que o campo, cortados:\ncrea.xlsx")) << MensagemImportacao(r).toStdString();
}

// Two municipalities of one name in two states: each row gets the one of its own state, however
// the workbook spells the name (capitals, no accents, a blank after it). A state that has no
// municipality of that name gets none: "Não informado" within that state, which the row keeps,
// and the row is listed.
TEST_F(ExchangeImport, AMunicipalityIsTheOneOfTheRowsState)
{
    const QString folder = fixtures();
    inserir(conn, "TabAux_Municipios", {{"Id", 90001}, {"Municipio", "São Joaquim da Serra"}, {"Cod_UF", 13}});
    inserir(conn, "TabAux_Municipios", {{"Id", 90002}, {"Municipio", "São Joaquim da Serra"}, {"Cod_UF", 19}});
    const QString path = m_dir.filePath("municipios.xlsx");
    const struct {
        int uf;
        const char* nome;
        int municipio;
    } linhas[] = {{19, "SAO JOAQUIM DA SERRA", 90002}, {13, "são joaquim da serra ", 90001}, {7, "Sao Joaquim da Serra", 5639}};
    {
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        for (int i = 0; i < 3; ++i) {
            ap->PutInteger(6 + i, 10, linhas[i].uf);
            ap->PutText(6 + i, 11, linhas[i].nome);
        }
        wb->Close();
    }
    const qint64 maxAp = campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
    QStringList log;
    const ResultadoImportacao r = importar({path}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    sql::Statement st = conn.prepare("SELECT e.UF, e.Municipio FROM TAB_Apartamentos a JOIN TabAux_Endereco e ON e.Id = a.Id_Endereco "
                                     "WHERE a.Id > ? ORDER BY a.Id");
    st.bindInt(1, maxAp);
    for (const auto& l : linhas) {
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.columnInt(0), l.uf) << l.nome;
        EXPECT_EQ(st.columnInt(1), l.municipio) << l.nome;
    }
    const QString uf7 = campo("SELECT UF FROM TabAux_UF WHERE Id = 7").toString();
    EXPECT_EQ(r.municipiosForaDaUF,
              QStringList{QString("municipios.xlsx, Apartamento, linha 8: \"Sao Joaquim da Serra\" não está cadastrado em %1.").arg(uf7)});
    EXPECT_TRUE(MensagemImportacao(r).contains(
        "\n\nMunicípios que a UF da linha não tem (gravados como \"Não informado\", mantida a UF):\nmunicipios.xlsx, Apartamento, linha 8: "))
        << MensagemImportacao(r).toStdString();
}

// A professional is the person the workbook names. With a CPF, the one of that name and CPF; a
// name alone names the one person of that name the database or the workbook knows (in the field's
// category), who is added with the CPF the workbook gives elsewhere when only the workbook knows
// them; a name two people share leaves the field empty and is listed.
TEST_F(ExchangeImport, AProfessionalIsThePersonTheWorkbookNames)
{
    const QString folder = fixtures();
    for (const char* cpf : {"10101010101", "20202020202"})
        inserir(conn, "TabAux_Profissionais", {{"Id_CNPJ", empresa}, {"CPF", cpf}, {"Nome", "Dora Dupla"}, {"Categoria", 2}});
    const QString path = m_dir.filePath("pessoas.xlsx");
    const int inspetor = 104 + 5, tecnico = 112 + 94, representante = 112 + 97;
    {
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        for (int r = 6; r <= 8; ++r)
            ap->PutText(r, tecnico + 1, ""); // the fixture's CPF
        ap->PutText(6, inspetor, "Zé Novo");
        ap->PutText(6, tecnico, "Rui Legal");
        ap->PutText(6, representante, "Rui Legal");
        ap->PutText(7, inspetor, "Dora Dupla");
        ap->PutText(7, tecnico, "Dora Dupla");
        ap->PutText(7, representante, "Zé Novo");
        ap->PutText(7, representante + 1, "444.555.666-77");
        ap->PutText(7, representante + 2, "Z-1");
        ap->PutText(8, inspetor, "Ana Técnica");
        ap->PutText(8, tecnico, "Ana Técnica");
        ap->PutText(8, tecnico + 1, "888.777.666-55");
        wb->Close();
    }
    const qint64 maxAp = campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
    QStringList log;
    const ResultadoImportacao r = importar({path}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    // Who each field of each row names: "name|CPF|category", empty for none.
    auto quem = [&](int linha, const char* sql) {
        const QVariant id = campo(QString(sql), {campo("SELECT Id FROM TAB_Apartamentos WHERE Id > ? ORDER BY Id LIMIT 1 OFFSET ?",
                                                       {maxAp, linha - 6})});
        return id.toLongLong() == 0 ? QString()
                                    : campo("SELECT Nome || '|' || COALESCE(CPF, '') || '|' || Categoria FROM TabAux_Profissionais "
                                            "WHERE Id = ?",
                                            {id})
                                          .toString();
    };
    const char* vistoria = "SELECT v.Responsavel_Vistoria FROM TAB_Apartamentos a JOIN TabAux_Vistoria v ON v.Id = a.Id_Vistoria WHERE a.Id = ?";
    const char* rtDe = "SELECT l.Nome_RT FROM TAB_Apartamentos a JOIN TabAux_Laudo_Avaliacao l ON l.Id = a.Id_Laudo WHERE a.Id = ?";
    const char* rlDe = "SELECT l.Nome_RL FROM TAB_Apartamentos a JOIN TabAux_Laudo_Avaliacao l ON l.Id = a.Id_Laudo WHERE a.Id = ?";
    EXPECT_EQ(quem(6, vistoria), "Zé Novo|44455566677|2"); // only the workbook knows him, with his CPF
    EXPECT_EQ(quem(6, rtDe), "Rui Legal||2");               // the registered Rui is no technician
    EXPECT_EQ(quem(6, rlDe), "Rui Legal|55566677788|1");    // the one of that name in the category
    EXPECT_EQ(quem(7, vistoria), "");                       // two of that name
    EXPECT_EQ(quem(7, rtDe), "");
    EXPECT_EQ(quem(7, rlDe), "Zé Novo|44455566677|1");      // his CPF, in the field's category
    EXPECT_EQ(quem(8, rtDe), "Ana Técnica|88877766655|2");  // another CPF is another person
    EXPECT_EQ(quem(8, vistoria), "");                       // and now two share her name
    EXPECT_EQ(r.profissionaisAmbiguos,
              (QStringList{"pessoas.xlsx, Apartamento, linha 7: Responsável técnico \"Dora Dupla\" é o nome de 2 profissionais.",
                           "pessoas.xlsx, Apartamento, linha 7: Responsável pela vistoria \"Dora Dupla\" é o nome de 2 profissionais.",
                           "pessoas.xlsx, Apartamento, linha 8: Responsável pela vistoria \"Ana Técnica\" é o nome de 2 profissionais."}));
    EXPECT_TRUE(MensagemImportacao(r).contains("\n\nProfissionais que o nome não identifica (o campo ficou vazio):\npessoas.xlsx, "))
        << MensagemImportacao(r).toStdString();
}

// A person is known by their CPF, whatever the workbook writes as their name (case, accents,
// blanks, punctuation) and however it writes the CPF (mask or none, a number that lost its
// leading zero), within the field's category: the registered professional is named and nobody is
// added twice. In another category the same person is added once, then found by that CPF.
TEST_F(ExchangeImport, AProfessionalIsKnownByTheirCpfWhateverTheName)
{
    const QString folder = fixtures();
    const qint64 zeca = inserir(conn, "TabAux_Profissionais",
                                {{"Id_CNPJ", empresa}, {"CPF", "012.345.678-90"}, {"Nome", "Zeca Zero"}, {"Categoria", 2}});
    // A CPF of trailing zeros in a number cell, whose text is "1.2345e+10".
    const qint64 zeros = inserir(conn, "TabAux_Profissionais",
                                 {{"Id_CNPJ", empresa}, {"CPF", "123.450.000-00"}, {"Nome", "Lia Zeros"}, {"Categoria", 1}});
    const QString path = m_dir.filePath("cpfs.xlsx");
    const int inspetor = 104 + 5, tecnico = 112 + 94, representante = 112 + 97;
    {
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        ap->PutText(6, tecnico, "ANA  TECNICA.");
        ap->PutText(6, tecnico + 1, "111.222.333-44");
        ap->PutText(7, tecnico, "Outro Nome");
        ap->PutText(7, tecnico + 1, "11122233344");
        ap->PutText(8, tecnico, "zeca zero");
        ap->PutInteger(8, tecnico + 1, 1234567890);
        ap->PutText(6, representante, "Ana Técnica");
        ap->PutText(6, representante + 1, "11122233344");
        ap->PutText(7, representante, "ANA TÉCNICA");
        ap->PutText(7, representante + 1, "111.222.333-44");
        ap->PutText(8, representante, "LIA  ZEROS");
        ap->PutReal(8, representante + 1, 12345000000.0);
        ap->PutText(8, inspetor, "ana técnica");
        wb->Close();
    }
    const qint64 maxAp = campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
    QStringList log;
    const ResultadoImportacao r = importar({path}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_TRUE(r.profissionaisAmbiguos.isEmpty()) << r.profissionaisAmbiguos.join('\n').toStdString();
    auto campoDe = [&](int linha, const char* sql) {
        return campo(QString(sql), {campo("SELECT Id FROM TAB_Apartamentos WHERE Id > ? ORDER BY Id LIMIT 1 OFFSET ?",
                                          {maxAp, linha - 6})})
            .toLongLong();
    };
    const char* rtDe = "SELECT l.Nome_RT FROM TAB_Apartamentos a JOIN TabAux_Laudo_Avaliacao l ON l.Id = a.Id_Laudo WHERE a.Id = ?";
    const char* rlDe = "SELECT l.Nome_RL FROM TAB_Apartamentos a JOIN TabAux_Laudo_Avaliacao l ON l.Id = a.Id_Laudo WHERE a.Id = ?";
    const char* vistoria = "SELECT v.Responsavel_Vistoria FROM TAB_Apartamentos a JOIN TabAux_Vistoria v ON v.Id = a.Id_Vistoria WHERE a.Id = ?";
    EXPECT_EQ(campoDe(6, rtDe), rt);
    EXPECT_EQ(campoDe(7, rtDe), rt);
    EXPECT_EQ(campoDe(8, rtDe), zeca);
    EXPECT_EQ(campoDe(8, vistoria), rt); // her name alone: one person, whatever her categories
    EXPECT_EQ(campoDe(8, rlDe), zeros);
    // As legal representative she is added once, with the workbook's name, then found again.
    const qint64 representanteDela = campoDe(6, rlDe);
    EXPECT_EQ(campoDe(7, rlDe), representanteDela);
    EXPECT_EQ(campo("SELECT Nome || '|' || CPF || '|' || Categoria FROM TabAux_Profissionais WHERE Id = ?", {representanteDela})
                  .toString(),
              "Ana Técnica|11122233344|1");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE REPLACE(REPLACE(CPF, '.', ''), '-', '') IN "
                    "('11122233344', '01234567890')")
                  .toInt(),
              3);
}

// "Cancelar" heard once a sheet's photos wait beside their names, its rows written (pressed here at
// the sheet's end; its last row's first photo meets a file under its name that no row names, its
// second is refused): the rows go whole with their photos, nothing is under a name before the
// commit, and the file no row named is never written over, while a workbook imported before stays.
// Not stopped, that photo takes a name of its own.
TEST_F(ExchangeImport, AStopOnceThePhotosAreInPlaceUndoesTheRowsAndTheirPhotos)
{
    const QString folder = fixtures();
    const QString path = QDir(folder).filePath("fotos.xlsx");
    {
        QFile texto(QDir(folder).filePath("texto.png"));
        ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
        texto.write("isto não é uma foto");
        texto.close();
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        ap->PutText(8, 104, "foto1.png"); // the last row: its first photo is copied,
        ap->PutText(8, 105, "texto.png"); // its second refused, its third (foto1.png) never read
        wb->Close();
    }
    ASSERT_EQ(importar({folder + "/firma.xlsx"}).linhasImportadas, 3);
    const qint64 aps = count("TAB_Apartamentos"), vistorias = count("TabAux_Vistoria");
    const qint64 ultima = campo("SELECT MAX(Id) FROM TAB_Apartamentos").toLongLong() + 3; // the last row's
    // A file under the name of the last row's first photo, which no row names.
    const QString antiga = QDir(m_fotos).filePath(QStringLiteral("%1_Apto_F1.png").arg(ultima));
    {
        QFile f(antiga);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("foto antiga");
    }
    const QStringList arquivos = arquivosFotos(), nomeadas = fotosNomeadas();
    QFile foto1(QDir(folder).filePath("foto1.png"));
    ASSERT_TRUE(foto1.open(QIODevice::ReadOnly));
    const QByteArray bytesFoto1 = foto1.readAll();

    std::atomic<bool> stop{false};
    QByteArray copiada; // what held that file's name when "Cancelar" was pressed
    QStringList log;
    int passagem = 0; // 1: the photos are made, 2: the rows are written
    const ResultadoImportacao parado = importar({path}, &log, &stop, [&](int linha, int total) {
        if (linha == 0)
            ++passagem;
        if (passagem != 2 || linha != total)
            return;
        QFile f(antiga);
        if (f.open(QIODevice::ReadOnly))
            copiada = f.readAll();
        stop = true;
    });
    ASSERT_TRUE(stop) << "the rows were written";
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("linha 8: foto \"texto.png\" não é uma imagem")))
        << "the second photo was refused";
    EXPECT_EQ(copiada, QByteArray("foto antiga")) << "nothing under a name before the commit";
    EXPECT_TRUE(parado.cancelada);
    EXPECT_EQ(parado.linhasImportadas, 0);
    EXPECT_EQ(count("TAB_Apartamentos"), aps);
    EXPECT_EQ(count("TabAux_Vistoria"), vistorias);
    EXPECT_EQ(arquivosFotos(), arquivos) << "no photo of the workbook left, none kept aside";
    EXPECT_EQ(fotosNomeadas(), nomeadas);
    QFile volta(antiga);
    ASSERT_TRUE(volta.open(QIODevice::ReadOnly));
    EXPECT_EQ(volta.readAll(), QByteArray("foto antiga"));
    volta.close();

    // Not stopped, the same row's photo takes a name of its own; the file no row named stays.
    const ResultadoImportacao inteiro = importar({path});
    EXPECT_EQ(inteiro.linhasImportadas, 3);
    EXPECT_EQ(campo("SELECT v.Foto1_Loc || '|' || v.Foto3_Loc FROM TAB_Apartamentos a JOIN TabAux_Vistoria v ON "
                    "v.Id = a.Id_Vistoria WHERE a.Id = ?",
                    {ultima})
                  .toString(),
              QStringLiteral("%1_Apto_F1_2.png|%1_Apto_F3.png").arg(ultima));
    QFile propria(QDir(m_fotos).filePath(QStringLiteral("%1_Apto_F1_2.png").arg(ultima)));
    ASSERT_TRUE(propria.open(QIODevice::ReadOnly));
    EXPECT_EQ(propria.readAll(), bytesFoto1);
    QFile ficou(antiga);
    ASSERT_TRUE(ficou.open(QIODevice::ReadOnly));
    EXPECT_EQ(ficou.readAll(), QByteArray("foto antiga"));
}

namespace {

// Whether the result of a workbook's reading is open in this process, in its file in memory.
bool resultadoDeLeituraAberto()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(QStringLiteral("/memfd:workbook-result")))
            return true;
    return false;
}

// Whether a workbook reader this process started is still there: running, or ended and not yet
// reaped.
bool leitorPorColher()
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(proc.filePath(pid + QStringLiteral("/stat")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // "pid (name) state ppid ..."
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == "xlsread" && rest.size() > 1 && rest[1].toLongLong() == ::getpid())
            return true;
    }
    return false;
}

} // namespace

// "Cancelar" pressed once the reader has ended, while its result is taken in: the result is given
// up, no workbook is opened and the import ends cancelled, with nothing written. The job's stop
// turns on at the first check made with the reader ended and reaped and its result still open:
// the wait for the reader never sees it, only the taking in does.
TEST_F(ExchangeImport, AStopWhileTheReadersResultIsTakenInOpensNoWorkbook)
{
    const QString folder = fixtures();
    const std::vector<DadosPlanilhaImportacao> planilhas = VerificarPlanilhas(*engine(), {folder + "/own.xlsx"});
    ASSERT_EQ(planilhas.size(), 1u);
    ASSERT_TRUE(planilhas[0].m_bImportar);
    const qint64 aps = count("TAB_Apartamentos"), enderecos = count("TabAux_Endereco");
    std::atomic<bool> stop{false};
    CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
    imp.stop = &stop;
    QStringList log;
    imp.onLog = [&log](const QString& line) { log << line; };
    bool pressionado = false;
    conn.Close(); // the importer works on its own connection
    ResultadoImportacao r;
    {
        // The job's stop as a reading deep in it sees it.
        const thr::StopScope job([&] {
            if (!stop && resultadoDeLeituraAberto() && !leitorPorColher())
                stop = pressionado = true;
            return stop.load();
        });
        r = imp.Importar(planilhas);
    }
    conn.Open(connectionString());
    ASSERT_TRUE(pressionado) << "the stop was pressed while the result was taken in";
    EXPECT_TRUE(r.cancelada);
    EXPECT_TRUE(r.empresa.isEmpty()) << "no workbook was opened";
    EXPECT_EQ(r.linhasImportadas, 0);
    EXPECT_EQ(r.planilhasComFalha, 0);
    EXPECT_EQ(count("TAB_Apartamentos"), aps);
    EXPECT_EQ(count("TabAux_Endereco"), enderecos);
    EXPECT_EQ(log, QStringList{QStringLiteral("own.xlsx: importação cancelada; nada desta planilha foi gravado.")});
    EXPECT_FALSE(resultadoDeLeituraAberto());
    EXPECT_FALSE(leitorPorColher());
}

// A photo cell naming a file that is no picture says so; a picture that could not be copied into
// the photo folder says that instead.
TEST_F(ExchangeImport, APhotoThatIsNoPictureIsToldApartFromOneNotCopied)
{
    const QString folder = fixtures();
    const QString path = QDir(folder).filePath("fotos.xlsx"); // beside its photos
    {
        QFile texto(QDir(folder).filePath("texto.png"));
        ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
        texto.write("isto não é uma foto");
        texto.close();
        // A picture cut short: its header reads, the rest is gone.
        const QString cortada = QDir(folder).filePath("cortada.png");
        QImage imagem(400, 300, QImage::Format_RGB32);
        imagem.fill(Qt::darkGreen);
        for (int y = 0; y < imagem.height(); y += 7)
            for (int x = 0; x < imagem.width(); ++x)
                imagem.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        ASSERT_TRUE(imagem.save(cortada, "PNG"));
        ASSERT_TRUE(QFile::resize(cortada, 200));
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        wb->WorksheetByName("Apartamento")->PutText(7, 104, "texto.png");
        wb->WorksheetByName("Apartamento")->PutText(6, 105, "cortada.png");
        wb->Close();
    }
    const QString pastaBoa = m_fotos;
    m_fotos = m_dir.filePath("sem pasta de fotos");
    const ResultadoImportacao semPasta = importar({path});
    m_fotos = pastaBoa;
    const ResultadoImportacao r = importar({path});
    ASSERT_EQ(r.linhasImportadas, 3);
    EXPECT_EQ(r.fotosNaoImportadas, (QStringList{"fotos.xlsx, Apartamento, linha 6: foto \"cortada.png\" não é uma imagem.",
                                                 "fotos.xlsx, Apartamento, linha 7: foto \"texto.png\" não é uma imagem."}));
    EXPECT_EQ(semPasta.fotosNaoImportadas,
              (QStringList{"fotos.xlsx, Apartamento, linha 6: foto \"foto1.png\" não pôde ser copiada.",
                           "fotos.xlsx, Apartamento, linha 6: foto \"cortada.png\" não é uma imagem.",
                           "fotos.xlsx, Apartamento, linha 7: foto \"texto.png\" não é uma imagem.",
                           "fotos.xlsx, Apartamento, linha 7: foto \"foto1.png\" não pôde ser copiada.",
                           "fotos.xlsx, Apartamento, linha 8: foto \"foto1.png\" não pôde ser copiada."}));
}

// The houses' parking cell is a yes for a number other than 0 (a fraction too), written as a
// number or as a text, and for a text that says yes; 0, an empty cell and any other text are a no.
TEST_F(ExchangeImport, TheParkingCellIsYesOnlyWhenItSaysSo)
{
    const QString folder = fixtures();
    const struct {
        const char* what;
        std::function<void(ISpreadsheetWorksheet&)> put;
        int stored;
    } cases[] = {
        {"Sim", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "Sim"); }, -1},
        {"sim with blanks", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, " sim "); }, -1},
        {"Não", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "Não"); }, 0},
        {"a fraction", [](ISpreadsheetWorksheet& ws) { ws.PutReal(6, 70, 0.5); }, -1},
        {"1", [](ISpreadsheetWorksheet& ws) { ws.PutInteger(6, 70, 1); }, -1},
        {"0", [](ISpreadsheetWorksheet& ws) { ws.PutInteger(6, 70, 0); }, 0},
        {"an empty text", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, ""); }, 0},
        {"the text 1", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "1"); }, -1},
        {"the text 0,5", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "0,5"); }, -1},
        {"the text 0", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "0"); }, 0},
        {"another word", [](ISpreadsheetWorksheet& ws) { ws.PutText(6, 70, "talvez"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(folder).filePath("casa.xlsx");
        {
            auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
            c.put(*wb->WorksheetByName("Casa"));
            wb->Close();
        }
        const ResultadoImportacao r = importar({path});
        ASSERT_GT(r.linhasImportadas, 0);
        EXPECT_EQ(campo("SELECT Estacionamento_Un FROM TAB_Casas ORDER BY Id DESC LIMIT 1").toInt(), c.stored);
    }
}

// A row rolled back and a stopped workbook take their copied photos with them: the photo folder
// holds exactly the files the inspection rows name.
TEST_F(ExchangeImport, PhotosOfRowsNotImportedAreRemoved)
{
    const QString folder = fixtures();
    conn.execute("CREATE TRIGGER recusa BEFORE INSERT ON TabAux_Vistoria WHEN NEW.Observacoes = 'obs 22' "
                 "BEGIN SELECT RAISE(ABORT, 'vistoria recusada'); END");
    QStringList log;
    const ResultadoImportacao r = importar({folder + "/firma.xlsx"}, &log);
    EXPECT_EQ(r.linhasImportadas, 2) << log.join('\n').toStdString();
    EXPECT_EQ(r.linhasIgnoradas, 1);
    EXPECT_EQ(fotosNomeadas().size(), 2);
    EXPECT_EQ(arquivosFotos(), fotosNomeadas());
    conn.execute("DROP TRIGGER recusa");

    // A stop after the second row rolls the whole workbook back, photos included.
    const QStringList antes = arquivosFotos();
    std::atomic<bool> stop{false};
    const ResultadoImportacao parado =
        importar({folder + "/firma.xlsx"}, nullptr, &stop, [&](int linha, int) { stop = linha >= 2; });
    EXPECT_TRUE(parado.cancelada);
    EXPECT_EQ(arquivosFotos(), antes);
    EXPECT_EQ(arquivosFotos(), fotosNomeadas());
}

// A photo another program holds a lease on (a share's client still writing it) in the workbook's
// folder: its opening waits, up to the system's lease-break time (45 s), for the lease to go.
// "Cancelar" pressed meanwhile ends the import, as it does for the workbook whose opening is the
// reader's. The lease is let go once the import has returned: it must not need it.
TEST_F(ExchangeImport, AStopWhileAPhotoIsUnderALeaseEndsTheImport)
{
    const QString folder = fixtures();
    const QString path = QDir(folder).filePath("arrendada.xlsx");
    {
        auto wb = engine()->Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
        auto ap = wb->WorksheetByName("Apartamento");
        ap->PutText(6, 104, "arrendada.png");
        wb->Close();
    }
    const QString foto = QDir(folder).filePath("arrendada.png");
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath("foto1.png"), foto));
    struct sigaction ignorar{}, antes{};
    ignorar.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGIO, &ignorar, &antes), 0);
    const int fd = ::open(foto.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        ::close(fd);
        ::sigaction(SIGIO, &antes, nullptr);
        GTEST_SKIP() << "this file system gives no leases: " << std::strerror(errno);
    }
    std::atomic<bool> stop{false}, fim{false}, naFoto{false};
    // Let go once the import has returned; an import that waits for the lease's end gets it at
    // the bound, before the system's own 45 s.
    quoraltest::Soltura lease([&] { ::fcntl(fd, F_SETLEASE, F_UNLCK); }, quoraltest::antesDaQuebraDoLease());
    std::thread dono([&] {
        // Cancelar once the import waits at the photo: its lease was asked to break (a SIGIO we
        // ignore, seen as the lease going to F_UNLCK's pending state).
        while (!fim && ::fcntl(fd, F_GETLEASE) == F_WRLCK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        naFoto = !fim;
        stop = true;
    });
    const ResultadoImportacao r = importar({path}, nullptr, &stop);
    fim = true;
    dono.join();
    lease.agora();
    ::close(fd);
    ::sigaction(SIGIO, &antes, nullptr);
    EXPECT_TRUE(naFoto) << "the import never waited at the photo";
    EXPECT_TRUE(r.cancelada);
    EXPECT_FALSE(lease.peloPrazo()) << "Cancelar was heard only once the lease was let go";
}

} // namespace
