#pragma once
// Control themes: how a frame's own windows (caption bars, panes, task panel, grids) are drawn
// inside the look. The settings keep a paint-theme number ("Settings"/"Theme", 5 when absent);
// a frame maps it to a control theme and gives that to itself and every window under it.

class QWidget;

namespace kit {

inline constexpr int kDefaultPaintTheme = 5;
inline constexpr int kControlThemeClassic = 3; // flat captions in the button colours
inline constexpr int kControlThemePlain = 4;   // flat captions in the look's caption colour
inline constexpr int kControlThemeModern = 5;  // gradient captions (the default)

// The control theme a paint theme selects: 0 and 3 give 3, 1 gives 4, every other value 5.
int controlThemeFor(int paintTheme);

// Gives `root` the control theme and re-styles it and every widget under it: each gets
// QEvent::StyleChange, widgets made later under `root` inherit it, and
// Looks::controlThemeChanged(root, theme) follows. Style sheets see the theme as the dynamic
// property kitControlTheme of `root`. A value other than 3, 4 or 5 counts as 5.
void setControlTheme(QWidget* root, int controlTheme);

// The control theme in force for a widget: that of its nearest ancestor (or itself) given
// one, else 5.
int controlTheme(const QWidget* widget);

} // namespace kit
