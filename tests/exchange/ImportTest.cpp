// The workbook import: the header check, the import of workbooks written by openpyxl and by the
// export (the round trip), rows rolled back whole, refused photos and the stop.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/Tabelas.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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
                                 const std::atomic<bool>* stop = nullptr, std::function<void(int, int)> linha = {})
    {
        auto planilhas = VerificarPlanilhas(*engine(), paths);
        CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
        imp.stop = stop;
        imp.onLinha = std::move(linha);
        imp.onLog = [log](const QString& line) {
            if (log)
                *log << line;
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

TEST(ExchangeImportText, DateTextsAndFileKinds)
{
    EXPECT_EQ(ParseDataTexto("05/03/2014"), QDateTime(QDate(2014, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ParseDataTexto("05.03.2014 10:30"), QDateTime(QDate(2014, 3, 5), QTime(10, 30)));
    EXPECT_EQ(ParseDataTexto("2014-03-05 10:30:15"), QDateTime(QDate(2014, 3, 5), QTime(10, 30, 15)));
    EXPECT_FALSE(ParseDataTexto("31/02/2014").isValid());
    EXPECT_FALSE(ParseDataTexto("amanhã").isValid());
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
    EXPECT_EQ(r.planilhasComFalha, 0) << log.join('\n').toStdString();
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
    EXPECT_EQ(campo("SELECT Nome_RL FROM TabAux_Laudo_Avaliacao WHERE Id = ?", {laudo}).toInt(), -1);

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

// What the export writes, the import reads back into the same columns.
TEST_F(ExchangeImport, ExportImportRoundTrip)
{
    const qint64 bairro = inserir(conn, "TabAux_Bairros", {{"Id", 90002}, {"Bairro", "Ida e Volta"}});
    auto ligados = [&](int n) {
        QVariantMap ids;
        ids["Id_Endereco"] = inserir(conn, "TabAux_Endereco",
                                     {{"LatitudeG", 22}, {"LatitudeM", 54}, {"LatitudeS", 10.25}, {"Hemisferio_Sul", -1},
                                      {"UF", 1}, {"Municipio", 1}, {"Bairro", bairro}, {"Logradouro_Tipo", 3},
                                      {"Logradouro_Tratamento", 2}, {"Numero", QString::number(n)}, {"CEP", "12345678"}});
        ids["Id_Evento"] = inserir(conn, "TabAux_Evento",
                                   {{"Nome_Informante", "Ana"}, {"Tipo_Negocio", 1}, {"Origem_Informacao", 2},
                                    {"Preco_total", 1234.5 * n}, {"Data_Evento", "2014-03-05 00:00:00"},
                                    {"Data_Coleta", "2014-03-06 10:30:00"}});
        ids["Id_Condominio"] = inserir(conn, "TabAux_Condominio", {{"Localizacao_Cond", 3.5}, {"Eq_Sauna_Cond", -1}});
        ids["Id_Vistoria"] = inserir(conn, "TabAux_Vistoria",
                                     {{"Imovel_Vistoriado", -1}, {"Responsavel_Vistoria", rt},
                                      {"Data_Inclusao", "2015-01-02 00:00:00"}, {"Observacoes", "ok"}});
        ids["Id_Laudo"] = inserir(conn, "TabAux_Laudo_Avaliacao",
                                  {{"Ordem_Servico", "OS-RT"}, {"Uso_Industrial", -1}, {"Valor_Avaliacao", 99000.0},
                                   {"Data_Avaliacao", "2016-07-08 00:00:00"}, {"Nome_RT", rt}, {"Nome_RL", rl}});
        return ids;
    };
    struct Caso {
        int tp;
        const char* table;
        QVariantMap own;
    };
    const Caso casos[] = {
        {1, "TAB_Apartamentos", {{"Qtd_Elevadores_Prd", 2}, {"Eq_Pilotis_Prd", -1}, {"Andar_Un", 7},
                                 {"Area_Privativa_Coberta_Un", 75.5}, {"Vista_Panoramica_Un", 4}}},
        {2, "TAB_Casas", {{"Area_Total_Un", 150.75}, {"Estacionamento_Un", -1}, {"Eq_Sauna_Un", -1}, {"Idade_Estimada_Un", 12}}},
        {3, "TAB_Terrenos", {{"Area_Total", 360.5}, {"Numero_Frentes", 2}, {"Comercial", -1}, {"Area_Uso_Restrito", 0.25}}},
    };
    const DadosEmpresa empresa{"Avalia Ltda", "Avalia", "CREA-1", 3, 2026};
    QStringList paths;
    std::map<int, qint64> originais;
    for (const Caso& c : casos) {
        QVariantMap v = c.own;
        v.insert(ligados(c.tp));
        originais[c.tp] = inserir(conn, c.table, v);
        const QString path = m_dir.filePath(QString("ida_%1.xlsx").arg(c.tp));
        CExportarExcel exp(engine(), empresa, true);
        ASSERT_TRUE(exp.Exportar(path, c.tp, {int(originais[c.tp])}, connectionString())) << exp.Erro().toStdString();
        paths << path;
    }
    QStringList log;
    const ResultadoImportacao r = importar(paths, &log);
    EXPECT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_EQ(r.cnpj, ""); // the export's trade name in B2 is no CNPJ
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.table);
        const QString t = QString::fromLatin1(c.table);
        const qint64 novo = campo(QString("SELECT MAX(Id) FROM %1").arg(t)).toLongLong();
        ASSERT_NE(novo, originais[c.tp]);
        for (auto it = c.own.begin(); it != c.own.end(); ++it) {
            const QString sql = QString("SELECT %1 FROM %2 WHERE Id = ?").arg(it.key(), t);
            EXPECT_EQ(campo(sql, {novo}).toDouble() != 0, campo(sql, {originais[c.tp]}).toDouble() != 0) << it.key().toStdString();
            if (!it.key().startsWith("Eq_") && it.key() != "Comercial") {
                EXPECT_DOUBLE_EQ(campo(sql, {novo}).toDouble(), campo(sql, {originais[c.tp]}).toDouble()) << it.key().toStdString();
            }
        }
        auto linked = [&](const char* link, const char* table, const char* col) {
            const QString sql = QString("SELECT x.%1 FROM %2 p JOIN %3 x ON x.Id = p.%4 WHERE p.Id = ?")
                                    .arg(QLatin1String(col), t, QLatin1String(table), QLatin1String(link));
            return std::make_pair(campo(sql, {originais[c.tp]}).toString(), campo(sql, {novo}).toString());
        };
        for (auto [link, table, col] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"Id_Endereco", "TabAux_Endereco", "LatitudeS"}, {"Id_Endereco", "TabAux_Endereco", "Municipio"},
                 {"Id_Endereco", "TabAux_Endereco", "Bairro"}, {"Id_Endereco", "TabAux_Endereco", "Logradouro_Tipo"},
                 {"Id_Endereco", "TabAux_Endereco", "Numero"}, {"Id_Endereco", "TabAux_Endereco", "CEP"},
                 {"Id_Evento", "TabAux_Evento", "Preco_total"}, {"Id_Evento", "TabAux_Evento", "Data_Evento"},
                 {"Id_Evento", "TabAux_Evento", "Data_Coleta"}, {"Id_Condominio", "TabAux_Condominio", "Localizacao_Cond"},
                 {"Id_Vistoria", "TabAux_Vistoria", "Observacoes"}, {"Id_Vistoria", "TabAux_Vistoria", "Responsavel_Vistoria"},
                 {"Id_Vistoria", "TabAux_Vistoria", "Data_Inclusao"}, {"Id_Laudo", "TabAux_Laudo_Avaliacao", "Ordem_Servico"},
                 {"Id_Laudo", "TabAux_Laudo_Avaliacao", "Valor_Avaliacao"}, {"Id_Laudo", "TabAux_Laudo_Avaliacao", "Data_Avaliacao"},
                 {"Id_Laudo", "TabAux_Laudo_Avaliacao", "Nome_RT"}, {"Id_Laudo", "TabAux_Laudo_Avaliacao", "Nome_RL"}}) {
            const auto [antes, depois] = linked(link, table, col);
            EXPECT_EQ(depois, antes) << col;
        }
    }
}


// Every column of apartments, houses and plots and of their five linked rows, each holding a value
// of its own, goes out to a workbook and comes back into the same column; the only columns that do
// not come back are the ones the workbook does not carry, listed here.
TEST_F(ExchangeImport, EveryColumnOfEveryImportedTypeComesBack)
{
    // Lookup rows of their own: the workbook carries the texts and the import finds the codes again.
    inserir(conn, "TabAux_Municipios", {{"Id", 90001}, {"Municipio", "Vila Ida e Volta"}, {"Cod_UF", 7}});
    inserir(conn, "TabAux_Bairros", {{"Id", 90002}, {"Bairro", "Bairro Ida e Volta"}});
    inserir(conn, "TabAux_Logradouro", {{"Id", 90003}, {"Logradouro", "Travessa Ida e Volta"}});
    inserir(conn, "TabAux_ATTE_Produto", {{"Id", 90004}, {"Produto", "Produto Ida e Volta"}});
    inserir(conn, "TabAux_ATTE_Linha", {{"Id", 90005}, {"Linha", "Linha Ida e Volta"}});
    inserir(conn, "TabAux_ATTE_Fonte", {{"Id", 90006}, {"Fonte", "Fonte Ida e Volta"}});
    inserir(conn, "TabAux_Forma_Aproximada", {{"Id", 90007}, {"Forma", "Forma Ida e Volta"}});

    // A value of its own for each column by its kind; codes, links and photos are given.
    auto valores = [](const QString& table, int seed, const QVariantMap& dados) {
        QVariantMap v;
        for (const exchange::DbColumn& c : exchange::Columns(table)) {
            const int n = seed + c.ordinal;
            QVariant x;
            switch (c.kind) {
            case exchange::DbKind::I2:
            case exchange::DbKind::I4:
                x = n;
                break;
            case exchange::DbKind::R8:
            case exchange::DbKind::CUR:
                x = n + 0.25;
                break;
            case exchange::DbKind::BOOL:
                x = -1;
                break;
            case exchange::DbKind::TS:
                x = QString("20%1-%2-%3 00:00:00").arg(10 + n % 10).arg(1 + n % 12, 2, 10, QChar('0')).arg(1 + n % 28, 2, 10, QChar('0'));
                break;
            case exchange::DbKind::WSTR:
                x = QString("t%1").arg(n);
                break;
            }
            if (c.ordinal > 1)
                v[QString::fromLatin1(c.name)] = x;
        }
        for (auto it = dados.begin(); it != dados.end(); ++it)
            v[it.key()] = it.value();
        return v;
    };
    const QStringList ligadas = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                 "TabAux_Laudo_Avaliacao"};
    const QStringList links = {"Id_Endereco", "Id_Evento", "Id_Condominio", "Id_Vistoria", "Id_Laudo"};
    struct Caso {
        int tp;
        QVariantMap own; // real columns the sheet carries as whole numbers
        QStringList fora; // the type's columns the sheet does not carry
    };
    const Caso casos[] = {
        {1,
         {{"Idade_Estimada_Prd", 110.0}},
         {"Eq_Aquecimento_Solar_Un", "Padrao_Acabamento_Un", "Estado_Conservacao_Un", "Reservado_Final"}},
        {2,
         {{"Idade_Estimada_Un", 221.0},
          {"Qtd_Estacionamentos_Cobertos_Cond", 226.0},
          {"Qtd_Estacionamentos_Descobertos_Cond", 227.0}},
         {"Reservado_Final"}},
        {3, {}, {"Reservado_Final"}},
    };
    const DadosEmpresa empresa{"Avalia Ltda", "Avalia", "CREA-1", 3, 2026};
    QStringList paths;
    std::map<int, qint64> originais;
    for (const Caso& c : casos) {
        const int seed = 100 * c.tp;
        QVariantMap own = valores(exchange::PropertyTable(c.tp), seed, c.own);
        const QVariantMap dados[] = {
            {{"Municipio", 90001}, {"Bairro", 90002}, {"Logradouro_Nome", 90003}},
            {{"Origem_Informacao", 2}},
            {},
            {{"Foto1_Loc", ""}, {"Foto2_Loc", ""}, {"Foto3_Loc", ""}, {"Foto4_Loc", ""}, {"Responsavel_Vistoria", rt}},
            {{"Produto", 90004}, {"Linha", 90005}, {"Fonte", 90006}, {"Forma", 90007}, {"Nome_RT", rt},
             {"Nome_RL", rl}},
        };
        for (int b = 0; b < ligadas.size(); ++b)
            own[links[b]] = inserir(conn, ligadas[b], valores(ligadas[b], seed + 10 * b, dados[b]));
        originais[c.tp] = inserir(conn, exchange::PropertyTable(c.tp), own);
        const QString path = m_dir.filePath(QString("todas_%1.xlsx").arg(c.tp));
        CExportarExcel exp(engine(), empresa, true);
        ASSERT_TRUE(exp.Exportar(path, c.tp, {int(originais[c.tp])}, connectionString())) << exp.Erro().toStdString();
        paths << path;
    }
    QStringList log;
    const ResultadoImportacao r = importar(paths, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();

    auto linha = [this](const QString& table, const QVariant& id) {
        std::vector<QVariant> row;
        sql::Statement st = conn.prepare(QString("SELECT %1 FROM \"%2\" WHERE Id = ?").arg(exchange::ColumnList(table), table));
        st.bindInt(1, id.toLongLong());
        if (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.value(c));
        return row;
    };
    // The columns whose value differs, as "table.column".
    auto diferencas = [&](const QString& table, const QVariant& antes, const QVariant& depois) {
        QStringList out;
        const auto a = linha(table, antes), d = linha(table, depois);
        EXPECT_FALSE(a.empty());
        EXPECT_FALSE(d.empty());
        if (a.empty() || d.empty())
            return out;
        for (const exchange::DbColumn& c : exchange::Columns(table)) {
            const QVariant& x = a[std::size_t(c.ordinal - 1)];
            const QVariant& y = d[std::size_t(c.ordinal - 1)];
            const bool real = c.kind == exchange::DbKind::R8 || c.kind == exchange::DbKind::CUR;
            if (c.ordinal == 1 || links.contains(QLatin1String(c.name)))
                continue;
            if (real ? x.toDouble() != y.toDouble() : x.toString() != y.toString())
                out << table + u'.' + QLatin1String(c.name);
        }
        return out;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tp);
        const QString t = exchange::PropertyTable(c.tp);
        const qint64 novo = campo(QString("SELECT MAX(Id) FROM %1").arg(t)).toLongLong();
        ASSERT_NE(novo, originais[c.tp]);
        QStringList difere = diferencas(t, originais[c.tp], novo);
        const auto antes = linha(t, originais[c.tp]), depois = linha(t, novo);
        for (int b = 0; b < ligadas.size(); ++b) {
            int ord = 0;
            for (const exchange::DbColumn& col : exchange::Columns(t))
                if (links[b] == QLatin1String(col.name))
                    ord = col.ordinal;
            difere << diferencas(ligadas[b], antes[std::size_t(ord - 1)], depois[std::size_t(ord - 1)]);
        }
        QStringList esperadas;
        for (const QString& col : c.fora)
            esperadas << t + u'.' + col;
        esperadas << QStringList{
            // Not in the sheet; the contract date is the time of the import.
            "TabAux_Endereco.Numero_Unidade", "TabAux_Endereco.Categoria_Unidade", "TabAux_Endereco.Reservado_1",
            "TabAux_Evento.Perc_Financiamento", "TabAux_Evento.Luvas", "TabAux_Evento.Prazo_Contrato",
            "TabAux_Evento.Periodo_Reajuste", "TabAux_Evento.Data_Contrato", "TabAux_Evento.Valor_Historico",
            // The condominium's name is read from the address's (checked below).
            "TabAux_Condominio.Nome_Condominio",
            "TabAux_Laudo_Avaliacao.Num_Processo", "TabAux_Laudo_Avaliacao.Infra_Agua", "TabAux_Laudo_Avaliacao.Infra_Esgoto",
            "TabAux_Laudo_Avaliacao.Lado_Direito", "TabAux_Laudo_Avaliacao.Lado_Esquerdo", "TabAux_Laudo_Avaliacao.Fundos",
            "TabAux_Laudo_Avaliacao.Fechamento_Paredes", "TabAux_Laudo_Avaliacao.Identificacao_Pavimentos",
            "TabAux_Laudo_Avaliacao.Reservado_2"};
        EXPECT_EQ(difere.join(u'\n').toStdString(), esperadas.join(u'\n').toStdString());
        EXPECT_EQ(campo("SELECT c.Nome_Condominio FROM " + t + " p JOIN TabAux_Condominio c ON c.Id = p.Id_Condominio WHERE p.Id = ?",
                        {novo})
                      .toString(),
                  campo("SELECT e.Nome_Condominio FROM " + t + " p JOIN TabAux_Endereco e ON e.Id = p.Id_Endereco WHERE p.Id = ?",
                        {originais[c.tp]})
                      .toString());
    }
}


// Another firm's export names its firm by trade name, not by CNPJ: its unknown professionals are
// added without a company. With a CNPJ (punctuated or not) the workbook adds its company once.
TEST_F(ExchangeImport, AWorkbookAddsAtMostOneCompany)
{
    const QString folder = fixtures();
    const qint64 empresas = count("TabAux_Empresas"), profissionais = count("TabAux_Profissionais");
    QStringList log;
    ResultadoImportacao r = importar({folder + "/firma.xlsx"}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_EQ(count("TabAux_Empresas"), empresas);
    EXPECT_EQ(count("TabAux_Profissionais") - profissionais, 9); // three inspectors, technicians, representatives
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id > ? AND Id_CNPJ <> 0", {rl}).toInt(), 0);

    // The same people unknown again, in the workbook that gives its CNPJ.
    conn.execute("UPDATE TabAux_Profissionais SET Nome = Nome || ' (antes)' WHERE Id > ?", {rl});
    const qint64 ultimo = campo("SELECT MAX(Id) FROM TabAux_Profissionais").toLongLong();
    r = importar({folder + "/firma_cnpj.xlsx"}, &log);
    ASSERT_EQ(r.linhasImportadas, 3) << log.join('\n').toStdString();
    EXPECT_EQ(r.cnpj, "98765432000110");
    EXPECT_EQ(count("TabAux_Empresas"), empresas + 1);
    const QVariant nova = campo("SELECT Id FROM TabAux_Empresas WHERE CNPJ = '98765432000110'");
    ASSERT_FALSE(nova.isNull());
    EXPECT_EQ(campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id > ? AND Id_CNPJ = ?", {ultimo, nova}).toInt(), 9);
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

} // namespace
