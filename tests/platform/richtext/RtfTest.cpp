/*
 * Checks the RTF reader and writer against each other and against fixed input. A document is
 * written, read into a fresh QTextDocument and written again; equal bytes show that the second
 * pass lost nothing, and separate checks on text and formats show that the first pass did not drop
 * something both sides ignore. Other tests feed in fixture files, damaged or oversized input, and
 * tables followed by a blank line or a new section. The helpers at the top fetch tables, cell text
 * and character formats from a finished document.
 */
#include "SampleDocument.h"

#include "richtext/Composer.h"
#include "richtext/Formats.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace richtexttest;

namespace {

// A file that cannot be opened is reported here but does not stop the caller, because EXPECT lets
// the function return. The empty array it then yields is refused by rtf::read as NotRtf, which
// ends the test.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(QUORAL_FIXTURES_DIR "/richtext/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Looks at the direct children of the root frame, so a table nested in a cell is not listed.
// Callers index the result in document order.
QList<QTextTable*> tables(QTextDocument& doc)
{
    QList<QTextTable*> out;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            out.append(t);
    return out;
}

// selectedText() joins paragraphs with U+2029 instead of a newline, so expected strings for cells
// with several paragraphs must use that character.
QString cellText(QTextTable* t, int r, int c)
{
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cur = cell.firstCursorPosition();
    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText();
}

// Returns the format of the first character of the first match. The cursor goes one past the start
// because charFormat() describes the character before it. The text searched for must therefore not
// occur earlier in the document with another format.
QTextCharFormat formatAt(QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor c(&doc);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

TEST(RichTextRtf, WriteReadWriteIsByteStableAndKeepsEveryFormat)
{
    QTextDocument source;
    fillSample(source);
    // Byte equality is asked between two outputs of the writer, so a format that the reader drops
    // shows up as a difference in the second output.
    const QByteArray first = rtf::write(source);
    QTextDocument copy;
    ASSERT_EQ(rtf::read(first, copy), rtf::ReadStatus::Ok);
    const QByteArray second = rtf::write(copy);
    EXPECT_EQ(first.toStdString(), second.toStdString());

    // The reading, not only the bytes: what a user sees comes back.
    EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // The sample title holds accents, braces and backslashes. Accented letters become \'xx codes,
    // while braces and backslashes get a backslash in front, since bare ones would open groups or
    // start control words.
    EXPECT_TRUE(first.contains("avalia\\'e7\\'e3o \\{com\\} \\\\barra\\\\"));
    EXPECT_TRUE(first.contains("\\u963?")); // σ has no Windows-1252 code
    EXPECT_TRUE(first.contains("\\'80"));   // € has
    EXPECT_EQ(copy.toPlainText(), source.toPlainText());
    const rtf::PageSetup page = rtf::pageSetup(copy);
    EXPECT_EQ(page, rtf::pageSetup(source));

    const QTextCharFormat title = formatAt(copy, QStringLiteral("Título"));
    EXPECT_EQ(title.fontFamilies().toStringList().value(0), QStringLiteral("Calibri"));
    EXPECT_EQ(title.fontPointSize(), 14);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(copy.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat struck = formatAt(copy, QStringLiteral("riscado"));
    EXPECT_TRUE(struck.fontStrikeOut());
    EXPECT_EQ(struck.foreground().color(), QColor(200, 10, 20));
    EXPECT_EQ(struck.background().color(), QColor(255, 255, 0));
    EXPECT_TRUE(formatAt(copy, QStringLiteral("duplo")).boolProperty(rtf::DoubleUnderline));
    // The search finds the superscript because no earlier text contains a 2; list numbers are not
    // part of the document text.
    EXPECT_EQ(formatAt(copy, QStringLiteral("2")).verticalAlignment(), QTextCharFormat::AlignSuperScript);

    // find() leaves the cursor at the end of the match, which is still inside the same paragraph,
    // so findBlock() gives the paragraph that holds the text.
    const QTextBlock indented = copy.findBlock(copy.find(QStringLiteral("itálico")).position());
    EXPECT_DOUBLE_EQ(indented.blockFormat().leftMargin(), 48);
    EXPECT_DOUBLE_EQ(indented.blockFormat().textIndent(), -24);
    EXPECT_EQ(indented.blockFormat().tabPositions().size(), 2);
    EXPECT_EQ(indented.blockFormat().lineHeight(), 150);

    const QTextBlock second2 = copy.findBlock(copy.find(QStringLiteral("Segundo")).position());
    ASSERT_TRUE(second2.textList());
    // The paragraph between the two numbered items must not restart the count: "Segundo" stays
    // number 2 of the same list and keeps the unusual suffix with its spaces.
    EXPECT_EQ(second2.textList()->itemText(second2), QStringLiteral("2 ) "));
    const QTextBlock bullet = copy.findBlock(copy.find(QStringLiteral("marcador dois")).position());
    ASSERT_TRUE(bullet.textList());
    // Two items also means that the page-break paragraph after the bullets was not drawn into the
    // list.
    EXPECT_EQ(bullet.textList()->count(), 2);
    EXPECT_TRUE(copy.findBlock(copy.find(QStringLiteral("Nova página")).position()).blockFormat().pageBreakPolicy()
                & QTextFormat::PageBreak_AlwaysBefore);

    const QList<QTextTable*> t = tables(copy);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0]->format().headerRowCount(), 1);
    EXPECT_EQ(t[0]->cellAt(1, 1).rowSpan(), 2);
    EXPECT_EQ(t[0]->cellAt(1, 1).columnSpan(), 2);
    EXPECT_EQ(cellText(t[0], 1, 1), QStringLiteral("mesclada") + QChar(0x2029) + QStringLiteral("dois parágrafos"));
    const QTextTableCellFormat head = t[0]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(head.background().color(), QColor(179, 179, 179));
    // Lengths convert at 15 twips to the pixel, so 40 twips come back as 2.666..., a fraction that
    // needs a tolerance.
    EXPECT_NEAR(head.bottomBorder(), 40 / 15.0, 1e-9);
    EXPECT_EQ(head.bottomBorderBrush().color(), QColor(0, 0, 128));
    // Qt tables are rectangular, so a row that ends early still has cells here; the property tells
    // those apart from real cells. Row 1 has a real cell in column 0 and absent ones after it.
    EXPECT_TRUE(t[1]->cellAt(1, 2).format().boolProperty(rtf::AbsentCell));
    EXPECT_FALSE(t[1]->cellAt(1, 0).format().boolProperty(rtf::AbsentCell));

    const QTextCursor pic = copy.find(QString(QChar(0xFFFC)));
    ASSERT_FALSE(pic.isNull());
    QTextCursor at(&copy);
    // An image occupies one U+FFFC character. With the cursor just after it, charFormat() returns
    // the image's format.
    at.setPosition(pic.selectionEnd());
    const QTextImageFormat img = at.charFormat().toImageFormat();
    EXPECT_DOUBLE_EQ(img.width(), 60);
    // The picture must come back as encoded bytes that QImage can decode. A missing or empty
    // resource gives a null image, which the assertion below catches.
    const QImage back = copy.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QByteArray>().isEmpty()
        ? QImage()
        : QImage::fromData(copy.resource(QTextDocument::ImageResource, QUrl(img.name())).toByteArray());
    ASSERT_FALSE(back.isNull());
    // The pixel size stays 30 by 20 although the image is displayed 60 wide: the display size
    // belongs to the format, not to the picture data.
    EXPECT_EQ(back.size(), QSize(30, 20));
    // Pixel (7, 7) lies inside the red square, which covers 5 to 14 in both directions.
    EXPECT_EQ(back.pixelColor(7, 7), QColor(Qt::red));
}

TEST(RichTextRtf, FixturesReadAsWrittenAndRoundTrip)
{
    // Each fixture brings its own checks; the round trip after them is shared. A failed ASSERT
    // inside a check leaves that lambda alone, so the round trip still runs.
    struct Case {
        const char* file;
        std::function<void(QTextDocument&)> check;
    };
    const Case cases[] = {
        {"accents.rtf", [](QTextDocument& d) {
             const QString text = d.toPlainText();
             EXPECT_TRUE(text.startsWith(QStringLiteral("Avaliação do imóvel – preço em €: R$ 1.234,56"))) << text.toStdString();
             EXPECT_TRUE(text.contains(QStringLiteral("Comentário em itálico")));
             EXPECT_TRUE(text.contains(QStringLiteral("Grego σα e aspas “x” fim"))) << text.toStdString();
             EXPECT_FALSE(text.contains(QStringLiteral("lixo")));
             EXPECT_FALSE(text.contains(QStringLiteral("Ignorado")));
             EXPECT_EQ(formatAt(d, QStringLiteral("R$")).fontWeight(), QFont::Bold);
             EXPECT_EQ(formatAt(d, QStringLiteral("Comentário")).foreground().color(), QColor(255, 0, 0));
             EXPECT_EQ(formatAt(d, QStringLiteral("Comentário")).fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
             const QTextBlock item = d.findBlock(d.find(QStringLiteral("Item um")).position());
             ASSERT_TRUE(item.textList());
             EXPECT_EQ(item.text(), QStringLiteral("Item um")); // the list text is not read as text
         }},
        {"table.rtf", [](QTextDocument& d) {
             const QList<QTextTable*> t = tables(d);
             ASSERT_EQ(t.size(), 1);
             EXPECT_EQ(t[0]->rows(), 3);
             EXPECT_EQ(t[0]->columns(), 2);
             EXPECT_EQ(cellText(t[0], 0, 0), QStringLiteral("Variável"));
             EXPECT_EQ(t[0]->cellAt(1, 0).columnSpan(), 2);
             EXPECT_EQ(cellText(t[0], 1, 0), QStringLiteral("Mesclada"));
             EXPECT_TRUE(t[0]->cellAt(2, 1).format().boolProperty(rtf::AbsentCell));
             // The first column ends at 2880 twips, which is 2880 / 15 = 192 pixels.
             EXPECT_EQ(t[0]->format().columnWidthConstraints().value(0).rawValue(), 2880 / 15.0);
             EXPECT_EQ(t[0]->cellAt(0, 0).format().background().color(), QColor(179, 179, 179));
             EXPECT_TRUE(d.toPlainText().startsWith(QStringLiteral("Antes")));
             EXPECT_TRUE(d.toPlainText().endsWith(QStringLiteral("Depois")));
         }},
        {"picture.rtf", [](QTextDocument& d) {
             // the PNG is kept; the metafiles (a fallback and a lone one) are skipped
             EXPECT_EQ(d.toPlainText().count(QChar(0xFFFC)), 1);
             EXPECT_TRUE(d.toPlainText().endsWith(QStringLiteral("depois")));
             const QTextCursor pic = d.find(QString(QChar(0xFFFC)));
             QTextCursor at(&d);
             at.setPosition(pic.selectionEnd());
             EXPECT_DOUBLE_EQ(at.charFormat().toImageFormat().width(), 40);
         }},
        {"header.rtf", [](QTextDocument& d) {
             const rtf::PageSetup p = rtf::pageSetup(d);
             EXPECT_EQ(p.header, QStringLiteral("Cabeçalho da página"));
             EXPECT_EQ(p.footer, QStringLiteral("Rodapé"));
             // Page measures stay in the file's own units, unlike table widths and margins of
             // paragraphs, which are turned into pixels.
             EXPECT_EQ(p.paperWidth, 12240);
             EXPECT_EQ(p.marginLeft, 1417);
             EXPECT_EQ(p.marginBottom, 992);
             // Three paragraphs with two breaks between them: the break belongs to the paragraph
             // that follows it, so the first has none.
             EXPECT_EQ(d.blockCount(), 3);
             EXPECT_FALSE(d.begin().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
             EXPECT_TRUE(d.begin().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
             EXPECT_TRUE(d.lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTextDocument doc;
        ASSERT_EQ(rtf::read(fixture(c.file), doc), rtf::ReadStatus::Ok);
        c.check(doc);
        // The fixture's own bytes are not compared, since the same content can be spelled in many
        // ways in RTF. The comparison is between the writer's first output and its second.
        const QByteArray first = rtf::write(doc);
        QTextDocument again;
        ASSERT_EQ(rtf::read(first, again), rtf::ReadStatus::Ok);
        EXPECT_EQ(rtf::write(again).toStdString(), first.toStdString());
    }
}

TEST(RichTextRtf, BadInputLeavesTheDocumentAlone)
{
    QTextDocument sample;
    fillSample(sample);
    const QByteArray good = rtf::write(sample);
    // The braces are balanced, 301 opened and 301 closed, so depth is what has to be refused here
    // and not a missing end.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(300, '{') + "x" + QByteArray(300, '}') + "}";
    // One byte over the limit. The replacement swaps six bytes for six, so the size stays the same
    // and the input still starts like RTF. It has no closing brace either, so the size must be
    // judged before the missing end.
    QByteArray huge(rtf::kMaxReadBytes + 1, ' ');
    huge.replace(0, 6, "{\\rtf1");
    // The truncated cases stop in ordinary content, inside picture data, just before the end, on a
    // lone backslash, and in a \bin block that announces 999 bytes but has only a few left.
    const struct {
        QByteArray bytes;
        rtf::ReadStatus status;
    } cases[] = {
        {good.left(good.size() / 3), rtf::ReadStatus::Truncated},
        {good.left(good.indexOf("\\pict") + 40), rtf::ReadStatus::Truncated},
        {good.left(good.size() - 3), rtf::ReadStatus::Truncated},
        {QByteArray("{\\rtf1 texto\\"), rtf::ReadStatus::Truncated},
        {QByteArray("{\\rtf1{\\pict\\bin999 ab}}"), rtf::ReadStatus::Truncated},
        {QByteArray("Texto simples, não RTF"), rtf::ReadStatus::NotRtf},
        {QByteArray(), rtf::ReadStatus::NotRtf},
        {deep, rtf::ReadStatus::TooDeep},
        {huge, rtf::ReadStatus::TooLarge},
    };
    // a cut anywhere is refused, never half read
    for (qsizetype cut = 6; cut < good.size() - 2; cut += 61) {
        // Cuts start at 6 because the six bytes of {\rtf1 are then present and the input counts as
        // RTF. The step of 61 samples the file rather than trying each length.
        QTextDocument doc;
        EXPECT_EQ(rtf::read(good.left(cut), doc), rtf::ReadStatus::Truncated) << cut;
    }
    for (const auto& c : cases) {
        QTextDocument doc;
        // Earlier text is put in first, so a reader that cleared the document before finding the
        // error would be noticed.
        doc.setPlainText(QStringLiteral("texto anterior"));
        EXPECT_EQ(rtf::read(c.bytes, doc), c.status) << c.bytes.left(60).toStdString();
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("texto anterior"));
    }
}

TEST(RichTextRtf, EmptyParagraphAfterATableIsLaidOutBelowIt)
{
    // A report's blank line after a table, composed and as an outside file writes it.
    QTextDocument composed;
    {
        // The inner scope ends the Composer before the document is written.
        rtf::Composer c(composed);
        c.write(QStringLiteral("Antes\n"));
        c.table({{{QStringLiteral("a"), 1440}, {QStringLiteral("b"), 1440}}, {{QStringLiteral("c"), 1440}, {QStringLiteral("d"), 1440}}},
                QTextCharFormat());
        c.write(QStringLiteral("\nDepois\n"));
    }
    // \cellx gives the right edge of a cell, not its width, so two columns of 1440 end at 1440 and
    // 2880. The \pard\par after the last row is the blank line.
    const QByteArray outside = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Antes\\par"
                               "\\trowd\\cellx1440\\cellx2880\\pard\\intbl a\\cell b\\cell\\row"
                               "\\trowd\\cellx1440\\cellx2880\\pard\\intbl c\\cell d\\cell\\row"
                               "\\pard\\par\\pard Depois\\par}";
    for (const QByteArray& bytes : {rtf::write(composed), outside}) {
        QTextDocument doc;
        ASSERT_EQ(rtf::read(bytes, doc), rtf::ReadStatus::Ok);
        // Block positions come from the layout, which needs a page width to place the lines.
        doc.setPageSize(QSizeF(600, 800));
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        const QList<QTextTable*> t = tables(doc);
        ASSERT_EQ(t.size(), 1);
        const double bottom = layout->blockBoundingRect(t[0]->cellAt(1, 1).firstCursorPosition().block()).bottom();
        const QTextBlock depois = doc.findBlock(doc.find(QStringLiteral("Depois")).position());
        // If the blank line were lost, the block before "Depois" would be the last cell, whose
        // text is not empty.
        const QTextBlock vazio = depois.previous();
        ASSERT_TRUE(vazio.isValid());
        EXPECT_TRUE(vazio.text().isEmpty());
        // the blank line sits below the table, at the left margin, and pushes the next one down
        EXPECT_GE(layout->blockBoundingRect(vazio).top(), bottom - 0.5);
        // The table is 2880 twips or 192 pixels wide, so a line placed beside it would start far
        // beyond 20.
        EXPECT_LT(layout->blockBoundingRect(vazio).left(), 20);
        EXPECT_GE(layout->blockBoundingRect(depois).top(), layout->blockBoundingRect(vazio).bottom() - 0.5);
        // written back: one empty paragraph between the table and the next text
        const QByteArray again = rtf::write(doc);
        // Between \plain and \par the pattern accepts neither a brace nor a newline, so a group or
        // a further line in the blank paragraph breaks the match.
        static const QRegularExpression blank(QStringLiteral("\\\\row\\n\\\\pard\\\\plain[^{\\n]*\\\\par\\n\\\\pard[^\\n]*Depois"));
        EXPECT_TRUE(QString::fromLatin1(again).contains(blank)) << again.toStdString();
        QTextDocument third;
        ASSERT_EQ(rtf::read(again, third), rtf::ReadStatus::Ok);
        EXPECT_EQ(rtf::write(third).toStdString(), again.toStdString());
    }
}

// A section that starts right after a table: the break ends the table, so reading the file again
// adds no empty row to it, however many times the file is written and read.
TEST(RichTextRtf, ASectionRightAfterATableAddsNoRowToIt)
{
    // \sect follows \row directly, with no paragraph in between to close the table.
    const QByteArray outside = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838"
                               "\\sectd\\pard Retrato\\par"
                               "\\trowd\\cellx1440\\cellx2880\\pard\\intbl a\\cell b\\cell\\row"
                               "\\trowd\\cellx1440\\cellx2880\\pard\\intbl c\\cell d\\cell\\row"
                               "\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\pard Paisagem\\par}";
    QByteArray bytes = outside;
    // Round 0 reads the outside file, and rounds 1 and 2 read what the writer made of it. A row
    // added on each pass would show as 3 rows instead of 2.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTextDocument doc;
        ASSERT_EQ(rtf::read(bytes, doc), rtf::ReadStatus::Ok);
        const QList<QTextTable*> t = tables(doc);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t[0]->rows(), 2);
        EXPECT_TRUE(doc.find(QStringLiteral("Paisagem")).block().blockFormat().hasProperty(rtf::SectionOrientation));
        bytes = rtf::write(doc);
    }
}
