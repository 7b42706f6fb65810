// The photo effects on a 2 x 2 image, and the state's history, selection and job rules.

#include "reports/photos/EfeitosFoto.h"
#include "reports/photos/EstadoFotos.h"

#include "platform/files/Replace.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Red, green / blue, a grey of 102 (0.4) half transparent.
QImage doisPorDois()
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 255, 0, 255));
    img.setPixel(0, 1, qRgba(0, 0, 255, 255));
    img.setPixel(1, 1, qRgba(102, 102, 102, 128));
    return img;
}

struct CasoCor {
    int efeito;
    int parametro;
    QRgb vermelho; // pixel (0, 0) after the effect
    QRgb cinza;    // pixel (1, 1) after the effect
};

} // namespace

TEST(FotoEfeitos, ColourEffectsClampAndKeepAlpha)
{
    using namespace fotos;
    // Values worked out by hand from the matrices: contrast 1.6 gives 1.6·c − 0.3, grey tones the
    // BT.601 weights, the threshold cuts above level/255.
    const CasoCor casos[] = {
        {ID_CONTRASTE, 0, qRgba(255, 0, 0, 255), qRgba(87, 87, 87, 128)},
        {ID_NITIDEZ, 0, qRgba(255, 0, 0, 255), qRgba(97, 97, 97, 128)},
        {ID_MAIS_BRILHO, 0, qRgba(255, 51, 51, 255), qRgba(153, 153, 153, 128)},
        {ID_MENOS_BRILHO, 0, qRgba(204, 0, 0, 255), qRgba(51, 51, 51, 128)},
        {ID_TONS_DE_CINZA, 0, qRgba(76, 76, 76, 255), qRgba(102, 102, 102, 128)},
        {ID_NEGATIVO, 0, qRgba(0, 255, 255, 255), qRgba(153, 153, 153, 128)},
        {ID_GAMMA, 1000, qRgba(255, 0, 0, 255), qRgba(102, 102, 102, 128)},
        {ID_GAMMA, 500, qRgba(255, 0, 0, 255), qRgba(161, 161, 161, 128)},
        {ID_GAMMA, 2000, qRgba(255, 0, 0, 255), qRgba(41, 41, 41, 128)},
        {ID_PSEUDO_SEGMENTACAO, 101, qRgba(255, 0, 0, 255), qRgba(255, 255, 255, 128)},
        {ID_PSEUDO_SEGMENTACAO, 102, qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 128)},
    };
    for (const CasoCor& c : casos) {
        SCOPED_TRACE(testing::Message() << c.efeito << " " << c.parametro);
        const QImage img = doisPorDois();
        const QImage out = AplicarEfeito(img, c.efeito, c.parametro);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.pixel(0, 0), c.vermelho);
        EXPECT_EQ(out.pixel(1, 1), c.cinza);
        EXPECT_EQ(img, doisPorDois()) << "the source is left alone";
    }
}

TEST(FotoEfeitos, TurnsAndFlipsMovePixels)
{
    using namespace fotos;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(255, 0, 0)); // red at the top left
    struct {
        int efeito;
        QSize tamanho;
        QPoint vermelho;
    } casos[] = {
        {ID_VIRAR, {3, 2}, {0, 1}},
        {ID_ESPELHO, {3, 2}, {2, 0}},
        {ID_GIRAR_DIREITA, {2, 3}, {1, 0}},
        {ID_GIRAR_ESQUERDA, {2, 3}, {0, 2}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.efeito);
        const QImage out = AplicarEfeito(img, c.efeito, 0);
        ASSERT_EQ(out.size(), c.tamanho);
        EXPECT_EQ(out.pixel(c.vermelho), qRgb(255, 0, 0));
    }
}

TEST(FotoEfeitos, RefusedJobsGiveNoImage)
{
    using namespace fotos;
    // A gamma that is no positive factor gives the image unchanged.
    for (int gamma : {0, -5}) {
        const QImage mesma = AplicarEfeito(doisPorDois(), ID_GAMMA, gamma);
        EXPECT_EQ(mesma, doisPorDois()) << gamma;
    }
    EXPECT_TRUE(AplicarEfeito(doisPorDois(), 32559, 0).isNull());
    EXPECT_TRUE(AplicarEfeito(QImage(), ID_NEGATIVO, 0).isNull());
    EXPECT_FALSE(EhEfeito(32559));
}

namespace {

// A state with one photo current, as a folder of two generated photos gives it.
struct EstadoComFoto : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage a(4, 2, QImage::Format_RGB32);
        a.fill(qRgb(10, 20, 30));
        ASSERT_TRUE(a.save(dir.filePath(QStringLiteral("a.png"))));
        QImage b(2, 2, QImage::Format_RGB32);
        b.fill(qRgb(200, 0, 0));
        ASSERT_TRUE(b.save(dir.filePath(QStringLiteral("B.png"))));
        estado.CarregarLista({QStringLiteral("a.png"), QStringLiteral("B.png")}, dir.path() + u'/');
        ASSERT_TRUE(estado.SelecionarFoto(0));
        ASSERT_TRUE(estado.TemImagem());
    }
    // Runs an effect the way the document does: start, work on the copy, hand back.
    bool efeito(int id, int parametro = 0)
    {
        CEstadoFotos::Trabalho t;
        if (!estado.IniciarEfeito(id, parametro, t))
            return false;
        return estado.ConcluirEfeito(t.geracao, fotos::AplicarEfeito(t.imagem, t.efeito, t.parametro));
    }
    QTemporaryDir dir;
    CEstadoFotos estado;
};

} // namespace

TEST_F(EstadoComFoto, FotoHistoricoKeepsEightAndRedoFollows)
{
    // Nine negatives in a row: eight undos go back to the image before the second effect.
    std::vector<QImage> antes;
    for (int i = 0; i < 9; ++i) {
        antes.push_back(estado.m_pImagemAtual);
        ASSERT_TRUE(efeito(fotos::ID_GIRAR_DIREITA)); // the size tells the steps apart
    }
    const QImage ultima = estado.m_pImagemAtual;
    EXPECT_EQ(estado.m_nHistorico, 8);
    EXPECT_FALSE(estado.PodeRefazer());
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(estado.Desfazer());
    EXPECT_FALSE(estado.PodeDesfazer());
    EXPECT_EQ(estado.m_pImagemAtual, antes[1]);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(estado.Refazer());
    EXPECT_EQ(estado.m_pImagemAtual, ultima);

    // After two undos a new effect drops both redo steps.
    ASSERT_TRUE(estado.Desfazer());
    ASSERT_TRUE(estado.Desfazer());
    ASSERT_TRUE(estado.PodeRefazer());
    ASSERT_TRUE(efeito(fotos::ID_NEGATIVO));
    EXPECT_FALSE(estado.PodeRefazer());
    EXPECT_EQ(estado.m_nHistorico, 7);
}

TEST_F(EstadoComFoto, FotoTrocaLimpaHistoricoEDescartaResultadoAntigo)
{
    ASSERT_TRUE(efeito(fotos::ID_NEGATIVO));
    ASSERT_EQ(estado.m_nHistorico, 1);

    // A job started on photo 0 and finished after photo 1 became current is dropped.
    CEstadoFotos::Trabalho t;
    ASSERT_TRUE(estado.IniciarEfeito(fotos::ID_NEGATIVO, 0, t));
    EXPECT_FALSE(estado.EfeitosHabilitados()) << "busy";
    EXPECT_FALSE(estado.PodeDesfazer());
    ASSERT_TRUE(estado.SelecionarFoto(1));
    EXPECT_EQ(estado.m_nHistorico, 0) << "the history clears on a photo change";
    const QImage foto1 = estado.m_pImagemAtual;
    EXPECT_FALSE(estado.ConcluirEfeito(t.geracao, fotos::AplicarEfeito(t.imagem, t.efeito, 0)));
    EXPECT_EQ(estado.m_pImagemAtual, foto1);
    EXPECT_FALSE(estado.Ocupado());

    // Selecting the current photo again does nothing; the first one comes back unedited.
    EXPECT_FALSE(estado.SelecionarFoto(1));
    ASSERT_TRUE(estado.SelecionarFoto(0));
    EXPECT_EQ(estado.m_pImagemAtual.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_TRUE(estado.m_strImagemAtual.endsWith(QStringLiteral("/a.png")));

    // An index outside the list leaves no current photo.
    ASSERT_TRUE(estado.SelecionarFoto(5));
    EXPECT_FALSE(estado.TemImagem());
    EXPECT_FALSE(estado.EfeitosHabilitados());
}

TEST_F(EstadoComFoto, FotoFalhasNaoMudamNada)
{
    const QImage antes = estado.m_pImagemAtual;
    CEstadoFotos::Trabalho t;
    // A copy that failed (no result) changes nothing and pushes nothing.
    ASSERT_TRUE(estado.IniciarEfeito(fotos::ID_NEGATIVO, 0, t));
    EXPECT_FALSE(estado.ConcluirEfeito(t.geracao, QImage()));
    EXPECT_EQ(estado.m_pImagemAtual, antes);
    EXPECT_EQ(estado.m_nHistorico, 0);
    EXPECT_TRUE(estado.EfeitosHabilitados());
}

// A photo whose file still waits beside its name (a copy died after the commit that named it,
// before it gave the file its name) is listed and shown; a name without any file is not.
TEST(EstadoFotosEspera, APhotoWaitingBesideItsNameIsListedAndShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string privado;
    {
        const files::Writing writing(dir.filePath(QStringLiteral("c.png")).toStdString());
        const int fd = writing.createTemporary(privado);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    QImage c(3, 3, QImage::Format_RGB32);
    c.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(c.save(QString::fromStdString(privado), "PNG"));
    CEstadoFotos estado;
    estado.CarregarLista({QStringLiteral("c.png"), QStringLiteral("d.png")}, dir.path() + u'/');
    ASSERT_EQ(estado.m_Fotos, QStringList{QStringLiteral("c.png")});
    ASSERT_TRUE(estado.SelecionarFoto(0));
    ASSERT_TRUE(estado.TemImagem());
    EXPECT_EQ(estado.m_pImagemAtual.pixelColor(0, 0), QColor(0, 200, 0));
}
