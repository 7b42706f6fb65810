/*
 * Turns a look id into a palette, a table of kit colours and a style sheet, and puts them on the
 * whole application. A look file is split into colour definitions and rules, the colours fill the
 * palette and table, and the names in both the shared and the look's own rules are then replaced
 * by their values. The system look skips the files and derives its colours from a palette. Looks
 * keeps the applied sheet and the style and palette found before the first change, and lookColor
 * answers from that sheet, or from the application's palette while no look is set.
 */
#include "Look.h"

#include <cmath>

#include "Kit.h"

#include "framework/ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace kit {

namespace {

// Indexed by the value of LookColor, so the order must follow that enum: colorsOf stores the
// colour read under name i in slot i. In a look file each of these names is required.
const char* const kColorNames[kLookColorCount] = {
    "accent",         "frame",         "frame-text",          "workspace",    "ribbon",
    "group-caption",  "caption",       "caption-end",         "caption-text", "pane-caption",
    "pane-caption-text", "active-caption", "active-caption-text", "header",   "header-end",
    "header-text",    "grid-line",     "hot",                 "hot-border",   "hot-text",
    "pressed",        "checked",       "border",              "separator",    "status",
    "status-text",    "scroll-track",  "scroll-handle",       "scroll-handle-hot",
};

struct PaletteName {
    QPalette::ColorRole role;
    const char* name;
};
// Required names: colorsOf rejects a look file that lacks one or gives it a value that is no
// colour.
const PaletteName kPaletteNames[] = {
    {QPalette::Window, "window"},
    {QPalette::WindowText, "window-text"},
    {QPalette::Base, "base"},
    {QPalette::AlternateBase, "alternate-base"},
    {QPalette::Text, "text"},
    {QPalette::Button, "button"},
    {QPalette::ButtonText, "button-text"},
    {QPalette::Highlight, "highlight"},
    {QPalette::HighlightedText, "highlighted-text"},
    {QPalette::ToolTipBase, "tooltip-base"},
    {QPalette::ToolTipText, "tooltip-text"},
    {QPalette::PlaceholderText, "placeholder-text"},
    {QPalette::Link, "link"},
    {QPalette::LinkVisited, "link-visited"},
    {QPalette::BrightText, "bright-text"},
};
// Optional: derived from the button colour when a look leaves them out.
const PaletteName kShadeNames[] = {
    {QPalette::Light, "light"},
    {QPalette::Midlight, "midlight"},
    {QPalette::Mid, "mid"},
    {QPalette::Dark, "dark"},
    {QPalette::Shadow, "shadow"},
};
// Also required. It colours the three text roles of the Disabled group.
const char* const kDisabledText = "disabled-text";

// Style files are small; anything larger is not one of ours.
constexpr qint64 kMaxStyleFile = 512 * 1024;

// For "@hot: #ffe;" the captures are "hot" and "#ffe". The line break is matched too, so removing
// a definition takes its whole line out of the rules.
const QRegularExpression& definitionPattern()
{
    // "@name: value;" alone on its line.
    static const QRegularExpression re(
        QStringLiteral(R"(^[ \t]*@([a-z][a-z0-9-]*)[ \t]*:[ \t]*([^;\n]*?)[ \t]*;[ \t]*\r?$\n?)"),
        QRegularExpression::MultilineOption);
    return re;
}

// Takes the longest run of name characters, so "@caption-end" is never read as "@caption" followed
// by "-end". Any other word after an @ in the rules counts as a colour name too and must have a
// value.
const QRegularExpression& referencePattern()
{
    static const QRegularExpression re(QStringLiteral(R"(@([a-z][a-z0-9-]*))"));
    return re;
}

// Comments may mention colours by name; only rules are filled in.
QString withoutComments(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    QString result = text;
    return result.remove(re);
}

bool readText(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.exists() || file.size() > kMaxStyleFile || !file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte more than the limit, so a file that grew after the size check is still
    // noticed and refused rather than cut short.
    const QByteArray bytes = file.read(kMaxStyleFile + 1);
    if (bytes.size() > kMaxStyleFile)
        return false;
    *text = withoutComments(QString::fromUtf8(bytes));
    return true;
}

// The places a style file is read from, in order of preference.
QStringList candidates(const QString& file)
{
    // Must come before the ":/kit/" path is read, since the kit's resources are registered here.
    // The list has two entries, which loadLook relies on when it indexes the shared paths.
    initResources();
    return {fw::ProgramPath(QStringLiteral("Styles/") + file), QStringLiteral(":/kit/Styles/") + file};
}

// A look file: its colour definitions and the rules left once they are taken out.
struct LookFile {
    QHash<QString, QString> values; // name -> value, references resolved
    QString rules;
};

// Fills out only on success. It fails when a reference names an undefined colour or a chain of
// references does not end.
bool parseLookFile(const QString& text, LookFile* out)
{
    QHash<QString, QString> raw;
    QString rules = text;
    auto it = definitionPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A name defined twice keeps its last value, because insert replaces the earlier one.
        raw.insert(m.captured(1), m.captured(2));
    }
    rules.remove(definitionPattern());

    // A value may name another colour ("@caption-end: @caption;").
    QHash<QString, QString> values;
    for (auto i = raw.cbegin(); i != raw.cend(); ++i) {
        QString value = i.value();
        // Follows a value that begins with @ until it reaches a plain one. With "@a: @b;" and "@b:
        // #fff;", a becomes "@b" and then "#fff". The depth limit allows nine steps, which ends a
        // loop such as two names pointing at each other.
        for (int depth = 0; value.startsWith(QLatin1Char('@')); ++depth) {
            const QString target = value.mid(1);
            if (depth > 8 || !raw.contains(target))
                return false;
            value = raw.value(target);
        }
        values.insert(i.key(), value);
    }
    out->values = values;
    out->rules = rules;
    return true;
}

// Replaces every @name; false when a name has no value.
bool substitute(const QString& rules, const QHash<QString, QString>& values, QString* out)
{
    QString result;
    result.reserve(rules.size() + rules.size() / 4);
    // Marks the end of the text already copied. For "color: @hot;" with hot as "#ffe", the loop
    // appends "color: " and "#ffe", and the tail after it appends ";". Inserted values are not
    // scanned again, so references inside definitions have to be resolved beforehand by
    // parseLookFile.
    qsizetype from = 0;
    auto it = referencePattern().globalMatch(rules);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto value = values.constFind(m.captured(1));
        if (value == values.cend())
            return false;
        result += QStringView(rules).mid(from, m.capturedStart() - from);
        result += value.value();
        from = m.capturedEnd();
    }
    result += QStringView(rules).mid(from);
    *out = result;
    return true;
}

// False for a missing name and for a value QColor cannot read; in the second case color has
// already been overwritten with an invalid colour.
bool colorOf(const QHash<QString, QString>& values, const char* name, QColor* color)
{
    const auto value = values.constFind(QLatin1String(name));
    if (value == values.cend())
        return false;
    *color = QColor(value.value());
    return color->isValid();
}

// The palette and kit colours a look file defines; false when one is missing or no colour.
bool colorsOf(const QHash<QString, QString>& values, LookSheet* sheet)
{
    QColor window, button;
    if (!colorOf(values, "window", &window) || !colorOf(values, "button", &button))
        return false;
    // The shades derived here stand unless the file names its own, so this has to precede the
    // loops that set single roles.
    QPalette palette(button, window); // derives the shades
    for (const PaletteName& p : kPaletteNames) {
        QColor c;
        if (!colorOf(values, p.name, &c))
            return false;
        palette.setColor(p.role, c);
    }
    for (const PaletteName& p : kShadeNames) {
        QColor c;
        // Leaving a shade out is fine, but one that is present and unreadable still rejects the
        // file.
        if (values.contains(QLatin1String(p.name))) {
            if (!colorOf(values, p.name, &c))
                return false;
            palette.setColor(p.role, c);
        }
    }
    QColor disabled;
    if (!colorOf(values, kDisabledText, &disabled))
        return false;
    // The calls above without a group set a role for every group, so the Disabled colours must
    // come after them or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Button, window);

    // A failure here can leave some slots of the sheet already filled, which is why loadLook works
    // on its own copy.
    for (int i = 0; i < kLookColorCount; ++i)
        if (!colorOf(values, kColorNames[i], &sheet->colors[i]))
            return false;
    sheet->palette = palette;
    return true;
}

// Moves from a to b by the fraction t, channel by channel: white towards pure blue at 0.2 gives
// red 0.8, green 0.8, blue 1. The result is opaque, as alpha is not carried over.
QColor mix(const QColor& a, const QColor& b, double t)
{
    auto channel = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()));
}

// The kit colours of a palette alone (the system colours).
void colorsFromPalette(const QPalette& p, LookSheet* sheet)
{
    // A new LookColor needs a line below as well as a name in kColorNames; otherwise its slot is
    // not set for the system colours.
    auto set = [sheet](LookColor c, const QColor& v) { sheet->colors[int(c)] = v; };
    const QColor highlight = p.color(QPalette::Highlight);
    const QColor base = p.color(QPalette::Base);
    set(LookColor::Accent, highlight);
    set(LookColor::Frame, p.color(QPalette::Window));
    set(LookColor::FrameText, p.color(QPalette::WindowText));
    set(LookColor::Workspace, p.color(QPalette::Dark));
    set(LookColor::Ribbon, p.color(QPalette::Window));
    set(LookColor::GroupCaption, p.color(QPalette::WindowText));
    set(LookColor::Caption, p.color(QPalette::Button));
    set(LookColor::CaptionEnd, p.color(QPalette::Button));
    set(LookColor::CaptionText, p.color(QPalette::ButtonText));
    set(LookColor::PaneCaption, p.color(QPalette::Button));
    set(LookColor::PaneCaptionText, p.color(QPalette::ButtonText));
    set(LookColor::ActiveCaption, highlight);
    set(LookColor::ActiveCaptionText, p.color(QPalette::HighlightedText));
    set(LookColor::Header, p.color(QPalette::Button));
    set(LookColor::HeaderEnd, p.color(QPalette::Button));
    set(LookColor::HeaderText, p.color(QPalette::ButtonText));
    set(LookColor::GridLine, p.color(QPalette::Midlight));
    set(LookColor::Hot, mix(base, highlight, 0.2));
    set(LookColor::HotBorder, highlight);
    set(LookColor::HotText, p.color(QPalette::Text));
    set(LookColor::Pressed, mix(base, highlight, 0.4));
    set(LookColor::Checked, mix(base, highlight, 0.3));
    set(LookColor::Border, p.color(QPalette::Mid));
    set(LookColor::Separator, p.color(QPalette::Midlight));
    set(LookColor::StatusBar, p.color(QPalette::Window));
    set(LookColor::StatusText, p.color(QPalette::WindowText));
    set(LookColor::ScrollTrack, p.color(QPalette::Window));
    set(LookColor::ScrollHandle, p.color(QPalette::Mid));
    set(LookColor::ScrollHandleHot, p.color(QPalette::Dark));
}

// The pointer leads into the static table, so it stays valid after the call; an unknown id gives
// null.
const LookInfo* infoOf(int id)
{
    for (const LookInfo& info : lookTable())
        if (info.id == id)
            return &info;
    return nullptr;
}

} // namespace

const QList<LookInfo>& lookTable()
{
    // Captions are UTF-8 and are decoded that way in lookCaption. The system entry's file field
    // goes unused, because loadLook returns before reaching it.
    static const QList<LookInfo> table = {
        {ID_LOOK_OFFICE2007_BLUE, "Azul - Office 2007", "Office2007Blue.qss"},
        {ID_LOOK_OFFICE2007_SILVER, "Prateado - Office 2007", "Office2007Silver.qss"},
        {ID_LOOK_OFFICE2007_BLACK, "Preto - Office 2007", "Office2007Black.qss"},
        {ID_LOOK_OFFICE2007_AQUA, "Água - Office 2007", "Office2007Aqua.qss"},
        {ID_LOOK_WINDOWS7, "Windows 7 - Cênico", "Windows7Blue.qss"},
        {ID_LOOK_OFFICE2010_BLUE, "Azul - Office 2010", "Office2010Blue.qss"},
        {ID_LOOK_OFFICE2010_SILVER, "Prateado - Office 2010", "Office2010Silver.qss"},
        {ID_LOOK_OFFICE2010_BLACK, "Preto - Office 2010", "Office2010Black.qss"},
        {ID_LOOK_SYSTEM, "Cores do Sistema Operacional", ""},
    };
    return table;
}

bool isLook(int id)
{
    return infoOf(id) != nullptr;
}

QString lookCaption(int id)
{
    const LookInfo* info = infoOf(id);
    return info ? QString::fromUtf8(info->caption) : QString();
}

QString lookColorName(LookColor color)
{
    const int i = int(color);
    return i >= 0 && i < kLookColorCount ? QString::fromLatin1(kColorNames[i]) : QString();
}

// Writes to sheet only on success, so a caller's sheet keeps its contents when the id is unknown
// or no pair of files is usable.
bool loadLook(int id, LookSheet* sheet)
{
    const LookInfo* info = infoOf(id);
    if (!info || !sheet)
        return false;
    LookSheet result;
    result.id = id;
    if (id == ID_LOOK_SYSTEM) {
        result.palette = Looks::instance()->systemPalette();
        colorsFromPalette(result.palette, &result);
        *sheet = result;
        return true;
    }

    // The first usable pair of the look's own file (its colours, and rules that use only them)
    // and the shared rules (filled with those colours), the Styles folder's copies first.
    const QStringList lookPaths = candidates(QString::fromLatin1(info->file));
    const QStringList commonPaths = candidates(QStringLiteral("Common.qss"));
    QString commonTexts[2];
    bool commonRead[2];
    for (int i = 0; i < 2; ++i)
        commonRead[i] = readText(commonPaths[i], &commonTexts[i]);
    // Each look file is tried with both shared files before the next look file is considered. A
    // look from the Styles folder can therefore be paired with the built-in Common.qss when the
    // folder's copy is missing or uses a colour the look does not define.
    for (const QString& lookPath : lookPaths) {
        QString text, ownRules;
        LookFile look;
        if (!readText(lookPath, &text) || !parseLookFile(text, &look) || !colorsOf(look.values, &result)
            || !substitute(look.rules, look.values, &ownRules))
            continue;
        for (int i = 0; i < 2; ++i) {
            QString rules;
            if (!commonRead[i] || !substitute(commonTexts[i], look.values, &rules))
                continue;
            // The look's own rules go last, since of two equally specific style sheet rules the
            // later one wins.
            result.styleSheet = rules + QLatin1Char('\n') + ownRules;
            result.sources = QStringList{commonPaths[i], lookPath};
            *sheet = result;
            return true;
        }
    }
    return false;
}

Looks::Looks(QObject* parent)
    : QObject(parent)
{
}

Looks* Looks::instance()
{
    // Lives with the application, so windows connected to it never outlive it.
    static QPointer<Looks> looks;
    // The pointer turns null when the application deletes the object, so a later call creates a
    // new one instead of returning a dangling pointer.
    if (!looks)
        looks = new Looks(qApp);
    return looks;
}

// Before the first apply nothing has been captured, and the application's present palette is still
// the system's.
QPalette Looks::systemPalette() const
{
    return m_captured ? m_systemPalette : QApplication::palette();
}

bool Looks::apply(int id)
{
    LookSheet sheet;
    // Loading comes before any change, so a look that fails to load leaves the application as it
    // was and sends no signal.
    if (!loadLook(id, &sheet))
        return false;
    // Done once, before the first change; a later capture would record the palette and style of a
    // look instead of the system's.
    if (!m_captured) {
        m_systemStyle = QApplication::style()->name();
        m_systemPalette = QApplication::palette();
        m_activeStyle = m_systemStyle;
        m_captured = true;
    }

    // Style sheets draw reliably over Fusion whatever the desktop's own style; the system
    // colours go back to the style and palette the program started with.
    const QString style = id == ID_LOOK_SYSTEM ? m_systemStyle : QStringLiteral("fusion");
    if (m_activeStyle.compare(style, Qt::CaseInsensitive) != 0) {
        // An unknown style name yields null. The running style then stays and m_activeStyle keeps
        // its name, so the next apply tries again.
        if (QStyle* s = QStyleFactory::create(style)) {
            QApplication::setStyle(s);
            m_activeStyle = style;
        }
    }
    if (id == ID_LOOK_SYSTEM) {
        QApplication::setPalette(QPalette()); // follows the desktop again
        // The palette loadLook used was the captured one. After the reset the desktop's may
        // differ, so the palette and the kit colours are taken afresh.
        sheet.palette = QApplication::palette();
        colorsFromPalette(sheet.palette, &sheet);
    } else {
        QApplication::setPalette(sheet.palette);
    }
    // The system look carries no rules of its own, so for it this clears the style sheet of the
    // look before.
    qApp->setStyleSheet(sheet.styleSheet);

    // Stored before the signal, so that a slot calling lookColor or currentLook already gets the
    // new look.
    m_current = id;
    m_sheet = sheet;
    emit lookChanged(id);
    return true;
}

bool applyLook(int id)
{
    return Looks::instance()->apply(id);
}

int currentLook()
{
    return Looks::instance()->current();
}

QColor readableOn(const QColor& wanted, const QColor& background, const QPalette& palette)
{
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. Yellow comes to
    // 0.9278, only about 0.07 from white, and is replaced on a white background.
    const auto lightness = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
    const double ground = lightness(background);
    // A third of the way from black to white apart reads; closer is a guess at best.
    if (std::abs(lightness(wanted) - ground) >= 1.0 / 3.0)
        return wanted;
    // Neither palette colour is certain to reach the one-third distance; the one further from the
    // background is taken, and Text wins a tie.
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return std::abs(lightness(text) - ground) >= std::abs(lightness(base) - ground) ? text : base;
}

QColor lookColor(LookColor color)
{
    const int i = int(color);
    if (i < 0 || i >= kLookColorCount)
        return QColor();
    Looks* looks = Looks::instance();
    if (looks->current() != 0)
        return looks->sheet().colors[i];
    // With no look applied the colours are worked out anew on each call, so they follow changes of
    // the application's palette.
    LookSheet system;
    colorsFromPalette(QApplication::palette(), &system);
    return system.colors[i];
}

} // namespace kit
