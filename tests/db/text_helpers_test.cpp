#include "db/TextHelpers.h"
#include "platform/imaging/PhotoShrink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The words stand one blank apart wherever two joining texts meet (after "mil", before "reais").
TEST(AmountInWords, WordsOfTheReportTable)
{
    struct Case {
        double amount;
        const char* words;
    };
    const Case cases[] = {
        {1234.56, "um mil  e duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {21, "vinte e um reais"},
        {101, "cento e um reais"},
        {215, "duzentos e quinze reais"},
        {21200, "vinte e um mil duzentos reais"},
        {350000, "trezentos e cinquenta mil  reais"},
        {2500000, "dois milhões quinhentos mil  reais"},
        {1, "um real"},
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {1.01, "um real e um centavo"},
        {0.1, "dez centavos"},
        {0.15, "quinze centavos"},
        {1200000000, "um bilhão e duzentos milhões  reais"},
        {3000000000.5, "três bilhões e reais e cinquenta centavos"},
        {0, ""},
        {0.001, ""},
        {2000, "dois mil  e  reais"},
        {1000000.25, "um milhão  reais e vinte e cinco centavos"},
        {-1, "Valor não suportado para conversão !"},
        {10000000000.0, "Valor não suportado para conversão !"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
    // The top of the range is still written out.
    const QString top = AmountInWords(9999999999.99);
    EXPECT_TRUE(top.startsWith(QStringLiteral("nove bilhões e"))) << top.toStdString();
    EXPECT_TRUE(top.endsWith(QStringLiteral("noventa e nove centavos"))) << top.toStdString();
}

TEST(RemoveAccents, FoldsOnlyTheTableLetters)
{
    EXPECT_EQ(RemoveAccents(QStringLiteral("Ação Ávila São João Ñandú ýÝ")), QStringLiteral("Acao Avila Sao Joao Nandu yY"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("Straße Ångström")), QStringLiteral("Straße Ångstrom"));
    EXPECT_EQ(RemoveAccents(QString()), QString());
}

TEST(Utf8ToWide, DecodesUtf8)
{
    EXPECT_EQ(Utf8ToWide(""), QString());
    EXPECT_EQ(Utf8ToWide(nullptr), QString());
    const QString a = Utf8ToWide("\xc3\xa3");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.at(0), QChar(0xe3));
}

TEST(PhotoNames, PrefixAndFormat)
{
    EXPECT_EQ(PhotoFileName(125, 2, 1, QStringLiteral(".jpg")), QStringLiteral("125_Apto_F2.jpg"));
    EXPECT_EQ(PhotoFileName(7, 4, 10, QStringLiteral(".PNG")), QStringLiteral("7_SitiosHistoricos_F4.PNG"));
    EXPECT_EQ(PhotoPrefix(8), QStringLiteral("Garagens"));
    EXPECT_TRUE(PhotoFileName(1, 1, 0, QStringLiteral(".jpg")).isEmpty());
    EXPECT_TRUE(PhotoFileName(1, 1, 11, QStringLiteral(".jpg")).isEmpty());
}

TEST(PhotoShrink, CoverGeometry)
{
    struct Case {
        QSize in, out;
    };
    const Case cases[] = {
        {{4000, 3000}, {640, 480}},   // same aspect: exactly the box
        {{4000, 1000}, {1920, 480}},  // wide: the height reaches 480, the width stays larger
        {{1000, 4000}, {640, 2560}},  // tall: the width reaches 640
        {{800, 300}, {800, 300}},     // already below the box height: unchanged
        {{640, 480}, {640, 480}},
        {{320, 200}, {320, 200}},     // never enlarged
    };
    for (const Case& c : cases)
        EXPECT_EQ(img::CoverShrinkSize(c.in, 640, 480), c.out) << c.in.width() << "x" << c.in.height();
}

namespace {

QString makeImage(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(ImportPhotoFile, CopyShrinkAndRefusals)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("fotos")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("album.2024")));
    const QString photos = root.filePath(QStringLiteral("fotos"));
    const QString big = makeImage(root.filePath(QStringLiteral("album.2024/casa.jpg")), 1600, 1200);

    QString name;
    // Copy: same bytes under the generated name.
    ASSERT_TRUE(ImportPhotoFile(big, 125, 2, 1, name, false, photos));
    EXPECT_EQ(name, QStringLiteral("125_Apto_F2.jpg"));
    QFile a(big), b(QDir(photos).filePath(name));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    a.close();
    b.close();
    // Importing again replaces the photo under that name; one already in place stays as it is.
    const QString other = makeImage(root.filePath(QStringLiteral("album.2024/outra.jpg")), 50, 40);
    ASSERT_TRUE(ImportPhotoFile(other, 125, 2, 1, name, false, photos));
    EXPECT_EQ(QImageReader(QDir(photos).filePath(name)).size(), QSize(50, 40));
    ASSERT_TRUE(ImportPhotoFile(QDir(photos).filePath(name), 125, 2, 1, name, false, photos));
    EXPECT_EQ(QImageReader(QDir(photos).filePath(name)).size(), QSize(50, 40));

    // Shrink: written at the cover size.
    name.clear();
    ASSERT_TRUE(ImportPhotoFile(big, 9, 1, 2, name, true, photos));
    EXPECT_EQ(name, QStringLiteral("9_Casa_F1.jpg"));
    EXPECT_EQ(QImageReader(QDir(photos).filePath(name)).size(), QSize(640, 480));

    // A photo already in the folder under its own name is kept, whether or not it needs shrinking.
    const QString small = makeImage(QDir(photos).filePath(QStringLiteral("5_Casa_F3.png")), 320, 200);
    name.clear();
    EXPECT_TRUE(ImportPhotoFile(small, 5, 3, 2, name, true, photos));
    EXPECT_EQ(QImageReader(small).size(), QSize(320, 200));
    const QString inPlace = makeImage(QDir(photos).filePath(QStringLiteral("6_Casa_F1.png")), 1600, 1200);
    EXPECT_TRUE(ImportPhotoFile(inPlace, 6, 1, 2, name, true, photos));
    EXPECT_EQ(QImageReader(inPlace).size(), QSize(640, 480));

    // A missing photo folder fails after the name is known.
    name.clear();
    EXPECT_FALSE(ImportPhotoFile(big, 3, 1, 1, name, false, root.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(name, QStringLiteral("3_Apto_F1.jpg"));

    // The dot of a folder is no extension.
    QFile plain(root.filePath(QStringLiteral("album.2024/semextensao")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("x");
    plain.close();
    name.clear();
    EXPECT_FALSE(ImportPhotoFile(plain.fileName(), 3, 1, 1, name, false, photos));
    EXPECT_TRUE(name.isEmpty());

    EXPECT_FALSE(ImportPhotoFile(QString(), 3, 1, 1, name, false, photos));
    EXPECT_FALSE(ImportPhotoFile(root.filePath(QStringLiteral("nada.jpg")), 3, 1, 1, name, false, photos));
    EXPECT_FALSE(ImportPhotoFile(big, 3, 1, 11, name, false, photos));
    // A file that is no image cannot be shrunk.
    QFile junk(root.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    EXPECT_FALSE(ImportPhotoFile(junk.fileName(), 4, 1, 1, name, true, photos));
    // Nor copied: a file that is no image (a PDF renamed to ".jpg") is never taken as a photo.
    QFile pdf(root.filePath(QStringLiteral("album.2024/laudo.jpg")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
    pdf.close();
    EXPECT_FALSE(IsReadableImage(pdf.fileName()));
    EXPECT_TRUE(IsReadableImage(big));
    EXPECT_FALSE(ImportPhotoFile(pdf.fileName(), 4, 1, 1, name, false, photos));
    EXPECT_FALSE(QFile::exists(QDir(photos).filePath(QStringLiteral("4_Apto_F1.jpg"))));
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A picture with detail enough that half its file is half its coded data.
QByteArray photoBytes(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y / 97) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 90));
    return bytes;
}

// The JPEG with the orientation tag a camera held a quarter turn clockwise writes (6): shown
// upright, its width and height change places.
QByteArray turnedQuarter(const QByteArray& jpeg)
{
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

} // namespace

// The import reads each photo once: the decoding that judges it whole is the one that shrinks it.
// What is refused says whether the file is no whole picture (none, or one cut short, a JPEG too,
// which decodes grey where its data is missing) or a picture that could not be written in.
TEST(ImportPhotoFile, OneReadingJudgesAndShrinksAndTellsWhyItRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("fotos")));
    const QString photos = root.filePath(QStringLiteral("fotos"));
    const QByteArray jpeg = photoBytes(1600, 1200, "JPEG"), png = photoBytes(800, 600, "PNG");
    const QByteArray small = photoBytes(320, 200, "JPEG");
    const QString inteira = writeBytes(root.filePath(QStringLiteral("inteira.jpg")), jpeg);
    const QString virada = writeBytes(root.filePath(QStringLiteral("virada.jpg")), turnedQuarter(jpeg));
    const QString pequena = writeBytes(root.filePath(QStringLiteral("pequena.jpg")), small);
    const QString cortadaJpg = writeBytes(root.filePath(QStringLiteral("cortada.jpg")), jpeg.left(jpeg.size() / 2));
    const QString cortadaPng = writeBytes(root.filePath(QStringLiteral("cortada.png")), png.left(png.size() / 2));
    const QString semFim = writeBytes(root.filePath(QStringLiteral("semfim.jpg")), jpeg.left(jpeg.size() - 2));
    const QString texto = writeBytes(root.filePath(QStringLiteral("texto.jpg")), "isto não é uma foto");
    const QString semExtensao = writeBytes(root.filePath(QStringLiteral("foto")), jpeg);
    const QString semPasta = root.filePath(QStringLiteral("sem pasta"));

    const struct {
        const char* what;
        QString source;
        bool shrink;
        int tp;
        QString folder;
        PhotoRefusal why;
        QSize written; // invalid: nothing written
    } cases[] = {
        {"a whole photo, shrunk", inteira, true, 1, photos, PhotoRefusal::None, {640, 480}},
        {"a whole photo, copied", inteira, false, 1, photos, PhotoRefusal::None, {1600, 1200}},
        {"turned by its tag, shrunk upright", virada, true, 1, photos, PhotoRefusal::None, {480, 640}},
        {"a JPEG cut in half", cortadaJpg, true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a JPEG cut in half, copied", cortadaJpg, false, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a JPEG without its end marker", semFim, true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a PNG cut in half", cortadaPng, true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a text", texto, true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a missing file", root.filePath(QStringLiteral("nada.jpg")), true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"a folder", photos, true, 1, photos, PhotoRefusal::NotAPicture, {}},
        {"no photo folder", inteira, true, 1, semPasta, PhotoRefusal::NotCopied, {}},
        {"a type outside 1 to 10", inteira, true, 11, photos, PhotoRefusal::NotCopied, {}},
        {"a picture without extension", semExtensao, true, 1, photos, PhotoRefusal::NotCopied, {}},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString name;
        PhotoRefusal why = PhotoRefusal::NotCopied;
        const bool taken = ImportPhotoFile(c.source, ++id, 1, c.tp, name, c.shrink, c.folder, nullptr, &why);
        EXPECT_EQ(taken, c.why == PhotoRefusal::None);
        EXPECT_EQ(int(why), int(c.why));
        EXPECT_EQ(IsWholeImage(c.source), c.why != PhotoRefusal::NotAPicture);
        const QString written = name.isEmpty() ? QString() : QDir(c.folder).filePath(name);
        EXPECT_EQ(!written.isEmpty() && QFile::exists(written), c.written.isValid());
        if (c.written.isValid()) {
            EXPECT_EQ(QImageReader(written).size(), c.written);
        }
    }
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden).size(), 3) << "three photos taken, no temporary file left";

    // A picture that needs no shrinking keeps its file's bytes; one shrunk is the picture the
    // shrink on its own gives.
    QString name;
    ASSERT_TRUE(ImportPhotoFile(pequena, 50, 1, 1, name, true, photos));
    EXPECT_EQ(fileBytes(QDir(photos).filePath(name)), small);
    ASSERT_TRUE(ImportPhotoFile(inteira, 51, 1, 1, name, true, photos));
    const QString alone = root.filePath(QStringLiteral("sozinha.jpg"));
    ASSERT_TRUE(img::ShrinkPhotoFile(inteira, alone, 640, 480));
    EXPECT_EQ(fileBytes(QDir(photos).filePath(name)), fileBytes(alone));
}

// A person's or company's documents and names as keys: what differs only in how it is written
// gives one key; what names no one gives none. A CPF shows with its mask when it has 11 digits.
TEST(DocumentKeys, OneKeyForEveryWayOfWritingIt)
{
    const struct {
        const char* texto;
        const char* cpf;
        const char* cnpj;
        const char* mascara;
    } casos[] = {
        {"012.345.678-90", "01234567890", "00001234567890", "012.345.678-90"},
        {"01234567890", "01234567890", "00001234567890", "012.345.678-90"},
        {"1234567890", "01234567890", "00001234567890", "012.345.678-90"}, // a number cell's
        {" 012 345 678/90 ", "01234567890", "00001234567890", "012.345.678-90"},
        {"11.222.333/0001-81", "11222333000181", "11222333000181", "11.222.333/0001-81"},
        {"000.000.000/00", "", "", "000.000.000/00"}, // the mask's empty value
        {"Não informado", "", "", "Não informado"},
        {"", "", "", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ChaveCpf(QString::fromUtf8(c.texto)), QString::fromUtf8(c.cpf)) << c.texto;
        EXPECT_EQ(ChaveCnpj(QString::fromUtf8(c.texto)), QString::fromUtf8(c.cnpj)) << c.texto;
        EXPECT_EQ(CpfComMascara(QString::fromUtf8(c.texto)), QString::fromUtf8(c.mascara)) << c.texto;
    }
    for (const char* nome : {"João da Silva", "JOÃO DA SILVA", "  joao  da silva.", "João-da-Silva"})
        EXPECT_EQ(ChaveNome(QString::fromUtf8(nome)), QStringLiteral("joao da silva")) << nome;
    EXPECT_NE(ChaveNome(QStringLiteral("João da Silva")), ChaveNome(QStringLiteral("João Silva")));
    EXPECT_EQ(ChaveNome(QStringLiteral(" .- ")), QString());
    for (const char* dito : {"Não informado", "NÃO INFORMADA", " nao  informado. ", "Não Informado"})
        EXPECT_TRUE(NaoInformado(QString::fromUtf8(dito))) << dito;
    for (const char* nome : {"", "Não", "Não informado ainda", "Informado"})
        EXPECT_FALSE(NaoInformado(QString::fromUtf8(nome))) << nome;
}
