// A document saved and a report printed to a file on the disk as it is: a full or failing disk at
// each write in turn, and a folder the user may only read. After each the user is told, naming the
// file, the earlier file is whole, and nothing private stays beside it.
#include "Fixture.h"

#include "support/DiskFaults.h"

#include "framework/Archive.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>

using namespace fwtest;

namespace {

// Storing writes the bytes of text and nothing else, so a saved file can be compared with text
// directly; loading does nothing.
class TextDoc : public fw::Document {
public:
    QByteArray text;
    void Serialize(fw::Archive& ar) override
    {
        if (ar.IsStoring())
            ar.Write(text);
    }
};

class PagesView : public fw::View {
public:
    explicit PagesView(fw::Document* doc) : fw::View(doc) {}
    bool OnPreparePrinting(fw::PrintInfo& info) override
    {
        // The last page is set before the preparation step, which gives the run a known end at
        // page 3.
        info.SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    void OnPrint(QPainter& p, fw::PrintInfo& info) override
    {
        p.drawText(info.m_rectDraw, QStringLiteral("Página %1").arg(info.m_nCurPage));
    }
};

class FileDisk : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, QStringLiteral("\nTexto\nTexto\n\n\n"), [] { return new TextDoc; }, [] { return new TestFrame; },
            [](fw::Document* d) { return new PagesView(d); }));
        // The cast holds because the one template registered above makes a TextDoc.
        doc = static_cast<TextDoc*>(app->OnFileNew());
        ASSERT_NE(doc, nullptr);
        // With a folder apart from the settings file in dir, folder() can expect exactly one name,
        // and this folder alone can be made read-only.
        pasta = dir.filePath(QStringLiteral("saida"));
        QDir().mkpath(pasta);
    }
    QByteArray bytes(const QString& path)
    {
        // A file that cannot be opened reads as "(missing)", so a lost file fails a comparison
        // instead of passing for an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void put(const QString& path, const QByteArray& b)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(b) == b.size());
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot also breaks the
    // expected list.
    QStringList folder() { return QDir(pasta).entryList(QDir::Files | QDir::Hidden); }
    // The one box told the file and a reason of the disk's.
    void told(const fw::MessageBoxResponder& boxes, const QString& path, const QString& reason = QString())
    {
        // This has to be fatal: calls()[0] below needs a box to exist.
        ASSERT_EQ(boxes.calls().size(), 1u);
        const QString text = boxes.calls()[0].text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        // With no reason given, either the full-disk or the read/write wording passes, as the
        // fault differs between runs.
        if (!reason.isEmpty())
            EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("o disco está cheio")) ||
                        text.contains(QStringLiteral("erro de leitura ou gravação")))
                << text.toStdString();
    }
    TextDoc* doc = nullptr;
    QString pasta;
};

TEST_F(FileDisk, ADocumentTheDiskRefusesKeepsItsFile)
{
    const QString path = QDir(pasta).filePath(QStringLiteral("laudo.rtf"));
    fw::MessageBoxResponder boxes;
    bool saved = false;
    forEachDiskFault(
        pasta.toStdString(),
        [&] {
            // The old file is put back for each run, since a run that saved has replaced it.
            put(path, "antigo");
            // The file as the document last wrote it.
            doc->RememberFile(path);
            // At 200000 bytes against the six of "antigo", a write cut short matches neither the
            // old content nor the new.
            doc->text = QByteArray(200000, 'n');
            // Set here so that the IsModified check below proves a refused save did not clear the
            // flag.
            doc->SetModifiedFlag(true);
            boxes.clear();
        },
        [&](const DiskFaultRun&) { saved = doc->OnSaveDocument(path); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(folder(), QStringList{QStringLiteral("laudo.rtf")});
            // A run may still end in a successful save; then the new bytes must be whole. The
            // return leaves only this lambda.
            if (saved) {
                EXPECT_EQ(bytes(path), doc->text);
                return;
            }
            EXPECT_EQ(bytes(path), "antigo");
            EXPECT_TRUE(doc->IsModified());
            told(boxes, path);
        });

    // The file is written before RememberFile, so that what is remembered is the file now on the
    // disk, and both precede the read-only block.
    put(path, "antigo");
    doc->RememberFile(path);
    boxes.clear();
    {
        ReadOnlyPath somenteLeitura(pasta.toStdString());
        EXPECT_FALSE(doc->OnSaveDocument(path));
    }
    told(boxes, path, QStringLiteral("não há permissão para gravar"));
    EXPECT_EQ(bytes(path), "antigo");
}

TEST_F(FileDisk, APrintToAFileTheDiskRefusesKeepsTheOldFile)
{
    const QString pdf = QDir(pasta).filePath(QStringLiteral("laudo.pdf"));
    app->printer()->setOutputFormat(QPrinter::PdfFormat);
    app->printer()->setOutputFileName(pdf);
    auto* view = static_cast<PagesView*>(doc->views().front());
    fw::MessageBoxResponder boxes;
    forEachDiskFault(
        pasta.toStdString(),
        [&] {
            put(pdf, "antigo");
            boxes.clear();
        },
        [&](const DiskFaultRun&) { view->OnFilePrintDirect(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(folder(), QStringList{QStringLiteral("laudo.pdf")});
            // The print must leave the printer's file name as set, or the next run would write
            // elsewhere.
            EXPECT_EQ(app->printer()->outputFileName(), pdf);
            // The print's outcome is judged by the boxes alone: none means it must have produced a
            // whole PDF.
            if (boxes.calls().empty()) {
                EXPECT_TRUE(bytes(pdf).startsWith("%PDF"));
                // The end marker closes a PDF, so a file cut short fails here; trimmed() drops a
                // line break after it.
                EXPECT_TRUE(bytes(pdf).trimmed().endsWith("%%EOF"));
                return;
            }
            EXPECT_EQ(bytes(pdf), "antigo");
            told(boxes, pdf);
        });

    put(pdf, "antigo");
    boxes.clear();
    {
        ReadOnlyPath somenteLeitura(pasta.toStdString());
        view->OnFilePrintDirect();
    }
    told(boxes, pdf, QStringLiteral("não há permissão para gravar"));
    EXPECT_EQ(bytes(pdf), "antigo");
}

} // namespace
