#pragma once
// Command-bar contents written as data: the controls of a ribbon group, a tool bar or a mini
// tool bar, and the entries of their popups. A window's bars are tables of these rows:
//
//   kit::RibbonGroupDef clipboard{3554,
//       {kit::split(57637, {{57637}, {57639}}).keys("V"), kit::button(57635).keys("X"),
//        kit::button(57634), kit::button(383)},
//       kit::GroupCentered, 6376};

#include <QString>

#include <vector>

namespace kit {

class GalleryItems;

// A gallery shown by a control: in a popup, under a combo box, or on a bar.
struct GalleryDef {
    int id = 0;     // command of the gallery (its execute and update); 0: none
    int width = 0;  // pixels of the item area (popups: of the popup)
    int height = 0;
    bool labels = false;      // label items shown
    bool scrollBar = true;    // a vertical scroll bar when the items do not fit
    bool resizable = false;   // the popup can be made taller or shorter
    GalleryItems* items = nullptr; // null: the collection registered under the id
};

// One entry of a popup menu: {id} shows the command's caption, {id, text} its own text.
struct MenuDef {
    enum Kind { Command, Separator, Submenu, Gallery, WindowList, RecentFiles };
    MenuDef(int commandId = 0, const QString& ownText = QString()) : id(commandId), text(ownText) {}
    int id = 0;
    QString text;              // own text ("&Novo...\tCtrl+N"); empty: the command's caption
    Kind kind = Command;
    std::vector<MenuDef> items; // entries of a submenu
    GalleryDef gallery;         // the gallery of a Gallery entry
};

MenuDef menuSeparator();
MenuDef submenu(const QString& text, std::vector<MenuDef> items);
MenuDef menuGallery(const GalleryDef& gallery);
// The open windows of the frame (the ribbon's window list).
MenuDef menuWindowList(int id = 35000);
// The recent-file entries; the text shows, disabled, while the list is empty.
MenuDef menuRecentFiles(int id, const QString& text);

enum class ControlType {
    Button,      // runs its command
    SplitButton, // runs its command; its arrow opens the popup
    PopupButton, // opens the popup; carries no command state of its own
    ButtonPopup, // opens the popup on click; enabled and checked by its command
    CheckBox,
    ComboBox,
    PopupColor,  // split button that shows a colour under its icon
    Gallery,     // a gallery placed on the bar
    Label,
    Edit
};

// How a button shows: large (32 px icon, caption under it), small (16 px icon, caption at its
// right), icon only. Automatic: large when the image manager has a 32 px icon for the command.
enum class ButtonStyle { Automatic, Large, Small, IconOnly };

enum ControlFlag : unsigned {
    ComboAutoComplete = 0x1, // typing completes from the drop-down's items
    SkipFocus = 0x2,         // the control takes the focus by click only, never by Tab
};

struct ControlDef {
    int id = 0;
    ControlType type = ControlType::Button;
    bool beginGroup = false;       // starts a new group of controls (a separator on tool bars)
    QString keyTip;                // explicit key tip; empty: chosen from the caption
    ButtonStyle style = ButtonStyle::Automatic;
    int width = 0;                 // combo boxes, edits, galleries on a bar
    std::vector<MenuDef> popup;   // split, popup, button-popup and colour controls
    GalleryDef gallery;           // drop-down gallery of a combo box, or the gallery itself
    unsigned flags = 0;            // ControlFlag bits
    QString caption;               // own caption (labels); empty: the string table's

    ControlDef& group() { beginGroup = true; return *this; }
    ControlDef& keys(const QString& tip) { keyTip = tip; return *this; }
    ControlDef& large() { style = ButtonStyle::Large; return *this; }
    ControlDef& small() { style = ButtonStyle::Small; return *this; }
    ControlDef& iconOnly() { style = ButtonStyle::IconOnly; return *this; }
    ControlDef& withFlags(unsigned f) { flags |= f; return *this; }
};

ControlDef button(int id);
ControlDef check(int id);
ControlDef split(int id, std::vector<MenuDef> popup);
ControlDef popup(int id, std::vector<MenuDef> popup);
ControlDef buttonPopup(int id, std::vector<MenuDef> popup);
ControlDef combo(int id, int width, const GalleryDef& dropDown = {});
ControlDef popupColor(int id, std::vector<MenuDef> popup);
ControlDef gallery(const GalleryDef& gallery);
ControlDef label(int id, const QString& text = QString());
ControlDef edit(int id, int width, unsigned flags = 0);

} // namespace kit
