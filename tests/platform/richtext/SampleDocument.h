/*
 * Builds the document that the round-trip tests write and read back. A single cursor moves from
 * top to bottom and adds page setup, formatted runs, lists, a page break, a table with merged
 * cells, a picture and a table with short rows. The tests find their place by searching for these
 * texts and by table order, so changing a word, its first occurrence or the order of the parts can
 * break their checks.
 */
#pragma once
// A document that uses every format the RTF layer keeps.

#include "richtext/Formats.h"
#include "richtext/PageSetup.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace richtexttest {

// Without bold the weight is left unset, not set to normal, so the format carries just the family
// and the size.
inline QTextCharFormat font(const QString& family, double pt, bool bold = false)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList {family});
    f.setFontPointSize(pt);
    if (bold)
        f.setFontWeight(QFont::Bold);
    return f;
}

inline void fillSample(QTextDocument& doc)
{
    rtf::PageSetup page;
    page.marginLeft = 1701;
    page.marginTop = 567;
    page.header = QStringLiteral("Relatório – cabeçalho");
    page.footer = QStringLiteral("Rodapé");
    rtf::setPageSetup(doc, page);
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    // Braces and backslashes are RTF syntax, and the text ends in a backslash, so an unescaped one
    // would swallow whatever the writer puts next.
    c.insertText(QStringLiteral("Título: avaliação {com} \\barra\\"), font("Calibri", 14, true));

    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignJustify);
    indented.setLeftMargin(48);
    indented.setRightMargin(24);
    // A negative indent makes a hanging first line: it starts at 48 - 24 = 24 pixels, and the
    // following lines at 48.
    indented.setTextIndent(-24);
    indented.setTopMargin(6);
    indented.setBottomMargin(4);
    indented.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    indented.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab)});
    c.insertBlock(indented);
    QTextCharFormat f = font("Times New Roman", 11);
    f.setFontItalic(true);
    f.setFontUnderline(true);
    c.insertText(QStringLiteral("itálico sublinhado\t"), f);
    f = font("Arial", 9);
    f.setFontStrikeOut(true);
    f.setForeground(QColor(200, 10, 20));
    f.setBackground(QColor(255, 255, 0));
    // The characters need different encodings: € has a Windows-1252 code, σ and ≤ do not, and the
    // emoji lies beyond U+FFFF and takes two UTF-16 units.
    c.insertText(QStringLiteral("riscado € σ ≤ 😀"), f);
    f = font("Arial", 9);
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), f);
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("i"), f);
    f = font("Arial", 9);
    f.setFontUnderline(true);
    // Qt has no double underline style, so the plain underline is set and this extra property
    // marks it as double.
    f.setProperty(rtf::DoubleUnderline, true);
    // U+2028 breaks the line without ending the paragraph, and U+00A0 is a space where no line may
    // break.
    c.insertText(QStringLiteral("duplo") + QChar(0x2028) + QStringLiteral("quebra\u00a0fixa"), f);

    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    numbered.setNumberSuffix(QStringLiteral(" ) "));
    c.insertBlock(QTextBlockFormat());
    QTextList* headings = c.createList(numbered);
    c.insertText(QStringLiteral("Primeiro"), font("Calibri", 12, true));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("texto entre itens"), font("Calibri", 10));
    c.insertBlock(QTextBlockFormat());
    // Adding the block to the existing list, rather than creating another, is what makes this item
    // number 2 after the plain paragraph.
    headings->add(c.block());
    c.insertText(QStringLiteral("Segundo"), font("Calibri", 12, true));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.insertBlock(QTextBlockFormat());
    c.createList(bullets);
    c.insertText(QStringLiteral("marcador um"), font("Arial", 10));
    // insertBlock() without a format copies the current one, list membership included, so this
    // becomes the second bullet.
    c.insertBlock();
    c.insertText(QStringLiteral("marcador dois"), font("Arial", 10));

    QTextBlockFormat broken;
    broken.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(broken);
    // The page-break paragraph must not count as a bullet. If it is in a list it is removed, and
    // the format is then set again because leaving a list can change the indent.
    c.currentList() ? c.currentList()->remove(c.block()) : void();
    c.setBlockFormat(broken);
    c.insertText(QStringLiteral("Nova página"), font("Calibri", 10));

    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(7.2);
    tf.setHeaderRowCount(1);
    // At 15 twips to the pixel these are columns of 2880, 1440 and 1440 twips.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 192), QTextLength(QTextLength::FixedLength, 96),
                                  QTextLength(QTextLength::FixedLength, 96)});
    QTextTable* t = c.insertTable(3, 3, tf);
    QTextTableCellFormat head;
    head.setBackground(QColor(179, 179, 179));
    head.setTopBorder(20 / 15.0);
    head.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    head.setBottomBorder(40 / 15.0);
    head.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    head.setBottomBorderBrush(QColor(0, 0, 128));
    for (int col = 0; col < 3; ++col) {
        t->cellAt(0, col).setFormat(head);
        t->cellAt(0, col).firstCursorPosition().insertText(QStringLiteral("Cab %1").arg(col), font("Calibri", 10, true));
    }
    t->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("Linha"), font("Calibri", 10));
    QTextCursor two = t->cellAt(1, 1).firstCursorPosition();
    two.insertText(QStringLiteral("mesclada"), font("Calibri", 10));
    two.insertBlock();
    two.insertText(QStringLiteral("dois parágrafos"), font("Calibri", 10));
    // The merge comes after the text is inserted. The other three cells are still empty, so the
    // merged cell holds just the two paragraphs.
    t->mergeCells(1, 1, 2, 2);
    t->cellAt(2, 0).firstCursorPosition().insertText(QStringLiteral("só uma"), font("Calibri", 10));

    c = t->lastCursorPosition();
    // The last cursor position of a table is inside its last cell; moving to the next block leaves
    // the table.
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("Gráfico:"), font("Calibri", 10));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    // The temporary painter is destroyed at the end of the statement, so painting has finished
    // before the image is handed to the document.
    QPainter(&image).fillRect(5, 5, 10, 10, Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("sample:chart")), image);
    QTextImageFormat img;
    // The name must equal the resource URL, since that is how the document finds the picture. The
    // display size is twice the pixel size, which keeps the two distinguishable.
    img.setName(QStringLiteral("sample:chart"));
    img.setWidth(60);
    img.setHeight(40);
    c.insertImage(img);

    // rows shorter than their table
    c.insertBlock();
    QTextTableFormat plain = tf;
    plain.setHeaderRowCount(0);
    QTextTable* anova = c.insertTable(2, 3, plain);
    // The second row has one real cell. The other two exist because the grid needs them, stay
    // empty and carry the mark.
    QTextTableCellFormat absent;
    absent.setProperty(rtf::AbsentCell, true);
    anova->cellAt(1, 1).setFormat(absent);
    anova->cellAt(1, 2).setFormat(absent);
    for (int col = 0; col < 3; ++col)
        anova->cellAt(0, col).firstCursorPosition().insertText(QString::number(col), font("Calibri", 10));
    anova->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("Total"), font("Calibri", 10));
    c = anova->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("Fim."), font("Calibri", 10));
}

} // namespace richtexttest
