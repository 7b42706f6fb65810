/*
 * Builds the plain-data rows that describe a bar's controls and the entries of their popups; no
 * widget is created here. A builder starts from a default row, sets its kind or type and fills the
 * fields that go with it, so the others keep their header defaults. Rows come back by value, so a
 * table can chain keys(), large() or group() onto the call.
 */
#include "CommandBarDefs.h"

namespace kit {

MenuDef menuSeparator()
{
    MenuDef m;
    m.kind = MenuDef::Separator;
    return m;
}

MenuDef submenu(const QString& text, std::vector<MenuDef> items)
{
    MenuDef m;
    m.kind = MenuDef::Submenu;
    m.text = text;
    m.items = std::move(items);
    return m;
}

// The entry takes the gallery's id as its own. The copied row still points at the same items
// collection, which it does not own.
MenuDef menuGallery(const GalleryDef& gallery)
{
    MenuDef m;
    m.kind = MenuDef::Gallery;
    m.id = gallery.id;
    m.gallery = gallery;
    return m;
}

MenuDef menuWindowList(int id)
{
    MenuDef m;
    m.kind = MenuDef::WindowList;
    m.id = id;
    return m;
}

MenuDef menuRecentFiles(int id, const QString& text)
{
    MenuDef m;
    m.kind = MenuDef::RecentFiles;
    m.id = id;
    m.text = text;
    return m;
}

namespace {
// Taking the popup by value and moving it on hands a caller's list to the row without copying its
// entries again.
ControlDef make(int id, ControlType type, std::vector<MenuDef> popup = {})
{
    ControlDef c;
    c.id = id;
    c.type = type;
    c.popup = std::move(popup);
    return c;
}
} // namespace

ControlDef button(int id)
{
    return make(id, ControlType::Button);
}

ControlDef check(int id)
{
    return make(id, ControlType::CheckBox);
}

ControlDef split(int id, std::vector<MenuDef> popup)
{
    return make(id, ControlType::SplitButton, std::move(popup));
}

ControlDef popup(int id, std::vector<MenuDef> popup)
{
    return make(id, ControlType::PopupButton, std::move(popup));
}

ControlDef buttonPopup(int id, std::vector<MenuDef> popup)
{
    return make(id, ControlType::ButtonPopup, std::move(popup));
}

// The width is that of the box itself; the drop-down keeps its own in c.gallery.width, so the two
// may differ.
ControlDef combo(int id, int width, const GalleryDef& dropDown)
{
    ControlDef c = make(id, ControlType::ComboBox);
    c.width = width;
    c.gallery = dropDown;
    return c;
}

ControlDef popupColor(int id, std::vector<MenuDef> popup)
{
    return make(id, ControlType::PopupColor, std::move(popup));
}

ControlDef gallery(const GalleryDef& gallery)
{
    ControlDef c = make(gallery.id, ControlType::Gallery);
    c.gallery = gallery;
    c.width = gallery.width;
    return c;
}

ControlDef label(int id, const QString& text)
{
    ControlDef c = make(id, ControlType::Label);
    c.caption = text;
    return c;
}

// These flags set the starting bits and a chained withFlags() adds to them: SkipFocus (0x2)
// followed by withFlags(ComboAutoComplete) gives 0x3.
ControlDef edit(int id, int width, unsigned flags)
{
    ControlDef c = make(id, ControlType::Edit);
    c.width = width;
    c.flags = flags;
    return c;
}

} // namespace kit
