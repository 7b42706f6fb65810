// Template lines into draw objects: the grammar, the escapes, the number reading and the
// defaults of short lines.

#include "reports/engine/DrawGrid.h"
#include "reports/engine/TemplateParser.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a parsed line must give; checks left empty are not made.
struct LineCase {
    // The raw line as a template holds it: a keyword, a colon, then comma-separated parameters. A
    // doubled backslash in these literals is one backslash to the parser.
    const char* line;
    int type;                 // 0: the line is skipped
    // A case with a non-zero type is compared on every member from here down, so one it omits
    // asserts an empty string or zero.
    const char* name = "";
    const char* text = "";
    double rect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    const char* face = "";
    int size = 0;
    int bold = 0;
    unsigned format = 0;
};

} // namespace

// Each line is parsed alone. Keywords match in exact lower case from the first character, and a
// line without its colon, or with a second unescaped one, gives no object.
TEST(ReportTemplate, LinesGiveTheirObjectsOrAreSkipped)
{
    // In the first case \colon becomes ":" and \newline becomes CR LF, while the space after
    // \colon stays, giving "Total: 10" and "(fim)" on two lines. In the box case " 1.5e1x" skips
    // the space, applies the exponent and stops at x, giving 15.
    const LineCase cases[] = {
        {"report_label:1,0.5,7.5,1,Total\\colon 10\\newline(fim),titulo,0,Arial,120,1,0,0,0,0,1", CDrawObject::kLabel,
         "titulo", "Total: 10\r\n(fim)", {1, 0.5, 7.5, 1}, "Arial", 120, 1, 1},
        {"REPORT_LABEL:1,0.5,7.5,1,x,titulo,0,Arial,120,1,0,0,0,0,1", 0},
        {" report_label:1,0.5,7.5,1,x,titulo,0,Arial,120,1,0,0,0,0,1", 0},
        {"report_label:1,0.5,7.5,1,Total: 10,titulo,0,Arial,120,1,0,0,0,0,1", 0},
        {"report_label 1,0.5,7.5,1", 0},
        {"", 0},
        // Escapes apply to the text and the name, in order, and to nothing else.
        {"report_field:0,0,1,1,a\\semicolon b\\comma c,n\\colon1,0,Ar\\commal", CDrawObject::kField, "n:1", "a; b, c",
         {0, 0, 1, 1}, "Ar\\commal"},
        // A field that stops after the reserved parameter: no face, size 0, black, format 0.
        {"report_field:2,3,4,5,,campo,0", CDrawObject::kField, "campo", "", {2, 3, 4, 5}},
        // Numbers read as far as they go, with "." whatever the locale; text reads as 0.
        {"report_box: 1.5e1x,-2,abc,+.5,,caixa", CDrawObject::kBox, "caixa", "", {15, -2, 0, 0.5}},
        {"report_field:0,0,1,1,,f,0,Verdana,90;,1;", CDrawObject::kField, "f", "", {0, 0, 1, 1}, "Verdana", 90, 1},
        {"report_ellipse:1,1,2,2,,oval", CDrawObject::kEllipse, "oval", "", {1, 1, 2, 2}},
        {"report_line:1,1,7,1,,regua,0,0.02,0,255", CDrawObject::kLine, "regua", "", {1, 1, 7, 1}},
        {"report_picture_gdi:1,1,3,3,,foto1,0,0;;", CDrawObject::kPictureGDI, "foto1", "", {1, 1, 3, 3}},
        {"report_picture:1,1,3,3,C:/logo.bmp,logo", 0},
        {"report_picture:1,1,3,3,C\\colon/logo.bmp,logo", CDrawObject::kPicture, "logo", "", {1, 1, 3, 3}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        DrawObjectList objects;
        // With an empty folder no picture file is loaded, so picture lines are checked for their
        // parameters alone.
        ParseTemplateLines(objects, {QString::fromUtf8(c.line)}, QString());
        if (c.type == 0) {
            EXPECT_TRUE(objects.empty());
            continue;
        }
        // Fatal, because front() on an empty list is undefined; a failure here also ends the cases
        // that follow.
        ASSERT_EQ(objects.size(), 1u);
        const CDrawObject& o = *objects.front();
        EXPECT_EQ(o.GetType(), c.type);
        EXPECT_EQ(o.GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(o.GetText(), QString::fromUtf8(c.text));
        double top, left, right, bottom;
        // GetRect hands back top before left, while template lines and LineCase::rect put left
        // first. The label case, with left 1 and top 0.5, would show a swap.
        o.GetRect(top, left, right, bottom);
        EXPECT_DOUBLE_EQ(left, c.rect[0]);
        EXPECT_DOUBLE_EQ(top, c.rect[1]);
        EXPECT_DOUBLE_EQ(right, c.rect[2]);
        EXPECT_DOUBLE_EQ(bottom, c.rect[3]);
        EXPECT_EQ(o.GetFaceName(), QString::fromUtf8(c.face));
        EXPECT_EQ(o.GetFontSize(), c.size);
        EXPECT_EQ(o.GetBold(), c.bold);
        EXPECT_EQ(o.GetTextFormat(), c.format);
        // Holds for the report_line case too: its 255 is the line's colour and leaves the text
        // colour at 0.
        EXPECT_EQ(o.GetTextColor(), 0u);
    }
}

// After the name and the reserved 0, boxes, ellipses and pictures give flag, width, style and
// colour of the border. Boxes and ellipses add a fill flag and a fill colour. A line has no flag,
// so its width comes first.
TEST(ReportTemplate, ShapeLineAndPictureParameters)
{
    DrawObjectList objects;
    ParseTemplateLines(objects,
                       {
                           // Border off: its width, style and colour are not kept; fill without a colour is black.
                           QStringLiteral("report_box:1,1,2,2,,a,0,0,0.5,2,255,1"),
                           QStringLiteral("report_ellipse:1,1,2,2,,b,0,1,0.01,1,65280,0,255"),
                           QStringLiteral("report_line:1,1,7,1,,c,0,0.02,2,16711680"),
                           QStringLiteral("report_picture:1,1,3,3,,d,0,3,0.01,0,255;;"),
                       },
                       QString());
    // Fatal because the checks below index the list, whose objects stand in the order of the
    // lines.
    ASSERT_EQ(objects.size(), 4u);
    const CBorderLine& a = objects[0]->GetBorder();
    EXPECT_EQ(a.GetEnabled(), 0);
    EXPECT_EQ(a.GetWidth(), 0.0);
    EXPECT_EQ(a.GetColor(), 0u);
    EXPECT_EQ(objects[0]->GetFill(), 1);
    EXPECT_EQ(objects[0]->GetFillColor(), 0u);

    const CBorderLine& b = objects[1]->GetBorder();
    EXPECT_EQ(b.GetEnabled(), 1);
    EXPECT_DOUBLE_EQ(b.GetWidth(), 0.01);
    EXPECT_EQ(b.GetStyle(), 1);
    EXPECT_EQ(b.GetColor(), 65280u);
    EXPECT_EQ(objects[1]->GetFill(), 0);
    EXPECT_EQ(objects[1]->GetFillColor(), 0u); // read only when filled

    // Read one place earlier than in the shapes: 0.02 follows the reserved 0 directly.
    const CBorderLine& c = objects[2]->GetBorder();
    EXPECT_DOUBLE_EQ(c.GetWidth(), 0.02);
    EXPECT_EQ(c.GetStyle(), 2);
    EXPECT_EQ(c.GetColor(), 16711680u);

    const CBorderLine& d = objects[3]->GetBorder();
    EXPECT_EQ(d.GetEnabled(), 3); // the flag's own value
    // The parameter is "255;;", and the reading stops at the first semicolon.
    EXPECT_EQ(d.GetColor(), 255u);
}

// After the reserved 0 come three groups of four, for the border, the vertical rule and the
// horizontal rule, then the rows per inch and the column list. Columns are split at "|" and their
// values at "#": width, face and size come first, bold is sixth and the name tenth.
TEST(ReportTemplate, GridColumnsAndRows)
{
    DrawObjectList objects;
    ParseTemplateLines(objects,
                       {QStringLiteral("report_grid:0.5,3,8,9,,tab,0,1,0.01,0,0,1,0.01,0,0,0,0,0,0,4,"
                                       "2#Arial#90#0#0#1#0#0#0#cod|0#Arial#90#0#0#0#0#0#0#desc"),
                        QStringLiteral("report_grid:0.5,0,8,6.1,,vazia,0,0,0,0,0,0,0,0,0,0,0,0,0,4,")},
                       QString());
    ASSERT_EQ(objects.size(), 2u);
    // The cast is unchecked and relies on report_grid having made a CDrawGrid.
    const auto& grid = static_cast<const CDrawGrid&>(*objects[0]);
    EXPECT_EQ(grid.GetBorder().GetEnabled(), 1);
    EXPECT_EQ(grid.GetVerticalRule().GetEnabled(), 1);
    EXPECT_EQ(grid.GetHorizontalRule().GetEnabled(), 0);
    EXPECT_EQ(grid.GetRowsPerInch(), 4);
    // The grid runs from top 3 to bottom 9, so 6 inches at 4 rows an inch give 24.
    EXPECT_EQ(grid.GetRowsPerPage(), 24);
    ASSERT_EQ(grid.GetColumnCount(), 2);
    EXPECT_DOUBLE_EQ(grid.GetColumn(0)->GetWidth(), 2.0);
    EXPECT_EQ(grid.GetColumn(0)->GetBold(), 1);
    EXPECT_EQ(grid.GetColumn(0)->GetName(), QStringLiteral("cod"));
    EXPECT_EQ(grid.GetColumn(1)->GetWidth(), 0.0);
    EXPECT_EQ(grid.GetColumn(1)->GetFontSize(), 90);

    // An empty column list is one column of width 0, which takes the whole grid; 6.1 inches
    // at 4 rows an inch hold 24 rows.
    const auto& empty = static_cast<const CDrawGrid&>(*objects[1]);
    ASSERT_EQ(empty.GetColumnCount(), 1);
    EXPECT_EQ(empty.GetColumn(0)->GetWidth(), 0.0);
    EXPECT_EQ(empty.GetRowsPerPage(), 24);
}

TEST(ReportTemplate, SplittingAndInMemoryLines)
{
    // An empty string splits into one empty piece, not into an empty list.
    EXPECT_EQ(SplitString(QString(), u','), QStringList{QString()});
    // Empty pieces are kept, also after a last separator: three commas give four pieces, so
    // parameter positions never shift.
    EXPECT_EQ(SplitString(QStringLiteral("a,,b,"), u','), (QStringList{"a", "", "b", ""}));
    // An index past the end reads as empty text, which lets short lines fall back to defaults.
    EXPECT_EQ(GetTextParam({"a"}, 3), QString());
    EXPECT_EQ(GetIntParam({" -12abc"}, 0), -12);
    // Only decimal digits count: the reading takes the 0 and stops at x.
    EXPECT_EQ(GetIntParam({"0x1F"}, 0), 0);
    EXPECT_EQ(GetIntParam({"16777215"}, 0), 16777215);
    EXPECT_DOUBLE_EQ(GetDoubleParam({"  2.5E-1;"}, 0), 0.25);
    // A comma is no decimal sign here, so the reading ends after the 1.
    EXPECT_DOUBLE_EQ(GetDoubleParam({"1,5"}, 0), 1.0);
    // Words a general number parser may accept as infinity read as 0, like other text.
    EXPECT_DOUBLE_EQ(GetDoubleParam({"inf"}, 0), 0.0);

    QStringList lines{QStringLiteral("antes")};
    const QString text = QStringLiteral("um\r\n\r\ndois\ntr\u00eas") + QChar(0) + QStringLiteral("depois");
    SplitTextLines(text, lines);
    // The new lines are appended after "antes". CR LF and a lone LF both end a line, the blank
    // line is dropped, and nothing after the null character is read.
    EXPECT_EQ(lines, (QStringList{"antes", "um", "dois", "tr\u00eas"}));
}

// Picture names resolve inside the template's folder; one that leads out of it loads nothing.
TEST(ReportTemplate, PicturesResolveInsideTheirFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both levels must exist before the saves below, since QImage::save creates no folders.
    QDir(dir.path()).mkpath(QStringLiteral("Report/img"));
    // Width and height differ, so the size checks also tell them apart.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("Report/img/logo.png"))));
    // A readable picture outside the folder: when it fails to load below, its path is the reason,
    // not a missing file.
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("fora.png"))));
    const QString folder = dir.filePath(QStringLiteral("Report"));

    DrawObjectList objects;
    ParseTemplateLines(objects,
                       {QStringLiteral("report_picture:1,1,2,2,img/logo.png,a"),
                        QStringLiteral("report_picture_gdi:1,1,2,2,img/logo.png,b;"),
                        QStringLiteral("report_picture_gdi:1,1,2,2,../fora.png,c"),
                        QStringLiteral("report_picture:1,1,2,2,") + dir.filePath(QStringLiteral("fora.png")) + ",d",
                        QStringLiteral("report_picture:1,1,2,2,sumida.png,e")},
                       folder);
    // A picture that can't be loaded still gives its object, with a null image, so all five lines
    // count.
    ASSERT_EQ(objects.size(), 5u);
    // These casts are unchecked: each must name the class its line's keyword makes, CDrawPicture
    // for report_picture and CDrawPictureGDI for report_picture_gdi.
    EXPECT_EQ(static_cast<CDrawPicture&>(*objects[0]).GetImage().size(), QSize(8, 4));
    EXPECT_EQ(static_cast<CDrawPictureGDI&>(*objects[1]).GetImage().size(), QSize(8, 4));
    EXPECT_TRUE(static_cast<CDrawPictureGDI&>(*objects[2]).GetImage().isNull());
    // An absolute path to an existing file outside the folder is refused just as the "../" one is.
    EXPECT_TRUE(static_cast<CDrawPicture&>(*objects[3]).GetImage().isNull());
    EXPECT_TRUE(static_cast<CDrawPicture&>(*objects[4]).GetImage().isNull());

    // Without a folder nothing named loads.
    objects.clear();
    // The same name loaded above, so only the empty folder makes the difference.
    ParseTemplateLines(objects, {QStringLiteral("report_picture:1,1,2,2,img/logo.png,a")}, QString());
    EXPECT_TRUE(static_cast<CDrawPicture&>(*objects[0]).GetImage().isNull());
}
