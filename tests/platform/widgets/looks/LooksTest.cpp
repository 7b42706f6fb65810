// The looks: style sheets with their palettes applied to the whole application, the files that
// hold them, the notice windows follow, and control themes given to a frame's windows.
#include "widgets/DateEdit.h"
#include "widgets/Icons.h"
#include "widgets/Look.h"
#include "widgets/Theme.h"

#include "framework/ProgramFolder.h"

#include "support/Screenshot.h"

#include <QActionGroup>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The id 6390 is left out because the system-colours look leaves an empty application style sheet,
// so checks on header rules and on two source files would not fit it.
const int kNamedLooks[] = {6382, 6383, 6384, 6385, 6386, 6387, 6388, 6389};

// Points the program folder somewhere for one test and back afterwards.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& folder) { fw::setProgramFolder(folder); }
    // The folder set before is not saved, so two of these must not overlap: the end of the inner
    // one would not bring back the folder of the outer one.
    ~ProgramFolder() { fw::setProgramFolder(QString()); }
};

// Records the warnings Qt prints (style sheets it cannot parse report there).
class WarningLog {
public:
    WarningLog()
    {
        // Qt takes a plain function as message handler, so the lambda captures nothing and reaches
        // this object through the static pointer. The pointer is set before the handler goes in,
        // so the first message already has a list to land in. It also means that one log at a time
        // can be alive.
        s_log = &m_messages;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Warnings, critical and fatal messages are kept, while debug and info are dropped.
            // The handler does not pass anything on to the previous one, so these messages are not
            // printed as long as the log lives.
            if (type != QtDebugMsg && type != QtInfoMsg && s_log)
                s_log->append(text);
        });
    }
    ~WarningLog()
    {
        // The old handler goes back in before the pointer is cleared, because the list dies with
        // this object and a later message must not reach it.
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    // The warnings about style sheets and properties.
    QStringList styleWarnings() const
    {
        // One of the three words is enough for a match. The filter keeps unrelated warnings, such
        // as those about fonts or the display, from failing a look. "parse" is matched in lower
        // case, the other two in either case.
        QStringList found;
        for (const QString& m : m_messages)
            if (m.contains(QLatin1String("style"), Qt::CaseInsensitive) || m.contains(QLatin1String("parse"))
                || m.contains(QLatin1String("property"), Qt::CaseInsensitive))
                found.append(m);
        return found;
    }

private:
    static inline QStringList* s_log = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous;
};

// Counts the events a window gets when the look changes.
class Watcher : public QLabel {
public:
    int styleChanges = 0;
    int paletteChanges = 0;

protected:
    void changeEvent(QEvent* e) override
    {
        // Style and palette changes are counted apart, because a new look can bring one without
        // the other: two looks may share a palette, and a control theme changes the style alone.
        if (e->type() == QEvent::StyleChange)
            ++styleChanges;
        if (e->type() == QEvent::PaletteChange)
            ++paletteChanges;
        // The label must still see the event, or it would not update itself for the new style or
        // font.
        QLabel::changeEvent(e);
    }
};

// Relative luminance as the web accessibility guidelines define it, from 0 for black to 1 for
// white. The inner function undoes the sRGB curve of one channel, and the three weights add up to
// 1, with green counting most. The alpha of the colour is ignored.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast ratio of the same guidelines. The lighter colour always goes on top, so the order of
// the arguments does not matter. Equal colours give 1, and black on white gives (1 + 0.05) / (0 +
// 0.05) = 21, the highest value possible.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Replaces the whole content of the file. A failed ASSERT leaves this helper but not the test that
// called it, which runs on with the failure recorded. The file is closed when the helper returns,
// so the bytes are on disk before the caller loads a look.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the copy compiled into the program, which the tests alter to make their variants. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file does
// not open, the failure is recorded and the result is empty.
QByteArray builtIn(const QString& file)
{
    QFile f(QStringLiteral(":/kit/Styles/") + file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

// A window with the standard widgets the program's windows are made of, in a realistic
// arrangement: menu, tool bar, caption strip, tabs with a form, a list with headers and
// a selection, a docked pane, the workspace and the status bar.
QMainWindow* sampleWindow()
{
    // The caller owns the window and deletes it. The widgets made below without a parent get one
    // when a layout, tab, dock or tool bar takes them in, so deleting the window frees them as
    // well.
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Quoral"));
    auto* file = window->menuBar()->addMenu(QStringLiteral("&Arquivo"));
    // The test that takes the pictures finds the menu by this name and highlights its second
    // entry, so the name and the order of the first two actions matter there.
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(kit::commandIcon(57600), QStringLiteral("&Novo...\tCtrl+N"));
    file->addAction(kit::commandIcon(57601), QStringLiteral("&Abrir...\tCtrl+A"));
    file->addAction(kit::commandIcon(57603), QStringLiteral("Salvar\tCtrl+S"))->setEnabled(false);
    file->addSeparator();
    auto* styles = file->addMenu(QStringLiteral("Estilo"));
    // An action group is exclusive by default, so a single style carries the mark. The mark stays
    // on 6382 whatever look is applied, which keeps the menu the same in all the pictures apart
    // from the look.
    auto* group = new QActionGroup(styles);
    for (const kit::LookInfo& info : kit::lookTable()) {
        QAction* a = styles->addAction(QString::fromUtf8(info.caption));
        a->setCheckable(true);
        a->setChecked(info.id == 6382);
        group->addAction(a);
    }
    QAction* animation = file->addAction(QStringLiteral("Animação"));
    animation->setCheckable(true);
    animation->setChecked(true);
    file->addSeparator();
    file->addAction(kit::commandIcon(57665), QStringLiteral("Sai&r"));
    window->menuBar()->addMenu(QStringLiteral("&Editar"));
    window->menuBar()->addMenu(QStringLiteral("E&xibir"));

    auto* tools = window->addToolBar(QStringLiteral("Padrão"));
    tools->setIconSize(QSize(16, 16));
    // A 0 stands for a separator. Among the commands 57637 is disabled and 32623 is checked, so
    // one tool bar shows a button at rest, disabled and switched on.
    for (int id : {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57609, 0, 32623}) {
        if (id == 0) {
            tools->addSeparator();
            continue;
        }
        QAction* a = tools->addAction(kit::commandIcon(id), kit::iconName(id));
        if (id == 32623) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (id == 57637)
            a->setEnabled(false);
    }
    auto* paste = new QToolButton;
    paste->setDefaultAction(new QAction(kit::commandIcon(57637), QStringLiteral("Colar"), paste));
    paste->setPopupMode(QToolButton::MenuButtonPopup);
    // A tool button does not take ownership of its menu, so the menu gets the button as parent
    // here. This button has a separate arrow part for the menu, while the next one opens its menu
    // on a click anywhere, and style sheets draw the two differently.
    paste->setMenu(new QMenu(paste));
    paste->menu()->addAction(QStringLiteral("Colar Especial"));
    tools->addWidget(paste);
    auto* window7 = new QToolButton;
    window7->setText(QStringLiteral("Trocar as janelas"));
    window7->setIcon(kit::commandIcon(392));
    window7->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    window7->setPopupMode(QToolButton::InstantPopup);
    window7->setMenu(new QMenu(window7));
    window7->menu()->addAction(QStringLiteral("1 QuoralBR.db"));
    tools->addWidget(window7);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* caption = new QLabel(QStringLiteral("Banco de dados"));
    // This property marks the label as a caption strip. The control theme test puts the same mark
    // on its label and checks that the drawing changes with the theme.
    caption->setProperty("kitRole", "caption");
    caption->setAlignment(Qt::AlignCenter);
    caption->setMinimumHeight(22);
    layout->addWidget(caption);

    auto* tabs = new QTabWidget;
    auto* form = new QWidget;
    auto* formLayout = new QHBoxLayout(form);
    auto* address = new QGroupBox(QStringLiteral("Endereço"));
    auto* fields = new QFormLayout(address);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->addRow(QStringLiteral("Logradouro:"), new QLineEdit(QStringLiteral("Rua das Flores, 120")));
    // Left without text, because the placeholder and its colour show in an empty field alone.
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(QStringLiteral("Complemento"));
    fields->addRow(QStringLiteral("Complemento:"), empty);
    auto* city = new QComboBox;
    city->addItems({QStringLiteral("São Paulo"), QStringLiteral("Campinas")});
    fields->addRow(QStringLiteral("Município:"), city);
    auto* number = new QSpinBox;
    number->setRange(0, 9999);
    number->setValue(120);
    fields->addRow(QStringLiteral("Número:"), number);
    auto* date = new kit::DateEdit;
    date->SetValue(QDate(2024, 3, 15));
    fields->addRow(QStringLiteral("Data:"), date);
    auto* locked = new QLineEdit(QStringLiteral("01310-100"));
    locked->setEnabled(false);
    fields->addRow(QStringLiteral("CEP:"), locked);
    formLayout->addWidget(address, 3);
    auto* options = new QGroupBox(QStringLiteral("Evento"));
    auto* optionLayout = new QVBoxLayout(options);
    auto* offer = new QRadioButton(QStringLiteral("Oferta"));
    offer->setChecked(true);
    optionLayout->addWidget(offer);
    optionLayout->addWidget(new QRadioButton(QStringLiteral("Transação")));
    auto* check = new QCheckBox(QStringLiteral("Imóvel ocupado"));
    check->setChecked(true);
    optionLayout->addWidget(check);
    auto* partly = new QCheckBox(QStringLiteral("Parcialmente ocupado"));
    partly->setTristate(true);
    // Together with the checked box above and the disabled one below, this puts three different
    // states of the indicator into the picture.
    partly->setCheckState(Qt::PartiallyChecked);
    optionLayout->addWidget(partly);
    auto* off = new QCheckBox(QStringLiteral("Desativado"));
    off->setEnabled(false);
    optionLayout->addWidget(off);
    auto* progress = new QProgressBar;
    progress->setValue(60);
    optionLayout->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(kit::commandIcon(6007), QStringLiteral("Aplicar"));
    apply->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(new QPushButton(QStringLiteral("Fechar")));
    auto* disabled = new QPushButton(QStringLiteral("Excluir"));
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    optionLayout->addLayout(buttons);
    optionLayout->addStretch();
    formLayout->addWidget(options, 2);
    tabs->addTab(form, QStringLiteral("Endereço"));
    tabs->addTab(new QWidget, QStringLiteral("Evento"));
    tabs->addTab(new QWidget, QStringLiteral("Vistoria"));
    layout->addWidget(tabs);

    auto* model = new QStandardItemModel(0, 4, window);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Bairro"), QStringLiteral("Área (m²)"), QStringLiteral("Valor (R$)")});
    const char* rows[][4] = {{"1021", "Centro", "84,50", "412.000,00"},     {"1022", "Jardins", "132,00", "1.250.000,00"},
                             {"1023", "Moema", "97,20", "890.500,00"},      {"1024", "Pinheiros", "65,00", "560.000,00"},
                             {"1025", "Tatuapé", "110,00", "720.000,00"},   {"1026", "Santana", "76,40", "498.000,00"},
                             {"1027", "Lapa", "58,90", "430.000,00"},       {"1028", "Butantã", "101,30", "655.000,00"},
                             {"1029", "Ipiranga", "88,00", "540.000,00"},   {"1030", "Mooca", "93,70", "610.000,00"}};
    // Gives 30 rows in which each code occurs three times. The check mark goes to code 1022 of the
    // first copy alone, and the other rows have an empty box.
    for (int copy = 0; copy < 3; ++copy)
        for (int r = 0; r < 10; ++r) {
            const auto& row = rows[r];
            QList<QStandardItem*> items;
            for (const char* text : row)
                items.append(new QStandardItem(QString::fromUtf8(text)));
            items[0]->setIcon(kit::commandIcon(139));
            items[0]->setCheckable(true);
            items[0]->setCheckState(copy == 0 && r == 1 ? Qt::Checked : Qt::Unchecked);
            model->appendRow(items);
        }
    auto* list = new QTreeView;
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setSortingEnabled(true);
    // Sorting moves the rows of the model itself, so it has to come before the selection.
    // Afterwards the three rows with code 1021 fill rows 0 to 2, and the row selected below is the
    // last of these, not the 1023 that was third when the rows were added.
    list->sortByColumn(0, Qt::AscendingOrder);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->setMinimumHeight(150);
    layout->addWidget(list, 1);
    window->setCentralWidget(central);

    auto* pane = new QDockWidget(QStringLiteral("Informações sobre o Imóvel"), window);
    auto* grid = new QTableWidget(24, 2);
    grid->setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Campo %1").arg(r + 1)));
        grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1,00").arg((r + 3) * 17)));
    }
    grid->verticalHeader()->hide();
    pane->setWidget(grid);
    window->addDockWidget(Qt::RightDockWidgetArea, pane);
    auto* sql = new QDockWidget(QStringLiteral("SQL - Consulta Tabela de Dados"), window);
    auto* workspace = new QMdiArea;
    // The workspace wraps the label in a sub-window and returns it. Title and geometry are set on
    // that frame and not on the label.
    QMdiSubWindow* document = workspace->addSubWindow(new QLabel(QStringLiteral("Modelo.vtq")));
    document->setWindowTitle(QStringLiteral("Modelo.vtq"));
    document->setGeometry(10, 10, 180, 80);
    sql->setWidget(workspace);
    window->addDockWidget(Qt::RightDockWidgetArea, sql);
    auto* filter = new QDockWidget(QStringLiteral("Consulta Tabela de dados"), window);
    filter->setWidget(new QLabel(QStringLiteral("Filtro")));
    window->addDockWidget(Qt::RightDockWidgetArea, filter);
    window->tabifyDockWidget(pane, filter);
    // Tabbing puts the filter pane in front, so the property pane is raised again to have its
    // table visible in the picture.
    pane->raise();

    window->statusBar()->showMessage(QStringLiteral("Pronto"));
    window->statusBar()->addPermanentWidget(new QLabel(QStringLiteral("NUM")));
    window->resize(1000, 640);
    // The window gets its size first, because the docks share out the space it has. The heights
    // and the width are wishes that Qt fits to the window and to the smallest sizes of the panes.
    // The filter pane shares the place of the property pane and needs no entry.
    window->resizeDocks({pane, sql}, {380, 150}, Qt::Vertical);
    window->resizeDocks({pane}, {320}, Qt::Horizontal);
    return window;
}

// A text role and the background role it is drawn on, both looked up in the palette of a look.
struct ContrastCase {
    QPalette::ColorRole fore;
    QPalette::ColorRole back;
};

// The same kind of pair for the kit's own colours, such as captions and headers, which are asked
// from the look sheet instead of the palette.
struct KitColorContrast {
    kit::LookColor fore;
    kit::LookColor back;
};

} // namespace

TEST(KitLooksTable, NineLooksInCommandOrderWithTheirCaptions)
{
    const QList<kit::LookInfo>& looks = kit::lookTable();
    ASSERT_EQ(looks.size(), 9);
    const char* captions[] = {"Azul - Office 2007",     "Prateado - Office 2007", "Preto - Office 2007",
                              "Água - Office 2007",     "Windows 7 - Cênico",     "Azul - Office 2010",
                              "Prateado - Office 2010", "Preto - Office 2010",    "Cores do Sistema Operacional"};
    // The ids run on without a gap, so entry 0 is 6382 and entry 8 is 6390. Moving a row of the
    // table breaks the id and the caption check together.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(looks[i].id, 6382 + i);
        EXPECT_TRUE(kit::isLook(6382 + i));
        EXPECT_EQ(kit::lookCaption(6382 + i), QString::fromUtf8(captions[i]));
    }
    // 6381 and 6391 are the direct neighbours of the range and catch a limit that is off by one.
    // 32900 is a command with a picture but no look. An unknown id has to give an empty caption.
    for (int id : {0, 6381, 6391, 32900}) {
        EXPECT_FALSE(kit::isLook(id)) << id;
        EXPECT_TRUE(kit::lookCaption(id).isEmpty()) << id;
    }
}

// Every named look, from the copies built into the program: complete, and readable where
// text meets its background.
TEST(KitLooksSheets, EveryNamedLookIsCompleteAndReadable)
{
    // The folder has no Styles files, so a look can come from the built-in copies alone, whatever
    // lies in the real program folder. The temporary folder is declared first and so is deleted
    // last, after the program folder has been reset.
    QTemporaryDir empty;
    ProgramFolder folder(empty.path());
    const ContrastCase text[] = {
        {QPalette::WindowText, QPalette::Window},    {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},   {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::Link, QPalette::Base},            {QPalette::PlaceholderText, QPalette::Base},
    };
    using C = kit::LookColor;
    // Text that runs across a background of two colours is checked against both, as with Caption
    // and CaptionEnd. The hot text has three backgrounds, because the same colour is used under
    // the pointer, pressed and checked.
    const KitColorContrast chrome[] = {
        {C::FrameText, C::Frame},           {C::CaptionText, C::Caption},     {C::CaptionText, C::CaptionEnd},
        {C::PaneCaptionText, C::PaneCaption}, {C::ActiveCaptionText, C::ActiveCaption},
        {C::HeaderText, C::Header},         {C::HeaderText, C::HeaderEnd},    {C::StatusText, C::StatusBar},
        {C::GroupCaption, C::Ribbon},       {C::HotText, C::Hot},             {C::HotText, C::Pressed},
        {C::HotText, C::Checked},
    };
    for (int id : kNamedLooks) {
        SCOPED_TRACE(kit::lookCaption(id).toStdString());
        kit::LookSheet sheet;
        ASSERT_TRUE(kit::loadLook(id, &sheet));
        // Two files make up a look: the shared rules come first in the list and the look's own
        // file second.
        ASSERT_EQ(sheet.sources.size(), 2);
        for (const QString& source : sheet.sources)
            EXPECT_TRUE(source.startsWith(QLatin1String(":/kit/Styles/"))) << source.toStdString();
        EXPECT_FALSE(sheet.styleSheet.contains(QLatin1Char('@'))) << "a colour left unfilled";
        EXPECT_TRUE(sheet.styleSheet.contains(QLatin1String("QHeaderView::section")));

        for (const ContrastCase& c : text) {
            const double ratio = contrast(sheet.palette.color(c.fore), sheet.palette.color(c.back));
            // 4.5 is the ratio the accessibility guidelines ask for text of normal size. Changing
            // a colour in a look file can fail here even if the look still loads.
            EXPECT_GE(ratio, 4.5) << "palette roles " << c.fore << " on " << c.back;
        }
        for (const KitColorContrast& c : chrome) {
            const double ratio = contrast(sheet.color(c.fore), sheet.color(c.back));
            EXPECT_GE(ratio, 4.5) << lookColorName(c.fore).toStdString() << " on " << lookColorName(c.back).toStdString();
        }
        // Disabled text is dimmer than text but still legible.
        const QColor disabled = sheet.palette.color(QPalette::Disabled, QPalette::Text);
        // The background is that of the normal state, so disabled and normal text are measured on
        // the same colour and the two ratios can be compared.
        EXPECT_GE(contrast(disabled, sheet.palette.color(QPalette::Base)), 2.2);
        EXPECT_LT(contrast(disabled, sheet.palette.color(QPalette::Base)),
                  contrast(sheet.palette.color(QPalette::Text), sheet.palette.color(QPalette::Base)));
    }
}

// The program folder's Styles files come first; one that is missing, unusable or too big
// gives way to the built-in copy, file by file.
TEST(KitLooksSheets, StylesFolderFirstThenBuiltInCopies)
{
    QTemporaryDir dir;
    ProgramFolder folder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Styles")));
    const QString look = dir.filePath(QStringLiteral("Styles/Office2007Blue.qss"));
    const QString common = dir.filePath(QStringLiteral("Styles/Common.qss"));
    const QByteArray blue = builtIn(QStringLiteral("Office2007Blue.qss"));
    // Must equal the window colour in the shipped file. When that colour changes, this value and
    // the replacement just below have to change with it.
    const QColor shipped = QColor(QStringLiteral("#e3ecf8"));

    struct Case {
        const char* what;
        QByteArray lookFile;   // empty: none
        QByteArray commonFile; // empty: none
        QColor window;         // expected palette window colour
        bool lookFromFolder;
        bool commonFromFolder;
    };
    // A replacement whose search text is not found leaves the bytes as they are and reports
    // nothing. The search texts must therefore match the shipped file exactly, spaces and line end
    // included. A variant that stays unaltered then shows up as a failed case, because it loads
    // where it should be refused or keeps the shipped window colour.
    QByteArray recoloured = blue;
    recoloured.replace("@window: #e3ecf8;", "@window: #fafafa;");
    QByteArray missingColour = blue;
    missingColour.replace("@hot-border: #e8c05c;\n", "");
    QByteArray notAColour = blue;
    notAColour.replace("@base: #ffffff;", "@base: blueish;");
    // Built on the recoloured file, so that accepting it by mistake would show twice: in the
    // source path and in the window colour, which would be #fafafa instead of the shipped one.
    QByteArray unknownReference = recoloured + "QLabel { color: @nowhere; }\n";
    QByteArray aliased = recoloured;
    aliased.replace("@caption-end: #bcd2ee;", "@caption-end: @caption;");
    const QByteArray customCommon = "QLabel { color: @text; }\n";
    const QByteArray brokenCommon = "QLabel { color: @no-such-colour; }\n";
    // 600 KiB of spaces, which change no rule, so the size is the one reason left to refuse the
    // file they are added to.
    const QByteArray huge(600 * 1024, ' ');

    const Case cases[] = {
        {"shipped copies", {}, {}, shipped, false, false},
        {"recoloured look", recoloured, {}, QColor(QStringLiteral("#fafafa")), true, false},
        {"a colour missing", missingColour, {}, shipped, false, false},
        {"a value that is no colour", notAColour, {}, shipped, false, false},
        {"own rule naming an unknown colour", unknownReference, {}, shipped, false, false},
        {"a colour naming another", aliased, {}, QColor(QStringLiteral("#fafafa")), true, false},
        {"shared rules of the folder", {}, customCommon, shipped, false, true},
        {"shared rules naming an unknown colour", {}, brokenCommon, shipped, false, false},
        {"a file too big", recoloured + huge, {}, shipped, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go first, so that a case without a file does not pick up the one written for
        // the case before it.
        QFile::remove(look);
        QFile::remove(common);
        if (!c.lookFile.isEmpty())
            write(look, c.lookFile);
        if (!c.commonFile.isEmpty())
            write(common, c.commonFile);
        kit::LookSheet sheet;
        ASSERT_TRUE(kit::loadLook(6382, &sheet));
        EXPECT_EQ(sheet.palette.color(QPalette::Window), c.window);
        ASSERT_EQ(sheet.sources.size(), 2);
        // The two sources are compared on their own, because refusing one file must not drag the
        // other along. With broken shared rules in the folder, for example, both flags are false,
        // and with custom shared rules the look still comes from its built-in copy.
        EXPECT_EQ(sheet.sources[0] == common, c.commonFromFolder) << sheet.sources[0].toStdString();
        EXPECT_EQ(sheet.sources[1] == look, c.lookFromFolder) << sheet.sources[1].toStdString();
        EXPECT_FALSE(sheet.styleSheet.contains(QLatin1Char('@')));
        if (c.commonFromFolder) {
            // The shared rules stand at the front of the combined sheet, where rules of the look
            // that follow can override them. The reference @text is already filled in with the
            // colour of the built-in look, although the rule itself comes from the folder.
            EXPECT_TRUE(sheet.styleSheet.startsWith(QLatin1String("QLabel { color: #1b2638; }")));
        }
    }
    kit::LookSheet sheet;
    // Overwrites the oversized file that the last case left behind. The shared file is already
    // gone, since that case had none.
    write(look, aliased);
    ASSERT_TRUE(kit::loadLook(6382, &sheet));
    EXPECT_EQ(sheet.color(kit::LookColor::CaptionEnd), sheet.color(kit::LookColor::Caption));
    EXPECT_FALSE(kit::loadLook(6381, &sheet));
}

// Each look on a window of standard widgets: Qt parses every rule, the window gets the
// palette, and a picture of it is written for a person to judge.
TEST(KitLooksApply, EveryLookStylesAStandardWindow)
{
    // One window goes through all the looks in turn, so this also tests switching from one look to
    // the next on widgets that are already styled.
    std::unique_ptr<QMainWindow> window(sampleWindow());
    window->show();
    for (const kit::LookInfo& info : kit::lookTable()) {
        SCOPED_TRACE(info.caption);
        // A new log for each look, set up before the look is applied. It has to live through the
        // event processing and the grab as well, because Qt may report a bad rule when a widget is
        // first styled or painted and not when the sheet is set.
        WarningLog log;
        ASSERT_TRUE(kit::applyLook(info.id));
        EXPECT_EQ(kit::currentLook(), info.id);
        QCoreApplication::processEvents();
        const QPixmap picture = window->grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(log.styleWarnings().isEmpty()) << log.styleWarnings().join(QLatin1Char('\n')).toStdString();

        const kit::LookSheet& sheet = kit::Looks::instance()->sheet();
        EXPECT_EQ(qApp->styleSheet(), sheet.styleSheet);
        // Widgets without rules of their own paint with the look's palette.
        const QPalette inside = window->centralWidget()->palette();
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Text, QPalette::Highlight})
            EXPECT_EQ(inside.color(role), sheet.palette.color(role)) << role;
        // Takes the part of the file name before the first dot for the names of the pictures. The
        // system look has no file, so it gets a fixed word.
        const QString file = info.file[0] ? QString::fromLatin1(info.file).section(QLatin1Char('.'), 0, 0)
                                          : QStringLiteral("System");
        quoraltest::screenshot(window.get(), QStringLiteral("looks-%1-%2").arg(info.id).arg(file));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
        // popup returns at once, unlike exec, which would wait for the user and stop the test. The
        // menu is hidden again before the next look is applied.
        menu->popup(window->mapToGlobal(QPoint(4, 24)));
        menu->setActiveAction(menu->actions().at(1));
        quoraltest::screenshot(menu, QStringLiteral("looks-%1-%2-menu").arg(info.id).arg(file));
        menu->hide();
    }
}

TEST(KitLooksApply, WindowsAreToldAndTheSignalFollows)
{
    Watcher watcher;
    watcher.show();
    QSignalSpy changed(kit::Looks::instance(), &kit::Looks::lookChanged);
    ASSERT_TRUE(kit::applyLook(6386));
    ASSERT_TRUE(kit::applyLook(6389));
    ASSERT_TRUE(kit::applyLook(6389)); // again: read again and told again
    // Three calls give three signals, although the last one names the look already in use. The
    // event counts below are minimums, since applying the same look again need not make Qt send
    // another change to the window.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0][0].toInt(), 6386);
    EXPECT_EQ(changed[2][0].toInt(), 6389);
    EXPECT_GE(watcher.styleChanges, 2);
    EXPECT_GE(watcher.paletteChanges, 1);
    // These two colours come from the file of look 6389, so an edit there has to be repeated here.
    EXPECT_EQ(watcher.palette().color(QPalette::Window), QColor(QStringLiteral("#2e3034")));
    EXPECT_EQ(kit::lookColor(kit::LookColor::Accent), QColor(QStringLiteral("#5b9bd5")));

    // An id that is no look changes nothing.
    const QString sheet = qApp->styleSheet();
    // 6391 lies just past the last look, and 0 is what currentLook gives before a look has been
    // applied. Both must be refused before anything is touched: signal count, current id and style
    // sheet stay as they were.
    EXPECT_FALSE(kit::applyLook(6391));
    EXPECT_FALSE(kit::applyLook(0));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(kit::currentLook(), 6389);
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

// A window still gives a control colours of its own under every look, and keeps them when
// the look changes (an invalid entry, a read-only list): through a style sheet of the control's
// own, which keeps the look's frame, and through the model's roles for rows. (Under a style
// sheet Qt draws edits from the look and gives viewports the look's palette whenever the look
// changes, so a palette set on them does not last.)
TEST(KitLooksApply, AControlsOwnColoursStillShow)
{
    const QColor warning(QStringLiteral("#ffd7d7"));
    const QColor row(QStringLiteral("#d7f0d7"));
    QLineEdit edit;
    edit.setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(warning.name()));
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), row, Qt::BackgroundRole);
    QTreeView list;
    list.setModel(&model);
    list.setStyleSheet(QStringLiteral("QTreeView { background: %1; }").arg(warning.name()));
    edit.resize(120, 26);
    list.resize(160, 100);
    edit.show();
    list.show();
    // The order goes from a named look to another, then to the system colours and back to a named
    // one, so the control's own colours have to outlast setting a style sheet as well as removing
    // it.
    for (int id : {6382, 6389, 6390, 6386}) {
        ASSERT_TRUE(kit::applyLook(id));
        QCoreApplication::processEvents();
        const QImage editPicture = edit.grab().toImage();
        // The middle of the 120 by 26 field, which is empty, so the pixel shows the background and
        // no text.
        EXPECT_EQ(editPicture.pixelColor(60, 13), warning) << id;
        if (id != 6390) { // the frame of the look, at rest or under the pointer
            // The left edge at half height, which lies on the frame and away from corners that a
            // look may round off.
            const QColor frame = editPicture.pixelColor(0, 13);
            EXPECT_TRUE(frame == kit::lookColor(kit::LookColor::Border) || frame == kit::lookColor(kit::LookColor::HotBorder))
                << id << " " << frame.name().toStdString();
        }
        // The row's rectangle is relative to the viewport, but the picture is of the whole list
        // with header and frame. Without the shift the pixel would be read too high.
        const QRect first = list.visualRect(model.index(0, 0)).translated(list.viewport()->pos());
        const QImage listPicture = list.grab().toImage();
        EXPECT_EQ(listPicture.pixelColor(first.center()), row) << id;
        // Ten pixels above the lower edge, well below the single row, so this is the list's own
        // background and not the colour of the row.
        EXPECT_EQ(listPicture.pixelColor(80, list.height() - 10), warning) << id;
    }
}

TEST(KitLooksApply, SystemColoursBringBackTheStartingStyleAndPalette)
{
    // Run alone, the application is as it started, here under a style other than Fusion; after
    // other tests, the kit remembers how it started.
    const bool fresh = kit::currentLook() == 0;
    if (fresh)
        QApplication::setStyle(QStringLiteral("Windows"));
    const QString startStyle = QApplication::style()->name();
    // After other tests the palette in force may be that of a look, so the starting one is then
    // asked from the kit.
    const QPalette startPalette = fresh ? QApplication::palette() : kit::Looks::instance()->systemPalette();
    // A named look goes first, so that the system colours have a style sheet and a palette to
    // undo.
    ASSERT_TRUE(kit::applyLook(6384));
    ASSERT_TRUE(kit::applyLook(6390));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // While a style sheet is set, Qt wraps the application style in one that has no name, so a
    // name shows that the wrapper is gone.
    EXPECT_FALSE(QApplication::style()->name().isEmpty()) << "still under a style sheet";
    // The name read above is the starting style in a fresh run alone. After other tests it was
    // read under whatever look they left.
    if (fresh) {
        EXPECT_EQ(QApplication::style()->name(), startStyle);
    }
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Highlight,
                      QPalette::Button})
        EXPECT_EQ(QApplication::palette().color(role), startPalette.color(role)) << role;
    // The kit colours follow the palette.
    EXPECT_EQ(kit::lookColor(kit::LookColor::Accent), startPalette.color(QPalette::Highlight));
    EXPECT_EQ(kit::lookColor(kit::LookColor::HeaderText), startPalette.color(QPalette::ButtonText));
    // The system palette has no role for these two colours, so the kit has to work them out, and
    // the result must be readable with the palette of the machine the test runs on.
    EXPECT_GE(contrast(kit::lookColor(kit::LookColor::HotText), kit::lookColor(kit::LookColor::Hot)), 4.5);
}

TEST(KitLooksControlTheme, PaintThemeNumbersSelectAControlTheme)
{
    // Pairs of a paint theme number and the control theme expected for it. 0 and 3 give 3, 1 gives
    // 4, and the other numbers give 5, including -1 and 99, which lie outside the range.
    const int cases[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 3}, {4, 5}, {5, 5}, {6, 5}, {-1, 5}, {99, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(kit::controlThemeFor(c[0]), c[1]) << c[0];
    EXPECT_EQ(kit::controlThemeFor(kit::kDefaultPaintTheme), kit::kControlThemeModern);
}

// A frame gives its windows a control theme: every one of them is told, later ones inherit
// it, windows elsewhere keep theirs, and the caption strips change their drawing.
TEST(KitLooksControlTheme, AFrameThemesEveryWindowUnderIt)
{
    ASSERT_TRUE(kit::applyLook(6382));
    QWidget frame, elsewhere;
    auto* layout = new QVBoxLayout(&frame);
    auto* caption = new QLabel(QStringLiteral("Banco de dados"));
    caption->setProperty("kitRole", "caption");
    caption->setFixedSize(200, 24);
    layout->addWidget(caption);
    auto* inner = new QWidget;
    layout->addWidget(inner);
    auto* watcher = new Watcher;
    watcher->setParent(inner);
    frame.show();
    QCoreApplication::processEvents();
    // Taken before a theme is set. The flat caption must differ from this colour, and going back
    // to the default theme must bring it back.
    const QColor gradientMiddle = caption->grab().toImage().pixelColor(3, 12);

    QSignalSpy told(kit::Looks::instance(), &kit::Looks::controlThemeChanged);
    // Showing the frame may already have sent style changes, so the later check compares with this
    // count and not with 0.
    const int before = watcher->styleChanges;
    kit::setControlTheme(&frame, kit::controlThemeFor(0));
    // One signal for the whole frame, however many windows it holds. It carries the frame and the
    // theme number, so a listener has to find out itself whether its window lies under that frame.
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].value<QWidget*>(), &frame);
    EXPECT_EQ(told[0][1].toInt(), 3);
    EXPECT_GT(watcher->styleChanges, before);
    EXPECT_EQ(kit::controlTheme(watcher), 3);
    // Made after the theme was set, so nobody could have told it. The answer has to come from the
    // windows above it.
    auto* later = new QWidget(inner);
    EXPECT_EQ(kit::controlTheme(later), 3);
    EXPECT_EQ(kit::controlTheme(&elsewhere), 5);
    EXPECT_EQ(kit::controlTheme(nullptr), 5);

    // Classic captions are flat in the button colour.
    QCoreApplication::processEvents();
    const QColor classic = caption->grab().toImage().pixelColor(3, 12);
    EXPECT_EQ(classic, kit::Looks::instance()->sheet().palette.color(QPalette::Button));
    EXPECT_NE(classic, gradientMiddle);

    kit::setControlTheme(&frame, 42); // no such theme: the default
    EXPECT_EQ(kit::controlTheme(watcher), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->grab().toImage().pixelColor(3, 12), gradientMiddle);
}


// The calendar of a date field, opened as the user opens it, under every look: the pt_BR day
// names show whole (not "do…"), every week shows its full height, and the longest month name
// fits its button.
TEST(KitLooksApply, CalendarsShowTheirNamesWholeUnderEveryLook)
{
    for (const kit::LookInfo& info : kit::lookTable()) {
        SCOPED_TRACE(info.caption);
        ASSERT_TRUE(kit::applyLook(info.id));
        kit::DateEdit edit;
        edit.SetValue(QDateTime(QDate(2024, 9, 15), QTime(0, 0))); // "setembro", six weeks
        edit.resize(120, 24);
        edit.show();
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_F4);
        QCoreApplication::processEvents();
        QCalendarWidget* calendar = edit.calendarWidget();
        ASSERT_TRUE(calendar->isVisible());
        auto* view = calendar->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        // Qt's item drawing leaves the focus margin plus one pixel free on both sides of a text.
        // With a margin of 2 that makes 2 * (2 + 1) = 6 pixels that the name cannot use.
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            // Row 0 of the calendar's table holds the day names, and the weeks follow below it.
            const QModelIndex day = model->index(0, c);
            const QVariant font = day.data(Qt::FontRole);
            // The names may have a font of their own, a bold one for example, which is wider.
            // Measuring with the font of the view would then miss a name that is cut off.
            const QFontMetrics fm(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
            const QString name = day.data().toString();
            // The delegate lays the text out with fractional advances: at an exact fit it elides.
            EXPECT_LT(fm.horizontalAdvance(name) + margin, view->columnWidth(c)) << name.toStdString();
        }
        int rows = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            rows += view->rowHeight(r);
        // The sum includes the row of day names. If it were larger than the viewport, the last
        // week would be cut off.
        EXPECT_LE(rows, view->viewport()->height());
        // The button is not part of the public interface of the calendar, so it is found by the
        // object name that Qt gives it.
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), QStringLiteral("setembro"));
        EXPECT_LE(month->fontMetrics().horizontalAdvance(month->text()), month->contentsRect().width());
        quoraltest::screenshot(calendar->window(), QStringLiteral("calendar-%1").arg(info.id));
        // The calendar is a window of its own, so it is closed before the field goes out of scope
        // and the next look is applied.
        calendar->window()->hide();
    }
}
