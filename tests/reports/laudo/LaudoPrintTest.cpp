// The print job: the shipped templates, every page of every type filled without a message, PDF
// output through a framework view, the preview's repaints, and the job's failures.

#include "LaudoFixture.h"

#include "../engine/RecordingDevice.h"

#include "reports/laudo/LaudoImpressao.h"

#include "db/RecordColumns.h"
#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "framework/View.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>

namespace {

QString ReportFolder()
{
    return fw::ProgramPath(QStringLiteral("Report"));
}

QSet<QString> Columns(int tp)
{
    QSet<QString> names;
#define QUORAL_NAME(ordinal, name, kind, capacity) names.insert(QStringLiteral(#name));
    QUORAL_COLUMNS_TabAux_Laudo_Avaliacao(QUORAL_NAME) QUORAL_COLUMNS_TabAux_Endereco(QUORAL_NAME)
        QUORAL_COLUMNS_TabAux_Vistoria(QUORAL_NAME) switch (tp)
    {
    case 1: QUORAL_COLUMNS_TAB_Apartamentos(QUORAL_NAME) break;
    case 2: QUORAL_COLUMNS_TAB_Casas(QUORAL_NAME) break;
    case 3: QUORAL_COLUMNS_TAB_Terrenos(QUORAL_NAME) break;
    case 4: QUORAL_COLUMNS_TAB_Lojas(QUORAL_NAME) break;
    case 5: QUORAL_COLUMNS_TAB_Escritorios(QUORAL_NAME) break;
    case 6: QUORAL_COLUMNS_TAB_Glebas(QUORAL_NAME) break;
    case 7: QUORAL_COLUMNS_TAB_Imoveis_Rurais(QUORAL_NAME) break;
    case 8: QUORAL_COLUMNS_TAB_Garagens(QUORAL_NAME) break;
    case 9: QUORAL_COLUMNS_TAB_Armazens(QUORAL_NAME) break;
    case 10: QUORAL_COLUMNS_TAB_Sitios_Historicos(QUORAL_NAME) break;
    }
#undef QUORAL_NAME
    return names;
}

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
}

// A page drawn at 100 dpi on an A4 image.
QImage Render(CLaudoImpressao& job, int page)
{
    QImage image(827, 1169, QImage::Format_RGB32);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    job.ImprimirPagina(painter, page, true);
    return image;
}

// A page of a set, written where QUORAL_SCREENSHOTS points.
void Screenshot(const QImage& image, int tp, int page)
{
    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString set = CLaudoImpressao::Modelos(tp).front().section(u'_', 0, 0);
    EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("laudo_%1_pag%2.png").arg(set).arg(page))));
}

} // namespace

// Every field and photo of the shipped templates names a computed value or a column of the
// rows of a type the set serves.
TEST(LaudoTemplates, NameKnownValues)
{
    const QSet<QString> computed(CLaudoCampos::NomesCalculados().begin(), CLaudoCampos::NomesCalculados().end());
    for (int tp = 1; tp <= 10; ++tp) {
        const QSet<QString> known = computed + Columns(tp);
        for (const QString& file : CLaudoImpressao::Modelos(tp)) {
            CReportGenerator report;
            ASSERT_TRUE(report.LoadFromPath(QDir(ReportFolder()).filePath(file), CReportGenerator::kBody)) << file.toStdString();
            int named = 0;
            for (const auto& object : report.GetSections().front()->m_Objects) {
                if (object->GetType() != CDrawObject::kField && object->GetType() != CDrawObject::kPictureGDI)
                    continue;
                ++named;
                // LAUP also serves types whose tables lack the apartment's own columns: those
                // print empty. Its names must be known for apartments.
                const QSet<QString>& names = (tp >= 4 && file.startsWith(u"LAUP")) ? computed + Columns(1) : known;
                EXPECT_TRUE(names.contains(object->GetName())) << file.toStdString() << ": " << object->GetName().toStdString();
            }
            EXPECT_GT(named, 10) << file.toStdString();
        }
    }
}

class LaudoPrint : public LaudoDatabase {
protected:
    fw::MessageBoxResponder boxes;
};

// Each type fills all three pages of its set without a single message.
TEST_F(LaudoPrint, EveryTypeFillsEveryPage)
{
    for (int tp = 1; tp <= 10; ++tp) {
        SCOPED_TRACE(tp);
        const int id = AddRecord(tp);
        CLaudoImpressao job;
        ASSERT_TRUE(job.Preparar(tp, ReportFolder()));
        EXPECT_EQ(job.GetPageCount(), 3);
        job.Iniciar(connectionString(), id, m_photos, true);
        ASSERT_TRUE(job.RegistroCarregado());
        for (int page = 1; page <= 3; ++page) {
            const QImage image = Render(job, page);
            if (tp <= 3 && (page == 1 || tp == 1))
                Screenshot(image, tp, page);
        }
        // The texts of the last page stay for a repaint; the photos are there.
        EXPECT_EQ(job.Relatorio().FindObject(QStringLiteral("Nome_RT"))->GetText(), QStringLiteral("Ana Souza (CREA-DF 1234)"));
        EXPECT_FALSE(static_cast<CDrawPictureGDI*>(job.Relatorio().FindObject(QStringLiteral("Foto3_Loc")))->GetImage().isNull());
        job.Encerrar();
        QCoreApplication::processEvents();
        for (const auto& call : boxes.calls())
            ADD_FAILURE() << call.text.toStdString();
        boxes.clear();
    }
}

// The failures of a job: no template, no record, a field that cannot be filled.
TEST_F(LaudoPrint, FailuresGiveOneMessage)
{
    CLaudoImpressao job;
    EXPECT_FALSE(job.Preparar(1, m_dir.filePath(QStringLiteral("sem_modelos"))));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("LAUP_pag1.rpt")));
    EXPECT_EQ(job.GetPageCount(), 0);
    boxes.clear();

    // A type not chosen yet: page 1 of the apartment set alone, without values.
    ASSERT_TRUE(job.Preparar(0, ReportFolder()));
    EXPECT_EQ(job.GetPageCount(), 1);
    job.Iniciar(connectionString(), 1, m_photos, false);
    EXPECT_FALSE(job.RegistroCarregado());
    EXPECT_TRUE(boxes.calls().empty());

    // A record that cannot be read: one message at once, and blank pages.
    ASSERT_TRUE(job.Preparar(1, ReportFolder()));
    job.Iniciar(connectionString(), 999, m_photos, false);
    EXPECT_FALSE(job.RegistroCarregado());
    ASSERT_EQ(boxes.calls().size(), 1u);
    Render(job, 1);
    EXPECT_EQ(job.Relatorio().FindObject(QStringLiteral("Solicitante"))->GetText(), QString());
    boxes.clear();

    // Fields that cannot be filled: one message for the job, after the page pass.
    const int id = AddRecord(1);
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Forma = 99, Nome_RT = 77 WHERE Id = ?"), {id});
    ASSERT_TRUE(job.Preparar(1, ReportFolder()));
    job.Iniciar(connectionString(), id, m_photos, false);
    for (int page = 1; page <= 3; ++page)
        Render(job, page);
    EXPECT_TRUE(boxes.calls().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Informação não catalogada para Forma"));
    EXPECT_EQ(job.Relatorio().FindObject(QStringLiteral("Nome_RL"))->GetText(), QStringLiteral("Bruno Lima"));
}

// Page 1 drawn at 600 dpi: the calls the golden file holds (text positions left out, as they
// depend on the fonts installed).
TEST_F(LaudoPrint, GoldenDrawCalls)
{
    const int id = AddRecord(1);
    CLaudoImpressao job;
    ASSERT_TRUE(job.Preparar(1, ReportFolder()));
    job.Iniciar(connectionString(), id, m_photos, false);
    reporttest::RecordingDevice device(600);
    QPainter painter(&device);
    job.ImprimirPagina(painter, 1, false);
    painter.end();
    QStringList calls;
    for (const QString& c : device.calls())
        calls << (c.startsWith(u"text ") ? c.section(u'"', 0, 1) + u'"' : c);
    const QString golden = QStringLiteral(QUORAL_SOURCE_DIR "/tests/reports/laudo/golden/LAUP_pag1.txt");
    if (qEnvironmentVariableIsSet("QUORAL_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        out.write(calls.join(u'\n').toUtf8() + '\n');
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(reporttest::Lines(calls) + '\n', in.readAll().toStdString());
}

namespace {

// The photo view's print steps, as they delegate to the job.
class LaudoView : public fw::View {
public:
    LaudoView(QString connection, int id, QString photos)
        : fw::View(nullptr), m_connection(std::move(connection)), m_id(id), m_photos(std::move(photos))
    {
    }
    int tp = 1;
    CLaudoImpressao job;
    QStringList seen; // page and the filled requester of each page drawn

    bool OnPreparePrinting(fw::PrintInfo& info) override
    {
        if (!job.Preparar(tp, ReportFolder()))
            return false;
        info.SetMaxPage(job.GetPageCount());
        if (!DoPreparePrinting(info)) {
            job.Encerrar();
            return false;
        }
        return true;
    }
    void OnBeginPrinting(QPainter&, fw::PrintInfo& info) override
    {
        job.Iniciar(m_connection, m_id, m_photos, info.m_bPreview);
    }
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override
    {
        job.ImprimirPagina(painter, info.m_nCurPage, info.m_bPreview);
        CDrawObject* requester = job.Relatorio().FindObject(QStringLiteral("Solicitante"), 0);
        seen << QStringLiteral("%1:%2").arg(info.m_nCurPage).arg(requester ? requester->GetText() : QString());
    }
    void OnEndPrinting(QPainter&, fw::PrintInfo&) override { job.Encerrar(); }

private:
    QString m_connection;
    int m_id;
    QString m_photos;
};

class LaudoPrintView : public LaudoPrint {
protected:
    void SetUp() override
    {
        LaudoPrint::SetUp();
        fw::Profile::setFileName(m_dir.filePath(QStringLiteral("Quoral.conf")));
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        pdf = m_dir.filePath(QStringLiteral("laudo.pdf"));
        app->printer()->setOutputFormat(QPrinter::PdfFormat);
        app->printer()->setOutputFileName(pdf);
    }
    void TearDown() override
    {
        app.reset();
        fw::Profile::setFileName(QString());
    }
    std::unique_ptr<fw::Application> app;
    QString pdf;
};

} // namespace

// A PDF of three pages per set; a cancelled print dialog leaves nothing behind for the next job.
TEST_F(LaudoPrintView, PdfPerSetAndCancel)
{
    for (int tp = 1; tp <= 3; ++tp) {
        SCOPED_TRACE(tp);
        LaudoView view(connectionString(), AddRecord(tp), m_photos);
        view.tp = tp;
        view.OnFilePrintDirect();
        EXPECT_EQ(PdfPages(pdf), 3);
        // The requester is a field of page 1: filling another page empties it.
        EXPECT_EQ(view.seen, (QStringList{"1:Banco do Brasil", "2:", "3:"}));
        EXPECT_EQ(view.job.Relatorio().GetSectionCount(), 0);
    }
    LaudoView view(connectionString(), AddRecord(1), m_photos);
    {
        fw::ModalDialogHook hook([](QDialog* d) {
            if (qobject_cast<QPrintDialog*>(d))
                d->reject();
        });
        view.OnFilePrint();
    }
    EXPECT_TRUE(view.seen.isEmpty());
    EXPECT_EQ(view.job.Relatorio().GetSectionCount(), 0);
    QFile::remove(pdf);
    view.OnFilePrintDirect();
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_TRUE(boxes.calls().empty());
}

// The preview begins the job once: every repaint still finds the rows and fills the pages.
TEST_F(LaudoPrintView, PreviewRepaintsStayFilled)
{
    LaudoView view(connectionString(), AddRecord(1), m_photos);
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.job.RegistroCarregado());
        d->reject();
    });
    view.OnFilePrintPreview();
    ASSERT_GE(view.seen.size(), 6);
    EXPECT_EQ(view.seen.size() % 3, 0);
    EXPECT_EQ(view.seen.count(QStringLiteral("1:Banco do Brasil")), view.seen.size() / 3);
    EXPECT_FALSE(view.job.RegistroCarregado());
    EXPECT_EQ(view.job.Relatorio().GetSectionCount(), 0);
    EXPECT_TRUE(boxes.calls().empty());
}
