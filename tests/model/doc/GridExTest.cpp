// The program's cell grid: its printed pages in a PDF (margins in twips from the paper's edge,
// the printer's unprintable border counted in them, no page header or footer), the notice of a
// sort by a heading click, and the text cell's limit.
#include "model/doc/GridCtrlEx.h"

#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "widgets/FieldNote.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class GridEx : public quoraltest::AppTest {
protected:
    // A grid of 120 rows under a caption row, a fixed first column and four more.
    void encher(CGridCtrlEx& g)
    {
        for (int c = 0; c < 5; ++c)
            g.InsertColumn(-1, QStringLiteral("Coluna %1").arg(c), 90);
        g.SetFixedRowCount(1);
        g.SetFixedColumnCount(1);
        g.SetRowCount(121);
        for (int r = 1; r <= 120; ++r)
            for (int c = 0; c < 5; ++c)
                g.SetItemText(r, c, QString::number(r * 10 + c));
    }
    // Prints every page into the PDF; returns the page count the layout gave. The check runs
    // while the layout is still there, before the end of printing.
    int imprimir(CGridCtrlEx& g, QPdfWriter& pdf, const std::function<void(int)>& verificar)
    {
        QPainter painter(&pdf);
        fw::PrintInfo info;
        g.OnBeginPrinting(painter, info);
        const int paginas = info.GetMaxPage();
        for (int p = 1; p <= paginas; ++p) {
            if (p > 1)
                pdf.newPage();
            info.m_nCurPage = p;
            g.OnPrint(painter, info);
        }
        verificar(paginas);
        g.OnEndPrinting(painter, info);
        return paginas;
    }
};

int paginasNoPdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

}  // namespace

TEST_F(GridEx, PrintedPagesKeepTheMarginsFromThePapersEdge)
{
    CGridCtrlEx grid;
    encher(grid);
    grid.resize(600, 400);
    // One inch left, half an inch elsewhere.
    grid.SetPrintMarginsTwips(1440, 720, 720, 720);
    EXPECT_NEAR(grid.GetPrintMarginsTwips().left(), 1440, 1e-9);

    const QString path = dir.filePath(QStringLiteral("grade.pdf"));
    int paginas = 0;
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // A quarter-inch border the printer cannot print on.
        pdf.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        paginas = imprimir(grid, pdf, [&grid](int n) {
            const QRectF area = grid.PrintLayout().contentRect();
            // The cells start one inch from the paper: three quarters of an inch from the
            // printable edge, where the painter's origin is.
            EXPECT_NEAR(area.left(), 0.75 * 300, 2);
            EXPECT_NEAR(area.top(), 0.25 * 300, 2);
            // The pages hold every row once, in order.
            int linhas = 0;
            int anterior = -1;
            for (int p = 1; p <= n; ++p) {
                const auto [primeira, ultima] = grid.PrintLayout().pageRows(p);
                ASSERT_GE(primeira, 0) << p;
                EXPECT_EQ(primeira, anterior + 1);
                linhas += ultima - primeira + 1;
                anterior = ultima;
            }
            EXPECT_EQ(linhas, 120);
        });
    }
    EXPECT_GE(paginas, 2);
    EXPECT_EQ(paginasNoPdf(path), paginas);
}

TEST_F(GridEx, APrintedPageCarriesNoHeaderOrFooterText)
{
    CGridCtrlEx grid;
    encher(grid);
    grid.SetRowCount(11);
    grid.resize(600, 300);
    grid.SetPrintMarginsTwips(1440, 1440, 1440, 1440);
    // A page on a picture at 96 dots per inch: nothing is drawn in the margins.
    QImage pagina(96 * 8, 96 * 11, QImage::Format_ARGB32);
    pagina.fill(Qt::white);
    {
        QPainter painter(&pagina);
        fw::PrintInfo info;
        grid.OnBeginPrinting(painter, info);
        EXPECT_EQ(info.GetMaxPage(), 1);
        info.m_nCurPage = 1;
        grid.OnPrint(painter, info);
        grid.OnEndPrinting(painter, info);
    }
    int esquerda = pagina.width(), topo = pagina.height(), fundo = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            if (pagina.pixel(x, y) != qRgb(255, 255, 255)) {
                esquerda = std::min(esquerda, x);
                topo = std::min(topo, y);
                fundo = std::max(fundo, y);
            }
    EXPECT_NEAR(esquerda, 96, 2);
    EXPECT_NEAR(topo, 96, 2);
    EXPECT_LT(fundo, pagina.height() - 96);
}

TEST_F(GridEx, HeadingSortTellsTheAttachedDocument)
{
    struct Caso {
        bool documento;
        bool ordenar;
        bool marcar;
        bool modificado;
        unsigned char byte;
    };
    const Caso casos[] = {
        {true, true, true, true, 1},
        {true, true, false, false, 1},
        {false, true, true, false, 0},
        {true, false, true, false, 0},
    };
    for (const Caso& c : casos) {
        fw::Document doc;
        CGridCtrlEx grid;
        encher(grid);
        unsigned char ordenado = 0;
        if (c.documento)
            grid.SetDocument(&doc);
        grid.m_pOrdenado = &ordenado;
        grid.m_bMarcarModificado = c.marcar;
        grid.SetHeaderSort(c.ordenar);
        // Twice: ascending, then descending.
        emit grid.horizontalHeader()->sectionClicked(2);
        emit grid.horizontalHeader()->sectionClicked(2);
        EXPECT_EQ(doc.IsModified(), c.modificado);
        EXPECT_EQ(ordenado, c.byte);
        // The sort itself happens whenever heading sorts are on.
        EXPECT_EQ(grid.GetItemText(1, 2), c.ordenar ? QStringLiteral("1202") : QStringLiteral("12"));
    }
}

TEST_F(GridEx, TextCellLimitStaysWithinOneToFifty)
{
    struct Caso {
        int pedido;
        int efetivo;
    };
    const Caso casos[] = {{0, 1}, {-5, 1}, {1, 1}, {25, 25}, {50, 50}, {80, 50}};
    for (const Caso& c : casos) {
        CGridCellLimText celula(c.pedido);
        EXPECT_EQ(celula.GetLimite(), c.efetivo);
        CGridCtrlEx grid;
        grid.InsertColumn(-1, QStringLiteral("Texto"), 120);
        grid.SetRowCount(2);
        grid.SetDefaultCellType(celula);
        grid.show();
        grid.setFocus();
        grid.SetCurSel(1, 0);
        ASSERT_TRUE(grid.BeginEdit());
        auto* editor = grid.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->maxLength(), c.efetivo);
        // Typing past the limit is told in a note at the cell, which takes no key, and stops there.
        fw::MessageBoxResponder boxes;
        QTest::keyClicks(editor, QString(60, QChar(u'x')));
        EXPECT_EQ(editor->text().size(), c.efetivo);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_FALSE(kit::FieldNoteText(editor).isEmpty());
    }
}
