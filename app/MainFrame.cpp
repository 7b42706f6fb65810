/*
 * Sets up the main window's command bars, looks and galleries, and keeps the options the user
 * switches there. The constructor reads the stored settings and registers the handlers; OnCreate
 * then builds the bars, so a handler that needs the ribbon has to cope with its absence. Gallery
 * choices are kept as numbers, which the update handlers turn back into check marks. The
 * destructor writes the control theme and the pane flags. Files dropped on the window are opened
 * through the application once the drop is over.
 */
#include "MainFrame.h"

#include "GalleryItems.h"
#include "RibbonLayout.h"
#include "ShellStrings.h"
#include "SplashWnd.h"

#include "framework/Application.h"
#include "framework/Ids.h"
#include "framework/ProgramFolder.h"
#include "framework/Profile.h"
#include "framework/StringTable.h"
#include "widgets/CommandBars.h"
#include "widgets/ContextMenu.h"
#include "widgets/Gallery.h"
#include "widgets/GalleryControl.h"
#include "widgets/ImageManager.h"
#include "widgets/Look.h"
#include "widgets/QuickAccess.h"
#include "widgets/RibbonBar.h"
#include "widgets/StatusBar.h"
#include "widgets/Theme.h"
#include "widgets/ToolTip.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kThemeSection = QStringLiteral("Theme");
const QString kStyleEntry = QStringLiteral("Style");
const QString kCommandBarsSection = QStringLiteral("CommandBars");

// Ribbon font heights of the commands 32900 to 32903 (0: the program's font).
constexpr int kFontHeights[] = {0, 11, 13, 16};

// Returns the local paths in the order of the drag's URLs. Null data, or data without URLs, gives
// an empty list, which both drag handlers take as "not ours".
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

} // namespace

CMainFrame::CMainFrame()
{
    RegisterShellStrings();
    m_nControlTheme = fw::Profile::GetInt(kSettings, QStringLiteral("Theme"), kit::kDefaultPaintTheme);
    m_bTreeView = fw::Profile::GetInt(kSettings, QStringLiteral("TreeView"), 1) != 0;
    m_bTabView = fw::Profile::GetInt(kSettings, QStringLiteral("TabView"), 1) != 0;
    m_bPreviewView = fw::Profile::GetInt(kSettings, QStringLiteral("PreviewView"), 1) != 0;
    setAcceptDrops(true);
    resize(1024, 700);

    // Looks and the ribbon's options.
    onCommandRange(kit::ID_LOOK_FIRST, kit::ID_LOOK_SYSTEM - 1, [this](fw::CommandId id) { ApplyStyle(id); });
    onCommand(kit::ID_LOOK_SYSTEM, [this] { OnSystemColors(); });
    // This range includes ID_LOOK_SYSTEM, unlike the command range above, so the system look takes
    // part in the same radio group.
    onUpdateRange(kit::ID_LOOK_FIRST, kit::ID_LOOK_SYSTEM, [this](fw::CmdUI& ui) { ui.SetRadio(ui.id() == m_nStyle); });
    onCommandRange(ribbon::ID_FONT_SIZE_SYSTEM, ribbon::ID_FONT_SIZE_EXTRA_LARGE,
                   [this](fw::CommandId id) { OnFontSize(id); });
    onUpdateRange(ribbon::ID_FONT_SIZE_SYSTEM, ribbon::ID_FONT_SIZE_EXTRA_LARGE, [this](fw::CmdUI& ui) {
        kit::RibbonBar* bar = GetRibbonBar();
        ui.Enable(bar != nullptr);
        // The id's distance from the first one indexes kFontHeights: 32902 gives index 2, height
        // 13. The range registered here must not outgrow the table, since this lookup has no
        // bounds test.
        ui.SetRadio(bar && bar->GetFontHeight() == kFontHeights[ui.id() - ribbon::ID_FONT_SIZE_SYSTEM]);
    });
    onCommand(ribbon::ID_AUTO_ARRANGE, [this] { OnAutoArrange(); });
    onUpdate(ribbon::ID_AUTO_ARRANGE, [this](fw::CmdUI& ui) { ui.SetCheck(m_bGroupReduction ? 1 : 0); });
    onCommand(ribbon::ID_FRAME_THEME, [this] { OnFrameTheme(); });
    onUpdate(ribbon::ID_FRAME_THEME, [this](fw::CmdUI& ui) {
        kit::RibbonBar* bar = GetRibbonBar();
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && bar->IsFrameThemeEnabled() ? 1 : 0);
    });
    onCommand(ribbon::ID_LAYOUT_RTL, [this] { OnLayoutRTL(); });
    // The direction is read from the application each time; the frame keeps no flag of its own for
    // it.
    onUpdate(ribbon::ID_LAYOUT_RTL,
             [](fw::CmdUI& ui) { ui.SetCheck(QApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0); });
    onCommand(ribbon::ID_ANIMATION, [this] { OnAnimation(); });
    onUpdate(ribbon::ID_ANIMATION, [this](fw::CmdUI& ui) { ui.SetCheck(m_bAnimation ? 1 : 0); });
    onCommand(ribbon::ID_CUSTOMIZE, [this] { OnCustomize(); });

    // The theme galleries record the choice; the colour set also refills the font colours.
    onCommand(ribbon::ID_GALLERY_THEME_COLORS, [this] { OnThemeColors(); });
    // The check mark follows the recorded number, not the last click, so a click that
    // OnThemeColors ignores leaves the mark where it was.
    onUpdate(ribbon::ID_GALLERY_THEME_COLORS, [this](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlGallery::setCheckedItemOf(ui.other(), m_nThemeColors);
    });
    onCommand(ribbon::ID_GALLERY_THEME_FONTS, [this] { OnThemeFonts(); });
    onUpdate(ribbon::ID_GALLERY_THEME_FONTS, [this](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlGallery::setCheckedItemOf(ui.other(), m_nThemeFonts);
    });
}

// The counterpart of the constructor's reads: the same four keys, with the flags stored as 1 or 0.
CMainFrame::~CMainFrame()
{
    fw::Profile::WriteInt(kSettings, QStringLiteral("Theme"), m_nControlTheme);
    fw::Profile::WriteInt(kSettings, QStringLiteral("TreeView"), m_bTreeView ? 1 : 0);
    fw::Profile::WriteInt(kSettings, QStringLiteral("TabView"), m_bTabView ? 1 : 0);
    fw::Profile::WriteInt(kSettings, QStringLiteral("PreviewView"), m_bPreviewView ? 1 : 0);
    // The look is never written: a start takes the stored one, which only the user's own settings
    // file sets.
}

// Returns 0 on success and -1 when the indicators or the ribbon cannot be made. m_pCommandBars is
// assigned first because the steps below use it, and it also makes a repeated call return at once.
int CMainFrame::OnCreate()
{
    if (m_pCommandBars)
        return 0;
    m_pCommandBars = new kit::CommandBars(this);
    m_pCommandBars->setMdiArea(mdiArea());
    m_strStylesPath = fw::ProgramPath(QStringLiteral("Styles")) + u'/';

    // A stored look outside the named ones (the system's colours included) starts with the first.
    const int style = fw::Profile::GetInt(kThemeSection, kStyleEntry, kit::ID_LOOK_FIRST);
    // The replacement has to be chosen here: ApplyStyle silently ignores an id outside its range,
    // and no look would be applied at all.
    ApplyStyle(kit::isLook(style) && style != kit::ID_LOOK_SYSTEM ? style : kit::ID_LOOK_FIRST);

    m_wndStatusBar = new kit::StatusBar(this);
    if (!m_wndStatusBar->SetIndicators(
            {fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL}))
        return -1;
    setStatusBar(m_wndStatusBar);

    m_pCommandBars->GetImageManager()->SetIcons(IDR_MAINFRAME, ribbon::ToolBarIcons(), QSize(16, 15));
    kit::ToolTipContext* tips = m_pCommandBars->GetToolTipContext();
    tips->showTitleAndDescription(true);
    tips->showImage(true);
    tips->setMargin(2);
    tips->setMaxTipWidth(180);
    tips->setInitialDelay(900);
    m_pCommandBars->LoadAccelerators(ribbon::Accelerators());

    LoadIcons();
    CreateGalleries();
    if (!CreateRibbonBar())
        return -1;
    // The customise dialog lists the system menu, the options of the tab row (with the layout
    // direction, which no bar shows) and every command of the bars.
    std::vector<kit::MenuDef> options = ribbon::OptionsMenu();
    // Added to this local list only. CreateRibbonBar asks OptionsMenu() for its own, so the tab
    // row's popup does not get the entry.
    options.emplace_back(ribbon::ID_LAYOUT_RTL);
    m_pCommandBars->addCustomizeCategories({kit::submenu(QStringLiteral("&Modelo"), ribbon::SystemMenu()),
                                            kit::submenu(fw::LoadString(IDS_OPCOES), options)});
    m_pCommandBars->addAllCommandsCategory(QStringLiteral("Todos os Comandos"));
    m_pCommandBars->LoadCommandBars(kCommandBarsSection);
    CreateMiniToolBar();

    CSplashWnd::ShowSplashScreen(this);

    // A pane hidden at the last exit stays hidden: each database window reads the two flags
    // when it is made (a toggle posted from here could run inside a start-up message box,
    // before that window exists, and be lost).
    return 0;
}

// Null until OnCreate has made the command bars, so callers test the result before using it.
kit::RibbonBar* CMainFrame::GetRibbonBar() const
{
    return m_pCommandBars ? m_pCommandBars->ribbonBar() : nullptr;
}

void CMainFrame::LoadIcons()
{
    kit::ImageManager* images = m_pCommandBars->GetImageManager();
    for (const ribbon::IconStrip& strip : ribbon::IconStrips())
        images->SetIcons(strip.id, strip.commands, strip.size);
}

// Needs m_pCommandBars. The two theme numbers start at 0 to agree with the font colours, which are
// filled below from set 0.
void CMainFrame::CreateGalleries()
{
    using kit::GalleryItems;
    kit::CommandBars* bars = m_pCommandBars;
    m_nThemeColors = 0;
    m_nThemeFonts = 0;

    m_pItemsThemeColors = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_THEME_COLORS);
    m_pItemsThemeColors->setItemSize(QSize(0, 20));
    m_pItemsThemeColors->addLabel(QStringLiteral("Built-In"));
    for (int set = 0; set < kThemeColorSets; ++set)
        m_pItemsThemeColors->addItem(new CGalleryItemThemeColors(set, ThemeColorSetName(set)));

    m_pItemsThemeFonts = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_THEME_FONTS);
    m_pItemsThemeFonts->setItemSize(QSize(0, 60));
    m_pItemsThemeFonts->addLabel(QStringLiteral("Built-In"));
    // The font pairs share the constant of the colour sets: 8 gives pairs 0 to 7. Changing it
    // alters both galleries, so both name tables have to match.
    for (int pair = 0; pair < kThemeColorSets; ++pair)
        m_pItemsThemeFonts->addItem(new CGalleryItemThemeFonts(pair, ThemeFontPairName(pair)));

    m_pItemsFontColor = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_FONT_COLOR);
    m_pItemsFontColor->setItemSize(QSize(17, 17));
    FillFontColorItems(m_pItemsFontColor, 0);

    m_pItemsHighlightColor = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_HIGHLIGHT_COLOR);
    m_pItemsHighlightColor->setItemSize(QSize(30, 30));
    AddHighlightColorItems(m_pItemsHighlightColor);

    m_pItemsFontFace = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_FONT_FACE);
    m_pItemsFontFace->setItemSize(QSize(0, 26));
    AddFontFaceItems(m_pItemsFontFace);

    m_pItemsFontSize = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_FONT_SIZE);
    m_pItemsFontSize->setItemSize(QSize(0, 17));
    // Every size is added with id 0, so the items can be told apart only by their captions.
    for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        m_pItemsFontSize->addItem(0, QString::fromLatin1(size));

    m_pItemsTable = GalleryItems::CreateItems(bars, ribbon::ID_GALLERY_TABLE);
    m_pItemsTable->setItemSize(QSize(19, 19));
    m_pItemsTable->setClipItems(false);
    // The label goes in ahead of the 80 cells, so a cell's id is not its position in the
    // collection: cell 0 is the second item.
    m_pItemsTable->addItem(new CGalleryItemTableLabel);
    for (int cell = 0; cell < 80; ++cell)
        m_pItemsTable->addItem(new CGalleryItemTable(cell));
}

// A false result makes OnCreate fail with -1. The group reduction comes from the member, so the
// bar starts in the state that the ID_AUTO_ARRANGE check shows.
bool CMainFrame::CreateRibbonBar()
{
    kit::RibbonBar* bar = m_pCommandBars->AddRibbonBar(fw::LoadString(IDS_RIBBON_CAPTION));
    if (!bar)
        return false;
    bar->AddSystemButton(ribbon::ID_SYSTEM_BUTTON, ribbon::SystemMenu());
    bar->addTabs(ribbon::Tabs());
    bar->addTabRowPopup(IDS_OPCOES, ribbon::OptionsMenu());
    bar->addTabRowButton(fw::ID_APP_ABOUT);
    bar->quickAccess()->setDefaultCommands(ribbon::QuickAccessDefaults());
    bar->EnableFrameTheme(true);
    bar->SetGroupReduction(m_bGroupReduction);
    return true;
}

void CMainFrame::CreateMiniToolBar()
{
    kit::ContextMenus* menus = m_pCommandBars->GetContextMenus();
    menus->AddMiniToolBar(ribbon::MiniToolBar());
    menus->Add(ribbon::ID_CONTEXT_MENU, QStringLiteral("Context Menu"), ribbon::ContextMenu());
}

// Takes ids from ID_LOOK_FIRST up to, but not including, ID_LOOK_SYSTEM; others leave the current
// look alone. m_nStyle drives the radio marks and has to change together with the look.
void CMainFrame::ApplyStyle(int id)
{
    if (id < kit::ID_LOOK_FIRST || id >= kit::ID_LOOK_SYSTEM)
        return;
    // A look whose style files are missing falls back to the copies built into the program.
    kit::applyLook(id);
    m_nStyle = id;
}

// Sets the look directly, because ApplyStyle rejects ID_LOOK_SYSTEM.
void CMainFrame::OnSystemColors()
{
    kit::applyLook(kit::ID_LOOK_SYSTEM);
    m_nStyle = kit::ID_LOOK_SYSTEM;
}

void CMainFrame::OnFontSize(int id)
{
    const int index = id - ribbon::ID_FONT_SIZE_SYSTEM;
    // With four heights, indexes 0 to 3 pass; -1 or 4 would read outside the table.
    if (index < 0 || index >= int(std::size(kFontHeights)))
        return;
    if (kit::RibbonBar* bar = GetRibbonBar())
        bar->SetFontHeight(kFontHeights[index]);
}

// The flag flips even without a ribbon; CreateRibbonBar hands it over when the bar is made.
void CMainFrame::OnAutoArrange()
{
    m_bGroupReduction = !m_bGroupReduction;
    if (kit::RibbonBar* bar = GetRibbonBar())
        bar->SetGroupReduction(m_bGroupReduction);
}

// The bar itself holds this state, so without a bar there is nothing to toggle.
void CMainFrame::OnFrameTheme()
{
    if (kit::RibbonBar* bar = GetRibbonBar())
        bar->EnableFrameTheme(!bar->IsFrameThemeEnabled());
}

// Acts on the whole application, not just this window.
void CMainFrame::OnLayoutRTL()
{
    QApplication::setLayoutDirection(QApplication::layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                                        : Qt::RightToLeft);
}

void CMainFrame::OnAnimation()
{
    m_bAnimation = !m_bAnimation;
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, m_bAnimation);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, m_bAnimation);
}

void CMainFrame::OnSysColorChange()
{
    // The system's colours are read again when they are the look.
    if (m_nStyle == kit::ID_LOOK_SYSTEM)
        kit::applyLook(kit::ID_LOOK_SYSTEM);
    // Done under every look, not only the system's, so that the control theme is set again after
    // the change.
    SetControlTheme(m_nControlTheme);
}

// Keeps the number as given, since that is what the destructor stores; controlThemeFor turns it
// into the theme to apply.
void CMainFrame::SetControlTheme(int paintTheme)
{
    m_nControlTheme = paintTheme;
    kit::setControlTheme(this, kit::controlThemeFor(paintTheme));
}

void CMainFrame::OnCustomize()
{
    if (m_pCommandBars)
        m_pCommandBars->Customize();
}

// Reads the choice from the gallery that fired the command; no gallery, no selection or a label
// changes nothing. Choosing set 3 records 3 and refills the shared font-colour collection from set
// 3.
void CMainFrame::OnThemeColors()
{
    auto* gallery = kit::firingControl<kit::ControlGallery>();
    kit::GalleryItem* item = gallery ? gallery->selectedGalleryItem() : nullptr;
    if (!item || item->isLabel())
        return;
    m_nThemeColors = item->id();
    FillFontColorItems(m_pItemsFontColor, m_nThemeColors);
}

void CMainFrame::OnThemeFonts()
{
    auto* gallery = kit::firingControl<kit::ControlGallery>();
    kit::GalleryItem* item = gallery ? gallery->selectedGalleryItem() : nullptr;
    if (!item || item->isLabel())
        return;
    // Only the number is recorded; no other collection is refilled, unlike with the colours.
    m_nThemeFonts = item->id();
}

void CMainFrame::changeEvent(QEvent* event)
{
    fw::MainFrame::changeEvent(event);
    // Change events can arrive before OnCreate, so the command bars are tested first.
    if (event->type() == QEvent::ThemeChange && m_pCommandBars)
        OnSysColorChange();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here, so this test has to match the one
    // in dropEvent.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        fw::MainFrame::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // The paths are copied out now because the mime data belongs to the drop and may be gone when
    // the posted call runs.
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        fw::MainFrame::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // After the drop has ended, as File Open would open them.
    fw::postCall([files] {
        // Looked up when the call runs, not when it is posted, and the files are skipped if there
        // is no application by then.
        if (auto* app = fw::Application::instance())
            for (const QString& path : files)
                app->OpenDocumentFile(path);
    });
}

// Null when there is no application, no main frame yet, or a main frame of another class.
CMainFrame* GetMainFrame()
{
    auto* app = fw::Application::instance();
    return app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}
