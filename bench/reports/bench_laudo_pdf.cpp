// The apartment valuation report with four 4000 x 3000 photos rendered to a 600-dpi PDF twice
// in one job (as a preview repaints), against the plain decode of the four photos.
//   QT_QPA_PLATFORM=offscreen bench_laudo_pdf
// Prints the three times and the ratios: second pass / first pass, first pass / raw decode.

#include "reports/laudo/LaudoImpressao.h"

#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "platform/database/Connection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The index shifts the sky's red (80 to 140 for photos 1 to 4) and slides the squares sideways by
// 13 pixels a photo, so the four files differ in content and no decode can stand in for another.
QImage Photo(int i)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 2000);
    sky.setColorAt(0, QColor(60 + 20 * i, 120, 200));
    sky.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(0, 0, 4000, 2000, sky);
    p.fillRect(0, 2000, 4000, 1000, QColor(70, 130, 60));
    // The 400 small squares break up the flat ground and the smooth sky, giving the JPEG coder
    // detail to store. For k = 100 and i = 1 the square starts at x = 9713 % 4000 = 1713 and y =
    // 1500 + 5300 % 1400 = 2600. The lowest possible bottom edge is 1500 + 1399 + 40 = 2939,
    // inside the 3000 rows; a square near the right edge is clipped by the painter.
    for (int k = 0; k < 400; ++k)
        p.fillRect((k * 97 + i * 13) % 4000, 1500 + (k * 53) % 1400, 40, 40, QColor(k % 255, (k * 7) % 255, 90));
    return image;
}

// Renders every page of an already started job into a new PDF and returns the milliseconds taken.
// The job comes by reference and is neither started nor ended here, so whatever it keeps from one
// call is still there for the next; that is what the second pass measures.
double Pass(CLaudoImpressao& job, const QString& pdf)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 1; page <= job.GetPageCount(); ++page) {
        // A QPdfWriter begins with its first page open, so asking for a new one before page 1
        // would leave a blank sheet in front of the report.
        if (page > 1)
            writer.newPage();
        job.ImprimirPagina(painter, page, false);
    }
    // Ending the painter finishes the PDF, so that work is inside the measured time; left to the
    // destructor, it would run after the clock was read.
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fw::MessageBoxResponder boxes; // a field that cannot be filled would otherwise wait on a box
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("QuoralBR.db"));
    // The rows below go into a copy in the temporary folder, so the shipped database keeps its
    // content and each run starts from the same state.
    if (!QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), db)) {
        std::fprintf(stderr, "no shipped database in %s\n", QUORAL_DATA_DIR);
        return 1;
    }
    // QFile::copy carries the source's permissions over, so a read-only shipped file would give a
    // copy that refuses the inserts.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("Dbq=") + db + u';';
    const QString photos = dir.filePath(QStringLiteral("Fotos"));
    QDir().mkpath(photos);
    // These names must match the Foto1_Loc to Foto4_Loc values inserted below, which hold the bare
    // file name without the folder.
    for (int i = 1; i <= 4; ++i)
        Photo(i).save(QDir(photos).filePath(QStringLiteral("foto%1.jpg").arg(i)), "JPG", 90);

    sql::Connection conn;
    conn.Open(connection);
    conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (Id, UF, Municipio, Bairro, Logradouro_Tipo, "
                                "Logradouro_Tratamento, Logradouro_Nome, Numero) VALUES (1, 7, 1, 1, 1, 1, 1, '10')"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Vistoria (Id, Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc) "
                                "VALUES (1, 'foto1.jpg', 'foto2.jpg', 'foto3.jpg', 'foto4.jpg')"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Id, Solicitante, Valor_Avaliacao, Terreno_Area, "
                                "Terreno_Valor_M2, Edificacao_Area, Edificacao_Valor_M2, Benfeitorias_Areas, "
                                "Benfeitorias_Valor_M2, Grau_Fundamentacao, Grau_Precisao, Local_Avaliacao, "
                                "Data_Avaliacao) VALUES (1, 'Banco', 250000, 250, 100, 80, 1500, 0, 0, 1, 1, "
                                "'Brasília', '2026-03-05')"));
    // The apartment row ties the others together: its address, inspection and valuation ids all
    // point to the rows with Id 1 inserted just before it.
    conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Id, Id_Endereco, Id_Vistoria, Id_Laudo, "
                                "Qtd_Vagas_Cobertas_Livres_Un, Qtd_Vagas_Cobertas_Presas_Un, "
                                "Qtd_Vagas_Descobertas_Livres_Un, Qtd_Vagas_Descobertas_Presas_Un) "
                                "VALUES (1, 1, 1, 1, 1, 0, 0, 0)"));

    // The plain decode of the four photos, the best of three (the first also warms the file cache).
    double decode = 1e30;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= 4; ++i) {
            QImageReader reader(QDir(photos).filePath(QStringLiteral("foto%1.jpg").arg(i)));
            // A photo that cannot be decoded ends the run, since a failed read would return early
            // and make the baseline look too fast.
            if (reader.read().isNull())
                return 1;
        }
        decode = std::min(decode, timer.nsecsElapsed() / 1e6);
    }

    CLaudoImpressao job;
    if (!job.Preparar(1, fw::ProgramPath(QStringLiteral("Report"))))
        return 1;
    // Both passes run between this call and Encerrar; starting the job again between them would
    // turn the second pass into another first one.
    job.Iniciar(connection, 1, photos, false);
    const double first = Pass(job, dir.filePath(QStringLiteral("a.pdf")));
    const double second = Pass(job, dir.filePath(QStringLiteral("b.pdf")));
    job.Encerrar();

    std::printf("raw decode of 4 photos: %.1f ms\nfirst pass (3 pages, 600 dpi): %.1f ms, %lld bytes\n"
                "second pass: %.1f ms, %lld bytes\n",
                decode, first, QFileInfo(dir.filePath(QStringLiteral("a.pdf"))).size(), second,
                QFileInfo(dir.filePath(QStringLiteral("b.pdf"))).size());
    std::printf("second / first: %.3f\nfirst / raw decode: %.3f\n", second / first, first / decode);
    // Delivers events still queued, so that a message box raised by one of them is recorded before
    // the list is printed.
    QCoreApplication::processEvents();
    for (const auto& box : boxes.calls())
        std::printf("message: %s\n", qPrintable(box.text));
    return 0;
}
