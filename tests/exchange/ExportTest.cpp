// The property workbook export and the modelling workbook, written through the real engine from
// a copy of the shipped database and read back.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"
#include "exchange/ExportarExcelModelo.h"

#include "framework/ProgressDialog.h"
#include "platform/threads/Stop.h"
#include "support/Prazo.h"
#include "support/ShareCalada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Ligados {
    qint64 endereco = 0, evento = 0, condominio = 0, vistoria = 0, laudo = 0;
};

class ExchangeExport : public ExchangeDb {
protected:
    Ligados ligadosCompletos()
    {
        Ligados l;
        const qint64 bairro = inserir(conn, "TabAux_Bairros", {{"Id", 90001}, {"Bairro", "Centro Velho"}});
        l.endereco = inserir(conn, "TabAux_Endereco",
                             {{"LatitudeG", 23}, {"LatitudeM", 30}, {"LatitudeS", 15.5}, {"Hemisferio_Sul", -1},
                              {"UF", 1}, {"Municipio", 1}, {"Bairro", bairro}, {"Logradouro_Nome", 424242},
                              {"Numero", "100"}, {"CEP", "69900000"}});
        l.evento = inserir(conn, "TabAux_Evento",
                           {{"Nome_Informante", "Corretor"}, {"Tipo_Negocio", 1}, {"Origem_Informacao", 2},
                            {"Preco_total", 350000.5}, {"Data_Evento", "2014-03-05 00:00:00"},
                            {"Data_Coleta", "2014-03-06 10:30:00"}});
        l.condominio = inserir(conn, "TabAux_Condominio",
                               {{"Localizacao_Cond", 1.5}, {"Eq_Piscina_Cond", -1}, {"Eq_Sauna_Cond", 0}});
        l.vistoria = inserir(conn, "TabAux_Vistoria",
                             {{"Foto1_Loc", "1_Apto_F1.jpg"}, {"Imovel_Vistoriado", -1}, {"Responsavel_Vistoria", rt},
                              {"Data_Inclusao", "2015-01-02 00:00:00"}, {"Observacoes", "linha 1\nlinha 2"}});
        l.laudo = inserir(conn, "TabAux_Laudo_Avaliacao",
                          {{"Solicitante", "Banco"}, {"Ordem_Servico", "OS-1"}, {"Produto", 777777},
                           {"Uso_Comercial", -1}, {"Equacao_Estimativa", "a\tb\nc"}, {"Valor_Avaliacao", 400000.0},
                           {"Data_Avaliacao", "2016-07-08 00:00:00"}, {"Nome_RT", rt}, {"Nome_RL", 0}});
        return l;
    }

    qint64 apartamento(const Ligados& l, const QVariantMap& extra = {})
    {
        QVariantMap v = {{"Id_Endereco", l.endereco}, {"Id_Evento", l.evento},   {"Id_Condominio", l.condominio},
                         {"Id_Vistoria", l.vistoria}, {"Id_Laudo", l.laudo}};
        v.insert(extra);
        return inserir(conn, "TAB_Apartamentos", v);
    }

    // A photo folder holding one photo, "7_Apto_F1.png"; empty when it could not be written.
    QString pastaDeFotos()
    {
        const QString fotos = m_dir.filePath("fotos");
        QDir().mkpath(fotos);
        QFile f(QDir(fotos).filePath("7_Apto_F1.png"));
        if (!f.open(QIODevice::WriteOnly) || f.write("png bytes") != 9)
            return QString();
        return fotos;
    }

    DadosEmpresa empresaBloco() const { return {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}; }

    SpreadsheetWorkbookPtr exportar(int tp, const std::vector<int>& ids, bool own = true)
    {
        const QString target = m_dir.filePath("saida.xlsx");
        CExportarExcel exp(engine(), empresaBloco(), own);
        EXPECT_TRUE(exp.Exportar(target, tp, ids, connectionString())) << exp.Erro().toStdString();
        return engine()->Open(target.toStdString());
    }
};

// Each kind of cell, read back: flags, NULLs, lookups, dates, the skipped row and the header cells.
TEST_F(ExchangeExport, WritesEveryCellKindAndKeepsRowPositions)
{
    const Ligados l = ligadosCompletos();
    const int a1 = int(apartamento(l, {{"Qtd_Elevadores_Prd", 2}, {"Eq_Pilotis_Prd", -1}, {"Idade_Estimada_Prd", 12.5}}));
    const int a2 = int(apartamento({l.endereco, 0, 0, 0, 0}, {{"Eq_Pilotis_Prd", 0}}));
    auto wb = exportar(1, {a1, 999999, a2});
    auto ap = wb->Worksheet(4);

    EXPECT_EQ(ap->GetInteger(6, 1), a1);
    EXPECT_EQ(ap->GetInteger(6, 65), 2);
    EXPECT_EQ(ap->GetInteger(6, 66), 1);          // stored -1 written as 1
    EXPECT_DOUBLE_EQ(ap->GetReal(6, 69), 12.5);
    EXPECT_DOUBLE_EQ(ap->GetReal(6, 4), 15.5);    // address: seconds of latitude
    EXPECT_EQ(ap->GetInteger(6, 8), 1);           // southern hemisphere flag
    EXPECT_EQ(ap->GetText(6, 11), "Rio Branco");  // municipality as text
    EXPECT_EQ(ap->GetText(6, 13), "Centro Velho");
    EXPECT_EQ(ap->GetText(6, 18), "Não informado"); // street code without a row
    EXPECT_EQ(ap->GetCellKind(6, 27), CellEmpty);
    EXPECT_DOUBLE_EQ(ap->GetReal(6, 34), 350000.5);
    EXPECT_EQ(ap->GetDateText(6, 35), "05/03/2014");
    EXPECT_EQ(ap->GetDateText(6, 36), "06/03/2014 10:30:00");
    EXPECT_EQ(ap->GetInteger(6, 57), 1);          // condominium pool
    EXPECT_EQ(ap->GetInteger(6, 53), 0);          // condominium sauna
    EXPECT_EQ(ap->GetText(6, 104), "1_Apto_F1.jpg");
    EXPECT_EQ(ap->GetText(6, 109), "Ana Técnica");
    EXPECT_EQ(ap->GetText(6, 111), "linha 1\nlinha 2"); // plain text keeps its line breaks
    EXPECT_EQ(ap->GetText(6, 113), "OS-1");
    EXPECT_EQ(ap->GetText(6, 115), "Não informado");
    EXPECT_EQ(ap->GetInteger(6, 121), 1);         // commercial use
    EXPECT_EQ(ap->GetText(6, 187), "a\tb\nc");     // texts as they stand
    EXPECT_EQ(ap->GetDateText(6, 205), "08/07/2016");
    EXPECT_EQ(ap->GetText(6, 206), "Ana Técnica");
    EXPECT_EQ(ap->GetText(6, 207), "11122233344");
    EXPECT_EQ(ap->GetText(6, 208), "RT-9");
    EXPECT_EQ(ap->GetText(6, 209), "Não informado");

    // The missing record leaves row 7 empty; the next record keeps row 8.
    EXPECT_EQ(ap->GetCellKind(7, 1), CellEmpty);
    EXPECT_EQ(ap->GetInteger(8, 1), a2);
    EXPECT_EQ(ap->GetCellKind(8, 69), CellEmpty); // NULL column
    EXPECT_EQ(ap->GetCellKind(8, 29), CellEmpty); // no event row
    EXPECT_EQ(ap->GetCellKind(8, 113), CellEmpty); // no report row
    EXPECT_EQ(ap->GetText(8, 11), "Rio Branco");

    auto header = wb->Worksheet(2);
    EXPECT_EQ(header->GetInteger(1, 2), 3);
    EXPECT_EQ(header->GetCellKind(2, 2), CellEmpty);
    auto emp = wb->Worksheet(3);
    EXPECT_EQ(emp->GetText(1, 2), "Avalia Ltda");
    EXPECT_EQ(emp->GetText(2, 2), "Avalia");
    EXPECT_EQ(emp->GetText(3, 2), "CREA-1");
    EXPECT_EQ(emp->GetInteger(4, 2), 3);
    EXPECT_EQ(emp->GetInteger(5, 2), 2026);
}

// A report whose service order is empty is written all the same; houses keep their stored flag.
TEST_F(ExchangeExport, HouseParkingKeepsStoredValueAndReportWithoutServiceOrderIsWritten)
{
    Ligados l = ligadosCompletos();
    conn.execute("UPDATE TabAux_Laudo_Avaliacao SET Ordem_Servico = '' WHERE Id = ?", {l.laudo});
    const int casa = int(inserir(conn, "TAB_Casas",
                                 {{"Id_Endereco", l.endereco}, {"Id_Evento", l.evento}, {"Id_Condominio", l.condominio},
                                  {"Id_Vistoria", l.vistoria}, {"Id_Laudo", l.laudo}, {"Estacionamento_Un", -1},
                                  {"Eq_Churrasqueira_Un", -1}, {"Eq_Lareira_Un", 0}}));
    auto wb = exportar(2, {casa}, false);
    auto sheet = wb->Worksheet(5);
    EXPECT_EQ(sheet->GetInteger(6, 70), -1);
    EXPECT_EQ(sheet->GetInteger(6, 94), 1);
    EXPECT_EQ(sheet->GetInteger(6, 95), 0);
    EXPECT_EQ(sheet->GetText(6, 103), "1_Apto_F1.jpg");
    EXPECT_EQ(sheet->GetText(6, 111), "Banco");
    EXPECT_EQ(sheet->GetCellKind(6, 112), CellEmpty);
    EXPECT_EQ(sheet->GetText(6, 111 + 94), "Ana Técnica");
    EXPECT_EQ(wb->Worksheet(2)->GetInteger(2, 2), 1);
}

// Every type goes to its sheet with its inspection and report blocks at their columns.
TEST_F(ExchangeExport, EachTypeWritesItsSheetAndBlockColumns)
{
    struct Caso {
        int tp;
        const char* table;
        int vistoria;
        int laudo;
    };
    const Caso casos[] = {{1, "TAB_Apartamentos", 104, 112}, {2, "TAB_Casas", 103, 111},
                          {3, "TAB_Terrenos", 84, 92},        {4, "TAB_Lojas", 99, 107},
                          {5, "TAB_Escritorios", 95, 103},    {6, "TAB_Glebas", 92, 100},
                          {7, "TAB_Imoveis_Rurais", 100, 108}, {8, "TAB_Garagens", 80, 88},
                          {9, "TAB_Armazens", 93, 101},       {10, "TAB_Sitios_Historicos", 116, 124}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.table);
        const qint64 v = inserir(conn, "TabAux_Vistoria", {{"Observacoes", QString("obs %1").arg(c.tp)}});
        const qint64 la = inserir(conn, "TabAux_Laudo_Avaliacao", {{"Ordem_Servico", QString("OS %1").arg(c.tp)}});
        const int id = int(inserir(conn, c.table, {{"Id_Vistoria", v}, {"Id_Laudo", la}}));
        auto wb = exportar(c.tp, {id});
        auto sheet = wb->Worksheet(c.tp + 3);
        EXPECT_EQ(sheet->GetInteger(6, 1), id);
        EXPECT_EQ(sheet->GetText(6, c.vistoria + 7), QString("obs %1").arg(c.tp).toStdString());
        EXPECT_EQ(sheet->GetText(6, c.laudo + 1), QString("OS %1").arg(c.tp).toStdString());
        EXPECT_EQ(sheet->GetCellKind(6, c.laudo + 100), CellEmpty);
        EXPECT_EQ(wb->Worksheet(2)->GetInteger(c.tp, 2), 1);
    }
}

TEST_F(ExchangeExport, EmptyListWritesCountAndCompanyOnly)
{
    auto wb = exportar(3, {});
    EXPECT_EQ(wb->Worksheet(2)->GetInteger(3, 2), 0);
    EXPECT_EQ(wb->Worksheet(2)->GetCellKind(3, 2), CellInteger);
    EXPECT_EQ(wb->Worksheet(3)->GetText(2, 2), "Avalia");
    EXPECT_EQ(wb->Worksheet(6)->Dimensions()->LastRow(), 5);
}

// A failed or stopped export writes nothing: the file there keeps its bytes.
TEST_F(ExchangeExport, FailedOrStoppedExportKeepsTheOldFile)
{
    const QString target = m_dir.filePath("velho.xlsx");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    auto same = [&target] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "old contents";
    };
    const int a = int(apartamento(ligadosCompletos()));

    CExportarExcel semBanco(engine(), empresaBloco(), true);
    EXPECT_FALSE(semBanco.Exportar(target, 1, {a}, "Driver={x};Dbq=" + m_dir.filePath("nada.db") + ";"));
    EXPECT_TRUE(same());

    fw::ProgressDialog dlg(QStringLiteral("Exportar banco de dados"));
    dlg.requestStop();
    CExportarExcel parado(engine(), empresaBloco(), true);
    EXPECT_FALSE(parado.Exportar(target, 1, {a}, connectionString(), &dlg.reporter()));
    EXPECT_TRUE(same());

    CExportarExcelModelo modelo(engine());
    EXPECT_FALSE(modelo.Exportar(target, -1, {a}, connectionString()));
    EXPECT_TRUE(same());
}

// The photos an inspection names go into a folder beside the workbook, named from the cell; a
// photo missing from the photo folder keeps its stored name; a failed export takes its photos
// back and leaves no folder behind.
TEST_F(ExchangeExport, PhotosGoBesideTheWorkbookAndOnlyWithIt)
{
    const QString fotos = pastaDeFotos();
    ASSERT_FALSE(fotos.isEmpty());
    Ligados l = ligadosCompletos();
    conn.execute("UPDATE TabAux_Vistoria SET Foto1_Loc = '7_Apto_F1.png', Foto2_Loc = 'sumiu.png' WHERE Id = ?", {l.vistoria});
    const int a = int(apartamento(l));

    const QString alvo = m_dir.filePath("saida.xlsx");
    CExportarExcel exp(engine(), empresaBloco(), true, fotos);
    ASSERT_TRUE(exp.Exportar(alvo, 1, {a}, connectionString())) << exp.Erro().toStdString();
    auto ap = engine()->Open(alvo.toStdString())->Worksheet(4);
    EXPECT_EQ(ap->GetText(6, 104), "saida_fotos/7_Apto_F1.png");
    EXPECT_EQ(ap->GetText(6, 105), "sumiu.png");
    QFile copia(m_dir.filePath("saida_fotos/7_Apto_F1.png"));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "png bytes");

    // A workbook that cannot be written (a folder holds its name) once its photos were copied.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("pasta.xlsx"));
    CExportarExcel falha(engine(), empresaBloco(), true, fotos);
    EXPECT_FALSE(falha.Exportar(m_dir.filePath("pasta.xlsx"), 1, {a}, connectionString()));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("pasta_fotos")));
}

// A share that does not answer where the export writes (the workbook alone, and with its photos'
// folder) or where its photos come from: the job's stop, once the export waits on the share, gives
// the export up whichever step waits, and nothing is written where the share is not. The share is
// let go once the export has ended: it must not need it.
TEST_F(ExchangeExport, AShareThatDoesNotAnswerIsGivenUpAtTheStop)
{
    const QString fotos = pastaDeFotos();
    ASSERT_FALSE(fotos.isEmpty());
    Ligados l = ligadosCompletos();
    const int semFoto = int(apartamento(l));
    conn.execute("UPDATE TabAux_Vistoria SET Foto1_Loc = '7_Apto_F1.png' WHERE Id = ?", {l.vistoria});
    const int comFoto = int(apartamento(l));
    enum Onde { Alvo, AlvoComFotos, Fotos };
    for (const Onde onde : {Alvo, AlvoComFotos, Fotos}) {
        SCOPED_TRACE(onde == Alvo ? "the workbook alone" : onde == AlvoComFotos ? "with photos" : "the photo folder");
        const QString ponto = m_dir.filePath(QStringLiteral("share%1").arg(int(onde)));
        ShareCalada share(ponto, m_dir.filePath(QStringLiteral("fundo%1").arg(int(onde))));
        if (!share.montado())
            GTEST_SKIP() << "no FUSE mount here";
        share.calarTudo();
        quoraltest::Soltura solta([&] { share.soltar(); });
        const QString alvo = onde == Fotos ? m_dir.filePath(QStringLiteral("saida.xlsx")) : ponto + QStringLiteral("/saida.xlsx");
        const QString pastaFotos = onde == Fotos ? ponto : fotos;
        fw::ProgressDialog dlg(QStringLiteral("Exportar banco de dados"));
        std::atomic<bool> fim{false}, ok{true};
        std::thread exportacao([&] {
            const thr::StopScope job([&] { return dlg.stopRequested(); });
            CExportarExcel exp(engine(), empresaBloco(), true, pastaFotos);
            ok = exp.Exportar(alvo, 1, {onde == Alvo ? semFoto : comFoto}, connectionString(), &dlg.reporter());
            fim = true;
        });
        while (!fim && share.retidos() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool esperava = share.retidos() > 0;
        dlg.requestStop();
        exportacao.join();
        solta.agora();
        EXPECT_TRUE(esperava) << "the export never waited on the share";
        EXPECT_FALSE(solta.peloPrazo()) << "the stop was heard only once the share was let go";
        EXPECT_FALSE(ok);
        if (onde == Fotos)
            EXPECT_FALSE(QFileInfo::exists(alvo));
    }
}

// The modelling workbook: the listed records only, ordered by Id, each value by its kind.
TEST_F(ExchangeExport, ModellingWorkbookSelectsListedRecordsByKind)
{
    const Ligados l = ligadosCompletos();
    const int a1 = int(apartamento(l, {{"Cobertura_Un", -1}, {"Area_Privativa_Coberta_Un", 80.25}}));
    const int a2 = int(apartamento(l));
    const int a3 = int(apartamento(l, {{"Cobertura_Un", 0}}));
    const QString target = m_dir.filePath("modelo.xlsx");
    CExportarExcelModelo modelo(engine());
    ASSERT_TRUE(modelo.Exportar(target, 1, {a3, a1}, connectionString())) << modelo.Erro().toStdString();
    auto sheet = engine()->Open(target.toStdString())->Worksheet(1);
    EXPECT_EQ(sheet->GetText(1, 1), "Id"); // the template's heading row stays
    EXPECT_EQ(sheet->GetInteger(2, 1), a1);
    EXPECT_EQ(sheet->GetInteger(3, 1), a3);
    EXPECT_EQ(sheet->GetCellKind(4, 1), CellEmpty);
    EXPECT_NEAR(sheet->GetReal(2, 2), 23 + 30 / 60.0 + 15.5 / 3600, 1e-9);
    EXPECT_EQ(sheet->GetText(2, 5), "Rio Branco");
    EXPECT_EQ(sheet->GetCellKind(2, 9), CellEmpty); // street without a lookup row: NULL
    EXPECT_EQ(sheet->GetDateText(2, 13), "05/03/2014");
    EXPECT_DOUBLE_EQ(sheet->GetReal(2, 15), 80.25);
    EXPECT_EQ(sheet->GetInteger(2, 17), 1);
    EXPECT_EQ(sheet->GetInteger(3, 17), 0);
    EXPECT_DOUBLE_EQ(sheet->GetReal(2, 57), 350000.5);
    (void)a2;
}

} // namespace
