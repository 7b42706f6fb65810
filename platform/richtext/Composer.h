#pragma once
// Writes a report into a QTextDocument the way a report builder thinks: current font and
// paragraph settings, text where "\n" ends a paragraph, numbered headings, tables measured in
// twips, page breaks and pictures. The document is then saved or shown as it is.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextList;

namespace rtf {

struct TableCell {
    QString text;
    int width = 1440;                          // twips
    Qt::Alignment align = Qt::AlignLeft;
    QColor background {};                      // invalid: none
    int left = 20, right = 20, top = 20, bottom = 20; // border widths in twips, 0: none
    // Pieces in their own formats (merged over the table's format), used instead of text.
    QList<QPair<QString, QTextCharFormat>> runs {};
};
using TableRow = QList<TableCell>;

class Composer {
public:
    explicit Composer(QTextDocument& doc);

    // Formats of the text that follows.
    void setFont(const QString& family, double points, bool bold = false, bool italic = false, bool underline = false);
    QTextCharFormat& charFormat() { return m_char; }
    // Paragraph settings for the paragraph being written (while it is empty) and those after it.
    void setAlignment(Qt::Alignment align);
    void setIndents(int leftTwips, int rightTwips, int firstLineTwips);
    void setTabs(const QList<int>& twips);
    void setBulleted(bool on);

    // Text; "\n" (or "\r\n") ends the paragraph.
    void write(const QString& text);
    void write(const QString& text, const QTextCharFormat& format);
    void endParagraph();
    // A heading paragraph in the current font; numbered ones count 1, 2, 3 … through the report.
    void heading(const QString& text, bool numbered = true, const QString& suffix = QStringLiteral(" ) "));
    // The next paragraph starts a new page.
    void pageBreak();
    // Rows may hold fewer cells than the widest one; `font` is the cells' text format.
    void table(const QList<TableRow>& rows, const QTextCharFormat& font, int headerRows = 0);
    // The picture at the caret, sized in twips (0: its own size at 96 dpi).
    void picture(const QImage& image, int widthTwips = 0, int heightTwips = 0);

    QTextCursor& cursor() { return m_c; }

private:
    void ensureParagraph();
    bool currentEmpty() const;
    void leaveTableEnd();

    QTextDocument& m_doc;
    QTextCursor m_c;
    QTextCharFormat m_char;
    QTextBlockFormat m_block;
    QTextList* m_headings = nullptr;
    QTextList* m_bullets = nullptr;
    bool m_bulleted = false;
    bool m_pendingBreak = false;
    bool m_afterTable = false; // the caret is in the block that ends the last table
    int m_pictures = 0;
};

} // namespace rtf
