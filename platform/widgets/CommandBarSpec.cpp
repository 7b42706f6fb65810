/*
 * Turns short calls into filled MenuSpec and ControlSpec rows, so that a bar can be written as a
 * nested table. The menu builders set their own kind, while the control builders share make() for
 * id, type and popup and then add what their type needs, such as a width or a caption. A field
 * that a builder leaves alone keeps what default construction gave it.
 */
#include "CommandBarSpec.h"

namespace kit {

MenuSpec menuSeparator()
{
    MenuSpec m;
    m.kind = MenuSpec::Separator;
    return m;
}

// The nested rows are moved into the entry, so submenus can be built from the inside out at any
// depth.
MenuSpec submenu(const QString& text, std::vector<MenuSpec> items)
{
    MenuSpec m;
    m.kind = MenuSpec::Submenu;
    m.text = text;
    m.items = std::move(items);
    return m;
}

MenuSpec menuGallery(const GallerySpec& gallery)
{
    MenuSpec m;
    m.kind = MenuSpec::Gallery;
    m.id = gallery.id;
    m.gallery = gallery;
    return m;
}

MenuSpec menuWindowList(int id)
{
    MenuSpec m;
    m.kind = MenuSpec::WindowList;
    m.id = id;
    return m;
}

MenuSpec menuRecentFiles(int id, const QString& text)
{
    MenuSpec m;
    m.kind = MenuSpec::RecentFiles;
    m.id = id;
    m.text = text;
    return m;
}

namespace {
// The default empty popup serves the controls that open none, such as button() and label().
ControlSpec make(int id, ControlType type, std::vector<MenuSpec> popup = {})
{
    ControlSpec c;
    c.id = id;
    c.type = type;
    c.popup = std::move(popup);
    return c;
}
} // namespace

ControlSpec button(int id)
{
    return make(id, ControlType::Button);
}

ControlSpec check(int id)
{
    return make(id, ControlType::CheckBox);
}

ControlSpec split(int id, std::vector<MenuSpec> popup)
{
    return make(id, ControlType::SplitButton, std::move(popup));
}

ControlSpec popup(int id, std::vector<MenuSpec> popup)
{
    return make(id, ControlType::PopupButton, std::move(popup));
}

ControlSpec buttonPopup(int id, std::vector<MenuSpec> popup)
{
    return make(id, ControlType::ButtonPopup, std::move(popup));
}

ControlSpec combo(int id, int width, const GallerySpec& dropDown)
{
    ControlSpec c = make(id, ControlType::ComboBox);
    c.width = width;
    c.gallery = dropDown;
    return c;
}

ControlSpec popupColor(int id, std::vector<MenuSpec> popup)
{
    return make(id, ControlType::PopupColor, std::move(popup));
}

// Id and width are read from the gallery row, so the control and its gallery agree: a row of id
// 500 and width 200 gives a control of id 500 and width 200.
ControlSpec gallery(const GallerySpec& gallery)
{
    ControlSpec c = make(gallery.id, ControlType::Gallery);
    c.gallery = gallery;
    c.width = gallery.width;
    return c;
}

ControlSpec label(int id, const QString& text)
{
    ControlSpec c = make(id, ControlType::Label);
    c.caption = text;
    return c;
}

ControlSpec edit(int id, int width, unsigned flags)
{
    ControlSpec c = make(id, ControlType::Edit);
    c.width = width;
    c.flags = flags;
    return c;
}

} // namespace kit
