#pragma once
// What the main frame puts on its command bars, as data: the icon strips, the eleven ribbon
// tabs, the system button's menu, the options popup of the tab row, the quick-access defaults,
// the accelerators, the mini tool bar and the context menu. Each control only places a command;
// whoever handles the command carries it out, and a command nothing handles shows disabled.

#include "widgets/CommandBars.h"
#include "widgets/MiniToolBar.h"
#include "widgets/RibbonDefs.h"

#include <QSize>

#include <vector>

namespace ribbon {

// Ids of the bars and their parts.
inline constexpr int ID_SYSTEM_BUTTON = 3528;
inline constexpr int ID_MINI_TOOLBAR = 450;
inline constexpr int ID_CONTEXT_MENU = 6093;
inline constexpr int ID_WINDOW_LIST = 35000;
inline constexpr int ID_CUSTOMIZE = 35001;

// Commands of the main frame.
inline constexpr int ID_FONT_SIZE_SYSTEM = 32900;
inline constexpr int ID_FONT_SIZE_NORMAL = 32901;
inline constexpr int ID_FONT_SIZE_LARGE = 32902;
inline constexpr int ID_FONT_SIZE_EXTRA_LARGE = 32903;
inline constexpr int ID_AUTO_ARRANGE = 32905;
inline constexpr int ID_ANIMATION = 32926;
inline constexpr int ID_FRAME_THEME = 32594;
inline constexpr int ID_LAYOUT_RTL = 32595;
inline constexpr int ID_TIP_OF_THE_DAY = 287;

// A new model: the model template's new document, which runs the new-model wizard.
inline constexpr int ID_NOVO_MODELO = 34222;

// Commands of the model windows the ribbon places beside the regression tools, in the "Mostrar"
// and "Modelo Estatístico" groups, on the models tab and beside the other sibling export.
inline constexpr int ID_ANALISE_VARIANCIA = 34221;
inline constexpr int ID_DURBIN_WATSON = 34220;
inline constexpr int ID_PCA = 34219;
inline constexpr int ID_OUTLIERS = 34212;
inline constexpr int ID_LISTA_COLUNAS = 34135;
inline constexpr int ID_VALIDAR_MODELO = 34203;
inline constexpr int ID_DESPROTEGER_MODELO = 34218;
inline constexpr int ID_EXPORTAR_TORDIVEX = 34117;

// Gallery collections.
inline constexpr int ID_GALLERY_THEME_COLORS = 445;
inline constexpr int ID_GALLERY_THEME_FONTS = 446;
inline constexpr int ID_GALLERY_FONT_COLOR = 6024;
inline constexpr int ID_GALLERY_HIGHLIGHT_COLOR = 6025;
inline constexpr int ID_GALLERY_FONT_FACE = 6373;
inline constexpr int ID_GALLERY_FONT_SIZE = 6372;
inline constexpr int ID_GALLERY_TABLE = 6374;

// A strip of icons of one size, given to the commands in strip order.
struct IconStrip {
    int id;
    QSize size;
    std::vector<int> commands;
};
const std::vector<IconStrip>& IconStrips();

// The icons of the first tool bar (commands with 16-pixel icons in every window).
const std::vector<int>& ToolBarIcons();

std::vector<kit::RibbonTabDef> Tabs();
std::vector<kit::MenuDef> SystemMenu();
std::vector<kit::MenuDef> OptionsMenu();
const std::vector<int>& QuickAccessDefaults();
std::vector<kit::Accelerator> Accelerators();
kit::MiniToolBarDef MiniToolBar();
std::vector<kit::MenuDef> ContextMenu();

} // namespace ribbon
