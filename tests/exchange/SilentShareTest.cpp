// The property workbook export to a share that answers its first calls and then stops answering at a
// later step (the workbook put in place of the old one, a photo's bytes): "Cancelar" pressed during
// that wait, then the share coming back; and one that never answers while new threads are refused.
// The share comes back only once the window has ended: the export must not need it after Cancelar.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"

#include "framework/ProgressDialog.h"
#include "framework/Worker.h"
#include "platform/threads/Stop.h"
#include "support/Prazo.h"
#include "support/RefusedThreads.h"
#include "support/ShareCalada.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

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
    // holds a request, "Cancelar" is clicked; the share comes back once the window has ended (by
    // `soltar`; by default it answers what it held). With `recusados`, every thread start after
    // the window's worker is refused, and counted there. Returns whether the window waited for the
    // share regardless.
    bool exportarCancelando(ShareCalada& share, CExportarExcel& exp, const QString& alvo, int id, bool& ok,
                            std::function<void()> soltar = {}, int* recusados = nullptr)
    {
        quoraltest::Soltura volta(soltar ? std::move(soltar) : [&] { share.voltar(); });
        fw::ProgressDialog dlg(QStringLiteral("Exportar banco de dados"));
        bool cancelado = false;
        QTimer vigia;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!cancelado && share.retidos() > 0) {
                cancelado = true;
                dlg.stopButton()->click();
            }
        });
        vigia.start();
        {
            std::optional<RefusedThreads> recusa;
            if (recusados)
                recusa.emplace(1);
            dlg.run([&](fw::ProgressReporter& r) { ok = exp.Exportar(alvo, 1, {id}, connectionString(), &r); });
            if (recusados)
                *recusados = recusa->refused();
        }
        vigia.stop();
        volta.agora();
        EXPECT_TRUE(cancelado) << "the export never reached the share";
        return volta.peloPrazo();
    }

    // Waits, up to the bound of a hang, until the folder holds `nomes` alone and its old workbook
    // reads `velho`: what a copy or renaming left behind does once the share answers again.
    static void esperarQueFique(const QString& pasta, const QStringList& nomes, const QByteArray& velho)
    {
        QTest::qWaitFor([&] { return tudoEm(pasta) == nomes && conteudo(QDir(pasta).filePath("velho.xlsx")) == velho; },
                        quoraltest::limiteMs(3000));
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
// one. "Cancelar" is pressed while that renaming waits; the share comes back once the window has
// ended, which it must without it, and the old workbook stays.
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
    const bool esperou = exportarCancelando(share, exp, m_dir.filePath("share/velho.xlsx"), a, ok);
    ASSERT_GT(share.retidos(), 0) << "the renaming never came";

    EXPECT_FALSE(esperou) << "the window waited for the share after Cancelar";
    EXPECT_FALSE(ok) << "the export said it went through after Cancelar";
    // The renaming left behind ends once the share answers again, and is undone.
    esperarQueFique(fundo, {"velho.xlsx"}, "old contents");
    EXPECT_TRUE(conteudo(QDir(fundo).filePath("velho.xlsx")) == "old contents")
        << "the old workbook was replaced after Cancelar";
    EXPECT_EQ(tudoEm(fundo).join(u' ').toStdString(), "velho.xlsx");
}

// The share answers everything but the writing of the bytes of a photo copied into the
// workbook's photo folder. "Cancelar" is pressed while that write waits; the share comes back once
// the window has ended. The export should leave the target's folder as it was: the old workbook
// and no photo folder, once the left-behind copy has ended.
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
    const bool esperou = exportarCancelando(share, exp, m_dir.filePath("share/velho.xlsx"), a, ok);
    ASSERT_GT(share.retidos(), 0) << "the photo's write never came";
    EXPECT_FALSE(esperou) << "the window waited for the share after Cancelar";
    EXPECT_FALSE(ok);

    // The copy left behind ends once the share answers again.
    esperarQueFique(fundo, {"velho.xlsx"}, "old contents");
    EXPECT_TRUE(conteudo(QDir(fundo).filePath("velho.xlsx")) == "old contents");
    EXPECT_EQ(tudoEm(fundo).join(u' ').toStdString(), "velho.xlsx") << "left on the share after it came back";
}

} // namespace

namespace {

// The target on a share that does not answer at all, with the export's worker started but every
// later thread start refused (a process at its limit): the calls that would wait aside run on the
// worker itself. "Cancelar" is pressed once the share holds a request of the export; the share is
// let go once the window has ended.
TEST_F(ShareExport, CancelarOnASilentShareWhenTheAsideThreadIsRefused)
{
    ShareCalada share(m_dir.filePath("share"), m_dir.filePath("fundo"));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    share.calarTudo();
    // As the program at start-up: Qt's pool (its painting draws on it) and the threads kept for
    // calls made aside hold their threads before any start is refused.
    ASSERT_TRUE(fw::reserveQtPoolThreads());
    thr::reserveAsideThreads(2);
    const int a = apartamento();
    CExportarExcel exp(engine(), empresaBloco(), true);
    bool ok = true;
    int recusados = 0;
    const bool esperou = exportarCancelando(share, exp, m_dir.filePath("share/saida.xlsx"), a, ok,
                                            [&] { share.soltar(); }, &recusados);
    EXPECT_GT(recusados, 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(esperou) << "the window waited for the share after Cancelar; " << recusados << " thread starts refused";
}

} // namespace
