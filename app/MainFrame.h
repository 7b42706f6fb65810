#pragma once
// The main window: the MDI area under the ribbon, with the quick-access bar, the status bar, the
// mini tool bar, the looks and the ribbon galleries. It keeps a few settings of the user interface
// and the visibility flags of two panes that every database child frame reads and switches.

#include "framework/MainFrame.h"

#include <QString>

namespace kit {
class CommandBars;
class GalleryItems;
class RibbonBar;
class StatusBar;
} // namespace kit

class CMainFrame : public fw::MainFrame {
    Q_OBJECT
public:
    // Reads "Settings": "Theme", "TreeView", "TabView", "PreviewView".
    CMainFrame();
    // Writes them back; the look ("Theme"/"Style") is only read.
    ~CMainFrame() override;

    // Builds the bars, the galleries, the ribbon and the status bar and applies the stored look;
    // -1 when a bar cannot be made (the frame is then unusable), else 0.
    int OnCreate();

    kit::CommandBars* GetCommandBars() const { return m_pCommandBars; }
    kit::RibbonBar* GetRibbonBar() const;

    // Looks: 6382 to 6389 the named looks, 6390 the system's colours.
    void ApplyStyle(int id);
    void OnSystemColors();
    // Ribbon font height by command: 32900 the program's font, 32901 to 32903 larger ones.
    void OnFontSize(int id);
    // Whether narrow tabs fold their groups (32905).
    void OnAutoArrange();
    // The window title in the ribbon's tab row (32594).
    void OnFrameTheme();
    void OnLayoutRTL();
    void OnAnimation();
    void OnSysColorChange();
    // Keeps the paint theme and gives every window of the frame its control theme.
    void SetControlTheme(int paintTheme);
    void OnCustomize();

    // The parts of OnCreate, in their order.
    void LoadIcons();
    void CreateGalleries();
    bool CreateRibbonBar();
    void CreateMiniToolBar();

    // Theme-colour (445) and theme-font (446) galleries.
    void OnThemeColors();
    void OnThemeFonts();

    // The current look command, 6382 to 6390.
    int m_nStyle = 6382;
    bool m_bAnimation = true;
    // The program folder's "Styles/", where the looks' style sheets are read.
    QString m_strStylesPath;
    // The paint theme ("Settings"/"Theme", 5 when absent); child frames apply it at creation.
    int m_nControlTheme = 5;
    bool m_bPreviewView = true;
    // Whether database frames show their table tree (command 346) and their task-panel column
    // ("Banco de Dados", command 345).
    bool m_bTreeView = true;
    bool m_bTabView = true;
    // Item ids chosen in the theme-colour and theme-font galleries.
    int m_nThemeColors = 0;
    int m_nThemeFonts = 0;
    // The gallery item collections, owned by the command bars.
    kit::GalleryItems* m_pItemsThemeColors = nullptr;   // 445
    kit::GalleryItems* m_pItemsThemeFonts = nullptr;    // 446
    kit::GalleryItems* m_pItemsFontColor = nullptr;     // 6024
    kit::GalleryItems* m_pItemsHighlightColor = nullptr; // 6025
    kit::GalleryItems* m_pItemsFontFace = nullptr;      // 6373
    kit::GalleryItems* m_pItemsFontSize = nullptr;      // 6372
    kit::GalleryItems* m_pItemsTable = nullptr;         // 6374
    kit::StatusBar* m_wndStatusBar = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    kit::CommandBars* m_pCommandBars = nullptr;
    bool m_bGroupReduction = true;
};

// The program's main frame, or null before it exists.
CMainFrame* GetMainFrame();
