#pragma once
// The program's looks: eight named looks, each a style sheet with its palette, and the look of
// the system's own colours. One call applies a look to the whole application; windows follow
// through Looks::lookChanged and the StyleChange and PaletteChange events Qt sends them.
//
// A named look is the shared rules of Styles/Common.qss plus the look's own file (its colours as
// "@name: value;" lines and any rules of its own), read from the program folder's Styles/ and,
// file by file, from the copies built into the program when a file there is missing or unusable.
//
// How a kit widget takes the look:
// - It paints with its palette: Window/WindowText for chrome, Base/Text/AlternateBase for
//   content, Button/ButtonText for bars and buttons, Highlight/HighlightedText for selection,
//   Mid/Midlight for lines, Link, PlaceholderText, ToolTipBase/ToolTipText. Every look fills
//   every role, dark looks included.
// - Colours the palette has no role for come from lookColor() (captions, headers, hover, the
//   frame, the workspace ...), read when painting, so a new look shows at the next paint.
// - Or it lets the style sheet draw it: a widget with WA_StyledBackground (or a QFrame, QLabel)
//   whose dynamic property kitRole is "ribbon", "tabRow", "sideBar", "groupCaption",
//   "caption", "paneCaption" (with the bool property active) or "panel" gets that part's
//   colours; kit::RibbonBar is styled by its class name. Standard Qt widgets inside kit widgets
//   are styled as everywhere else.
// - It follows changes through QEvent::StyleChange and QEvent::PaletteChange (Qt sends both
//   when a look is applied) or Looks::lookChanged, and never reads settings itself.
// - To give one control colours of its own (an invalid entry, a read-only list): a style sheet
//   of the control's own (it layers over the look and lasts when the look changes), or the
//   model's BackgroundRole/ForegroundRole for rows and cells. Under a look Qt draws edits from
//   the sheet and re-polishes every widget when the look changes, so a palette set on an edit or
//   a viewport does not show or does not last.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

namespace kit {

// The look commands, in menu order.
inline constexpr int ID_LOOK_OFFICE2007_BLUE = 6382;
inline constexpr int ID_LOOK_OFFICE2007_SILVER = 6383;
inline constexpr int ID_LOOK_OFFICE2007_BLACK = 6384;
inline constexpr int ID_LOOK_OFFICE2007_AQUA = 6385;
inline constexpr int ID_LOOK_WINDOWS7 = 6386;
inline constexpr int ID_LOOK_OFFICE2010_BLUE = 6387;
inline constexpr int ID_LOOK_OFFICE2010_SILVER = 6388;
inline constexpr int ID_LOOK_OFFICE2010_BLACK = 6389;
inline constexpr int ID_LOOK_SYSTEM = 6390;
inline constexpr int ID_LOOK_FIRST = ID_LOOK_OFFICE2007_BLUE;
inline constexpr int ID_LOOK_LAST = ID_LOOK_SYSTEM;

struct LookInfo {
    int id;
    const char* caption; // as the menu shows it (UTF-8)
    const char* file;    // style file under Styles/, empty for the system colours
};

// The nine looks, in command order.
const QList<LookInfo>& lookTable();
bool isLook(int id);
// The caption of a look; empty for an id that is none.
QString lookCaption(int id);

// Colours of the current look beyond the palette roles, for kit widgets that paint their own
// chrome. Each has a style-sheet name (Caption is "@caption").
enum class LookColor {
    Accent,            // focus frames, the current tab's mark, progress
    Frame,             // the main window around bars and panes; the ribbon's tab row
    FrameText,
    Workspace,         // behind the document windows
    Ribbon,            // the ribbon's body under the groups
    GroupCaption,      // ribbon group and group-box captions
    Caption,           // title strips (caption bars, task-panel groups): gradient top ...
    CaptionEnd,        // ... and bottom
    CaptionText,
    PaneCaption,       // docking-pane titles
    PaneCaptionText,
    ActiveCaption,     // the title of the pane that has the focus
    ActiveCaptionText,
    Header,            // column headers: gradient top ...
    HeaderEnd,         // ... and bottom
    HeaderText,
    GridLine,
    Hot,               // under the pointer
    HotBorder,
    HotText,
    Pressed,
    Checked,           // a check button that is on
    Border,            // edit and list frames
    Separator,
    StatusBar,
    StatusText,
    ScrollTrack,
    ScrollHandle,
    ScrollHandleHot,
};
inline constexpr int kLookColorCount = int(LookColor::ScrollHandleHot) + 1;
// The style-sheet name of a colour, without the "@".
QString lookColorName(LookColor color);

// What a look consists of, as read now from the Styles folder or the built-in copies.
struct LookSheet {
    int id = 0;
    QString styleSheet;          // complete, colours filled in; empty for the system colours
    QPalette palette;
    QColor colors[kLookColorCount];
    QStringList sources;         // the files read, in order
    QColor color(LookColor c) const { return colors[int(c)]; }
};
// Reads a look without applying it; false for an id that is no look or a built-in file that
// cannot be used (a program fault).
bool loadLook(int id, LookSheet* sheet);

// The looks of the application and the notice that windows follow.
class Looks : public QObject {
    Q_OBJECT
public:
    static Looks* instance();

    // The look applied last; 0 before the first.
    int current() const { return m_current; }
    const LookSheet& sheet() const { return m_sheet; }

    // Applies the look to the whole application: the Fusion style under the style sheet and
    // the palette for a named look, the style and palette the program started with for the
    // system colours. Applying the current look again reads its files again. An id that is no
    // look changes nothing and returns false.
    bool apply(int id);

    // The palette of the system colours: the application's as it was before the first look.
    QPalette systemPalette() const;

signals:
    // After the application has the new look (also when it was applied again).
    void lookChanged(int id);
    // After setControlTheme gave a frame's windows a control theme.
    void controlThemeChanged(QWidget* root, int controlTheme);

private:
    explicit Looks(QObject* parent);

    int m_current = 0;
    LookSheet m_sheet;
    bool m_captured = false; // the start state below is known
    QString m_systemStyle;   // the style the program started with
    QPalette m_systemPalette;
    QString m_activeStyle;   // the base style applied last
};

// Shortcuts for Looks::instance().
bool applyLook(int id);
int currentLook();
// A colour of the current look; before any look is applied, the system colours' value.
QColor lookColor(LookColor color);
// `wanted` where it reads on `background`; where a look makes the two nearly alike (a dark look's
// window colour as text on its shadow), the palette's text or base colour, whichever stands out.
QColor readableOn(const QColor& wanted, const QColor& background, const QPalette& palette);

} // namespace kit
