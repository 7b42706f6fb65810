// Every window that prints a list, a result report or a grid, printed to PDF through the ribbon's
// "Imprimir" on each paper and orientation the page set-up offers most (A4, Carta, Ofício, A5;
// portrait and landscape): poppler reads the words back with their boxes, and every column
// caption and every value (and every word of the statistical report's tables) must be there whole, no word may run into another, and none may leave
// the paper. Pictures of the pages go to QUORAL_SCREENSHOTS.

#include "ProgramFixture.h"

#include "framework/Ids.h"
#include "support/Prazo.h"
#include "model/analysis/XTPReportViewChart.h"
#include "model/data/ExibirVariaveis.h"
#include "model/reports/TerView.h"
#include "richtext/Editor.h"
#include "DuplicatasView.h"
#include "model/doc/GridCtrlEx.h"
#include "widgets/CellGrid.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportModel.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <iostream>
#include <map>

namespace {

struct Paper {
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    const char* name;
};

const Paper kPapers[] = {
    {QPageSize::A4, QPageLayout::Portrait, "A4"},          {QPageSize::A4, QPageLayout::Landscape, "A4-deitado"},
    {QPageSize::Letter, QPageLayout::Portrait, "Carta"},   {QPageSize::Letter, QPageLayout::Landscape, "Carta-deitado"},
    {QPageSize::Legal, QPageLayout::Portrait, "Oficio"},   {QPageSize::Legal, QPageLayout::Landscape, "Oficio-deitado"},
    {QPageSize::A5, QPageLayout::Portrait, "A5"},          {QPageSize::A5, QPageLayout::Landscape, "A5-deitado"},
};

struct Word {
    QString text;
    QRectF box; // in points from the page's top left corner
};

struct Page {
    QSizeF size;
    std::vector<Word> words;
};

// The words of a PDF file with their boxes, as poppler reads them.
std::vector<Page> pdfWords(const QString& pdf, QString& error)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                               QStringLiteral("-")});
    // A bound that only ends a wait for a reader that never ends.
    if (!reader.waitForFinished(quoraltest::limiteMs(30000)) || reader.exitStatus() != QProcess::NormalExit
        || reader.exitCode() != 0) {
        error = QStringLiteral("pdftotext (poppler-utils, which scripts/setup-deps installs) could not read %1: %2")
                    .arg(pdf, reader.errorString() + QString::fromLocal8Bit(reader.readAllStandardError()));
        return {};
    }
    const QString html = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
                       "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    std::vector<Page> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.empty()) {
            const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
            // A ligature the type drew ("ﬁ" in "Coeficiente") reads back as its letters.
            pages.back().words.push_back({QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText().normalized(
                                              QString::NormalizationForm_KC),
                                          QRectF(from, to)});
        }
    }
    return pages;
}

// What a window prints as its tables: the captions and values of its report lists, grids and
// plain lists, as the user sees them. The variable views print their value grid alone.
QStringList tableTexts(fw::View* window)
{
    QWidget* view = window;
    if (auto* variaveis = qobject_cast<CExibirVariaveis*>(window))
        view = variaveis->GetGrade();
    QStringList texts;
    const auto cells = [&texts](const QAbstractItemModel* model, const std::vector<int>& columns) {
        for (int r = 0; model && r < model->rowCount(); ++r)
            for (int c : columns)
                texts << model->index(r, c).data().toString();
    };
    for (auto* list : view->findChildren<kit::ReportControl*>()) {
        std::vector<int> columns;
        for (int c = 0; c < list->header()->count(); ++c)
            if (!list->header()->isSectionHidden(c) && list->GetColumns()->GetAt(c)) {
                columns.push_back(c);
                texts << list->GetColumns()->GetAt(c)->GetCaption();
            }
        cells(list->bodyModel(), columns);
        if (list->IsFooterRowsVisible())
            cells(list->footerRowsModel(), columns);
    }
    QList<kit::CellGrid*> grids = view->findChildren<kit::CellGrid*>();
    if (auto* grid = qobject_cast<kit::CellGrid*>(view))
        grids << grid;
    for (auto* grid : grids) {
        std::vector<int> columns;
        for (int c = 0; grid->model() && c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0) {
                columns.push_back(c);
                if (!grid->horizontalHeader()->isHidden())
                    texts << grid->model()->headerData(c, Qt::Horizontal).toString();
            }
        cells(grid->model(), columns);
    }
    // A rich-text report: the cells of its tables.
    if (auto* report = qobject_cast<CTerView*>(window)) {
        QTextDocument* doc = report->editor()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (QTextCursor(b).currentTable())
                texts << b.text();
    }
    for (auto* list : view->findChildren<QTreeWidget*>()) {
        std::vector<int> columns;
        for (int c = 0; c < list->columnCount(); ++c)
            if (!list->isColumnHidden(c)) {
                columns.push_back(c);
                texts << list->headerItem()->text(c);
            }
        cells(list->model(), columns);
    }
    return texts;
}

QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// What is wrong with a printed file: a caption or value word printed fewer times than the
// window holds it (cut, elided or run together with another), words overlapping, words off the
// paper.
QStringList faultsOf(const std::vector<Page>& pages, const QStringList& expected)
{
    QStringList faults;
    std::map<QString, int> need;
    std::map<QString, int> have;
    for (const QString& text : expected)
        for (const QString& w : wordsOf(text))
            ++need[w];
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        const QRectF paper(QPointF(0, 0), page.size);
        for (std::size_t i = 0; i < page.words.size(); ++i) {
            const Word& a = page.words[i];
            ++have[a.text];
            if (!paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(a.box))
                faults << QStringLiteral("página %1: «%2» sai do papel").arg(p + 1).arg(a.text);
            for (std::size_t j = i + 1; j < page.words.size(); ++j) {
                const Word& b = page.words[j];
                // Lines of one cell may touch; words that share a line may not.
                const qreal across = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left());
                const qreal down = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
                if (across > 0.5 && down > 0.3 * std::min(a.box.height(), b.box.height()))
                    faults << QStringLiteral("página %1: «%2» sobre «%3»").arg(p + 1).arg(a.text, b.text);
            }
        }
    }
    for (const auto& [word, count] : need)
        if (have[word] < count)
            faults << QStringLiteral("«%1» impresso %2 de %3 vezes").arg(word).arg(have[word]).arg(count);
    return faults;
}

class PrintedViews : public programtest::ProgramFixture {
protected:
    void beforeStart() override
    {
        sql::Connection conn;
        conn.Open(QStringLiteral("Dbq=") + placeUserDatabase());
        const auto inserir = [&conn](const QString& sql, const QVariantList& valores = {}) {
            conn.execute(sql, valores);
            return conn.lastInsertId();
        };
        const qint64 municipio =
            inserir(QStringLiteral("INSERT INTO TabAux_Municipios (Municipio, Cod_UF) VALUES ('Duque de Caxias', 19)"));
        const qint64 bairro = inserir(QStringLiteral("INSERT INTO TabAux_Bairros (Id, Bairro) VALUES (9001, 'Jardim Primavera')"));
        const qint64 rua = inserir(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (9001, "
                                                  "'Presidente Juscelino Kubitschek de Oliveira')"));
        // The fifth apartment repeats the first, so that the duplicates list has rows.
        for (int n = 0; n < 5; ++n) {
            const int i = n % 4;
            const qint64 endereco = inserir(QStringLiteral("INSERT INTO TabAux_Endereco (UF, Municipio, Bairro, Logradouro_Tipo, "
                                                           "Logradouro_Tratamento, Logradouro_Nome, Numero) "
                                                           "VALUES (19, ?, ?, 2, 3, ?, ?)"),
                                            {municipio, bairro, rua, QString::number(1200 + i)});
            const qint64 evento = inserir(QStringLiteral("INSERT INTO TabAux_Evento (Tipo_Negocio, Origem_Informacao, "
                                                         "Preco_total, Data_Evento) VALUES (1, 2, ?, '2024-03-1%1')")
                                              .arg(i),
                                          {452300 + 1000 * i});
            const qint64 condominio =
                inserir(QStringLiteral("INSERT INTO TabAux_Condominio (Nome_Condominio) VALUES ('Residencial Bela Vista')"));
            const qint64 vistoria = inserir(QStringLiteral("INSERT INTO TabAux_Vistoria (Imovel_Vistoriado) VALUES (-1)"));
            const qint64 laudo = inserir(QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Solicitante) VALUES ('B')"));
            inserir(QStringLiteral("INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, "
                                   "Id_Laudo, Area_Privativa_Coberta_Un) VALUES (?, ?, ?, ?, ?, ?)"),
                    {endereco, evento, condominio, vistoria, laudo, 84.5 + i});
        }
    }

    // The active window's view printed with "Imprimir" on each paper; the faults found, each
    // named by the window and the paper.
    QStringList printEveryPaper(const QString& name)
    {
        QStringList faults;
        fw::ChildFrame* f = frame()->MDIGetActive();
        fw::View* view = f ? f->GetActiveView() : nullptr;
        if (!view)
            return {name + QStringLiteral(": nenhuma vista ativa")};
        const QStringList expected = tableTexts(view);
        QPrinter* printer = app->printer();
        for (const Paper& paper : kPapers) {
            QString label = name + QLatin1Char('-') + QLatin1String(paper.name);
            label.replace(u'/', u'-');
            const QString file = path(QStringLiteral("impressos/%1.pdf").arg(label));
            QDir().mkpath(QFileInfo(file).path());
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            printer->setPageSize(QPageSize(paper.size));
            printer->setPageOrientation(paper.orientation);
            bool asked = false;
            onDialog = [&](QDialog* d) {
                if (qobject_cast<QPrintDialog*>(d)) {
                    asked = true;
                    d->accept();
                }
            };
            click(fw::ID_FILE_PRINT);
            onDialog = nullptr;
            if (!asked)
                faults << label + QStringLiteral(": \"Imprimir\" não abriu a janela de impressão");
            QString error;
            const std::vector<Page> pages = pdfWords(file, error);
            if (!error.isEmpty()) {
                faults << label + QStringLiteral(": ") + error;
                continue;
            }
            if (pages.empty() || pages.front().words.empty())
                faults << label + QStringLiteral(": nada impresso");
            const QSizeF expectedSize = QPageSize(paper.size).size(QPageSize::Point);
            // A rich-text report prints each page the way its own layout turns it.
            if (!pages.empty() && !qobject_cast<CTerView*>(view) &&
                (paper.orientation == QPageLayout::Landscape) != (pages.front().size.width() > pages.front().size.height()))
                faults << label + QStringLiteral(": impresso na orientação errada");
            if (!pages.empty() && std::abs(std::max(pages.front().size.width(), pages.front().size.height()) -
                                           std::max(expectedSize.width(), expectedSize.height())) > 1)
                faults << label + QStringLiteral(": impresso em outro papel");
            // A result view's chart pages follow its report's; their figures are the charts'.
            std::vector<Page> tablePages = pages;
            if (auto* charts = qobject_cast<CXTPReportViewChart*>(view))
                tablePages.resize(std::min<std::size_t>(tablePages.size(), charts->GetReportPages()));
            for (const QString& fault : faultsOf(tablePages, expected))
                faults << label + QStringLiteral(": ") + fault;
            lookAt(file, label);
        }
        return faults;
    }

    // The file and its first pages as pictures, for a look.
    void lookAt(const QString& pdf, const QString& label)
    {
        const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        const QString target = folder + QStringLiteral("/impressos/") + label;
        QDir().mkpath(folder + QStringLiteral("/impressos"));
        QFile::remove(target + QStringLiteral(".pdf"));
        QFile::copy(pdf, target + QStringLiteral(".pdf"));
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-l"),
                                                        QStringLiteral("3"), QStringLiteral("-png"), pdf, target});
    }

    // The calculated model's windows opened by their commands (0: the model window itself),
    // each tab printed on each paper; the faults, also kept in faultText.
    QStringList printModelWindows(std::initializer_list<int> ids)
    {
        QStringList faults;
        CVantroDoc* doc = openCalculated();
        if (!doc)
            faults << QStringLiteral("o modelo calculado não abriu");
        for (int id : ids) {
            if (!doc)
                break;
            if (id == 0) {
                faults << printEveryPaper(QStringLiteral("modelo"));
                continue;
            }
            click(id);
            faults << printEveryTab(QString::number(id));
        }
        faultText = faults.join(QLatin1Char('\n'));
        return faults;
    }
    QString faultText;

    // Every tab of the active window printed on each paper.
    QStringList printEveryTab(const QString& name)
    {
        fw::ChildFrame* f = frame()->MDIGetActive();
        if (!f)
            return {name + QStringLiteral(": nenhuma janela")};
        const QList<kit::SheetTabs*> tabs = f->findChildren<kit::SheetTabs*>();
        if (tabs.isEmpty())
            return printEveryPaper(name);
        QStringList faults;
        for (kit::SheetTabs* t : tabs)
            for (int i = 0; i < t->GetItemCount(); ++i) {
                t->SetCurSel(i);
                settle();
                // A tab that prints nothing (a form) leaves "Imprimir" disabled.
                app->updateCommandUI();
                if (app->action(fw::ID_FILE_PRINT)->isEnabled())
                    faults << printEveryPaper(name + QLatin1Char('-') + t->GetItemText(i));
                else
                    std::cout << "[ printed ] " << (name + QLatin1Char('-') + t->GetItemText(i)).toStdString()
                              << " does not print" << std::endl;
            }
        return faults;
    }
};

} // namespace

// Every printed column caption and value is whole, window by window.
TEST_F(PrintedViews, RecordAndDuplicatesLists)
{
    QStringList faults;
    // The record list of the apartments.
    CQuoralDoc* db = database();
    ASSERT_NE(db, nullptr);
    CChildFrame* records = db->GetChildFrame();
    ASSERT_NE(records, nullptr);
    records->SendCommand(241);
    settle();
    ASSERT_EQ(db->GetReportView()->GetRecordsCtrl().GetRows()->GetCount(), 5);
    records->SetActiveView(db->GetReportView());
    records->ActivateFrame();
    settle();
    faults << printEveryPaper(QStringLiteral("registros"));
    // The duplicates list, in a frame of its own.
    click(dbid::ID_DUPLICADOS);
    ASSERT_NE(db->GetDuplicatasView(), nullptr);
    EXPECT_EQ(db->GetDuplicatasView()->GetRecordsCtrl().GetRows()->GetCount(), 2);
    faults << printEveryPaper(QStringLiteral("duplicados"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The model window and the model's windows that print, a few to a test: the data and
// variables, the results, the analyses, and the projection with the statistical report.
TEST_F(PrintedViews, ModelWindowDataAndVariables)
{
    EXPECT_TRUE(printModelWindows({0, 34092, 34046}).isEmpty()) << faultText.toStdString();
}

TEST_F(PrintedViews, ResultReports)
{
    EXPECT_TRUE(printModelWindows({34210, 34213, 34204}).isEmpty()) << faultText.toStdString();
}

TEST_F(PrintedViews, AnalysisWindows)
{
    EXPECT_TRUE(printModelWindows({34214, 34219, 34090, 34063}).isEmpty()) << faultText.toStdString();
}

TEST_F(PrintedViews, ProjectionAndStatisticalReport)
{
    EXPECT_TRUE(printModelWindows({34211, 34215}).isEmpty()) << faultText.toStdString();
}

// A workbook in the worksheet window, each sheet.
TEST_F(PrintedViews, WorkbookSheets)
{
    const QString book = path(QStringLiteral("amostra.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"), book});
    ASSERT_TRUE(python.waitForFinished(quoraltest::limiteMs(15000)));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_NE(app->OpenDocumentFile(book), nullptr);
    settle();
    const QStringList faults = printEveryTab(QStringLiteral("planilha"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
