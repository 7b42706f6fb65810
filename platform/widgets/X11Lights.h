#pragma once
// The lock lights of the keyboard as the X server keeps them, read through the display connection
// the application already has (no device files: an X display may be a virtual or remote one).

#include <optional>

namespace kit {

// Whether the X server's keyboard indicator named `indicator` ("Caps Lock", "Num Lock",
// "Scroll Lock") is lit; nullopt when the application is not on an X display, or the server has
// no such indicator.
std::optional<bool> x11IndicatorLit(const char* indicator);

} // namespace kit
