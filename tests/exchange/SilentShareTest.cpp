// The property workbook export to a share that answers its first calls and then stops answering at a
// later step (the workbook put in place of the old one, a photo's bytes): "Cancelar" pressed during
// that wait, then the share coming back; and one that never answers while new threads are refused.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"

#include "framework/ProgressDialog.h"
#include "framework/Worker.h"
#include "platform/threads/Stop.h"
#include "support/RefusedThreads.h"
#include "support/ShareCalada.h"
#include "support/ShareSemResposta.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class ShareExport : public ExchangeDb {
protected:
    int apartamento(const QString& foto = QString())
    {
        const qint64 endereco = inserir(conn, "TabAux_Endereco", {{"UF", 1}, {"Municipio", 1}, {"Numero", "100"}});
        const qint64 evento = inserir(conn, "TabAux_Evento", {{"Tipo_Negocio", 1}, {"Preco_total", 350000.5}});
        const qint64 condominio = inserir(conn, "TabAux_Condominio", {{"Localizacao_Cond", 1.5}});
        QVariantMap v{{"Imovel_Vistoriado", -1}, {"Responsavel_Vistoria", rt}};
        if (!foto.isEmpty())
            v.insert("Foto1_Loc", foto);
        const qint64 vistoria = inserir(conn, "TabAux_Vistoria", v);
        const qint64 laudo = inserir(conn, "TabAux_Laudo_Avaliacao", {{"Solicitante", "Banco"}, {"Nome_RT", rt}});
        return int(inserir(conn, "TAB_Apartamentos", {{"Id_Endereco", endereco}, {"Id_Evento", evento},
                                                       {"Id_Condominio", condominio}, {"Id_Vistoria", vistoria},
                                                       {"Id_Laudo", laudo}}));
    }

    DadosEmpresa empresaBloco() const { return {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}; }

    // What the export's window does: the export runs under "Exportar banco de dados"; once the share
    // holds a request, "Cancelar" is clicked; the share comes back `volta` ms after the click.
    // Returns the ms from the click to the window's end.
    qint64 exportarCancelando(ShareCalada& share, CExportarExcel& exp, const QString& alvo, int id, int volta,
                              bool& ok)
    {
        fw::ProgressDialog dlg(QStringLiteral("Exportar banco de dados"));
        QElapsedTimer desdeCancelar;
        QTimer vigia;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!desdeCancelar.isValid() && share.retidos() > 0) {
                desdeCancelar.start();
                dlg.stopButton()->click();
            } else if (desdeCancelar.isValid() && desdeCancelar.elapsed() >= volta) {
                share.voltar();
                vigia.stop();
            }
        });
        vigia.start();
        dlg.run([&](fw::ProgressReporter& r) { ok = exp.Exportar(alvo, 1, {id}, connectionString(), &r); });
        const qint64 ms = desdeCancelar.isValid() ? desdeCancelar.elapsed() : -1;
        share.voltar();
        return ms;
    }

    // The old workbook the export is to replace, in the share's folder.
    static bool velhoEm(const QString& fundo)
    {
        QFile f(QDir(fundo).filePath("velho.xlsx"));
        return f.open(QIODevice::WriteOnly) && f.write("old contents") == 12;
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
};

// The share answers everything but the renaming that puts the new workbook in place of the old
// one. "Cancelar" is pressed while that renaming waits; the share comes back 4 s later. The
// window should end within a second of "Cancelar" and the old workbook stay.
TEST_F(ShareExport, CancelarWhileTheWorkbookIsPutInPlace)
{
    const QString fundo = m_dir.filePath("fundo");
    ShareCalada share(m_dir.filePath("share"), fundo);
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    ASSERT_TRUE(velhoEm(fundo));
    const int a = apartamento();
    share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_RENAME || p.opcode == FUSE_RENAME2; });

    CExportarExcel exp(engine(), empresaBloco(), true);
    bool ok = false;
    const qint64 ms = exportarCancelando(share, exp, m_dir.filePath("share/velho.xlsx"), a, 4000, ok);
    ASSERT_GT(share.retidos(), 0) << "the renaming never came";

    EXPECT_LT(ms, 1000) << "the window ended " << ms << " ms after Cancelar (the share came back at 4000 ms)";
    EXPECT_FALSE(ok) << "the export said it went through after Cancelar";
    // The renaming left behind ends once the share answers again, and is undone.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && (tudoEm(fundo) != QStringList{"velho.xlsx"} ||
                                  conteudo(QDir(fundo).filePath("velho.xlsx")) != "old contents"))
        QThread::msleep(50);
    EXPECT_TRUE(conteudo(QDir(fundo).filePath("velho.xlsx")) == "old contents")
        << "the old workbook was replaced after Cancelar";
    EXPECT_EQ(tudoEm(fundo).join(u' ').toStdString(), "velho.xlsx");
}

// The share answers everything but the writing of the bytes of a photo copied into the
// workbook's photo folder. "Cancelar" is pressed while that write waits; the share comes back
// 2 s later. The export should leave the target's folder as it was: the old workbook and no
// photo folder, once the left-behind copy has ended.
TEST_F(ShareExport, CancelarWhileAPhotoIsCopiedLeavesNoPhotoFolder)
{
    const QString fundo = m_dir.filePath("fundo");
    ShareCalada share(m_dir.filePath("share"), fundo);
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    ASSERT_TRUE(velhoEm(fundo));
    const QString fotos = m_dir.filePath("fotos");
    QDir().mkpath(fotos);
    {
        QFile f(QDir(fotos).filePath("7_Apto_F1.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300 * 1024, 'p'));
    }
    const int a = apartamento(QStringLiteral("7_Apto_F1.png"));
    share.calar([](const ShareCalada::Pedido& p) {
        return p.opcode == FUSE_WRITE && p.caminho.rfind("velho_fotos/", 0) == 0;
    });

    CExportarExcel exp(engine(), empresaBloco(), true, fotos);
    bool ok = false;
    const qint64 ms = exportarCancelando(share, exp, m_dir.filePath("share/velho.xlsx"), a, 2000, ok);
    ASSERT_GT(share.retidos(), 0) << "the photo's write never came";
    EXPECT_LT(ms, 1000) << "the window ended " << ms << " ms after Cancelar";
    EXPECT_FALSE(ok);

    // The copy left behind ends once the share answers again.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && tudoEm(fundo) != QStringList{"velho.xlsx"})
        QThread::msleep(50);
    EXPECT_TRUE(conteudo(QDir(fundo).filePath("velho.xlsx")) == "old contents");
    EXPECT_EQ(tudoEm(fundo).join(u' ').toStdString(), "velho.xlsx") << "left on the share 3 s after it came back";
}

} // namespace

namespace {

// The target on a share that does not answer at all, with the export's worker started but every
// later thread start refused (a process at its limit): the calls that would wait aside run on the
// worker itself. "Cancelar" is pressed 300 ms into the export; the share is let go 4 s after it.
TEST_F(ShareExport, CancelarOnASilentShareWhenTheAsideThreadIsRefused)
{
    ShareSemResposta share(m_dir.filePath("share"));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    // As the program at start-up: Qt's pool (its painting draws on it) and the threads kept for
    // calls made aside hold their threads before any start is refused.
    ASSERT_TRUE(fw::reserveQtPoolThreads());
    thr::reserveAsideThreads(2);
    const int a = apartamento();
    CExportarExcel exp(engine(), empresaBloco(), true);
    bool ok = true;
    fw::ProgressDialog dlg(QStringLiteral("Exportar banco de dados"));
    QElapsedTimer desde;
    desde.start();
    QElapsedTimer desdeCancelar;
    QTimer::singleShot(300, &dlg, [&] {
        desdeCancelar.start();
        dlg.stopButton()->click();
    });
    std::atomic<bool> fim{false};
    std::thread vigia([&] {
        for (int i = 0; i < 86 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        share.soltar();
    });
    int recusados = 0;
    {
        RefusedThreads recusa(1);
        dlg.run([&](fw::ProgressReporter& r) { ok = exp.Exportar(m_dir.filePath("share/saida.xlsx"), 1, {a}, connectionString(), &r); });
        recusados = recusa.refused();
    }
    const qint64 ms = desdeCancelar.isValid() ? desdeCancelar.elapsed() : -1;
    fim = true;
    vigia.join();
    EXPECT_GT(recusados, 0);
    EXPECT_FALSE(ok);
    EXPECT_LT(ms, 1000) << "the window ended " << ms << " ms after Cancelar (the share was let go at 4000 ms); "
                        << recusados << " thread starts refused";
}

} // namespace
