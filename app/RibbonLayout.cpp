/*
 * Builds the contents of the command bars as plain definition values: command ids with their
 * order, sizes and labels, and no behaviour. A command is known by its number alone, so the same
 * id may stand in an icon strip, in several tabs and in a menu, and changing a number means
 * changing it in each of these places. Helpers at the top supply lists that several bars share.
 * Flat id lists are built once and handed out by reference, while the nested definitions are built
 * afresh on each call, so a caller owns the copy it gets.
 */
#include "RibbonLayout.h"

#include "framework/Ids.h"

#include <QKeySequence>

namespace ribbon {

using namespace kit;

namespace {

// Serves the font box of both the ribbon and the mini tool bar. The list's 290 is independent of
// the box that opens it, which is 130 wide in the one and 64 in the other. Members not set here
// keep the defaults of GalleryDef.
GalleryDef fontFaceGallery()
{
    GalleryDef g;
    g.id = ID_GALLERY_FONT_FACE;
    g.width = 290;
    g.height = 508;
    g.labels = true;
    g.resizable = true;
    return g;
}

GalleryDef fontSizeGallery()
{
    GalleryDef g;
    g.id = ID_GALLERY_FONT_SIZE;
    // Sized for the narrow box of 45 that both bars give to command 6369; widen the two together
    // if longer sizes must fit.
    g.width = 42;
    g.height = 272;
    g.resizable = true;
    return g;
}

GalleryDef fontColorGallery()
{
    GalleryDef g;
    g.id = ID_GALLERY_FONT_COLOR;
    g.width = 171;
    g.height = 145;
    g.labels = true;
    // With the scroll bar off and no resizing asked for, the entries have to fit into 171 by 145;
    // a longer list needs a larger area here.
    g.scrollBar = false;
    return g;
}

GalleryDef tableGallery()
{
    GalleryDef g;
    // ID_GALLERY_TABLE and the button that opens this gallery in Tabs() share the number 6374, so
    // a search for the number finds two different uses.
    g.id = ID_GALLERY_TABLE;
    g.width = 190;
    g.height = 175;
    g.labels = true;
    g.scrollBar = false;
    return g;
}

// The nine looks, as the "Estilo" and "Estilos" submenus list them.
std::vector<MenuDef> styleItems()
{
    std::vector<MenuDef> items;
    // The upper bound is inclusive: 6382 to 6390 gives nine entries. The ids must stay
    // consecutive, and an added look shows up in both OptionsMenu() and ContextMenu().
    for (int id = 6382; id <= 6390; ++id)
        items.emplace_back(id);
    return items;
}

} // namespace

const std::vector<IconStrip>& IconStrips()
{
    // Position decides which icon a command gets, so an id inserted or removed in the middle
    // shifts every icon after it. In strip 384 the id 34200 fills places 19, 20 and 21; without
    // the two repeats 34090 would slide from place 22 to 20 and take a wrong picture. Strip 262 is
    // listed twice, differing only at its eighth place, which goes to 34204 in one row and 34090
    // in the other. New commands belong at the end of a row, matching the picture.
    static const std::vector<IconStrip> strips = {
        {384, {32, 32}, {57600, 57601, 57602, 57603, 57604, 57637, 57636, 57606, 57607, 57609, 387, 389, 57648,
                         57649, 392, 34206, 34205, 34209, 34200, 34200, 34200, 34090, 34063, 34060, 34062, 34046,
                         34041, 34040, 34042, 34043, 233, 34097, 34096, 34093, 34095, 34109, 34113, 32565, 34116,
                         34215, 34133, 6374, 34099, 34061, 32567, 32514, 32643, 330, 333, 421, 423, 414, 417, 427,
                         32641, 34092, 32623, 32644, 32592, 32547, 32642, 416}},
        {382, {16, 15}, {57600, 57601, 57603, 57635, 57634, 57637, 57643, 57644, 57607, 57664, 57665, 32940, 34207,
                         34208}},
        {262, {16, 16}, {34209, 34216, 34211, 34213, 34210, 34212, 34214, 34204}},
        {3568, {32, 32}, {57600, 32641, 57603, 57604, 57607, 57606, 57609, 57605, 34115, 57612, 32519}},
        {3554, {16, 16}, {57637, 57635, 57634, 383}},
        {441, {16, 16}, {57636, 57641, 6017, 34030}},
        {258, {16, 16}, {233, 34093, 34094, 34046, 34041, 34040, 34042}},
        {262, {16, 16}, {34209, 34216, 34211, 34213, 34210, 34212, 34214, 34090}},
        {3555, {16, 16}, {2042, 2044, 6377, 34000, 34001, 34005, 34002, 34003, 34004, 2048, 6370, 6381}},
        {3553, {16, 16}, {34006, 2049, 2050, 6378, 6379, 34015, 34023, 34017, 34014, 34018, 6380, 691}},
        // Large buttons for the model commands placed among large ones.
        {6355, {32, 32}, {ID_NOVO_MODELO, ID_DESPROTEGER_MODELO, ID_VALIDAR_MODELO, ID_EXPORTAR_TORDIVEX}},
    };
    return strips;
}

const std::vector<int>& ToolBarIcons()
{
    static const std::vector<int> ids = {fw::ID_FILE_NEW, fw::ID_FILE_OPEN, fw::ID_FILE_SAVE,
                                         fw::ID_EDIT_CUT, fw::ID_EDIT_COPY, fw::ID_EDIT_PASTE};
    return ids;
}

// Nests tabs, groups and controls, in the order they are listed. Tab, group and command ids may
// coincide: 410 is both a tab and its only group, and 57607 is a group that also holds button
// 57607. A command may recur too, as 34213 does in three groups of tab 408. What tells the uses
// apart is their place in the nesting, not the number.
std::vector<RibbonTabDef> Tabs()
{
    const GalleryDef faces = fontFaceGallery();
    const GalleryDef sizes = fontSizeGallery();
    // A split button names its own command again as the first entry of its list, as 57637 does
    // before 57639, so the default action can also be picked from the list. Split 34005 has an
    // empty list.
    return {
        {3511,
         {{439, {button(57600), button(32641), button(32642), button(32547)}},
          {57607, {button(57606), button(57607), button(57609), button(57605), button(32643)}}}},
        {407,
         {{3554,
           {split(57637, {{57637}, {57639}}).keys(QStringLiteral("V")), button(57635).keys(QStringLiteral("X")),
            button(57634), button(383)},
           GroupCentered, 6376},
          {3555,
           {combo(6368, 130, faces).withFlags(ComboAutoComplete), combo(6369, 45, sizes), button(2042).group(),
            button(2044), button(6377).group(), button(34000).group(), button(34001), split(34005, {}),
            button(34002).group(), button(2048).group(), button(34003), button(34004),
            popupColor(6381, {{500, QStringLiteral("Back Color")}, {32844, QStringLiteral("No Colors")}}).group(),
            popupColor(6370, {{9948}, menuGallery(fontColorGallery()), {9949}})},
           GroupGrouped, 6366},
          {3553,
           {button(34006), button(2049), button(2050), button(6378).group(), button(6379), button(6380).group(),
            button(34015).group(), button(34023), button(34017), button(34014), button(691).group(),
            button(34018).group()},
           GroupGrouped, 6367},
          {3539, {buttonPopup(6374, {{53694}, menuGallery(tableGallery())})}, GroupCentered},
          {3556, {split(57636, {{57636}, {6017}}), button(57641), button(34030)}}}},
        {3522,
         {{3533, {button(387), button(57609), button(389)}},
          {3552, {check(fw::ID_VIEW_STATUS_BAR), check(32605), check(ID_LISTA_COLUNAS)}},
          {3538, {button(34215), button(ID_VALIDAR_MODELO), button(34133)}},
          {3536, {button(fw::ID_WINDOW_NEW), button(fw::ID_WINDOW_ARRANGE), popup(392, {menuWindowList(ID_WINDOW_LIST)})}}}},
        {409,
         {{434, {button(233), split(34096, {{34096}, {441}}), button(32623)}},
          {420, {button(330), button(333)}},
          {404, {button(34113), button(34116), button(ID_EXPORTAR_TORDIVEX), button(32514)}},
          {405, {button(34109), button(32565), button(32567)}},
          {406, {button(416)}}}},
        {413,
         {{413, {button(ID_NOVO_MODELO), button(57601), button(57603), button(57604), button(34115),
                 button(ID_DESPROTEGER_MODELO)}},
          {57607, {button(57606), button(57607), button(57609), button(57605)}}}},
        {410, {{410, {button(34046), button(34041), button(34040), button(34043), button(34042)}}}},
        {419,
         {{419,
           {button(34092), split(34097, {{34097}, {34098}}), button(34096), button(34093), button(34095),
            button(34099)}}}},
        {408,
         {{418,
           {button(34209), button(34216), button(34213), button(34210), button(34204), button(34211), button(34214),
            button(ID_ANALISE_VARIANCIA), button(ID_DURBIN_WATSON), button(ID_PCA), button(ID_OUTLIERS)}},
          {415, {button(34206), button(34216), button(34213), button(34210), button(34204), button(34211)}},
          {437, {button(34200), button(34207), button(34208), button(34213), button(34210), button(34204), button(34211)}},
          {438, {button(34205), button(34216), button(34211), button(34210)}}}},
        {412, {{425, {button(421), button(423)}}, {429, {button(414), button(417), button(427)}}}},
        {440, {{440, {button(32644), button(32592)}}}},
        {411, {{411, {button(34090), button(34063), button(34060), button(34062)}}}},
    };
}

// The part of a label after the tab, such as "Ctrl+N", is only text; the key itself is bound in
// Accelerators(), so change both together. The letters marked with & (N, A, I, D, E, R) are all
// different, and a new entry should keep them so.
std::vector<MenuDef> SystemMenu()
{
    return {
        {57600, QStringLiteral("&Novo...\tCtrl+N")},
        {57601, QStringLiteral("&Abrir...\tCtrl+O")},
        menuSeparator(),
        {57603, QStringLiteral("Salvar\tCtrl+S")},
        {57604, QStringLiteral("Salvar Como...")},
        menuSeparator(),
        {57607, QStringLiteral("&Imprimir")},
        menuSeparator(),
        {32799, QStringLiteral("Proprie&dades ...")},
        menuSeparator(),
        {57612, QStringLiteral("&Enviar...")},
        menuSeparator(),
        menuRecentFiles(32881, QStringLiteral("Arquivos Recentes")),
        menuSeparator(),
        {32940, QStringLiteral("Opções")},
        {57665, QStringLiteral("Sai&r")},
    };
}

// Entries here carry ids without text, unlike those of SystemMenu().
std::vector<MenuDef> OptionsMenu()
{
    return {
        submenu(QStringLiteral("Estilo"), styleItems()),
        submenu(QStringLiteral("Fonte"),
                {{ID_FONT_SIZE_SYSTEM}, menuSeparator(), {ID_FONT_SIZE_NORMAL}, {ID_FONT_SIZE_LARGE},
                 {ID_FONT_SIZE_EXTRA_LARGE}, menuSeparator(), {ID_AUTO_ARRANGE}}),
        menuSeparator(),
        {ID_ANIMATION},
        {ID_FRAME_THEME},
    };
}

const std::vector<int>& QuickAccessDefaults()
{
    static const std::vector<int> ids = {fw::ID_FILE_SAVE, fw::ID_EDIT_UNDO, fw::ID_FILE_PRINT};
    return ids;
}

// One row binds one key combination to one command. Undo, cut, copy and paste have two rows each,
// for the newer and the older keys, so dropping or moving such a command means editing both. A
// combination should appear in one row only, or two commands would compete for it.
std::vector<Accelerator> Accelerators()
{
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_N), fw::ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), fw::ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), fw::ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), fw::ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), fw::ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), fw::ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), fw::ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), fw::ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), fw::ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), fw::ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), fw::ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), fw::ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), fw::ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), fw::ID_PREV_PANE},
    };
}

MiniToolBarDef MiniToolBar()
{
    MiniToolBarDef def;
    def.id = ID_MINI_TOOLBAR;
    def.title = QStringLiteral("MiniBar");
    def.width = 180;
    // The boxes reuse the ribbon's commands 6368 and 6369. Together they take 64 + 45 = 109 of the
    // bar's width of 180.
    def.controls = {combo(6368, 64, fontFaceGallery()).withFlags(ComboAutoComplete),
                    combo(6369, 45, fontSizeGallery())};
    // Appended after the two boxes, so the order of this list is the order of the buttons. Each of
    // the eleven also stands in ribbon group 3555 or 3553.
    for (int id : {2042, 2044, 34000, 34001, 34015, 34023, 34017, 34014, 6379, 6378, 34006})
        def.controls.push_back(button(id));
    return def;
}

// Its "Fonte" submenu gives the size commands their own texts, whereas OptionsMenu() lists the
// same ids bare and adds ID_AUTO_ARRANGE. A new size has to be added to both.
std::vector<MenuDef> ContextMenu()
{
    return {
        {fw::ID_EDIT_CUT, QStringLiteral("&Recortar")},
        {fw::ID_EDIT_COPY, QStringLiteral("&Copiar")},
        {fw::ID_EDIT_PASTE, QStringLiteral("C&olar")},
        menuSeparator(),
        {32838, QStringLiteral("&Fonte...")},
        {34034, QStringLiteral("&Parágrafo...")},
        {32775, QStringLiteral("Marcadores")},
        menuSeparator(),
        submenu(QStringLiteral("Opções"),
                {submenu(QStringLiteral("Estilos"), styleItems()),
                 submenu(QStringLiteral("Fonte"),
                         {{ID_FONT_SIZE_SYSTEM, QStringLiteral("Padrão Windows")}, menuSeparator(),
                          {ID_FONT_SIZE_NORMAL, QStringLiteral("Normal")}, {ID_FONT_SIZE_LARGE, QStringLiteral("Grande")},
                          {ID_FONT_SIZE_EXTRA_LARGE, QStringLiteral("Extra Grande")}})}),
    };
}

} // namespace ribbon
