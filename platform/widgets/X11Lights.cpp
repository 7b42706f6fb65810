#include "X11Lights.h"

#include <QGuiApplication>

// After Qt's headers: X11's macros (None, KeyPress, Bool, ...) would clash with Qt's names.
#include <X11/XKBlib.h>

namespace kit {

std::optional<bool> x11IndicatorLit(const char* indicator)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const Atom name = XInternAtom(display, indicator, True);
    if (name == 0)
        return std::nullopt;
    Bool lit = False;
    if (!XkbGetNamedIndicator(display, name, nullptr, &lit, nullptr, nullptr))
        return std::nullopt;
    return lit != False;
}

} // namespace kit
