// The property workbook export on the disk as it is: a full or failing disk at each of its writes
// in turn (the photos copied beside the workbook, the workbook itself), and a folder the user may
// only read. After each the export says why, naming the file, the old workbook is whole, and no
// photo, photo folder or private file of the export stays unless the workbook was written.
#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"
#include "support/DiskFaultSpread.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

class ExportDisk : public ExchangeDb {
protected:
    int apartamentoComFoto()
    {
        const QString fotos = m_dir.filePath("fotos");
        QDir().mkpath(fotos);
        QFile f(QDir(fotos).filePath("7_Apto_F1.png"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("png bytes") == 9);
        const qint64 endereco = inserir(conn, "TabAux_Endereco", {{"UF", 1}, {"Municipio", 1}, {"Numero", "100"}});
        const qint64 evento = inserir(conn, "TabAux_Evento", {{"Tipo_Negocio", 1}, {"Preco_total", 350000.5}});
        const qint64 condominio = inserir(conn, "TabAux_Condominio", {{"Localizacao_Cond", 1.5}});
        const qint64 vistoria = inserir(conn, "TabAux_Vistoria", {{"Foto1_Loc", "7_Apto_F1.png"}, {"Responsavel_Vistoria", rt}});
        const qint64 laudo = inserir(conn, "TabAux_Laudo_Avaliacao", {{"Solicitante", "Banco"}, {"Nome_RT", rt}});
        return int(inserir(conn, "TAB_Apartamentos", {{"Id_Endereco", endereco}, {"Id_Evento", evento},
                                                       {"Id_Condominio", condominio}, {"Id_Vistoria", vistoria},
                                                       {"Id_Laudo", laudo}}));
    }
    static QByteArray conteudo(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    static QStringList tudoEm(const QString& pasta)
    {
        QStringList r;
        for (QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            r << QDir(pasta).relativeFilePath(it.next());
        r.sort();
        return r;
    }
    DadosEmpresa empresaBloco() const { return {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}; }
};

TEST_F(ExportDisk, AnExportTheDiskRefusesSaysWhyAndLeavesTheOldWorkbook)
{
    const int a = apartamentoComFoto();
    const QString saida = m_dir.filePath("saida");
    const QString alvo = QDir(saida).filePath("velho.xlsx");
    bool ok = false;
    QString motivo;
    forSpreadDiskFaults(
        saida.toStdString(),
        [&] {
            QDir(saida).removeRecursively();
            QDir().mkpath(saida);
            QFile f(alvo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old contents") == 12);
        },
        [&] {
            CExportarExcel exp(engine(), empresaBloco(), true, m_dir.filePath("fotos"));
            ok = exp.Exportar(alvo, 1, {a}, connectionString());
            motivo = exp.Motivo();
        },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            if (ok) {
                EXPECT_EQ(tudoEm(saida), (QStringList{"velho.xlsx", "velho_fotos", "velho_fotos/7_Apto_F1.png"}));
                EXPECT_EQ(conteudo(QDir(saida).filePath("velho_fotos/7_Apto_F1.png")), "png bytes");
                EXPECT_EQ(engine()->Open(alvo.toStdString())->Worksheet(4)->GetText(6, 104), "velho_fotos/7_Apto_F1.png");
                return;
            }
            EXPECT_EQ(tudoEm(saida), QStringList{"velho.xlsx"});
            EXPECT_EQ(conteudo(alvo), "old contents");
            EXPECT_TRUE(motivo.contains(saida)) << motivo.toStdString();
            EXPECT_TRUE(motivo.contains(QStringLiteral("o disco está cheio")) ||
                        motivo.contains(QStringLiteral("erro de leitura ou gravação")))
                << motivo.toStdString();
        });

    // A folder the user may only read.
    QDir(saida).removeRecursively();
    QDir().mkpath(saida);
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old contents") == 12);
    }
    CExportarExcel exp(engine(), empresaBloco(), true, m_dir.filePath("fotos"));
    {
        ReadOnlyPath somenteLeitura(saida.toStdString());
        EXPECT_FALSE(exp.Exportar(alvo, 1, {a}, connectionString()));
    }
    EXPECT_TRUE(exp.Motivo().contains(QStringLiteral("não há permissão para gravar"))) << exp.Motivo().toStdString();
    EXPECT_EQ(tudoEm(saida), QStringList{"velho.xlsx"});
    EXPECT_EQ(conteudo(alvo), "old contents");
}

// A database the user may only read (the file, or the folder it lies in) exports as any other.
TEST_F(ExportDisk, ADatabaseTheUserMayOnlyReadExports)
{
    const int a = apartamentoComFoto();
    conn.Close();
    for (const bool pasta : {false, true}) {
        SCOPED_TRACE(pasta ? "read-only folder" : "read-only file");
        const QString alvo = m_dir.filePath(pasta ? "saida/pasta.xlsx" : "saida/arquivo.xlsx");
        QDir().mkpath(QFileInfo(alvo).path());
        CExportarExcel exp(engine(), empresaBloco(), true, m_dir.filePath("fotos"));
        {
            ReadOnlyPath somenteLeitura((pasta ? m_dir.path() : m_path).toStdString());
            ASSERT_TRUE(exp.Exportar(alvo, 1, {a}, connectionString())) << exp.Motivo().toStdString();
        }
        EXPECT_EQ(engine()->Open(alvo.toStdString())->Worksheet(4)->GetText(6, 104),
                  (QFileInfo(alvo).completeBaseName() + "_fotos/7_Apto_F1.png").toStdString());
    }
}

// A database the export cannot read (here a table its query needs is gone, as a damaged or foreign
// file would have it) is told by the database's own reason, naming no fault of the target's folder.
TEST_F(ExportDisk, ADatabaseTheExportCannotReadIsToldByItsOwnReason)
{
    const int a = apartamentoComFoto();
    conn.execute(QStringLiteral("DROP TABLE TabAux_Condominio"));
    conn.Close();
    const QString alvo = m_dir.filePath("saida/ilegivel.xlsx");
    QDir().mkpath(QFileInfo(alvo).path());
    CExportarExcel exp(engine(), empresaBloco(), true, m_dir.filePath("fotos"));
    EXPECT_FALSE(exp.Exportar(alvo, 1, {a}, connectionString()));
    EXPECT_TRUE(exp.Motivo().contains(QStringLiteral("TabAux_Condominio")) ||
                exp.Motivo().contains(QFileInfo(m_path).fileName()))
        << exp.Motivo().toStdString();
    EXPECT_FALSE(exp.Motivo().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(alvo));
}

} // namespace
