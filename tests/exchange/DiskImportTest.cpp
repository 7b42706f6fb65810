// The workbook import on the disk as it is: a full or failing disk at each write of the
// database, and a database file or folder the user may only read. The import
// ends, says why in Portuguese naming the file, holds what it says it imported, and leaves no
// photo that no row names; a photo file that was there before is as it was.
#include "ExchangeSupport.h"

#include "exchange/ImportadorPlanilhas.h"
#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <optional>

namespace {

class ExchangeDiskImport : public ExchangeDb {
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        // The photo folder lies apart: the faults here are the database's (the photo files' own
        // are the photo routes' to prove).
        m_fotos = m_fotosDir.path() + u'/';
        const QString folder = m_dir.filePath("planilhas");
        ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                                    {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}),
                  0);
        m_planilha = folder + "/firma.xlsx";
        m_planilhas = VerificarPlanilhas(*engine(), {m_planilha});
        // A photo file left in the folder under the name the first imported row will take: no row
        // names it, so the import may write over it, and must put it back when it rolls back.
        m_antiga = QStringLiteral("%1_Apto_F1.png")
                       .arg(campo("SELECT COALESCE(MAX(Id), 0) + 1 FROM TAB_Apartamentos").toLongLong());
        QImage antiga(8, 8, QImage::Format_RGB32);
        antiga.fill(Qt::darkGreen);
        ASSERT_TRUE(antiga.save(m_fotos + m_antiga, "PNG"));
        m_bytesAntiga = bytes(m_fotos + m_antiga);
        m_imoveis = imoveis();
        m_vistoriasSoltas = vistoriasSoltas();
        conn.Close();
        m_original = m_dir.filePath("original.db");
        ASSERT_TRUE(QFile::copy(m_path, m_original));
    }

    QVariant campo(const QString& sqlText, const QVariantList& params = {}) { return conn.scalar(sqlText, params); }

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The database and the photo folder as they were before any import.
    void restore()
    {
        conn.Close();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(m_path + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(m_original, m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        QDir fotos(m_fotos);
        for (const QString& name : fotos.entryList(QDir::Files | QDir::Hidden))
            if (name != m_antiga)
                fotos.remove(name);
        QFile antiga(m_fotos + m_antiga);
        ASSERT_TRUE(antiga.open(QIODevice::WriteOnly));
        antiga.write(m_bytesAntiga);
    }

    ResultadoImportacao importar()
    {
        CImportadorPlanilhas imp(engine(), connectionString(), m_fotos);
        return imp.Importar(m_planilhas);
    }

    qint64 vistoriasSoltas()
    {
        return campo("SELECT COUNT(*) FROM TabAux_Vistoria v WHERE NOT EXISTS (SELECT 1 FROM TAB_Apartamentos a "
                     "WHERE a.Id_Vistoria = v.Id)")
            .toLongLong();
    }

    qint64 imoveis()
    {
        return campo("SELECT (SELECT COUNT(*) FROM TAB_Apartamentos) + (SELECT COUNT(*) FROM TAB_Casas) + "
                     "(SELECT COUNT(*) FROM TAB_Terrenos)")
            .toLongLong();
    }

    // What the import left, against what it said: the database whole and holding the rows it
    // counted, every photo file named by a row (or the one that was there before, as it was), and
    // each named photo a whole picture.
    void verificar(const ResultadoImportacao& r)
    {
        conn.Open(connectionString());
        EXPECT_EQ(campo("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(imoveis() - m_imoveis, r.linhasImportadas);
        // No inspection row without its property.
        EXPECT_EQ(vistoriasSoltas(), m_vistoriasSoltas);
        QStringList nomeadas;
        sql::Statement st = conn.prepare("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria");
        while (st.step())
            for (int c = 0; c < 4; ++c)
                if (st.columnText(c).size() > 1)
                    nomeadas << st.columnText(c);
        for (const QString& name : QDir(m_fotos).entryList(QDir::Files | QDir::Hidden)) {
            if (nomeadas.contains(name))
                EXPECT_FALSE(QImage(m_fotos + name).isNull()) << "a named photo is no whole picture: " << name.toStdString();
            else if (name == m_antiga)
                EXPECT_EQ(bytes(m_fotos + name), m_bytesAntiga) << "the photo that was there is not as it was";
            else
                ADD_FAILURE() << "a photo file no row names: " << name.toStdString();
        }
        for (const QString& name : nomeadas)
            EXPECT_TRUE(QFile::exists(m_fotos + name)) << "a row names a photo that is not there: " << name.toStdString();
        conn.Close();
    }

    QTemporaryDir m_fotosDir;
    QString m_fotos, m_planilha, m_original, m_antiga;
    std::vector<DadosPlanilhaImportacao> m_planilhas;
    QByteArray m_bytesAntiga;
    qint64 m_imoveis = 0, m_vistoriasSoltas = 0;
};

TEST_F(ExchangeDiskImport, AFaultAtAnyWriteEndsTheWorkbookToldWithNothingHalfDone)
{
    ResultadoImportacao limpo, r;
    forEachDiskFault(
        m_dir.path().toStdString(), [&] { restore(); }, [&](const DiskFaultRun&) { r = importar(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            if (run.at == 0) {
                limpo = r;
                ASSERT_EQ(r.linhasImportadas, 3);
                ASSERT_EQ(r.planilhasComFalha, 0);
                ASSERT_TRUE(r.fotosNaoImportadas.isEmpty());
            }
            verificar(r);
            const QString mensagem = MensagemImportacao(r);
            if (r.linhasImportadas < limpo.linhasImportadas) {
                // The workbook failed whole, with the reason and the database file.
                EXPECT_EQ(r.linhasImportadas, 0) << mensagem.toStdString();
                EXPECT_EQ(r.planilhasComFalha, 1);
                EXPECT_TRUE(mensagem.contains(m_path)) << mensagem.toStdString();
            } else if (r.fotosNaoImportadas != limpo.fotosNaoImportadas) {
                // A photo not written is told by its name.
                EXPECT_TRUE(mensagem.contains("foto1.png")) << mensagem.toStdString();
            }
        });
}

// A database the user may only read: the workbook fails, saying the file can only be read, and
// no photo of it stays.
TEST_F(ExchangeDiskImport, AReadOnlyDatabaseFileOrFolderFailsTheWorkbookSayingSo)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
        restore();
        ResultadoImportacao r;
        {
            ReadOnlyPath ro((folder ? m_dir.path() : m_path).toStdString());
            r = importar();
        }
        EXPECT_EQ(r.linhasImportadas, 0);
        ASSERT_EQ(r.falhas.size(), 1);
        // A folder that may not be written keeps the journal out, whatever the file allows: it is named.
        const QString motivo =
            folder ? pastaSemGravacao(m_path)
                   : QStringLiteral("o arquivo do banco de dados \"%1\" só pode ser lido, não alterado").arg(m_path);
        EXPECT_EQ(r.falhas[0], QStringLiteral("firma.xlsx: ") + motivo);
        verificar(r);
    }
}

// A database that cannot be opened: the closing message gives the reason for each workbook.
TEST_F(ExchangeDiskImport, ADatabaseThatCannotBeOpenedIsToldInTheClosingMessage)
{
    restore();
    QFile::remove(m_path);
    const ResultadoImportacao r = importar();
    EXPECT_EQ(r.planilhasComFalha, 1);
    EXPECT_EQ(MensagemImportacao(r),
              QStringLiteral("Linhas importadas: 0\nLinhas não importadas: 0\nPlanilhas com falha: 1\n\nfirma.xlsx: o banco "
                             "de dados não pôde ser aberto: o arquivo do banco de dados \"%1\" não foi encontrado")
                  .arg(m_path));
}

} // namespace
