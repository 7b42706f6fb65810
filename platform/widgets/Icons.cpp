#include "Icons.h"

#include "Kit.h"

#include <QHash>

namespace kit {

namespace {

// One row: a command or resource id (index -1), or image `index` of the image list `id`, and
// the Oxygen name of its picture. tools/iconpick/pick_icons.py copies every name used here
// from the installed theme into resources/icons and lists them in Icons.qrc: run it after
// editing this table.
struct IconRow {
    int id;
    int index;
    const char* name;
};

// clang-format off
constexpr IconRow kIcons[] = {
    // Files, printing, clipboard, windows: the standard commands.
    {57600, -1, "document-new"},
    // The rich-text report frame: its window, and two more of its kind.
    {274,   -1, "document-edit"},
    {278,   -1, "document-preview"},
    {275,   -1, "document-multiple"},
    {57601, -1, "document-open"},
    {57602, -1, "document-close"},
    {57603, -1, "document-save"},
    {57604, -1, "document-save-as"},
    {57605, -1, "document-print-frame"},        // page set-up
    {57606, -1, "preferences-devices-printer"}, // printer set-up
    {57607, -1, "document-print"},
    {57608, -1, "document-print-direct"},
    {57609, -1, "document-print-preview"},
    {57612, -1, "mail-send"},
    {57634, -1, "edit-copy"},
    {57635, -1, "edit-cut"},
    {57636, -1, "edit-find"},
    {57637, -1, "edit-paste"},
    {57639, -1, "edit-paste"},                  // paste special
    {57641, -1, "edit-find-replace"},
    {57643, -1, "edit-undo"},
    {57644, -1, "edit-redo"},
    {57648, -1, "window-new"},
    {57649, -1, "view-list-icons"},             // arrange icons
    {57664, -1, "help-about"},
    {57665, -1, "application-exit"},
    {59393, -1, "view-split-top-bottom"},       // status bar on or off
    {32799, -1, "document-properties"},
    {32881, -1, "document-open-recent"},
    {32940, -1, "configure"},
    {32519, -1, "help-hint"},

    // Property database: connection, properties, web survey, valuation-report preview.
    {32641, -1, "network-server-database"},
    {32642, -1, "download"},
    {32547, -1, "document-properties"},
    {32643, -1, "document-preview"},

    // Rich-text editing: clipboard, font, paragraph, table and find groups.
    {383,   -1, "draw-brush"},                  // format painter
    {6376,  -1, "klipper"},                     // clipboard group options
    {6368,  -1, "preferences-desktop-font"},    // font face
    {6373,  -1, "preferences-desktop-font"},
    {6369,  -1, "gtk-select-font"},             // font size
    {6372,  -1, "gtk-select-font"},
    {6366,  -1, "preferences-desktop-font"},    // font group options
    {32838, -1, "preferences-desktop-font"},
    {2042,  -1, "format-font-size-more"},
    {2044,  -1, "format-font-size-less"},
    {6377,  -1, "draw-eraser"},                 // clear formatting
    {34000, -1, "format-text-bold"},
    {34001, -1, "format-text-italic"},
    {34005, -1, "format-text-underline"},
    {34002, -1, "format-text-strikethrough"},
    {34003, -1, "format-text-subscript"},
    {34004, -1, "format-text-superscript"},
    {2048,  -1, "character-set"},               // change case
    {6381,  -1, "format-stroke-color"},         // highlighter
    {6025,  -1, "format-stroke-color"},
    {500,   -1, "format-stroke-color"},
    {32844, -1, "edit-clear"},                  // no highlight
    {6370,  -1, "format-text-color"},
    {9948,  -1, "format-text-color"},
    {6024,  -1, "format-text-color"},
    {9949,  -1, "color-picker"},                // more colours
    {34006, -1, "format-list-unordered"},
    {32775, -1, "format-list-unordered"},
    {2049,  -1, "format-list-ordered"},
    {2050,  -1, "view-list-tree"},              // multilevel list
    {6378,  -1, "format-indent-less"},
    {6379,  -1, "format-indent-more"},
    {6380,  -1, "view-sort-ascending"},
    {34015, -1, "format-justify-left"},
    {34023, -1, "format-justify-center"},
    {34017, -1, "format-justify-right"},
    {34014, -1, "format-justify-fill"},
    {34018, -1, "layer-visible-on"},            // paragraph marks shown
    {691,   -1, "view-grid"},                   // borders
    {6367,  -1, "format-line-spacing-normal"},  // paragraph group options
    {34034, -1, "format-line-spacing-normal"},
    {6374,  -1, "insert-table"},
    {53694, -1, "insert-table"},
    {6017,  -1, "go-jump"},
    {34030, -1, "edit-select-all"},

    // View tab.
    {387,   -1, "view-restore"},                // normal view
    {389,   -1, "view-fullscreen"},
    {32605, -1, "view-preview"},                // photo view on or off
    // The photo pane: the outside editor and the effects on the current photo.
    {349,   -1, "draw-brush"},
    {32552, -1, "color-management"},            // contrast
    {32553, -1, "color-picker-black"},          // less brightness
    {32554, -1, "object-flip-vertical"},
    {32555, -1, "preferences-desktop-display-color"}, // gamma
    {32556, -1, "color-picker-grey"},           // grey tones
    {32557, -1, "color-picker-white"},          // more brightness
    {32558, -1, "object-rotate-left"},
    {32560, -1, "object-flip-horizontal"},      // mirror
    {32561, -1, "kcolorchooser"},               // negative
    {32562, -1, "object-rotate-right"},
    {32563, -1, "color-picker"},                // sharpness
    {32564, -1, "games-config-tiles"},          // threshold
    {34215, -1, "view-statistics"},             // model results
    {34133, -1, "configure"},
    {392,   -1, "window-duplicate"},            // window list
    {35000, -1, "window-duplicate"},

    // Property tables: records, lookup tables, export, import, duplicates.
    {233,   -1, "document-edit"},
    {34096, -1, "edit-delete"},
    {441,   -1, "edit-delete-shred"},           // delete duplicates
    {416,   -1, "document-multiple"},           // find duplicates
    {32623, -1, "view-filter"},
    {330,   -1, "resource-group"},              // companies
    {333,   -1, "meeting-participant"},         // professionals
    {34113, -1, "document-export-table"},       // export to a workbook
    {34116, -1, "document-export"},
    {32514, -1, "document-export"},             // records to a new model
    {32521, -1, "document-export-table"},       // database to a workbook
    {32522, -1, "document-import"},             // workbooks into the database
    {2076,  -1, "document-edit"},               // open an import workbook for editing
    {334,   -1, "document-export"},
    {34109, -1, "document-import"},             // import a workbook
    {32565, -1, "document-import"},
    {32567, -1, "project-open"},                // import a model
    {238,   -1, "x-office-address-book"},       // address tables
    {329,   -1, "view-file-columns"},           // lookup tables

    // Models, variables and sample data.
    {34115, -1, "document-properties"},
    {34046, -1, "view-list-details"},
    {34041, -1, "list-add"},
    {34040, -1, "list-remove"},
    {34043, -1, "edit-rename"},
    {34042, -1, "accessories-calculator"},      // operate on variables
    {34092, -1, "view-form-table"},             // edit data
    {34097, -1, "edit-table-insert-row-below"},
    {34098, -1, "archive-insert"},
    {34093, -1, "view-form-action"},            // operate on data
    {34094, -1, "view-form"},
    {34095, -1, "view-refresh"},                // consider every row again
    {34099, -1, "layer-visible-off"},           // leave rows out
    {6355,  -1, "x-office-spreadsheet"},        // a model's windows
    {34117, -1, "document-export"},
    {34135, -1, "view-file-columns"},           // the list's column chooser
    {34136, -1, "view-filter"},
    {34218, -1, "object-unlocked"},             // unlock the model
    {34203, -1, "task-complete"},               // validate the model

    // Fitting tools: linear and non-linear regression, neural networks, DEA.
    {34209, -1, "office-chart-line"},
    {34206, -1, "draw-bezier-curves"},
    {34200, -1, "nepomuk"},                     // network training
    {34207, -1, "run-build-prune"},
    {34208, -1, "roll"},                        // bagging
    {34205, -1, "office-chart-area"},           // data envelope
    {34216, -1, "games-highscores"},            // best model
    {34213, -1, "kformula"},                    // equation
    {34210, -1, "skg-chart-bubble"},            // residuals
    {34204, -1, "office-chart-bar"},            // adherence, drawn as the frequency chart is
    {34211, -1, "view-financial-forecast"},     // projection
    {34024, -1, "view-financial-forecast"},
    {34212, -1, "flag-red"},                    // outliers
    {34214, -1, "office-chart-polar"},          // correlations
    {34080, -1, "office-chart-line"},
    {34219, -1, "office-chart-polar-stacked"},  // principal components
    {34220, -1, "view-statistics"},             // Durbin-Watson
    {34221, -1, "view-grid"},                   // analysis of variance
    {34222, -1, "document-new"},                // new model
    {6102,  -1, "office-chart-line"},           // linearise

    // Charts.
    {34090, -1, "office-chart-bar"},            // frequency distribution
    {34063, -1, "office-chart-scatter"},
    {34060, -1, "format-fill-color"},           // customise the chart
    {34061, -1, "office-chart-pie"},
    {34062, -1, "tag"},                         // number the points

    // Valuation reports.
    {421,   -1, "view-filter"},
    {423,   -1, "system-search"},
    {414,   -1, "libreoffice-text"},            // complete report
    {417,   -1, "view-pim-journal"},            // simplified report
    {427,   -1, "security-medium"},             // restricted-use report
    {515,   -1, "view-pim-journal"},            // valuation-report data form

    // Geography.
    {32644, -1, "tag-places"},                  // geocode addresses
    {32592, -1, "internet-web-browser"},        // address on a web map

    // Looks, ribbon font size and options.
    {6382,  -1, "preferences-desktop-theme"},
    {6383,  -1, "preferences-desktop-theme"},
    {6384,  -1, "preferences-desktop-theme"},
    {6385,  -1, "preferences-desktop-theme"},
    {6386,  -1, "preferences-desktop-theme"},
    {6387,  -1, "preferences-desktop-theme"},
    {6388,  -1, "preferences-desktop-theme"},
    {6389,  -1, "preferences-desktop-theme"},
    {6390,  -1, "preferences-desktop-color"},   // system colours
    {32900, -1, "preferences-desktop-font"},
    {32901, -1, "preferences-desktop-font"},
    {32902, -1, "preferences-desktop-font"},
    {32903, -1, "preferences-desktop-font"},
    {32905, -1, "view-list-icons"},             // auto arrange
    {32926, -1, "tool-animator"},
    {32594, -1, "preferences-system-windows"},  // frame theme
    {32595, -1, "format-text-direction-rtl"},
    {35001, -1, "configure-toolbars"},
    {293,   -1, "configure"},                   // options popup of the tab row

    // Ribbon groups, shown when a narrow ribbon folds them into one button.
    {439,   -1, "server-database"},
    {3554,  -1, "edit-paste"},
    {3555,  -1, "preferences-desktop-font"},
    {3553,  -1, "format-justify-left"},
    {3539,  -1, "insert-table"},
    {3556,  -1, "edit-find"},
    {3533,  -1, "view-restore"},
    {3552,  -1, "visibility"},
    {3538,  -1, "view-statistics"},
    {3536,  -1, "window-duplicate"},
    {434,   -1, "view-form-table"},
    {420,   -1, "view-file-columns"},
    {404,   -1, "document-export"},
    {405,   -1, "document-import"},
    {406,   -1, "system-search"},
    {413,   -1, "document-open"},
    {410,   -1, "view-list-details"},
    {419,   -1, "view-form-table"},
    {418,   -1, "office-chart-line"},
    {415,   -1, "draw-bezier-curves"},
    {437,   -1, "nepomuk"},
    {438,   -1, "office-chart-area"},
    {425,   -1, "view-filter"},
    {429,   -1, "libreoffice-text"},
    {440,   -1, "tag-places"},
    {411,   -1, "office-chart-bar"},

    // Property types and tables: task panel, table tree, caption bar and window icons.
    {100,   -1, "server-database"},             // the program's windows
    {138,   -1, "server-database"},             // the property database
    {139,   -1, "view-bank"},                   // apartments
    {140,   -1, "go-home"},                     // houses
    {141,   -1, "select-rectangular"},          // plots
    {142,   -1, "skrooge_credit_card"},         // shops
    {143,   -1, "applications-office"},         // offices
    {149,   -1, "flag-green"},                  // land tracts
    {151,   -1, "preferences-desktop-wallpaper"}, // rural properties
    {146,   -1, "object-locked"},               // garages
    {147,   -1, "ark"},                         // warehouses
    {150,   -1, "view-history"},                // historic sites
    {190,   -1, "view-file-columns"},           // lookup data
    {188,   -1, "x-office-address-book"},       // address table
    // Task-panel items whose id (their caption's) differs from their picture's resource.
    {144,   -1, "flag-green"},
    {145,   -1, "preferences-desktop-wallpaper"},
    {148,   -1, "view-history"},
    {191,   -1, "view-file-columns"},
    {189,   -1, "x-office-address-book"},

    // Docking panes.
    {294,   -1, "dialog-information"},          // the selected record
    {6022,  -1, "view-filter"},                 // the filter grid
    {6023,  -1, "text-x-sql"},                  // the SQL pane
    {34103, -1, "document-export"},             // export data
    {6092,  -1, "x-office-spreadsheet"},        // a workbook's sheets
    {6393,  -1, "view-pim-notes"},              // notes

    // Tool bars of grids and panes.
    {9501,  -1, "view-list-tree"},              // categorised
    {9502,  -1, "view-sort-ascending"},         // alphabetical
    {32568, -1, "visibility"},                  // show the record's data
    {2074,  -1, "view-filter"},
    {32549, -1, "list-add"},
    {32550, -1, "edit-clear"},

    // Record forms and record-list dialogs.
    {32500, -1, "go-first"},
    {32501, -1, "go-previous"},
    {32502, -1, "go-next"},
    {32503, -1, "go-last"},
    {32504, -1, "document-new"},
    {32505, -1, "tab-duplicate"},
    {32506, -1, "edit-table-delete-row"},
    {32507, -1, "document-save"},
    {32508, -1, "edit-undo"},
    {32509, -1, "dialog-close"},
    {32510, -1, "insert-image"},
    {32511, -1, "edit-delete"},
    {32512, -1, "zoom-in"},
    {32573, -1, "go-first"},
    {32572, -1, "go-previous"},
    {32574, -1, "go-next"},
    {32575, -1, "go-last"},
    {32616, -1, "list-add"},
    // The standard buttons of an edit list: down, up, delete, new.
    {65522, -1, "go-down"},
    {65523, -1, "go-up"},
    {65524, -1, "list-remove"},
    {65525, -1, "list-add"},
    {32618, -1, "document-edit"},
    {32617, -1, "edit-table-delete-row"},

    // Projection and data windows.
    {34021, -1, "list-add"},
    {34026, -1, "list-remove"},
    {34022, -1, "documentation"},               // report
    {34027, -1, "go-previous"},
    {34025, -1, "go-next"},
    {34028, -1, "arrow-down"},                  // Enter moves down
    {34029, -1, "arrow-right"},                 // Enter moves right
    {6292,  -1, "draw-text"},                   // add a text variable
    {6291,  -1, "accessories-calculator"},      // add a numeric variable
    {6294,  -1, "office-chart-line"},           // picture of the new-model page

    // Dialog buttons.
    {6007,  -1, "dialog-ok-apply"},
    {6008,  -1, "dialog-cancel"},
    {227,   -1, "document-save"},               // Save of the row edit dialogs
    {229,   -1, "dialog-cancel"},               // Cancel of the row edit dialogs
    {6099,  -1, "dialog-cancel"},
    {310,   -1, "dialog-close"},

    // Image list of variable kinds and check columns.
    {6293,  0, "measure"},                      // quantitative
    {6293,  1, "tag"},                          // qualitative, allotted codes
    {6293,  2, "emblem-symbolic-link"},         // proxy
    {6293,  3, "checkbox"},                     // two-valued
    {6293,  4, "code-block"},                   // binary coding
    {6293,  5, "configure"},                    // adjusted codes
    {6293,  6, "rating"},                       // dependent
    {6293,  7, "draw-text"},                    // text
    {6293,  8, "view-list-icons"},              // kind column header
    {6293,  9, "view-list-details"},            // variable column header
    {6293, 11, "dialog-ok-apply"},              // green check: considered
    {6293, 14, "dialog-ok"},                    // blue check: kind flag

    // Page headers of the model property sheet.
    {6339,  0, "office-chart-line"},            // the model
    {6339,  1, "view-list-details"},            // variable names
    {6339,  2, "tag"},                          // variable kinds and uses
    {6339,  3, "dialog-password"},              // password
};
// clang-format on

QString pathOf(const char* name, int size)
{
    return QStringLiteral(":/kit/icons/%1/%2.png").arg(size).arg(QLatin1String(name));
}

const IconRow* find(int id, int index)
{
    static const QHash<qint64, const IconRow*> rows = [] {
        QHash<qint64, const IconRow*> h;
        for (const IconRow& row : kIcons)
            h.insert((qint64(row.id) << 32) | quint32(row.index), &row);
        return h;
    }();
    return rows.value((qint64(id) << 32) | quint32(index), nullptr);
}

// Icons are built once per name and shared (QIcon is implicitly shared).
QIcon iconOf(const IconRow* row)
{
    if (!row)
        return QIcon();
    initResources();
    static QHash<QString, QIcon> cache;
    const QString name = QString::fromLatin1(row->name);
    auto it = cache.find(name);
    if (it == cache.end()) {
        QIcon icon;
        icon.addFile(pathOf(row->name, 16), QSize(16, 16));
        icon.addFile(pathOf(row->name, 32), QSize(32, 32));
        it = cache.insert(name, icon);
    }
    return it.value();
}

} // namespace

QIcon commandIcon(int id)
{
    return iconOf(find(id, -1));
}

QString iconName(int id)
{
    const IconRow* row = find(id, -1);
    return row ? QString::fromLatin1(row->name) : QString();
}

QIcon imageListIcon(int resource, int index)
{
    return index < 0 ? QIcon() : iconOf(find(resource, index));
}

QString imageListIconName(int resource, int index)
{
    const IconRow* row = index < 0 ? nullptr : find(resource, index);
    return row ? QString::fromLatin1(row->name) : QString();
}

QList<int> iconIds()
{
    QList<int> ids;
    for (const IconRow& row : kIcons)
        if (row.index < 0)
            ids.append(row.id);
    return ids;
}

} // namespace kit
