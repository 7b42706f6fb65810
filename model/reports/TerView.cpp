/*
 * Joins the paged rich-text editor to the document, the command system and the printer. The
 * constructor ties the editor's modified flag to the document's and fills the command map, after
 * which most commands are forwarded to the editor by number. Reports are composed in a separate
 * QTextDocument, written to RTF and loaded into the editor, so they take the same reading path as
 * a file. A print run saves the printer's orientation, turns the printer page by page and restores
 * it at the end. The current text and highlight colours are kept in the view and shared by the
 * buttons and galleries.
 */
#include "TerView.h"

#include "GalleryItems.h"
#include "RelatorioEstatistico.h"
#include "TerDoc.h"

#include "framework/Application.h"
#include "framework/Archive.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/WaitCursor.h"
#include "model/doc/VantroDoc.h"
#include "richtext/Editor.h"
#include "richtext/EditorCommands.h"
#include "richtext/Placeholders.h"
#include "richtext/RtfWriter.h"
#include "widgets/ColorPopup.h"
#include "widgets/CommandBars.h"
#include "widgets/ControlCombo.h"
#include "widgets/Gallery.h"
#include "widgets/GalleryControl.h"
#include "widgets/ReportPageSetupDialog.h"
#include "widgets/ReportPrintOptions.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Identifiers 53000 + N that forward editor command N (53694 has no update of its own: its
// state shows on the table button 6374).
constexpr int kFamily53000[] = {610, 611, 612, 613, 615, 616, 617, 618, 619, 620, 621, 623, 624, 625, 632, 634,
                                635, 637, 654, 655, 656, 657, 661, 662, 666, 667, 670, 671, 672, 673, 674, 675,
                                676, 680, 685, 686, 687, 688, 689, 690, 693, 694, 695, 696, 697, 698, 699, 700,
                                701, 702, 710, 711, 718, 723, 724, 726, 744};

// Other identifiers and the editor command each is bound to, with both handlers.
constexpr struct {
    int id;
    int command;
} kBound[] = {
    {57635, 628}, {57634, 629}, {57637, 630}, {57639, 631}, {57643, 638}, {57636, 633}, {57641, 636},
    {646, 646},   {677, 677},   {691, 691},   {6377, 647},  {34000, 648}, {34001, 650}, {34005, 649},
    {34002, 651}, {34003, 653}, {34004, 652}, {6378, 660},  {6379, 659},  {34015, 772}, {34023, 657},
    {34017, 658}, {34014, 663}, {34018, 692},
};

// Identifiers whose command is the view's own but whose state comes from an editor command.
constexpr struct {
    int id;
    // For example, 57607 runs OnFilePrint, while editor command 643 decides whether it is enabled
    // and checked.
    int command;
} kUpdateOnly[] = {{57607, 643}, {57609, 717}, {34006, 729}, {6374, 694}};

// Of the constants below, 57607, 57609, 6374 and 34006 appear again as bare numbers in
// kUpdateOnly, so a change to one of them must be made there too.
constexpr int ID_FILE_PAGE_SETUP = 57605;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_GOTO = 6017;
constexpr int ID_FONT_DIALOG = 6366;
constexpr int ID_PARAGRAPH_DIALOG = 6367;
constexpr int ID_CLIPBOARD_DIALOG = 6376;
constexpr int ID_FONT_FACE = 6368;
constexpr int ID_FONT_SIZE = 6369;
constexpr int ID_SIZE_GALLERY = 6372;
constexpr int ID_FACE_GALLERY = 6373;
constexpr int ID_TEXT_COLOR = 6370;
constexpr int ID_TEXT_COLOR_BUTTON = 9948;
constexpr int ID_TEXT_COLOR_GALLERY = 6024;
constexpr int ID_BACK_COLOR = 6381;
constexpr int ID_BACK_COLOR_GALLERY = 6025;
// The "Sem Cor" entry of the highlight popup on the ribbon.
constexpr int ID_NO_BACK_COLOR = 32844;
constexpr int ID_INSERT_TABLE = 6374;
constexpr int ID_BULLETS = 34006;
constexpr int ID_RIBBON_TAB = 9604;
constexpr fw::ColorRef kWhite = 0xFFFFFF;

} // namespace

CTerView::CTerView(fw::Document* doc, QWidget* parent)
    : fw::View(doc, parent),
      m_clrText(fw::toColorRef(QApplication::palette().color(QPalette::WindowText))),
      m_pEditor(new rtf::Editor(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pEditor);
    // Focus given to the view goes on to the editor, so typed keys reach the text.
    setFocusProxy(m_pEditor);
    // The view offers no menu of its own on a right click.
    m_pEditor->setContextMenuPolicy(Qt::NoContextMenu);
    if (fw::Application* app = fw::Application::instance())
        m_pEditor->setPaper(app->printer()->pageLayout());
    // Cleared before the connection below exists, so whatever the set-up did to the flag does not
    // reach the document.
    m_pEditor->document()->setModified(false);

    // The text's flag is the document's: a change marks it, a save clears both, and the text
    // back as it was read (an undo, or a page layout set and restored) is unchanged.
    connect(m_pEditor->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (GetDocument())
            GetDocument()->SetModifiedFlag(modified);
    });
    if (doc)
        connect(doc, &fw::Document::modifiedChanged, this, [this](bool modified) {
            // Only the unchanged state is passed back; a document marked as changed leaves the
            // text's flag alone. The two connections cannot chase each other, because
            // QTextDocument signals only when its flag really changes.
            if (!modified)
                m_pEditor->document()->setModified(false);
        });
    buildCommandMap();
    buildFormatControls();
}

// Defined here because destroying the unique_ptr member needs the complete QTextDocument, which
// the header only declares.
CTerView::~CTerView() = default;

void CTerView::SerializeText(fw::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(m_pEditor->saveRtf());
        return;
    }
    const qint64 length = ar.GetLength();
    // Checked before the read, so that an oversized file is refused without its bytes being
    // loaded.
    if (length > rtf::kMaxReadBytes)
        throw fw::ArchiveError {QStringLiteral("too large")};
    const QByteArray bytes = ar.Read(length);
    if (bytes.size() != length)
        throw fw::ArchiveError {QStringLiteral("short read")};
    // A file of 0 bytes passes both checks above and opens as an empty text, instead of being
    // refused as not RTF.
    if (bytes.isEmpty()) {
        NewText();
        return;
    }
    if (m_pEditor->loadRtf(bytes) != rtf::ReadStatus::Ok)
        throw fw::ArchiveError {QStringLiteral("not RTF")};
}

void CTerView::NewText()
{
    m_pEditor->newText();
}

void CTerView::ReplacePlaceholders(const QStringList& pairs)
{
    rtf::replacePlaceholders(*m_pEditor->document(), pairs);
}

// --- reports of a model ------------------------------------------------------------------

void CTerView::GerarRelatorioEstatistico(CVantroDoc* doc)
{
    if (!doc)
        return;
    m_pModelDoc = doc;
    fw::WaitCursor wait;
    const CModeloPagina& pagina = doc->m_Modelo.Pagina;
    // Starts from the editor's present set-up, so whatever is not overwritten below carries over
    // to the report.
    rtf::PageSetup page = m_pEditor->pageSetup();
    // The model keeps its margins in millimetres; the report takes whole centimetres.
    auto margem = [](int mm) { return (mm / 10) * 567; };
    // 567 twips make one centimetre, and the integer division drops the odd millimetres: 25 mm
    // gives 2 * 567 = 1134 twips, and 9 mm gives 0.
    page.marginLeft = margem(pagina.m_Esq);
    page.marginRight = margem(pagina.m_Dir);
    page.marginTop = margem(pagina.m_Sup);
    page.marginBottom = margem(pagina.m_Inf);
    page.header = QStringLiteral("Vantro Home - Modelagem de Dados");
    page.footer.clear();
    // Held in a member because GerarGraficosRelatorio appends the charts to this same document. It
    // must exist before that call and stay until the text has been written.
    m_pRtfDocument = std::make_unique<QTextDocument>();
    rtf::setPageSetup(*m_pRtfDocument, page);
    relatorio::ComporRelatorio(*m_pRtfDocument, doc->m_Modelo, doc->m_Dados);
    GerarGraficosRelatorio(doc);
    // Written once and read back, so the window shows exactly what a save will store.
    mostrarRelatorio(rtf::write(*m_pRtfDocument));
    // With the member null again, a later call to GerarGraficosRelatorio does nothing.
    m_pRtfDocument.reset();
}

void CTerView::GerarGraficosRelatorio(CVantroDoc* doc)
{
    if (doc && m_pRtfDocument)
        relatorio::ComporGraficos(*m_pRtfDocument, doc->m_Modelo, doc->m_Dados);
}

void CTerView::GerarResumoProjecao(CVantroDoc* doc, const ItensRelatorio& independentes, const ItensRelatorio& textos,
                                   const ItensRelatorio& resultados)
{
    if (!doc)
        return;
    fw::WaitCursor wait;
    // A local document is enough, since no other method of the view adds to the summary.
    QTextDocument resumo;
    rtf::setPageSetup(resumo, m_pEditor->pageSetup());
    relatorio::ComporResumoProjecao(resumo, doc->m_Modelo, independentes, textos, resultados);
    // A summary left empty is not shown, and the text already in the window stays.
    if (!resumo.isEmpty())
        mostrarRelatorio(rtf::write(resumo));
}

void CTerView::mostrarRelatorio(const QByteArray& rtfTexto)
{
    // A report just written is the document's starting text, as a file just opened.
    m_pEditor->loadRtf(rtfTexto);
    // Done after the load, not before, since loading may set the flag again through the
    // constructor's connection.
    if (fw::Document* doc = GetDocument())
        doc->SetModifiedFlag(false);
}

// --- printing -------------------------------------------------------------------------------

bool CTerView::OnPreparePrinting(fw::PrintInfo& info)
{
    info.SetMinPage(1);
    info.SetMaxPage(m_pEditor->pageCount());
    // The editor counts pages from 0 and the print run from 1, so editor page 4 is run page 5. The
    // other printing methods subtract the 1 again.
    info.m_nCurPage = m_pEditor->currentPage() + 1;
    // A refusal returns before the printer is touched, so there is no orientation to restore.
    if (!DoPreparePrinting(info))
        return false;
    // The first page's orientation is set before the run begins: a page takes the layout the
    // printer has when it starts.
    if (QPrinter* printer = info.m_pPrinter) {
        // Must be read before the first turn; afterwards the printer no longer tells what it was
        // set to.
        m_nOrientacaoAntes = printer->pageLayout().orientation();
        // A preview begins at the lowest page, a print at the first page asked for: printing from
        // page 3 looks up the orientation of editor page 2.
        orientar(printer, (info.m_bPreview ? info.GetMinPage() : info.GetFromPage()) - 1);
    }
    return true;
}

void CTerView::OnPrepareDC(QPainter&, fw::PrintInfo* info)
{
    if (!info)
        return;
    // printing may repaginate: the run follows the count
    info->SetMaxPage(m_pEditor->pageCount());
    // OnPreparePrinting turned the printer for the starting page only; later pages that differ are
    // turned here.
    orientar(info->m_pPrinter, info->m_nCurPage - 1);
}

void CTerView::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    fw::View::OnEndPrinting(painter, info);
    // QPageLayout::Portrait is 0, so 0 is a real saved value and only a negative one means that
    // nothing was saved.
    if (m_nOrientacaoAntes >= 0 && info.m_pPrinter)
        info.m_pPrinter->setPageOrientation(QPageLayout::Orientation(m_nOrientacaoAntes));
    m_nOrientacaoAntes = -1;
}

void CTerView::orientar(QPrinter* printer, int page)
{
    const QPageLayout::Orientation o = m_pEditor->pageOrientation(page);
    // A null printer is accepted, because OnPrepareDC passes on the pointer unchecked. A printer
    // that already has the right orientation is left alone.
    if (printer && printer->pageLayout().orientation() != o)
        printer->setPageOrientation(o);
}

void CTerView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    QRectF sheet;
    if (QPrinter* printer = info.m_pPrinter) {
        const int dpi = printer->resolution();
        sheet = printer->pageLayout().fullRectPixels(dpi);
        // The rectangle covers the whole sheet, but outside full-page mode the painter's origin is
        // the corner of the printable area. If that area starts at (100, 80), the sheet is moved
        // to start at (-100, -80), and the text lands where it belongs on the paper.
        if (!printer->fullPage())
            sheet.translate(-printer->pageLayout().paintRectPixels(dpi).topLeft());
    } else {
        sheet = info.m_rectDraw;
    }
    m_pEditor->drawPage(painter, info.m_nCurPage - 1, sheet);
    // Taken again because the count set in OnPrepareDC dates from before this page was drawn.
    info.SetMaxPage(m_pEditor->pageCount());
}

void CTerView::OnFilePageSetup()
{
    fw::Application* app = fw::Application::instance();
    const rtf::PageSetup page = m_pEditor->pageSetup();
    kit::ReportPrintOptions options;
    options.GetPageHeader()->m_strFormatString = page.header;
    options.GetPageFooter()->m_strFormatString = page.footer;
    // A twip is 1/1440 inch and an inch is 2540 hundredths of a millimetre, so 1134 twips become
    // 2000, or 20 mm.
    auto mm100 = [](int twips) { return qRound(twips * 2540.0 / 1440.0); };
    options.SetMargins(mm100(page.marginLeft), mm100(page.marginTop), mm100(page.marginRight), mm100(page.marginBottom));
    kit::ReportPageSetupDialog dialog(&options, app ? app->printer() : nullptr, this);
    // The result is read from the application's printer, so without an application even a
    // confirmed dialog changes nothing.
    if (dialog.DoModal() != fw::IDOK || !app)
        return;
    // The chosen paper lays the pages out; the report keeps its own header and margins.
    m_pEditor->setPaper(app->printer()->pageLayout());
}

// --- editing commands -----------------------------------------------------------------------

void CTerView::OnEditorCommand(int command)
{
    m_pEditor->executeCommand(command);
}

void CTerView::OnUpdateEditorCommand(fw::CmdUI& ui, int command)
{
    ui.Enable(m_pEditor->isCommandAvailable(command));
    ui.SetCheck(m_pEditor->isCommandOn(command) ? 1 : 0);
}

void CTerView::buildCommandMap()
{
    for (int n : kFamily53000) {
        // Entry 610 makes identifier 53610 run editor command 610. The number is captured by
        // value, as the handler runs after the loop has ended.
        onCommand(53000 + n, [this, n] { OnEditorCommand(n); });
        if (n != rtf::CmdInsertTable)
            onUpdate(53000 + n, [this, n](fw::CmdUI& ui) { OnUpdateEditorCommand(ui, n); });
    }
    for (const auto& b : kBound) {
        onCommand(b.id, [this, n = b.command] { OnEditorCommand(n); });
        onUpdate(b.id, [this, n = b.command](fw::CmdUI& ui) { OnUpdateEditorCommand(ui, n); });
    }
    // Only the state is attached here. The print and preview handlers follow below, and those for
    // the table and bullets are in buildFormatControls.
    for (const auto& b : kUpdateOnly)
        onUpdate(b.id, [this, n = b.command](fw::CmdUI& ui) { OnUpdateEditorCommand(ui, n); });

    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    onCommand(ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    // Print setup and go-to stay enabled and do nothing while a report is active.
    onCommand(ID_FILE_PRINT_SETUP, [] {});
    onCommand(ID_GOTO, [] {});
    onCommand(ID_FONT_DIALOG, [this] { m_pEditor->executeCommand(rtf::CmdFontDialog); });
    onCommand(ID_PARAGRAPH_DIALOG, [this] { m_pEditor->executeCommand(rtf::CmdParagraphDialog); });
    onUpdate(ID_PARAGRAPH_DIALOG,
             [this](fw::CmdUI& ui) { ui.Enable(m_pEditor->isCommandAvailable(rtf::CmdParagraphDialog)); });
    onCommand(ID_CLIPBOARD_DIALOG, [] { fw::MessageBox(QStringLiteral("Clipboard dialog"), QString(), fw::MB_OK); });
}

void CTerView::buildFormatControls()
{
    // Font face and size: the combos show the caret's font unless the user is typing in them.
    onUpdate(ID_FONT_FACE, [this](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlComboBox::showText(ui.other(), m_pEditor->currentFontFamily());
    });
    onCommand(ID_FONT_FACE, [this] {
        // If no combo box fired the command there is no typed text to apply, and the font stays as
        // it is.
        if (auto* combo = kit::firingControl<kit::ControlComboBox>())
            m_pEditor->setFontFamily(combo->editText());
    });
    onUpdate(ID_FONT_SIZE, [this](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlComboBox::showText(ui.other(), kit::ControlSizeComboBox::TwipsToPointString(m_pEditor->currentFontSizeTwips()));
    });
    onCommand(ID_FONT_SIZE, [this] {
        // A text that GetTwipSize turns into 0 or less is ignored, leaving the size unchanged.
        if (auto* combo = kit::firingControl<kit::ControlComboBox>())
            if (const int twips = kit::ControlSizeComboBox::GetTwipSize(combo->editText()); twips > 0)
                m_pEditor->setFontSizeTwips(twips);
    });
    for (int id : {ID_SIZE_GALLERY, ID_FACE_GALLERY, ID_RIBBON_TAB})
        onUpdate(id, [](fw::CmdUI& ui) { ui.Enable(); });

    // Text colour.
    auto applyText = [this] { m_pEditor->setTextColor(fw::fromColorRef(m_clrText)); };
    // Both buttons read m_clrText when pressed, not now, so they apply the colour last picked in
    // the gallery.
    onCommand(ID_TEXT_COLOR, applyText);
    onCommand(ID_TEXT_COLOR_BUTTON, applyText);
    onUpdate(ID_TEXT_COLOR, [this](fw::CmdUI& ui) {
        kit::ControlPopupColor::setColorOf(ui.other(), m_clrText);
        ui.Enable();
    });
    onUpdate(ID_TEXT_COLOR_BUTTON, [this](fw::CmdUI& ui) {
        // Checked while the text at the caret already has the colour this button would apply.
        ui.SetCheck(m_clrText == fw::toColorRef(m_pEditor->currentTextColor()) ? 1 : 0);
    });
    onUpdate(ID_TEXT_COLOR_GALLERY, [this](fw::CmdUI& ui) {
        kit::ControlGallery::setCheckedItemOf(ui.other(), int(m_clrText));
        ui.Enable();
    });
    onCommand(ID_TEXT_COLOR_GALLERY, [this] {
        if (auto* gallery = kit::firingControl<kit::ControlGallery>())
            if (kit::GalleryItem* item = gallery->selectedGalleryItem()) {
                // An item's identifier is the colour value itself: picking item 255 sets m_clrText
                // to 255, and the update handler above finds the item to check by the same number.
                m_clrText = fw::ColorRef(item->id());
                m_pEditor->setTextColor(fw::fromColorRef(m_clrText));
            }
    });

    // Highlight: -1 is none, shown white; the no-highlight entry also clears the selection's.
    auto applyBack = [this] {
        // An invalid QColor stands for no highlight, so -1 is translated here and not cast to a
        // colour.
        m_pEditor->setHighlightColor(m_clrBack < 0 ? QColor() : fw::fromColorRef(fw::ColorRef(m_clrBack)));
    };
    onCommand(ID_BACK_COLOR, applyBack);
    onUpdate(ID_BACK_COLOR, [this](fw::CmdUI& ui) {
        kit::ControlPopupColor::setColorOf(ui.other(), m_clrBack < 0 ? kWhite : fw::ColorRef(m_clrBack));
        ui.Enable();
    });
    onUpdate(ID_BACK_COLOR_GALLERY, [this](fw::CmdUI& ui) {
        // With no highlight there is no item to check, so the old check is taken off each gallery;
        // otherwise the last colour would still look chosen.
        if (m_clrBack < 0)
            for (auto* g : kit::controlsOf<kit::ControlGallery>(ui.other()))
                g->clearCheckedItem();
        else
            kit::ControlGallery::setCheckedItemOf(ui.other(), int(m_clrBack));
        ui.Enable();
    });
    onCommand(ID_BACK_COLOR_GALLERY, [this, applyBack] {
        if (auto* gallery = kit::firingControl<kit::ControlGallery>())
            if (kit::GalleryItem* item = gallery->selectedGalleryItem()) {
                // Set before applyBack, which takes the colour from the member.
                m_clrBack = fw::ColorRef(item->id());
                applyBack();
            }
    });
    onCommand(ID_NO_BACK_COLOR, [this] {
        m_clrBack = -1;
        m_pEditor->setHighlightColor(QColor());
    });
    onUpdate(ID_NO_BACK_COLOR, [this](fw::CmdUI& ui) {
        ui.SetCheck(m_clrBack < 0 ? 1 : 0);
        ui.Enable();
    });

    // Insert table: the gallery's label item holds the rows and columns of the hot cell.
    onCommand(ID_INSERT_TABLE, [this] {
        auto* gallery = kit::firingControl<kit::ControlGallery>();
        if (!gallery)
            return;
        // Used when the gallery's first item is not a table label. With a label each number is
        // raised to at least 1, so 0 rows and 4 columns insert a table of 1 by 4.
        int rows = 3, columns = 2;
        if (kit::GalleryItems* items = gallery->items(); items && items->count() > 0) {
            if (auto* label = dynamic_cast<CGalleryItemTableLabel*>(items->item(0))) {
                rows = qMax(1, label->m_nRows);
                columns = qMax(1, label->m_nColumns);
            }
        }
        m_pEditor->insertTable(rows, columns);
    });
    // Switches from the editor's present state, not the button's; the button's check follows
    // through editor command 729 in kUpdateOnly.
    onCommand(ID_BULLETS, [this] { m_pEditor->setBullets(!m_pEditor->bulletsOn()); });
}
