/*
 * Implements a QTextEdit that shows and edits RTF text either as sheets of paper or as endless
 * text, prints it page by page and runs numbered editing commands. The page setup is read from the
 * document, and applyLayout() turns it, with the zoom and the page mode, into layout resolution,
 * page size and margins; whatever changes one of these must call it afterwards. Printing goes
 * through printParts(), which splits the text where the paper orientation turns and caches the
 * result until the text or layout changes. Commands come in through executeCommand(), which looks
 * them up in one static table and tests their availability before running them.
 */
#include "Editor.h"

#include "EditorCommands.h"
#include "Formats.h"
#include "RtfWriter.h"
#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Locale.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace rtf {

// A device that only reports a resolution: the layout sizes fonts, margins and tables by it,
// which is how the editor zooms.
class Editor::ZoomDevice : public QPaintDevice {
public:
    // applyLayout() writes this before it asks for a new layout. The layout keeps a plain pointer
    // to the device, so the editor holds one device for its whole life and changes the number in
    // place.
    int dpi = 96;
    // There is no engine, so the device can be measured but not painted on.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // Logical and physical resolution must agree in both directions, since scaleOf() reads
        // back just the vertical logical one and applies it to widths as well.
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1000;
        }
    }
};

namespace {

constexpr double kPageGap = 12;     // grey band between pages on screen
constexpr int kIndentStep = 48;     // half an inch
const QColor kShading(217, 217, 217);

// Factor from 96 dpi pixels to the pixels the document is laid out in. A document without a paint
// device, such as a clone made for printing, counts as 1.0; the editor's own at 150 % has a device
// of 144 dpi and gives 1.5.
double scaleOf(const QTextDocument& doc)
{
    const QPaintDevice* d = doc.documentLayout()->paintDevice();
    return d ? d->logicalDpiY() / 96.0 : 1.0;
}

} // namespace

// Lays the document out on sheets of the given setup. The margins go in unscaled because the
// layout scales frame margins by its paint device, while the page size is taken as it is and has
// to be multiplied by the scale here. Passing a scale that differs from scaleOf() would make
// margins and paper disagree.
void paginate(QTextDocument& doc, const PageSetup& s, double scale)
{
    // Kept and put back at the end, so that a changed frame format leaves the document's modified
    // state as the user knows it.
    const bool modified = doc.isModified();
    QTextFrameFormat ff = doc.rootFrame()->frameFormat();
    ff.setLeftMargin(twipsToPixels(s.marginLeft));
    ff.setRightMargin(twipsToPixels(s.marginRight));
    ff.setTopMargin(twipsToPixels(s.marginTop));
    ff.setBottomMargin(twipsToPixels(s.marginBottom));
    ff.setPadding(0);
    ff.setBorder(0);
    // Setting a format counts as an edit of the text, even an equal one: laying the same pages
    // out again (a zoom, a scroll bar that came) must not mark the report changed.
    if (ff != doc.rootFrame()->frameFormat())
        doc.rootFrame()->setFrameFormat(ff);
    doc.setPageSize(QSizeF(twipsToPixels(s.paperWidth) * scale, twipsToPixels(s.paperHeight) * scale));
    doc.setModified(modified);
}

// Wires up the one document the editor works on. The connections are made to this document and its
// layout object, so replacing either would leave them attached to the old one and the print caches
// and pages would no longer follow the text.
Editor::Editor(QWidget* parent) : QTextEdit(parent), m_zoomDevice(std::make_unique<ZoomDevice>())
{
    setAcceptRichText(true);
    // The grey Window colour shows in the viewport margins that updateMargins() leaves on both
    // sides of the sheet, and paintEvent() uses the same colour for the bands between pages.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    setPalette(pal);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(10);
    document()->setDefaultFont(f);
    document()->setIndentWidth(40);
    // Format changes raise contentsChanged as well as typing does, so a print copy does not
    // survive an edit of either kind.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { dropPrintCopies(); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::pageCountChanged, this, &Editor::pagesChanged);
    // Queued, so that the pages are put back after the layout run that sent the signal has
    // returned. A direct call would start a new layout from inside the running one.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { ensurePaged(); }, Qt::QueuedConnection);
    applyLayout();
}

// Defined here and not in the class, because destroying the unique_ptr needs the complete
// ZoomDevice, which is defined above.
Editor::~Editor() = default;

// Replaces the text by the RTF in `bytes`. The layout is applied after reading, since the page
// setup comes from the document; then the undo history is emptied so that undo cannot step back
// past the load, and the text counts as unmodified. With any status but Ok none of these steps
// runs, and the caller has to deal with the status.
ReadStatus Editor::loadRtf(QByteArrayView bytes)
{
    const ReadStatus status = read(bytes, *document());
    if (status == ReadStatus::Ok) {
        applyLayout();
        document()->clearUndoRedoStacks();
        document()->setModified(false);
        moveCursor(QTextCursor::Start);
    }
    return status;
}

QByteArray Editor::saveRtf() const
{
    return write(*document());
}

void Editor::newText()
{
    // Undo is off while the text is cleared, so no step leads back to the old text. The former
    // setting is restored rather than simply switched on, because the caller may have turned undo
    // off.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    document()->clear();
    document()->setUndoRedoEnabled(undo);
    applyLayout();
    document()->setModified(false);
}

PageSetup Editor::pageSetup() const
{
    return rtf::pageSetup(*document());
}

void Editor::setPageSetup(const PageSetup& setup)
{
    rtf::setPageSetup(*document(), setup);
    applyLayout();
}

// Takes only the sheet size from `layout`; the margins, header and footer of the present setup
// stay. fullRect() already follows the orientation, so a landscape layout yields a width greater
// than the height, which is what orientationOf() goes by.
void Editor::setPaper(const QPageLayout& layout)
{
    PageSetup s = pageSetup();
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    // Millimetres to twips, 1440 to the inch: a width of 210 mm gives 210 / 25.4 * 1440 = 11905.5,
    // rounded to 11906, and a height of 297 mm gives 16838.
    s.paperWidth = qRound(mm.width() / 25.4 * 1440);
    s.paperHeight = qRound(mm.height() / 25.4 * 1440);
    setPageSetup(s);
}

void Editor::setPageMode(bool on)
{
    if (m_pageMode == on)
        return;
    m_pageMode = on;
    applyLayout();
}

void Editor::setZoom(int percent)
{
    // Clamped before the comparison, so asking for 500 while the zoom stands at 400 does no layout
    // work.
    percent = qBound(25, percent, 400);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    applyLayout();
}

// Throws away what printing has cached; the next call of printParts() or pagedDocument() builds it
// again. Pointers and references handed out by those two must not be kept across an edit.
void Editor::dropPrintCopies()
{
    // The parts go first: a part may point into the print copy without owning it.
    m_printParts.clear();
    m_printCopy.reset();
}

// Brings the widget and the document in line with page setup, zoom and page mode. The order
// matters: resolution first, then the scale read from it, then scroll bar and wrap settings, then
// the viewport margins, and the page size at the very end, because the steps before it can make
// QTextEdit lay the text out on an endless page again. The modified state is preserved on both
// paths.
void Editor::applyLayout()
{
    // A part carries the page setup it was built with, so parts do not outlive a layout change.
    m_printParts.clear();
    QTextDocument* doc = document();
    // Whole dots per inch: 150 % gives 144, and 33 % gives 31.68, rounded to 32.
    m_zoomDevice->dpi = qRound(96.0 * m_zoom / 100.0);
    doc->documentLayout()->setPaintDevice(m_zoomDevice.get());
    // Read back from the device instead of computed from the zoom, so that the sheet has the same
    // rounding as the text. At 33 % both use 32 / 96 = 0.3333 and not 0.33.
    const double scale = scaleOf(*doc);
    const PageSetup s = pageSetup();
    if (m_pageMode) {
        // QTextEdit lays its text out again on an endless page whenever a scroll bar comes or
        // goes; a fixed wrap width and a vertical bar that stays keep that rare, and
        // ensurePaged() puts the pages back when it happens.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(qRound(twipsToPixels(s.paperWidth) * scale));
        paginate(*doc, s, scale);
    } else {
        // The narrow margin replaces the paper margins in the endless view. As in paginate(), the
        // format is set only if it differs and the modified flag is restored.
        const bool modified = doc->isModified();
        QTextFrameFormat ff = doc->rootFrame()->frameFormat();
        ff.setMargin(8);
        if (ff != doc->rootFrame()->frameFormat())
            doc->rootFrame()->setFrameFormat(ff);
        doc->setModified(modified);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QTextEdit::WidgetWidth);
    }
    updateMargins();
    // Setting the viewport margins relays the text out to an endless page: paginate last.
    if (m_pageMode)
        paginate(*doc, s, scale);
    viewport()->update();
    // Sent on every call, even if the number of pages stays the same, since the setup or the size
    // of a page on screen may have changed.
    emit pagesChanged();
}

// Centres the sheet by splitting the spare width between the left and right viewport margins. With
// a widget 1000 wide, a frame of 1, a scroll bar of 17 and a page of 794, 187 pixels are spare and
// each side gets 93. A sheet wider than the view gives a negative rest, which is cut to 0, and the
// user scrolls sideways instead.
void Editor::updateMargins()
{
    if (!m_pageMode) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    const int page = qRound(pageWidth());
    const int scroll = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const int spare = width() - 2 * frameWidth() - scroll - page;
    const int side = qMax(0, spare / 2);
    setViewportMargins(side, 0, side, 0);
}

void Editor::resizeEvent(QResizeEvent* e)
{
    // The base class goes first, because it may lay the text out endlessly and change the scroll
    // bars that updateMargins() measures. Setting the margins can undo the pages too, so
    // ensurePaged() comes last.
    QTextEdit::resizeEvent(e);
    updateMargins();
    ensurePaged();
}

// Puts the pages back if QTextEdit has dropped them. A page height of zero or less is the sign of
// an endless layout, so the call costs little when nothing is wrong. It is const for the callers
// that only read, yet it does change the layout of the document it reaches through document().
void Editor::ensurePaged() const
{
    QTextDocument* doc = document();
    if (m_pageMode && doc->pageSize().height() <= 0)
        paginate(*doc, pageSetup(), scaleOf(*doc));
}

// Width of the sheet in viewport pixels at the present zoom; together with pageHeight() it is the
// unit in which paintEvent() and currentPage() count.
double Editor::pageWidth() const
{
    return twipsToPixels(pageSetup().paperWidth) * scaleOf(*document());
}

double Editor::pageHeight() const
{
    return twipsToPixels(pageSetup().paperHeight) * scaleOf(*document());
}

// A document that is laid out in pages, whichever view is on. In page mode this is the live
// document at the zoom of the screen; otherwise it is a clone at scale 1, made on first use and
// kept until dropPrintCopies(). The editor keeps ownership in both cases.
QTextDocument* Editor::pagedDocument() const
{
    ensurePaged();
    if (m_pageMode)
        return document();
    if (!m_printCopy) {
        m_printCopy.reset(document()->clone());
        paginate(*m_printCopy, pageSetup());
    }
    return m_printCopy.get();
}

namespace {

// Orientation follows from the paper size alone; a square sheet counts as portrait.
QPageLayout::Orientation orientationOf(const PageSetup& s)
{
    return s.paperWidth > s.paperHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The section a paragraph or a table starts, by its format: its orientation, or none.
std::optional<QPageLayout::Orientation> sectionOf(const QTextFormat& f)
{
    const QVariant v = f.property(SectionOrientation);
    if (!v.isValid())
        return std::nullopt;
    // The property holds Qt's enum value plus one: 1 is portrait and 2 is landscape. Other numbers
    // read as portrait.
    return v.toInt() == 1 + int(QPageLayout::Landscape) ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A copy of the text from `from` to `to` (positions where a paragraph or a table starts; -1 the
// end), laid out on the paper of `setup`.
std::unique_ptr<QTextDocument> partCopy(const QTextDocument& doc, int from, int to, const PageSetup& setup)
{
    // Works on a full clone and cuts away what lies outside the range, so that formats, lists and
    // tables inside it stay whole. The caller's document is not touched.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // The part starts on its first page: the break before its section is the part's own paper.
    auto noBreak = [](QTextFormat& f) {
        // Clears the one bit for a break before; a break after, if set, stays in force.
        f.setProperty(QTextFormat::PageBreakPolicy,
                      f.intProperty(QTextFormat::PageBreakPolicy) & ~int(QTextFormat::PageBreak_AlwaysBefore));
    };
    auto noBlockBreak = [&noBreak](const QTextBlock& b) {
        QTextBlockFormat f = b.blockFormat();
        noBreak(f);
        QTextCursor(b).setBlockFormat(f);
    };
    QTextCursor c(copy.get());
    // The tail is cut before the head, since removing the head first would shift `to`. With the
    // paragraphs "ab" at 0 and "cd" at 3 and a cut at 3, the separator at 2 is removed along with
    // "cd", and the copy ends with "ab" instead of an extra empty paragraph.
    if (to >= 0) {
        // The paragraph before the cut ends there; after a table, the empty paragraph Qt keeps
        // there stays, without the next section's break.
        if (to > 0 && copy->characterAt(to - 1) == QChar::ParagraphSeparator)
            --to;
        c.setPosition(to);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // A length of 1 is the paragraph separator alone, so the last paragraph is empty. If it
        // kept a break before it, the part would end with a blank page.
        if (copy->lastBlock().length() == 1)
            noBlockBreak(copy->lastBlock());
    }
    if (from > 0) {
        c.setPosition(0);
        c.setPosition(from, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    noBlockBreak(copy->begin());
    // A table at the very start comes second in the root frame, after the empty block whose one
    // character is the table's opening mark at position 0. firstPosition() == 1 therefore says
    // that no text stands before the table, and its own page break has to go as well as the
    // block's.
    auto it = copy->rootFrame()->begin();
    if (!it.atEnd() && !(++it).atEnd())
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()); table && table->firstPosition() == 1) {
            QTextTableFormat tf = table->format();
            noBreak(tf);
            table->setFormat(tf);
        }
    paginate(*copy, setup);
    return copy;
}

} // namespace

// Splits the text into runs of one orientation, each with a document laid out on its own paper,
// and caches them. First the turns are collected, then each stretch between two turns is copied.
// The returned reference and the pointers in it hold until the cache is cleared by an edit or by
// applyLayout().
const std::vector<Editor::PrintPart>& Editor::printParts() const
{
    if (!m_printParts.empty())
        return m_printParts;
    QTextDocument* paged = pagedDocument();
    const PageSetup s = pageSetup();
    // Where the orientation turns: the start of each section lying otherwise than the text
    // before it (a table starts at the mark before its first cell).
    struct Turn {
        int from;
        QPageLayout::Orientation orientation;
    };
    // The list starts with the orientation of the page setup at position 0, so back() below has an
    // element from the start and text before the first section belongs to a part.
    std::vector<Turn> turns {{0, orientationOf(s)}};
    for (auto it = paged->rootFrame()->begin(); !it.atEnd(); ++it) {
        std::optional<QPageLayout::Orientation> o;
        int from = 0;
        if (QTextFrame* frame = it.currentFrame()) {
            // Other frames are passed over; only tables and paragraphs can begin a section here.
            if (!qobject_cast<QTextTable*>(frame))
                continue;
            o = sectionOf(frame->format());
            from = frame->firstPosition() - 1;
        } else {
            o = sectionOf(it.currentBlock().blockFormat());
            from = it.currentBlock().position();
        }
        // A section lying the same way as the text before it makes no new part and stays in the
        // running one, where its page break still applies.
        if (!o || *o == turns.back().orientation)
            continue;
        // The empty block in front of a table at the start of the text and the table itself both
        // give position 0. Changing the existing turn instead of adding one avoids an empty part.
        if (from == turns.back().from)
            turns.back().orientation = *o; // nothing lies before it
        else
            turns.push_back({from, *o});
    }
    // The usual case of one orientation throughout: the part borrows the paged document and owns
    // nothing. The second test is needed because a section at position 0 may have turned the whole
    // text, and then a copy on turned paper has to be made even for a single part.
    if (turns.size() == 1 && turns[0].orientation == orientationOf(s)) {
        m_printParts.push_back({paged, nullptr, s, turns[0].orientation});
        return m_printParts;
    }
    for (size_t i = 0; i < turns.size(); ++i) {
        PageSetup turned = s;
        // Only width and height change places; the four margins stay on their sides.
        if (turns[i].orientation != orientationOf(s))
            std::swap(turned.paperWidth, turned.paperHeight);
        // A part reaches up to the start of the next turn, and -1 stands for the end of the text.
        const int to = i + 1 < turns.size() ? turns[i + 1].from : -1;
        // The positions were taken from the paged document, which may be the clone; they fit the
        // live document because both hold the same text.
        std::unique_ptr<QTextDocument> copy = partCopy(*document(), turns[i].from, to, turned);
        // Taken before the copy is moved from. The document itself stays where it is in memory, so
        // this pointer remains right when the vector grows.
        QTextDocument* doc = copy.get();
        m_printParts.push_back({doc, std::move(copy), turned, turns[i].orientation});
    }
    return m_printParts;
}

// Finds the print part that holds a page and turns `page` from a number in the whole print job
// into one within that part, both counted from 0. With parts of 3 and 4 pages, page 5 becomes page
// 2 of the second part. Past the end the result is null and `page` no longer means anything to the
// caller.
const Editor::PrintPart* Editor::partOf(int& page) const
{
    const std::vector<PrintPart>& parts = printParts();
    for (const PrintPart& part : parts) {
        // At least one page per part, by the same rule as pageCount(); if the two differed, page
        // numbers and parts would drift apart.
        const int pages = qMax(1, part.doc->pageCount());
        if (page < pages)
            return &part;
        page -= pages;
    }
    return nullptr;
}

// Counts the pages of the print parts, which is the range drawPage() and pageOrientation() accept.
// A change of orientation begins a new sheet there, so the sum can differ from the page count of
// the live document that currentPage() and paintEvent() go by.
int Editor::pageCount() const
{
    int pages = 0;
    for (const PrintPart& part : printParts())
        pages += qMax(1, part.doc->pageCount());
    return pages;
}

QPageLayout::Orientation Editor::pageOrientation(int page) const
{
    // `page` is a by-value parameter, so partOf() rewriting it does not reach the caller. A page
    // beyond the end gets the orientation of the page setup.
    const PrintPart* part = partOf(page);
    return part ? part->orientation : orientationOf(pageSetup());
}

// Index from 0 of the page on which the caret's paragraph begins, even if the caret stands further
// down on the next page. A paragraph whose top is at 2500 with pages 1123 high gives 2. Outside
// page mode there are no pages to count and the answer is 0.
int Editor::currentPage() const
{
    if (!m_pageMode)
        return 0;
    const QRectF r = document()->documentLayout()->blockBoundingRect(textCursor().block());
    return qBound(0, int(r.top() / pageHeight()), qMax(1, document()->pageCount()) - 1);
}

// Draws header and footer into the top and bottom margins of one sheet. `top` and `width` are in
// the painter's present units and `page` counts from 0. The scale comes from `width`, so the same
// code serves the zoomed screen and the printed sheet.
void Editor::drawDecorations(QPainter& p, int page, double top, double width, const PageSetup& s) const
{
    const double scale = width / twipsToPixels(s.paperWidth);
    QFont f = document()->defaultFont();
    // A point size is multiplied by the resolution of the device when drawn, so that is divided
    // out here. On a 96 dpi screen at scale 1.5 the font gets 13.5 points; on a 1200 dpi printer,
    // where the scale is 12.5 for a page at full size, it gets 9 again.
    f.setPointSizeF(9 * scale * 96.0 / qMax(1, p.device()->logicalDpiY()));
    p.save();
    p.setFont(f);
    p.setPen(Qt::black);
    const double left = twipsToPixels(s.marginLeft) * scale;
    const double right = width - twipsToPixels(s.marginRight) * scale;
    if (!s.header.isEmpty()) {
        const double bottom = top + twipsToPixels(s.marginTop) * scale;
        const QRectF box(left, top, right - left, bottom - top);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, s.header);
    }
    if (!s.footer.isEmpty()) {
        const double pageBottom = top + twipsToPixels(s.paperHeight) * scale;
        const QRectF box(left, pageBottom - twipsToPixels(s.marginBottom) * scale, right - left,
                         twipsToPixels(s.marginBottom) * scale);
        QString text = s.footer;
        // "&p" in the footer becomes the page number as people count, from 1. The header is drawn
        // without this replacement.
        text.replace(QLatin1String("&p"), QString::number(page + 1));
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
    }
    p.restore();
}

// Draws one page of the print job into `target`; a page number past the end draws nothing. The
// text is drawn in layout units under a scaled painter, the header and footer in target units
// afterwards.
void Editor::drawPage(QPainter& painter, int page, const QRectF& target) const
{
    // Saved because partOf() changes `page` to the number within its part, while the footer needs
    // the number in the whole job.
    const int number = page;
    const PrintPart* part = partOf(page);
    if (!part)
        return;
    QTextDocument* doc = part->doc;
    // In page mode the part may be the live document at screen zoom, so the size of its pages
    // depends on that zoom. Dividing the target by a size that includes the scale makes the zoom
    // cancel out on paper.
    const double docScale = scaleOf(*doc);
    const double w = twipsToPixels(part->setup.paperWidth) * docScale;
    const double h = twipsToPixels(part->setup.paperHeight) * docScale;
    // The page drawn whole on the sheet, whichever way the sheet is turned and however its
    // proportions differ from the page's (a page of A4 on Ofício would lose its foot).
    const double k = std::min(target.width() / w, target.height() / h);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(k, k);
    // Set before the painter moves up to the wanted page, so the clip lies on the sheet itself and
    // keeps neighbouring pages out.
    painter.setClipRect(QRectF(0, 0, w, h));
    // All pages of a part lie below one another in one layout; moving up by the pages before it
    // brings the wanted one to the top.
    painter.translate(0, -page * h);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, page * h, w, h);
    // Text without a colour of its own prints black, whatever the palette of the screen.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
    // Drawn with the scaling undone, because drawDecorations() works out its own scale from the
    // width `w * k`.
    painter.save();
    painter.translate(target.topLeft());
    drawDecorations(painter, number, 0, w * k, part->setup);
    painter.restore();
}

// Lets QTextEdit draw the text and then paints over it what makes pages of it: the grey bands,
// headers, footers and the area below the last sheet. Nothing is added in the endless view.
void Editor::paintEvent(QPaintEvent* e)
{
    QTextEdit::paintEvent(e);
    if (!m_pageMode)
        return;
    // Created after the base class has finished, since a widget can have one active painter at a
    // time.
    QPainter p(viewport());
    const double h = pageHeight();
    const double w = pageWidth();
    const PageSetup setup = pageSetup();
    const int pages = qMax(1, document()->pageCount());
    const int scroll = verticalScrollBar()->value();
    const int xoff = horizontalScrollBar()->value();
    // Only sheets in view are visited. Scrolled to 1500 in a view 800 high with pages of 1123, the
    // loop runs from page 1 to page 2.
    const int first = qMax(0, int(scroll / h));
    const int last = int((scroll + viewport()->height()) / h);
    // The loop may go one past the last page: that round draws no header or footer, just the band
    // at the lower edge of the last sheet.
    for (int page = first; page <= last && page < pages + 1; ++page) {
        // Top of the sheet in viewport coordinates; it is negative for a sheet that begins above
        // the view.
        const double top = page * h - scroll;
        if (page > 0) // the band between two sheets covers the empty margins where they meet
            p.fillRect(QRectF(-xoff, top - kPageGap / 2, w, kPageGap), palette().color(QPalette::Window));
        if (page < pages) {
            p.save();
            p.translate(-xoff, 0);
            drawDecorations(p, page, top, w, setup);
            p.restore();
        }
    }
    // below the last page
    const double end = pages * h - scroll;
    if (end < viewport()->height())
        p.fillRect(QRectF(0, end, viewport()->width(), viewport()->height() - end), palette().color(QPalette::Window));
}

// ---- formats ----

void Editor::mergeFormat(const QTextCharFormat& f)
{
    mergeCurrentCharFormat(f); // selection and caret in one undo step
}

QString Editor::currentFontFamily() const
{
    // Takes the first family of the list at the caret; text without a family of its own has the
    // document's default font.
    const QStringList f = textCursor().charFormat().fontFamilies().toStringList();
    return f.isEmpty() ? document()->defaultFont().family() : f.first();
}

int Editor::currentFontSizeTwips() const
{
    const QTextCharFormat cf = textCursor().charFormat();
    // Text without an explicit, positive point size has the default font's size. The result is in
    // twentieths of a point, so 10.5 points give 210.
    const double pt = cf.hasProperty(QTextFormat::FontPointSize) && cf.fontPointSize() > 0
        ? cf.fontPointSize()
        : document()->defaultFont().pointSizeF();
    return qRound(pt * 20);
}

QColor Editor::currentTextColor() const
{
    const QTextCharFormat cf = textCursor().charFormat();
    // NoBrush means that the text sets no colour itself and is shown in the palette's.
    return cf.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text) : cf.foreground().color();
}

// An invalid colour says that there is no highlight; setHighlightColor() takes the same value as
// the order to remove it.
QColor Editor::currentHighlightColor() const
{
    const QTextCharFormat cf = textCursor().charFormat();
    return cf.background().style() == Qt::NoBrush ? QColor() : cf.background().color();
}

void Editor::setFontFamily(const QString& family)
{
    if (family.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList {family.trimmed()});
    mergeFormat(f);
}

void Editor::setFontSizeTwips(int twips)
{
    if (twips <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(twips / 20.0);
    mergeFormat(f);
}

void Editor::setTextColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

void Editor::setHighlightColor(const QColor& color)
{
    if (color.isValid()) {
        QTextCharFormat f;
        f.setBackground(color);
        mergeFormat(f);
        return;
    }
    // mergeCharFormat cannot clear a property: rewrite each fragment's format without it.
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (c.hasSelection()) {
        const int start = c.selectionStart(), end = c.selectionEnd();
        for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // The part of the fragment that lies inside the selection. With a selection from 5
                // to 12 and fragments 0 to 8 and 8 to 20, the pieces are 5 to 8 and 8 to 12; a
                // fragment outside it gives a >= z and is skipped.
                const int a = qMax(start, fr.position()), z = qMin(end, fr.position() + fr.length());
                if (a >= z)
                    continue;
                QTextCharFormat cf = fr.charFormat();
                cf.clearBackground();
                QTextCursor part(document());
                part.setPosition(a);
                part.setPosition(z, QTextCursor::KeepAnchor);
                part.setCharFormat(cf);
            }
        }
    }
    c.endEditBlock();
    QTextCharFormat cf = currentCharFormat();
    cf.clearBackground();
    setCurrentCharFormat(cf);
}

QTextTable* Editor::currentTable() const
{
    return textCursor().currentTable();
}

// Inserts a bordered table as wide as the text area and puts the caret in its first cell. Counts
// below 1 are raised to 1. Nothing happens in a read-only editor or with the caret in a table, so
// this method does not nest tables.
void Editor::insertTable(int rows, int columns)
{
    rows = qMax(1, rows);
    columns = qMax(1, columns);
    if (isReadOnly() || currentTable())
        return;
    const PageSetup s = pageSetup();
    const double width = twipsToPixels(s.paperWidth - s.marginLeft - s.marginRight);
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    // The table itself has no border; the lines belong to the cells, which is why cellHasBorder()
    // and toggleBorder() can treat cells one by one.
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(twipsToPixels(108));
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c)
        widths.append(QTextLength(QTextLength::FixedLength, pixelsToTwips(width / columns) / kTwipsPerPixel));
    tf.setColumnWidthConstraints(widths);
    QTextCursor c = textCursor();
    // The table and the formats of its cells form one undo step.
    c.beginEditBlock();
    QTextTable* table = c.insertTable(rows, columns, tf);
    QTextTableCellFormat cf;
    const double line = twipsToPixels(10);
    cf.setBorder(line);
    cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cf.setBorderBrush(Qt::black);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            table->cellAt(r, col).setFormat(cf);
    c.endEditBlock();
    setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

bool Editor::bulletsOn() const
{
    const QTextList* l = textCursor().currentList();
    if (!l)
        return false;
    const auto s = l->format().style();
    // Numbered and lettered lists are lists too, but do not count as bullets.
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

void Editor::setBullets(bool on)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (on) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        c.createList(lf);
    } else {
        const int start = c.selectionStart(), end = c.selectionEnd();
        // The bound is inclusive, so a plain caret, where start equals end, still reaches its
        // paragraph, and so does a selection that ends right at a paragraph's start.
        for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
            if (QTextList* l = b.textList())
                l->remove(b);
            QTextCursor bc(b);
            // Read after the removal: a format fetched before would still tie the paragraph to the
            // list. Taking a block out of a QTextList adds the list's indent to the block, hence
            // the reset to 0.
            QTextBlockFormat bf = b.blockFormat();
            bf.setIndent(0);
            bc.setBlockFormat(bf);
        }
    }
    c.endEditBlock();
}

// ---- find and replace ----

bool Editor::findText(const QString& text, QTextDocument::FindFlags flags)
{
    if (text.isEmpty())
        return false;
    // Stored even if nothing is found, so that the dialog offers the text again and the search
    // commands can repeat it.
    m_lastSearch = text;
    m_lastFlags = flags;
    const QTextCursor from = textCursor();
    QTextCursor found = document()->find(text, from, flags);
    if (found.isNull()) {
        QTextCursor wrap(document());
        if (flags & QTextDocument::FindBackward)
            wrap.movePosition(QTextCursor::End);
        found = document()->find(text, wrap, flags);
    }
    if (found.isNull())
        return false;
    setTextCursor(found);
    return true;
}

// Replaces the selection if it is the searched text, then moves to the next match. The first call
// therefore often just finds, and the second replaces. The result says whether another match was
// found, not whether something was replaced.
bool Editor::replaceNext(const QString& text, const QString& replacement, QTextDocument::FindFlags flags)
{
    if (isReadOnly() || text.isEmpty())
        return false;
    QTextCursor c = textCursor();
    const Qt::CaseSensitivity cs = flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (c.hasSelection() && c.selectedText().compare(text, cs) == 0) {
        c.insertText(replacement);
        // The cursor stands behind the inserted text, so the following search does not begin
        // inside the replacement.
        setTextCursor(c);
    }
    return findText(text, flags);
}

// Replaces from the start of the text to its end, whatever the caret's place, and returns the
// number of replacements.
int Editor::replaceAll(const QString& text, const QString& replacement, QTextDocument::FindFlags flags)
{
    if (isReadOnly() || text.isEmpty())
        return 0;
    int n = 0;
    QTextCursor edit(document());
    // This cursor only holds the edit block open; edits made through the other cursor on the same
    // document fall into it and become one undo step.
    edit.beginEditBlock();
    QTextCursor c(document());
    for (;;) {
        // Each search goes on behind the last replacement and does not wrap, so replacing "a" by
        // "aa" comes to an end. The backward flag is taken out because this loop depends on moving
        // forward.
        c = document()->find(text, c, flags & ~QTextDocument::FindBackward);
        if (c.isNull())
            break;
        c.insertText(replacement);
        ++n;
    }
    edit.endEditBlock();
    m_lastSearch = text;
    m_lastFlags = flags;
    return n;
}

// Runs the find dialog, or the replace dialog with one more field and two more buttons. It stays
// open between searches, and the editor's selection shows the result.
void Editor::runFindDialog(bool replace)
{
    QDialog dialog(this);
    dialog.setObjectName(replace ? QStringLiteral("rtfReplaceDialog") : QStringLiteral("rtfFindDialog"));
    dialog.setWindowTitle(replace ? QStringLiteral("Substituir") : QStringLiteral("Localizar"));
    auto* form = new QFormLayout;
    // Offers the last searched text, and the selected text only if there has been no search yet.
    auto* what = new QLineEdit(m_lastSearch.isEmpty() ? textCursor().selectedText() : m_lastSearch);
    what->setObjectName(QStringLiteral("findWhat"));
    auto* with = new QLineEdit;
    with->setObjectName(QStringLiteral("replaceWith"));
    auto* matchCase = new QCheckBox(QStringLiteral("&Diferenciar maiúsculas e minúsculas"));
    matchCase->setObjectName(QStringLiteral("matchCase"));
    auto* whole = new QCheckBox(QStringLiteral("&Palavras inteiras"));
    whole->setObjectName(QStringLiteral("wholeWords"));
    form->addRow(QStringLiteral("&Localizar:"), what);
    if (replace)
        form->addRow(QStringLiteral("&Substituir por:"), with);
    form->addRow(QString(), matchCase);
    form->addRow(QString(), whole);
    auto* buttons = new QDialogButtonBox;
    // Buttons with the action role do not close the dialog; only the close button, with its reject
    // role, does.
    QPushButton* next = buttons->addButton(QStringLiteral("Localizar &próxima"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("findNext"));
    next->setDefault(true);
    QPushButton* one = nullptr;
    QPushButton* all = nullptr;
    if (replace) {
        one = buttons->addButton(QStringLiteral("&Substituir"), QDialogButtonBox::ActionRole);
        one->setObjectName(QStringLiteral("replaceOne"));
        all = buttons->addButton(QStringLiteral("Substituir &tudo"), QDialogButtonBox::ActionRole);
        all->setObjectName(QStringLiteral("replaceAll"));
    }
    buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("close"));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(status);
    layout->addWidget(buttons);
    // Read at each click, so that ticking a box counts for the next search. The slots capture
    // local variables by reference, which holds because the dialog runs and ends within this
    // function.
    auto flags = [&] {
        QTextDocument::FindFlags f;
        if (matchCase->isChecked())
            f |= QTextDocument::FindCaseSensitively;
        if (whole->isChecked())
            f |= QTextDocument::FindWholeWords;
        return f;
    };
    const QString notFound = QStringLiteral("O texto não foi encontrado.");
    connect(next, &QPushButton::clicked, &dialog, [&] {
        status->setText(findText(what->text(), flags()) ? QString() : notFound);
    });
    if (replace) {
        connect(one, &QPushButton::clicked, &dialog, [&] {
            status->setText(replaceNext(what->text(), with->text(), flags()) ? QString() : notFound);
        });
        connect(all, &QPushButton::clicked, &dialog, [&] {
            status->setText(QStringLiteral("%1 substituição(ões).").arg(replaceAll(what->text(), with->text(), flags())));
        });
    }
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    fw::execModal(&dialog);
}

// Asks for an image file, adds the image to the document's resources and inserts a reference to it
// at the caret. A cancelled dialog or a file that cannot be decoded leaves the text as it is.
void Editor::insertPicture()
{
    const QString path = fw::GetOpenFileName(QStringLiteral("Inserir imagem"), QString(),
                                             QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // The text refers to the image by name, so names must not repeat. The counter is shared by all
    // editors of the process and does not start over for a new text.
    static int counter = 0;
    const QString name = QStringLiteral("rtf-picture:%1").arg(++counter);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    const PageSetup s = pageSetup();
    const double room = twipsToPixels(s.paperWidth - s.marginLeft - s.marginRight);
    // Only wide images are shrunk, and small ones are not enlarged. An image 1200 wide with room
    // for 600 gets a factor of 0.5 for both sides; the stored image keeps its full resolution.
    const double k = image.width() > room ? room / image.width() : 1.0;
    f.setWidth(image.width() * k);
    f.setHeight(image.height() * k);
    textCursor().insertImage(f);
}

// ---- editor commands ----

namespace {

// One editor command. `available` guards `run`: several `run` functions use currentTable() without
// a null check and depend on `available` having been tested just before. `on` is the state shown
// for toggles and is independent of `available`.
struct CommandEntry {
    std::function<bool(const Editor&)> available;
    std::function<bool(const Editor&)> on;
    std::function<void(Editor&)> run;
};

bool editable(const Editor& e) { return !e.isReadOnly(); }
bool always(const Editor&) { return true; }
bool never(const Editor&) { return false; }

QTextBlockFormat blockFormat(const Editor& e) { return e.textCursor().blockFormat(); }
QTextCharFormat charFormat(const Editor& e) { return e.textCursor().charFormat(); }

// The horizontal part of the alignment; 0 means that none is set, which the left-align command
// treats as left.
Qt::Alignment hAlign(const Editor& e) { return blockFormat(e).alignment() & Qt::AlignHorizontal_Mask; }

// Applies `change` to the format of each paragraph from the start of the selection to its end, or
// to the caret's paragraph without one. Each paragraph starts from its own format, so what
// `change` leaves alone stays as it was. All of it is one undo step.
void mergeBlock(Editor& e, const std::function<void(QTextBlockFormat&)>& change)
{
    QTextCursor c = e.textCursor();
    c.beginEditBlock();
    // Format changes do not move text, so these positions stay right throughout the loop.
    const int start = c.selectionStart(), end = c.selectionEnd();
    for (QTextBlock b = e.document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        change(f);
        QTextCursor bc(b);
        bc.setBlockFormat(f);
    }
    c.endEditBlock();
}

void setAlign(Editor& e, Qt::Alignment a)
{
    mergeBlock(e, [a](QTextBlockFormat& f) { f.setAlignment(a); });
}

// The paragraph dialog: alignment, indents in centimetres, spacing in points and line spacing
// of the paragraphs the selection touches. Only what the user changed is applied, so paragraphs
// that differ keep what they differ in.
void runParagraphDialog(Editor& e)
{
    constexpr double kPixelsPerCm = 96 / 2.54;
    constexpr double kPixelsPerPoint = 96 / 72.0;
    const QTextBlockFormat now = blockFormat(e);
    const QLocale locale = fw::displayLocale();

    QDialog dialog(&e);
    dialog.setObjectName(QStringLiteral("rtfParagraphDialog"));
    dialog.setWindowTitle(QStringLiteral("Parágrafo"));
    auto spin = [&](const char* name, double value, double max, const QString& suffix) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(QLatin1String(name));
        s->setLocale(locale);
        s->setDecimals(2);
        s->setRange(0, max);
        s->setSingleStep(suffix == QLatin1String(" cm") ? 0.25 : 6);
        s->setSuffix(suffix);
        s->setValue(value);
        return s;
    };
    auto combo = [](const char* name, const QStringList& items, int index) {
        auto* c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentIndex(index);
        return c;
    };

    const Qt::Alignment align = now.alignment() & Qt::AlignHorizontal_Mask;
    // These indexes follow the order of the combo box entries and of the `aligns` array below; the
    // three have to change together.
    const int alignIndex = align == Qt::AlignHCenter ? 1 : align == Qt::AlignRight ? 2 : align == Qt::AlignJustify ? 3 : 0;
    QComboBox* alignment = combo("alinhamento", {QStringLiteral("Esquerda"), QStringLiteral("Centralizado"),
                                                 QStringLiteral("Direita"), QStringLiteral("Justificado")},
                                 alignIndex);
    const QString cm = QStringLiteral(" cm");
    QDoubleSpinBox* left = spin("recuoEsquerdo", now.leftMargin() / kPixelsPerCm, 50, cm);
    QDoubleSpinBox* right = spin("recuoDireito", now.rightMargin() / kPixelsPerCm, 50, cm);
    const double indent = now.textIndent();
    // One signed number holds both kinds of indent: positive moves the first line in, negative
    // makes it hang. The dialog splits it into a kind and an amount without sign.
    const int specialIndex = indent > 0 ? 1 : indent < 0 ? 2 : 0;
    QComboBox* special = combo("especial", {QStringLiteral("(nenhum)"), QStringLiteral("Primeira linha"),
                                            QStringLiteral("Deslocamento")},
                               specialIndex);
    QDoubleSpinBox* by = spin("por", qAbs(indent) / kPixelsPerCm, 50, cm);
    const QString pt = QStringLiteral(" pt");
    QDoubleSpinBox* before = spin("antes", now.topMargin() / kPixelsPerPoint, 1584, pt);
    QDoubleSpinBox* after = spin("depois", now.bottomMargin() / kPixelsPerPoint, 1584, pt);
    const bool proportional = now.lineHeightType() == QTextBlockFormat::ProportionalHeight;
    // Any spacing other than proportional 150 or 200 shows as the first entry. It is not
    // overwritten by that, because only a changed index is applied.
    const int lineIndex = proportional && now.lineHeight() == 150 ? 1 : proportional && now.lineHeight() == 200 ? 2 : 0;
    QComboBox* lines = combo("entreLinhas", {QStringLiteral("Simples"), QStringLiteral("1,5 linhas"),
                                             QStringLiteral("Duplo")},
                             lineIndex);
    by->setEnabled(specialIndex != 0);
    QObject::connect(special, &QComboBox::currentIndexChanged, by, [by](int i) { by->setEnabled(i != 0); });

    auto* general = new QGroupBox(QStringLiteral("Geral"));
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(QStringLiteral("&Alinhamento:"), alignment);
    auto* indents = new QGroupBox(QStringLiteral("Recuo"));
    // In both grids the labels stand in columns 0 and 2 with their fields directly to the right;
    // the loop that pairs labels with fields relies on that.
    auto* indentGrid = new QGridLayout(indents);
    indentGrid->addWidget(new QLabel(QStringLiteral("&Esquerdo:")), 0, 0);
    indentGrid->addWidget(left, 0, 1);
    indentGrid->addWidget(new QLabel(QStringLiteral("Es&pecial:")), 0, 2);
    indentGrid->addWidget(special, 0, 3);
    indentGrid->addWidget(new QLabel(QStringLiteral("&Direito:")), 1, 0);
    indentGrid->addWidget(right, 1, 1);
    indentGrid->addWidget(new QLabel(QStringLiteral("P&or:")), 1, 2);
    indentGrid->addWidget(by, 1, 3);
    auto* spacing = new QGroupBox(QStringLiteral("Espaçamento"));
    auto* spacingGrid = new QGridLayout(spacing);
    spacingGrid->addWidget(new QLabel(QStringLiteral("A&ntes:")), 0, 0);
    spacingGrid->addWidget(before, 0, 1);
    spacingGrid->addWidget(new QLabel(QStringLiteral("Entre &linhas:")), 0, 2);
    spacingGrid->addWidget(lines, 0, 3);
    spacingGrid->addWidget(new QLabel(QStringLiteral("Depo&is:")), 1, 0);
    spacingGrid->addWidget(after, 1, 1);
    // The labels name their fields, for the keyboard.
    for (QGridLayout* grid : {indentGrid, spacingGrid})
        for (int row = 0; row < 2; ++row)
            for (int column : {0, 2})
                if (QLayoutItem* item = grid->itemAtPosition(row, column))
                    if (auto* label = qobject_cast<QLabel*>(item->widget()))
                        label->setBuddy(grid->itemAtPosition(row, column + 1)->widget());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(general);
    layout->addWidget(indents);
    layout->addWidget(spacing);
    layout->addWidget(buttons);
    // Tab walks down each column of a group before the next.
    const QList<QWidget*> order = {alignment, left, right, special, by, before, after, lines, buttons};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    alignment->setFocus();

    // The starting values are read back from the boxes, which round to two decimals. A margin of
    // 40 pixels is 1.058 cm and shows as 1.06; compared with the unrounded value it would look
    // edited, and pressing OK would shift it to 40.06 pixels.
    const double leftCm = left->value(), rightCm = right->value(), byCm = by->value();
    const double beforePt = before->value(), afterPt = after->value();
    if (fw::execModal(&dialog) != QDialog::Accepted)
        return;

    // Kind and amount end up in the same number, so a change of either one rewrites the indent.
    const bool indentChanged = special->currentIndex() != specialIndex || by->value() != byCm;
    mergeBlock(e, [&](QTextBlockFormat& f) {
        if (alignment->currentIndex() != alignIndex) {
            static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
            f.setAlignment(aligns[alignment->currentIndex()]);
        }
        if (left->value() != leftCm)
            f.setLeftMargin(left->value() * kPixelsPerCm);
        if (right->value() != rightCm)
            f.setRightMargin(right->value() * kPixelsPerCm);
        if (indentChanged) {
            // A hanging indent of 1.25 cm becomes -47.24 pixels; the kind "(nenhum)" writes 0
            // whatever amount is left in the box.
            const double amount = by->value() * kPixelsPerCm;
            f.setTextIndent(special->currentIndex() == 1 ? amount : special->currentIndex() == 2 ? -amount : 0);
        }
        if (before->value() != beforePt)
            f.setTopMargin(before->value() * kPixelsPerPoint);
        if (after->value() != afterPt)
            f.setBottomMargin(after->value() * kPixelsPerPoint);
        if (lines->currentIndex() != lineIndex) {
            if (lines->currentIndex() == 0)
                f.setLineHeight(100, QTextBlockFormat::SingleHeight);
            else
                f.setLineHeight(lines->currentIndex() == 1 ? 150 : 200, QTextBlockFormat::ProportionalHeight);
        }
    });
}

// Turns a character property to the opposite of `on`, the state at the caret. The format starts
// empty, so merging it changes only what `set` writes, and a selection with mixed states becomes
// uniform.
void toggleChar(Editor& e, bool on, const std::function<void(QTextCharFormat&, bool)>& set)
{
    QTextCharFormat f;
    set(f, !on);
    e.mergeCurrentCharFormat(f);
}

void move(Editor& e, QTextCursor::MoveOperation op)
{
    e.moveCursor(op);
}

// Calls `change` for the selected cells, or for the caret's cell if no cells are selected, in one
// undo step. A merged cell is met once for each grid place it covers, so `change` must give the
// same result when repeated; callers decide on or off beforehand instead of flipping each cell.
void forCells(Editor& e, const std::function<void(QTextTableCell&)>& change)
{
    QTextCursor c = e.textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    int r0, nr, c0, nc;
    c.selectedTableCells(&r0, &nr, &c0, &nc);
    // A first row of -1 is Qt's answer when the selection does not span cells.
    if (r0 < 0) {
        const QTextTableCell cell = t->cellAt(c);
        r0 = cell.row();
        c0 = cell.column();
        nr = nc = 1;
    }
    c.beginEditBlock();
    for (int r = r0; r < r0 + nr; ++r)
        for (int col = c0; col < c0 + nc; ++col) {
            QTextTableCell cell = t->cellAt(r, col);
            change(cell);
        }
    c.endEditBlock();
}

// One visible side is enough to count as bordered, and the caret's cell speaks for the selection.
bool cellHasBorder(const Editor& e)
{
    QTextTable* t = e.textCursor().currentTable();
    if (!t)
        return false;
    const QTextTableCellFormat f = t->cellAt(e.textCursor()).format().toTableCellFormat();
    return f.topBorder() > 0 || f.leftBorder() > 0 || f.bottomBorder() > 0 || f.rightBorder() > 0;
}

void toggleBorder(Editor& e)
{
    // Decided once, before any cell changes, so all selected cells end up alike.
    const bool on = cellHasBorder(e);
    forCells(e, [on](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.clearProperty(AbsentCell);
        f.setBorder(on ? 0 : twipsToPixels(10));
        f.setBorderStyle(on ? QTextFrameFormat::BorderStyle_None : QTextFrameFormat::BorderStyle_Solid);
        f.setBorderBrush(Qt::black);
        cell.setFormat(f);
    });
}

bool inTable(const Editor& e) { return !e.isReadOnly() && e.textCursor().currentTable(); }

// The commands by number, built on first use and shared by all editors, which is why the entries
// take the editor as a parameter and store nothing about it. Toggles read their state at the caret
// and apply the opposite to the whole selection.
const QHash<int, CommandEntry>& commandTable()
{
    using E = const Editor&;
    static const QHash<int, CommandEntry> table = {
        {CmdBeginningOfLine, {always, never, [](Editor& e) { move(e, QTextCursor::StartOfLine); }}},
        {CmdEndOfLine, {always, never, [](Editor& e) { move(e, QTextCursor::EndOfLine); }}},
        {CmdBeginningOfFile, {always, never, [](Editor& e) { move(e, QTextCursor::Start); }}},
        {CmdEndOfFile, {always, never, [](Editor& e) { move(e, QTextCursor::End); }}},
        {CmdNextWord, {always, never, [](Editor& e) { move(e, QTextCursor::NextWord); }}},
        {CmdPreviousWord, {always, never, [](Editor& e) { move(e, QTextCursor::PreviousWord); }}},
        {CmdInsertLineAfter, {editable, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             c.movePosition(QTextCursor::EndOfBlock);
             c.insertBlock();
             e.setTextCursor(c);
         }}},
        {CmdInsertLineBefore, {editable, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             c.movePosition(QTextCursor::StartOfBlock);
             c.insertBlock();
             // Inserting at the start pushes the text down into the second paragraph; the caret
             // goes back to the new, empty one.
             c.movePosition(QTextCursor::PreviousBlock);
             e.setTextCursor(c);
         }}},
        {CmdDeleteLine, {editable, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             c.beginEditBlock();
             // Moving without keeping the anchor drops any selection, so exactly the caret's
             // paragraph is deleted. "Line" in these commands means a paragraph, not a wrapped
             // line.
             c.movePosition(QTextCursor::StartOfBlock);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             c.removeSelectedText();
             // Emptying the paragraph leaves its separator. Normally the one behind it goes; the
             // last paragraph has none to join with, so the one before it is removed.
             if (c.block().next().isValid())
                 c.deleteChar();
             else
                 c.deletePreviousChar();
             c.endEditBlock();
         }}},
        {CmdSplitLine, {editable, never, [](Editor& e) { e.textCursor().insertBlock(); }}},
        {CmdJoinLine, {[](E e) { return editable(e) && e.textCursor().block().next().isValid(); }, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             c.movePosition(QTextCursor::EndOfBlock);
             c.deleteChar();
         }}},
        {CmdSelectAll, {always, never, [](Editor& e) { e.selectAll(); }}},
        {CmdCut, {[](E e) { return editable(e) && e.textCursor().hasSelection(); }, never, [](Editor& e) { e.cut(); }}},
        {CmdCopy, {[](E e) { return e.textCursor().hasSelection(); }, never, [](Editor& e) { e.copy(); }}},
        {CmdPaste, {[](E e) { return editable(e) && e.canPaste(); }, never, [](Editor& e) { e.paste(); }}},
        {CmdPasteSpecial, {[](E e) {
             // Offered whenever the clipboard has text; the pointer is tested before it is used.
             // Pasting goes through plain text and so drops the formats of the source.
             const QMimeData* m = QApplication::clipboard()->mimeData();
             return editable(e) && m && m->hasText();
         }, never, [](Editor& e) { e.insertPlainText(QApplication::clipboard()->text()); }}},
        {CmdPicture, {editable, never, [](Editor& e) { e.executeCommand(-CmdPicture); }}},
        {CmdSearch, {always, never, [](Editor& e) { e.executeCommand(-CmdSearch); }}},
        {CmdReplace, {editable, never, [](Editor& e) { e.executeCommand(-CmdReplace); }}},
        {CmdSearchForward, {[](E e) { return !e.lastSearch().isEmpty(); }, never, [](Editor& e) { e.findText(e.lastSearch()); }}},
        {CmdSearchBackward, {[](E e) { return !e.lastSearch().isEmpty(); }, never,
             [](Editor& e) { e.findText(e.lastSearch(), QTextDocument::FindBackward); }}},
        {CmdUndo, {[](E e) { return editable(e) && e.document()->isUndoAvailable(); }, never, [](Editor& e) { e.undo(); }}},
        {CmdRedo, {[](E e) { return editable(e) && e.document()->isRedoAvailable(); }, never, [](Editor& e) { e.redo(); }}},
        {CmdPrint, {always, never, [](Editor&) {}}},
        {CmdPrintPreview, {always, never, [](Editor&) {}}},
        {CmdCharNormal, {editable, never, [](Editor& e) {
             // Writes the neutral value of each property instead of leaving it out, since a merge
             // cannot remove anything. Font, size and colours are not part of it and stay.
             QTextCharFormat f;
             f.setFontWeight(QFont::Normal);
             f.setFontItalic(false);
             f.setFontUnderline(false);
             f.setFontStrikeOut(false);
             f.setVerticalAlignment(QTextCharFormat::AlignNormal);
             f.setProperty(DoubleUnderline, false);
             e.mergeCurrentCharFormat(f);
         }}},
        {CmdBold, {editable, [](E e) { return charFormat(e).fontWeight() >= QFont::DemiBold; }, [](Editor& e) {
             toggleChar(e, charFormat(e).fontWeight() >= QFont::DemiBold,
                        [](QTextCharFormat& f, bool v) { f.setFontWeight(v ? QFont::Bold : QFont::Normal); });
         }}},
        {CmdItalic, {editable, [](E e) { return charFormat(e).fontItalic(); }, [](Editor& e) {
             toggleChar(e, charFormat(e).fontItalic(), [](QTextCharFormat& f, bool v) { f.setFontItalic(v); });
         }}},
        {CmdUnderline, {editable, [](E e) { return charFormat(e).fontUnderline() && !charFormat(e).boolProperty(DoubleUnderline); },
             [](Editor& e) {
                 // Doubly underlined text also has the plain underline set, so it must be excluded
                 // here. Using this command on it turns the double line into a single one.
                 const bool on = charFormat(e).fontUnderline() && !charFormat(e).boolProperty(DoubleUnderline);
                 toggleChar(e, on, [](QTextCharFormat& f, bool v) {
                     f.setFontUnderline(v);
                     f.setProperty(DoubleUnderline, false);
                 });
             }}},
        {CmdDoubleUnderline, {editable, [](E e) { return charFormat(e).boolProperty(DoubleUnderline); }, [](Editor& e) {
             toggleChar(e, charFormat(e).boolProperty(DoubleUnderline), [](QTextCharFormat& f, bool v) {
                 // Both properties move together: switching the double line off leaves no single
                 // underline behind.
                 f.setFontUnderline(v);
                 f.setProperty(DoubleUnderline, v);
             });
         }}},
        {CmdStrike, {editable, [](E e) { return charFormat(e).fontStrikeOut(); }, [](Editor& e) {
             toggleChar(e, charFormat(e).fontStrikeOut(), [](QTextCharFormat& f, bool v) { f.setFontStrikeOut(v); });
         }}},
        {CmdSuperscript, {editable, [](E e) { return charFormat(e).verticalAlignment() == QTextCharFormat::AlignSuperScript; },
             [](Editor& e) {
                 toggleChar(e, charFormat(e).verticalAlignment() == QTextCharFormat::AlignSuperScript, [](QTextCharFormat& f, bool v) {
                     // Superscript and subscript share this one property, so switching one on
                     // replaces the other.
                     f.setVerticalAlignment(v ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
                 });
             }}},
        {CmdSubscript, {editable, [](E e) { return charFormat(e).verticalAlignment() == QTextCharFormat::AlignSubScript; },
             [](Editor& e) {
                 toggleChar(e, charFormat(e).verticalAlignment() == QTextCharFormat::AlignSubScript, [](QTextCharFormat& f, bool v) {
                     f.setVerticalAlignment(v ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
                 });
             }}},
        {CmdColorDialog, {editable, never, [](Editor& e) {
             QColorDialog d(e.currentTextColor(), &e);
             if (fw::execModal(&d) == QDialog::Accepted && d.selectedColor().isValid())
                 e.setTextColor(d.selectedColor());
         }}},
        {CmdFontDialog, {editable, never, [](Editor& e) {
             QFont f(e.currentFontFamily());
             f.setPointSizeF(e.currentFontSizeTwips() / 20.0);
             QFontDialog d(f, &e);
             if (fw::execModal(&d) != QDialog::Accepted)
                 return;
             QTextCharFormat cf;
             // Only properties set in the chosen font are merged; the rest of the text's format
             // stays.
             cf.setFont(d.selectedFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
             e.mergeCurrentCharFormat(cf);
         }}},
        {CmdParagraphDialog, {editable, never, runParagraphDialog}},
        {CmdParaNormal, {editable, never, [](Editor& e) {
             // Spacing before and after, tab stops and list membership are not reset.
             mergeBlock(e, [](QTextBlockFormat& f) {
                 f.setAlignment(Qt::AlignLeft);
                 f.setLeftMargin(0);
                 f.setRightMargin(0);
                 f.setTextIndent(0);
                 f.setLineHeight(100, QTextBlockFormat::SingleHeight);
             });
         }}},
        {CmdLeftJustify, {editable, [](E e) { return hAlign(e) == Qt::AlignLeft || !hAlign(e); }, [](Editor& e) { setAlign(e, Qt::AlignLeft); }}},
        {CmdCenter, {editable, [](E e) { return hAlign(e) == Qt::AlignHCenter; }, [](Editor& e) { setAlign(e, Qt::AlignHCenter); }}},
        {CmdRightJustify, {editable, [](E e) { return hAlign(e) == Qt::AlignRight; }, [](Editor& e) { setAlign(e, Qt::AlignRight); }}},
        {CmdJustifyBoth, {editable, [](E e) { return hAlign(e) == Qt::AlignJustify; }, [](Editor& e) { setAlign(e, Qt::AlignJustify); }}},
        {CmdIndentLeft, {editable, never, [](Editor& e) {
             mergeBlock(e, [](QTextBlockFormat& f) { f.setLeftMargin(f.leftMargin() + kIndentStep); });
         }}},
        {CmdIndentRight, {[](E e) { return editable(e) && blockFormat(e).leftMargin() > 0; }, never, [](Editor& e) {
             // Stops at the edge: a margin of 60 goes to 12 and then to 0.
             mergeBlock(e, [](QTextBlockFormat& f) { f.setLeftMargin(qMax(0.0, f.leftMargin() - kIndentStep)); });
         }}},
        {CmdDoubleSpace, {editable, [](E e) {
             const QTextBlockFormat f = blockFormat(e);
             return f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() == 200;
         }, [](Editor& e) {
             const QTextBlockFormat cur = blockFormat(e);
             const bool on = cur.lineHeightType() == QTextBlockFormat::ProportionalHeight && cur.lineHeight() == 200;
             mergeBlock(e, [on](QTextBlockFormat& f) {
                 f.setLineHeight(on ? 100 : 200, on ? QTextBlockFormat::SingleHeight : QTextBlockFormat::ProportionalHeight);
             });
         }}},
        {CmdHangingIndent, {editable, [](E e) { return blockFormat(e).textIndent() < 0; }, [](Editor& e) {
             const bool on = blockFormat(e).textIndent() < 0;
             mergeBlock(e, [on](QTextBlockFormat& f) {
                 if (on) {
                     // The margin gives back the paragraph's own hanging amount, at most down to
                     // 0: a margin of 48 with an indent of -48 returns to 0.
                     f.setLeftMargin(qMax(0.0, f.leftMargin() + f.textIndent()));
                     f.setTextIndent(0);
                 } else {
                     // The margin grows by what the first line is pulled back, so the first line
                     // stays in place and only the following lines move in.
                     f.setLeftMargin(f.leftMargin() + kIndentStep);
                     f.setTextIndent(-kIndentStep);
                 }
             });
         }}},
        {CmdClearTab, {[](E e) { return editable(e) && !blockFormat(e).tabPositions().isEmpty(); }, never, [](Editor& e) {
             // the stop nearest the caret
             const double x = e.cursorRect().left() / (e.zoom() / 100.0);
             mergeBlock(e, [x](QTextBlockFormat& f) {
                 QList<QTextOption::Tab> tabs = f.tabPositions();
                 if (tabs.isEmpty())
                     return;
                 // Each paragraph searches its own stops. The strict comparison keeps the earlier
                 // in the list of two equally near ones.
                 int best = 0;
                 for (int i = 1; i < tabs.size(); ++i)
                     if (qAbs(tabs[i].position - x) < qAbs(tabs[best].position - x))
                         best = i;
                 tabs.removeAt(best);
                 f.setTabPositions(tabs);
             });
         }}},
        {CmdClearAllTabs, {[](E e) { return editable(e) && !blockFormat(e).tabPositions().isEmpty(); }, never, [](Editor& e) {
             mergeBlock(e, [](QTextBlockFormat& f) { f.setTabPositions({}); });
         }}},
        {CmdPageBreak, {[](E e) { return editable(e) && !e.textCursor().currentTable(); }, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             c.beginEditBlock();
             // The new paragraph takes over the present format plus the break, so the text behind
             // the caret moves to a new page with its alignment and indents.
             QTextBlockFormat f = c.blockFormat();
             f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             c.insertBlock(f);
             c.endEditBlock();
             e.setTextCursor(c);
         }}},
        {CmdRepaginate, {always, never, [](Editor& e) { e.document()->markContentsDirty(0, e.document()->characterCount()); }}},
        {CmdPageMode, {always, [](E e) { return e.isPageMode(); }, [](Editor& e) { e.setPageMode(!e.isPageMode()); }}},
        {CmdParagraphMarker, {always, [](E e) {
             return bool(e.document()->defaultTextOption().flags() & QTextOption::ShowLineAndParagraphSeparators);
         }, [](Editor& e) {
             QTextOption o = e.document()->defaultTextOption();
             // Both kinds of marks are switched together, and the paragraph separator flag alone
             // decides which way. The modified flag is put back afterwards because showing marks
             // is a matter of view.
             const QTextOption::Flags marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
             o.setFlags(o.flags() & QTextOption::ShowLineAndParagraphSeparators ? o.flags() & ~marks : o.flags() | marks);
             const bool modified = e.document()->isModified();
             e.document()->setDefaultTextOption(o);
             e.document()->setModified(modified);
         }}},
        {CmdInsertTable, {[](E e) { return editable(e) && !e.textCursor().currentTable(); }, [](E e) { return bool(e.textCursor().currentTable()); },
             [](Editor& e) { e.insertTable(3, 2); }}},
        {CmdInsertTableRow, {inTable, never, [](Editor& e) {
             QTextTable* t = e.textCursor().currentTable();
             t->insertRows(t->cellAt(e.textCursor()).row() + 1, 1);
         }}},
        {CmdInsertTableColumn, {inTable, never, [](Editor& e) {
             QTextTable* t = e.textCursor().currentTable();
             t->insertColumns(t->cellAt(e.textCursor()).column() + 1, 1);
         }}},
        {CmdMergeCells, {[](E e) {
             int r, nr, c, nc;
             e.textCursor().selectedTableCells(&r, &nr, &c, &nc);
             // With no cells selected the first row is -1, so the command needs at least two
             // selected cells inside a table.
             return inTable(e) && r >= 0 && nr * nc > 1;
         }, never, [](Editor& e) { e.textCursor().currentTable()->mergeCells(e.textCursor()); }}},
        {CmdDeleteCells, {inTable, never, [](Editor& e) {
             QTextCursor c = e.textCursor();
             QTextTable* t = c.currentTable();
             int r0, nr, c0, nc;
             c.selectedTableCells(&r0, &nr, &c0, &nc);
             // Whole rows are deleted, those of the selected cells or else the caret's row.
             if (r0 < 0) {
                 r0 = t->cellAt(c).row();
                 nr = 1;
             }
             if (nr >= t->rows()) {
                 QTextCursor all = t->firstCursorPosition();
                 // When the selection covers every row the table itself goes: selecting from the
                 // mark before the first cell to behind the closing mark takes the frame along
                 // with its contents.
                 all.setPosition(t->firstPosition() - 1);
                 all.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
                 all.removeSelectedText();
             } else {
                 t->removeRows(r0, nr);
             }
         }}},
        {CmdBorder, {inTable, cellHasBorder, toggleBorder}},
        {CmdCellBorder, {inTable, cellHasBorder, toggleBorder}},
        {CmdCellShading, {inTable, [](E e) {
             QTextTable* t = e.textCursor().currentTable();
             return t && t->cellAt(e.textCursor()).format().background().style() != Qt::NoBrush;
         }, [](Editor& e) {
             QTextTable* t = e.textCursor().currentTable();
             // The caret's cell decides for all selected cells, as with the borders.
             const bool on = t->cellAt(e.textCursor()).format().background().style() != Qt::NoBrush;
             forCells(e, [on](QTextTableCell& cell) {
                 QTextTableCellFormat f = cell.format().toTableCellFormat();
                 if (on)
                     f.clearBackground();
                 else
                     f.setBackground(kShading);
                 cell.setFormat(f);
             });
         }}},
        {CmdBullets, {editable, [](E e) { return e.bulletsOn(); }, [](Editor& e) { e.setBullets(!e.bulletsOn()); }}},
    };
    return table;
}

} // namespace

// An unknown number is reported as not available, and isCommandOn() reports it as off.
bool Editor::isCommandAvailable(int command) const
{
    const auto& t = commandTable();
    const auto it = t.find(command);
    return it != t.end() && it->available(*this);
}

bool Editor::isCommandOn(int command) const
{
    const auto& t = commandTable();
    const auto it = t.find(command);
    return it != t.end() && it->on(*this);
}

// Runs a command and returns whether it was run; a dialog that the user cancels still counts as
// run. An unknown or unavailable command does nothing and returns false.
bool Editor::executeCommand(int command)
{
    // The table's dialog entries come back here with a negative number.
    switch (command) {
    // These numbers skip the availability test, which the table entry has passed before it calls
    // back. The members that open the dialogs are reached this way from the table's free
    // functions.
    case -CmdSearch: runFindDialog(false); return true;
    case -CmdReplace: runFindDialog(true); return true;
    case -CmdPicture: insertPicture(); return true;
    default: break;
    }
    const auto& t = commandTable();
    const auto it = t.find(command);
    // Tested at the moment of running, since the state may have changed after a menu or button was
    // last updated.
    if (it == t.end() || !it->available(*this))
        return false;
    it->run(*this);
    return true;
}

} // namespace rtf
