/*
 * Composes a short statistical report with rtf::Composer, then follows the same content through
 * document, RTF and editor. composeReport fills the QTextDocument strictly in reading order,
 * because font, alignment and indents are set by separate calls ahead of the text they apply to.
 * The test first inspects the document's lists, tables and chart title, then writes it as RTF,
 * reads that back and compares the second writing with the first. The same bytes finally go into
 * an Editor, which is checked for its page count and draws the first page.
 */
#include "richtext/Composer.h"
#include "richtext/Editor.h"
#include "richtext/Formats.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

QImage chart()
{
    QImage image(500, 300, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRect(40, 20, 440, 240);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(40, 260, 480, 20);
    p.setBrush(Qt::blue);
    // i % 3 - 1 cycles through -1, 0, 1, which scatters the points 12 pixels around a rising
    // trend: i = 0 lands at (60, 228), i = 1 at (95, 221), i = 2 at (130, 214). The last, i = 11,
    // is at (445, 43), still inside the frame.
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(60 + i * 35, 240 - i * 19 + (i % 3 - 1) * 12), 4, 4);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 270, 500, 30), Qt::AlignCenter, QStringLiteral("Observado"));
    return image;
}

// The opening of a statistical report, written as the report builder writes it.
void composeReport(QTextDocument& doc)
{
    rtf::PageSetup page;
    page.marginLeft = page.marginRight = page.marginTop = page.marginBottom = 1134;
    page.header = QStringLiteral("Vantro Home - Modelagem de Dados");
    rtf::setPageSetup(doc, page);
    rtf::Composer c(doc);
    c.write(QStringLiteral("\n\n"));
    c.setAlignment(Qt::AlignHCenter);
    c.setFont(QStringLiteral("Calibri"), 14, true, true);
    c.write(QStringLiteral("Relatório Estatístico - Regressão Linear\n\n"));
    c.setAlignment(Qt::AlignLeft);
    // Puts the font back to 10 points without bold for the text that follows, but leaves the
    // indents as they are. Sections that go on with a table therefore clear them with
    // setIndents(0, 0, 0).
    auto heading = [&](const QString& text) {
        c.setFont(QStringLiteral("Calibri"), 12, true);
        c.setIndents(720, 720, -720);
        c.heading(text);
        c.setFont(QStringLiteral("Calibri"), 10);
    };
    heading(QStringLiteral("Modelo:"));
    c.write(QStringLiteral("Apartamentos - Centro - São Paulo\n\n"));
    heading(QStringLiteral("Data de referência:"));
    c.write(QStringLiteral("terça-feira, 3 de março de 2026\n\n"));
    heading(QStringLiteral("Informações Complementares:"));
    c.setIndents(0, 0, 0);
    const QColor shade(179, 179, 179);
    // Only header cells set a background, so the shading looked for in the written RTF stems from
    // them.
    auto head = [&](const QString& t, int w) {
        rtf::TableCell cell {t, w};
        cell.background = shade;
        cell.bottom = 40;
        return cell;
    };
    auto body = [&](const QString& t, int w, Qt::Alignment a = Qt::AlignLeft) {
        rtf::TableCell cell {t, w};
        cell.align = a;
        return cell;
    };
    QTextCharFormat cellFont;
    cellFont.setFontFamilies(QStringList {QStringLiteral("Calibri")});
    cellFont.setFontPointSize(10);
    c.table({{head(QStringLiteral("Variáveis e dados do modelo"), 4320), head(QStringLiteral("Quant."), 1440)},
             {body(QStringLiteral("Total de variáveis:"), 4320), body(QStringLiteral(" 6"), 1440, Qt::AlignHCenter)},
             {body(QStringLiteral("Variáveis utilizadas no modelo:"), 4320), body(QStringLiteral(" 4"), 1440, Qt::AlignHCenter)},
             {body(QStringLiteral("Total de dados:"), 4320), body(QStringLiteral("  42"), 1440, Qt::AlignHCenter)},
             {body(QStringLiteral("Dados utilizados no modelo:"), 4320), body(QStringLiteral("  39"), 1440, Qt::AlignHCenter)}},
            cellFont, 1);
    c.write(QStringLiteral("\n"));
    heading(QStringLiteral("Normalidade dos resíduos:"));
    c.setIndents(0, 0, 0);
    QTextCharFormat plain;
    // The text stays empty because the content is given as runs, with each σ in a run of its own.
    rtf::TableCell band {QString(), 4320};
    band.runs = {{QStringLiteral("Resíduos situados entre -1"), plain}, {QStringLiteral("σ"), plain},
                 {QStringLiteral(" e + 1"), plain}, {QStringLiteral("σ"), plain}};
    c.table({{head(QStringLiteral("Distribuição dos resíduos"), 4320), head(QStringLiteral("Curva Normal"), 1440),
              head(QStringLiteral("Modelo"), 1440)},
             {band, body(QStringLiteral("68%"), 1440, Qt::AlignHCenter), body(QStringLiteral("71%"), 1440, Qt::AlignHCenter)}},
            cellFont, 1);
    c.write(QStringLiteral("\n"));
    heading(QStringLiteral("Análise da variância:"));
    c.setIndents(0, 0, 0);
    // The rows hold 5, 5, 4 and 3 cells. The test relies on these gaps: the positions missing at
    // the end of a row must come out marked AbsentCell.
    c.table({{head(QStringLiteral("Fonte de variação"), 2880), head(QStringLiteral("Soma dos Quadrados"), 1440),
              head(QStringLiteral("Graus de Liberdade"), 1440), head(QStringLiteral("Quadrado Médio"), 1440),
              head(QStringLiteral("F"), 1440)},
             {body(QStringLiteral("Explicada"), 2880), body(QStringLiteral("12,345"), 1440, Qt::AlignRight),
              body(QStringLiteral("   3"), 1440, Qt::AlignRight), body(QStringLiteral("4,115"), 1440, Qt::AlignRight),
              body(QStringLiteral("85,21"), 1440, Qt::AlignRight)},
             {body(QStringLiteral("Não Explicada"), 2880), body(QStringLiteral("1,690"), 1440, Qt::AlignRight),
              body(QStringLiteral("  35"), 1440, Qt::AlignRight), body(QStringLiteral("0,048"), 1440, Qt::AlignRight)},
             {body(QStringLiteral("Total"), 2880), body(QStringLiteral("14,035"), 1440, Qt::AlignRight),
              body(QStringLiteral("  38"), 1440, Qt::AlignRight)}},
            cellFont, 1);
    c.write(QStringLiteral("\n"));
    // The break shows up on the next paragraph written, so the chart title has to follow directly;
    // the test looks for PageBreak_AlwaysBefore on that title's block.
    c.pageBreak();
    c.setAlignment(Qt::AlignHCenter);
    c.setFont(QStringLiteral("Calibri"), 14, true, true);
    c.write(QStringLiteral("Gráfico de Aderência - Regressão Linear\n\n"));
    // 500 x 300 pixels at 15 units each give 7500 x 4500, so the picture keeps its proportions.
    c.picture(chart(), 7500, 4500);
    c.write(QStringLiteral("\n"));
}

} // namespace

TEST(RichTextComposer, ReportComposesAndRoundTrips)
{
    QTextDocument doc;
    composeReport(doc);
    // numbered headings count through the report although text comes between them
    QStringList numbers;
    // itemText gives the number with its suffix, so "1 ) " and the block's text join to "1 )
    // Modelo:".
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDecimal)
            numbers << b.textList()->itemText(b) + b.text();
    EXPECT_EQ(numbers, QStringList({QStringLiteral("1 ) Modelo:"), QStringLiteral("2 ) Data de referência:"),
                                    QStringLiteral("3 ) Informações Complementares:"),
                                    QStringLiteral("4 ) Normalidade dos resíduos:"), QStringLiteral("5 ) Análise da variância:")}));
    QList<QTextTable*> tables;
    // childFrames lists only direct children of the root frame, and the cast drops those that are
    // not tables.
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            tables << t;
    // The checks below index up to tables[2], so a wrong count has to stop the test here.
    ASSERT_EQ(tables.size(), 3);
    // Widths go in as twips and are stored as pixels at 15 twips each: 4320 becomes 288.
    EXPECT_DOUBLE_EQ(tables[0]->format().columnWidthConstraints()[0].rawValue(), 4320 / 15.0);
    EXPECT_TRUE(tables[2]->cellAt(2, 4).format().boolProperty(rtf::AbsentCell)); // "Não Explicada" has four cells
    EXPECT_TRUE(tables[2]->cellAt(3, 3).format().boolProperty(rtf::AbsentCell));
    // A full row as counter-check: column 4 holds "85,21" here, so the mark belongs to single
    // cells and not to the column.
    EXPECT_FALSE(tables[2]->cellAt(1, 4).format().boolProperty(rtf::AbsentCell));
    const QTextBlock chartTitle = doc.findBlock(doc.find(QStringLiteral("Gráfico de Aderência")).position());
    EXPECT_TRUE(chartTitle.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(chartTitle.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QByteArray first = rtf::write(doc);
    EXPECT_TRUE(first.contains("\\cellx4320\\"));
    EXPECT_TRUE(first.contains("\\clcbpat")); // the header cells keep their shading
    // The fifth heading carries its own start number. The first space after \pntxta only ends the
    // control word, so the suffix is " ) ".
    EXPECT_TRUE(first.contains("{\\*\\pn\\pnlvlbody\\pndec\\pnstart5\\pnindent600{\\pntxta  ) }}"));
    QTextDocument again;
    ASSERT_EQ(rtf::read(first, again), rtf::ReadStatus::Ok);
    // Compares the two writings, not the two documents: whatever the reader loses or alters shows
    // up if the writer puts it out.
    EXPECT_EQ(rtf::write(again).toStdString(), first.toStdString());

    rtf::Editor e;
    ASSERT_EQ(e.loadRtf(first), rtf::ReadStatus::Ok);
    // The explicit break before the chart makes the second page; everything ahead of it must fit
    // on the first.
    EXPECT_EQ(e.pageCount(), 2);
    e.resize(1000, 740);
    e.show();
    quoraltest::screenshot(&e, QStringLiteral("richtext_report_editor"));
    QImage sheet(QSize(794, 1123), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&sheet);
        e.drawPage(p, 0, QRectF(0, 0, 794, 1123));
    }
    // The page image is kept only when the variable names a folder, and a failed save does not
    // fail the test.
    if (const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS"); !folder.isEmpty())
        sheet.save(folder + QStringLiteral("/richtext_report_page1.png"));
}
