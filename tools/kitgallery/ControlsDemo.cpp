// The edits and small controls of the kit: number, currency, masked and date edits, buttons and
// links, the edit list box, photos, markup, sheet tabs, the folder browser and the dialogs.
#include "Demos.h"

#include "widgets/BrowseEdit.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/EditListBox.h"
#include "widgets/FileList.h"
#include "widgets/FolderTree.h"
#include "widgets/HyperLink.h"
#include "widgets/IconButton.h"
#include "widgets/MarkupComboBox.h"
#include "widgets/MarkupLabel.h"
#include "widgets/MaskEdit.h"
#include "widgets/NumberEdit.h"
#include "widgets/PathButtons.h"
#include "widgets/PhotoButton.h"
#include "widgets/ResizeDialog.h"
#include "widgets/SheetTabs.h"
#include "widgets/StepButtons.h"
#include "widgets/TaskDialog.h"
#include "widgets/TipOfTheDay.h"

#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Pictures in place of property photos, made once per run.
QString samplePhoto(int n)
{
    // Being static, the folder lasts until the program ends and is then deleted with its pictures.
    // Paths returned from here must not be kept beyond that.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("foto%1.jpg").arg(n));
    if (!QFile::exists(path)) {
        // Odd numbers give a landscape picture and even ones a portrait, so the photo buttons get
        // both shapes to fit.
        const QSize size = n % 2 ? QSize(1200, 900) : QSize(900, 1200);
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(110, 170, 230));
        sky.setColorAt(1, QColor(220, 235, 250));
        p.fillRect(image.rect(), sky);
        p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), QColor(90, 150, 70));
        // The wall colour depends on n and stays valid for 0 to 6 only; at 7 the red part would be
        // -10 and the green 260. The page uses 1 to 3.
        p.setBrush(QColor(200 - n * 30, 120 + n * 20, 90));
        p.setPen(Qt::NoPen);
        // The wall reaches 20 pixels below the horizon and is painted after the ground, so the
        // house stands on the grass. In a picture 900 high the ground starts at 600 and the wall
        // ends at 620.
        p.drawRect(QRect(size.width() / 4, size.height() / 3, size.width() / 2, size.height() / 3 + 20));
        p.setBrush(QColor(150, 60, 50));
        // The roof rests on the top of the wall and overhangs it: its base runs from a fifth to
        // four fifths of the width, the wall from a quarter to three quarters.
        p.drawPolygon(QPolygon({QPoint(size.width() / 5, size.height() / 3), QPoint(size.width() / 2, size.height() / 6),
                                QPoint(size.width() * 4 / 5, size.height() / 3)}));
        // The painter must release the image before it is saved.
        p.end();
        image.save(path, "JPEG", 85);
    }
    return path;
}

// Builds one row of the correlation list as markup: the number at the right of a narrow column,
// then r1 in a green box and r2 in a blue one, the colours that the label above the list explains.
QString modelEntry(int n, double r1, double r2)
{
    // Filled in two steps: the first arg replaces %1 with the number, the second replaces %2 and
    // %3 together. The Brazilian locale writes 0.9731 as 0,9731 whatever the system's language.
    return QStringLiteral("<Grid><Grid.ColumnDefinitions><ColumnDefinition MinWidth='20'/>"
                          "<ColumnDefinition MinWidth='80'/><ColumnDefinition MinWidth='80'/></Grid.ColumnDefinitions>"
                          "<TextBlock Grid.Column='0' TextAlignment='Right' Margin='0,0,4,0'>%1</TextBlock>"
                          "<Border Grid.Column='1' BorderBrush='Green' BorderThickness='1' Margin='1'>"
                          "<TextBlock TextAlignment='Center' Foreground='Green'>%2</TextBlock></Border>"
                          "<Border Grid.Column='2' BorderBrush='Blue' BorderThickness='1' Margin='1'>"
                          "<TextBlock TextAlignment='Center' Foreground='Blue'>%3</TextBlock></Border></Grid>")
        .arg(n)
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(r1, 'f', 4),
             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(r2, 'f', 4));
}

QWidget* editsPage()
{
    // Widgets here are made without a parent; the layouts they are added to hand them to the page
    // or its group boxes, which then delete them. The page itself belongs to whoever receives it.
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QGroupBox(QStringLiteral("Edições"));
    auto* form = new QFormLayout(left);
    auto* area = new kit::NumberEdit(9, 2, false);
    area->SetValue(1234.56);
    auto* vagas = new kit::NumberEdit(5, 0, false);
    vagas->SetColumnType(kit::NumberEdit::Int16);
    vagas->SetValue(2);
    auto* valor = new kit::CurrencyEdit(15, 2);
    valor->SetValue(850000);
    auto* cep = new kit::MaskEdit;
    // Mask and blank template have the same length and the same separators in the same places, so
    // a change to one needs the same change in the other. The text is given as bare digits:
    // 01310100 corresponds to 01.310-100 in this mask.
    cep->SetEditMask(QStringLiteral("00.000-000"), QStringLiteral("__.___-___"), QStringLiteral("00.000-000"));
    cep->SetMaskedText(QStringLiteral("01310100"));
    auto* cnpj = new kit::MaskEdit;
    cnpj->SetEditMask(QStringLiteral("00.000.000/0000-00"), QStringLiteral("__.___.___/____-__"));
    cnpj->SetMaskedText(QStringLiteral("12345678000190"));
    auto* cpf = new kit::MaskEdit;
    // This edit gets a mask but no text, so the page also shows a masked edit that nobody has
    // filled in.
    cpf->SetEditMask(QStringLiteral("000.000.000/00"), QStringLiteral("___.___.___/__"));
    auto* evento = new kit::DateEdit;
    evento->SetValue(QDateTime(QDate(2024, 3, 15), QTime(14, 30)));
    auto* contrato = new kit::DateEdit;
    // The edit is made nullable before it receives a null QDateTime, so this row shows a date that
    // is not set, next to the filled one above.
    contrato->SetNullable(true);
    contrato->SetValue(QDateTime());
    form->addRow(QStringLiteral("Área (m²)"), area);
    form->addRow(QStringLiteral("Vagas de garagem"), vagas);
    form->addRow(QStringLiteral("Valor da avaliação (R$)"), valor);
    form->addRow(QStringLiteral("CEP"), cep);
    form->addRow(QStringLiteral("CNPJ"), cnpj);
    form->addRow(QStringLiteral("CPF do profissional"), cpf);
    form->addRow(QStringLiteral("Data do evento"), evento);
    form->addRow(QStringLiteral("Data do contrato"), contrato);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(left);
    // The stretch takes the spare height, so the group keeps its own size at the top instead of
    // spreading its rows.
    leftColumn->addStretch(1);
    columns->addLayout(leftColumn, 1);

    auto* right = new QGroupBox(QStringLiteral("Botões, links e pastas"));
    auto* box = new QVBoxLayout(right);
    auto* site = new kit::HyperLink(QStringLiteral("www.quoral.com.br"));
    site->SetURL(QStringLiteral("https://www.quoral.com.br"));
    auto* mail = new kit::HyperLink(QStringLiteral("suporte@quoral.com.br"));
    mail->SetURL(QStringLiteral("mailto:suporte@quoral.com.br"));
    box->addWidget(site);
    box->addWidget(mail);
    box->addWidget(new QLabel(QStringLiteral("Indique a pasta onde será armazenado o Banco de Dados")));
    auto* dados = new kit::BrowseEdit;
    // Just a text to fill the edit: nothing here creates the folder or checks that it exists.
    dados->setText(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                            + QStringLiteral("/Quoral/Dados")));
    box->addWidget(dados);
    auto* stepRow = new QHBoxLayout;
    auto* steps = new kit::StepButtons;
    // Positions 0 to 9 match the ten names in variaveis, so the range and the list must change
    // together.
    steps->SetRange(0, 9);
    // The text for position 0 is written by hand, because the connection below updates the label
    // only when posChanged is emitted.
    auto* stepLabel = new QLabel(QStringLiteral("x = Área"));
    const QStringList variaveis = {QStringLiteral("Área"),   QStringLiteral("Vagas"),  QStringLiteral("Andar"),
                                   QStringLiteral("Idade"),  QStringLiteral("Padrão"), QStringLiteral("Bairro"),
                                   QStringLiteral("Frente"), QStringLiteral("Fundos"), QStringLiteral("Testada"),
                                   QStringLiteral("Valor")};
    // The list is captured by copy because the lambda outlives this function. The label is also
    // the context object, so the connection ends with it. For a position outside the list, value()
    // gives an empty string instead of failing.
    QObject::connect(steps, &kit::StepButtons::posChanged, stepLabel,
                     [stepLabel, variaveis](int pos) { stepLabel->setText(QStringLiteral("x = ") + variaveis.value(pos)); });
    stepRow->addWidget(stepLabel);
    stepRow->addWidget(steps);
    stepRow->addStretch(1);
    box->addLayout(stepRow);
    auto* list = new kit::EditListBox;
    list->SetCaption(QStringLiteral(" Selecione os Bairros:"));
    list->SetStandardButtons();
    for (const char* b : {"Centro", "Vila Nova", "Jardim das Flores"})
        list->AddItem(QString::fromUtf8(b));
    // The list has the only stretch in this column, so it takes the height that the other rows
    // leave free.
    box->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* aplicar = new kit::IconButton(QStringLiteral("Aplicar"));
    aplicar->SetIcon(6007, true);
    auto* fechar = new kit::IconButton(QStringLiteral("Fechar"));
    fechar->SetIcon(310, true);
    buttons->addWidget(aplicar);
    buttons->addWidget(fechar);
    box->addLayout(buttons);
    columns->addWidget(right, 1);
    return page;
}

QWidget* photosPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral(" Relatório fotográfico (até quatro fotos do imóvel)"));
    auto* row = new QHBoxLayout(group);
    for (int i = 1; i <= 4; ++i) {
        auto* photo = new kit::PhotoButton;
        // Positions 1 to 3 get a picture and position 4 an empty path, which shows the button
        // without a photo.
        photo->SetPhotoPath(i < 4 ? samplePhoto(i) : QString());
        photo->setToolTip(QStringLiteral("Foto na posição %1").arg(i));
        row->addWidget(photo);
    }
    layout->addWidget(group, 1);
    auto* markup = new QGroupBox(QStringLiteral("Marcação"));
    auto* m = new QVBoxLayout(markup);
    m->addWidget(new kit::MarkupLabel(QStringLiteral(
        "<Border><TextBlock TextAlignment='Left' VerticalAlignment='Center' TextWrapping='Wrap' Foreground='Red'>"
        "A variável Distância ao centro é constante!</TextBlock></Border>")));
    m->addWidget(new kit::MarkupLabel(QStringLiteral(
        "<TextBlock>Correlação da <Bold>regressão</Bold> em <Run Foreground='Green'>verde</Run>, da "
        "<Bold>estimativa</Bold> em <Run Foreground='Blue'>azul</Run>.</TextBlock>")));
    auto* combo = new kit::MarkupComboBox;
    // The number shown counts from 1 while the value stored with the item counts from 0. Both
    // coefficients fall from row to row, and the sixth entry reads 0,9156 and 0,9140.
    for (int a = 0; a < 6; ++a)
        combo->AddItem(modelEntry(a + 1, 0.9731 - a * 0.0115, 0.9650 - a * 0.0102), a);
    // Done after the loop, since there has to be an entry before it can be selected.
    combo->SetCurSel(0);
    auto* comboRow = new QHBoxLayout;
    comboRow->addWidget(new QLabel(QStringLiteral("Correlação")));
    comboRow->addWidget(combo, 1);
    m->addLayout(comboRow);
    layout->addWidget(markup);
    return page;
}

QWidget* sheetsPage()
{
    auto* tabs = new kit::SheetTabs;
    // The names are narrow strings with accents, so they are decoded with fromUtf8 when the tabs
    // are added; this source must stay in UTF-8.
    const char* names[] = {"Amostra", "Projeções"};
    for (int t = 0; t < 2; ++t) {
        // The first sheet has 40 rows, enough to need scrolling at usual window heights, and the
        // second has 6.
        auto* grid = new QTableWidget(t == 0 ? 40 : 6, 4);
        grid->setHorizontalHeaderLabels({QStringLiteral("Área (m²)"), QStringLiteral("Vagas"), QStringLiteral("Bairro"),
                                         QStringLiteral("Valor (R$)")});
        const char* bairros[] = {"Centro", "Vila Nova", "Jardim das Flores", "Boa Vista"};
        for (int r = 0; r < grid->rowCount(); ++r) {
            // Sample values come from the row number: the area starts at 60 and grows by 7, up to
            // 333 in row 39, the parking spaces cycle through 1 to 3 and the four districts
            // repeat.
            grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral("%1,00").arg(60 + r * 7)));
            grid->setItem(r, 1, new QTableWidgetItem(QString::number(1 + r % 3)));
            grid->setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(bairros[r % 4])));
            // The second sheet leaves its values blank, but each cell still gets an item, so
            // item(r, 3) is not null there.
            grid->setItem(r, 3, new QTableWidgetItem(t == 0 ? QStringLiteral("%1.000,00").arg(300 + r * 25) : QString()));
        }
        tabs->AddItem(QString::fromUtf8(names[t]), grid);
    }
    return tabs;
}

QWidget* foldersPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Selecione a pasta de trabalho abaixo:")));
    auto* path = new kit::PathButtons;
    layout->addWidget(path);
    auto* tree = new kit::FolderTree;
    layout->addWidget(tree, 1);
    layout->addWidget(new QLabel(QStringLiteral("Selecione as planilhas que deseja importar:")));
    auto* list = new kit::FileList;
    list->setColumnWidth(0, 200);
    layout->addWidget(list, 1);
    // The tree and the path buttons share one list. Both are linked to it before the first folder
    // is displayed, so neither is missing when the home folder comes up.
    tree->SetRelatedList(list);
    path->SetRelatedList(list);
    list->DisplayFolder(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    return page;
}

// The companies editor's frame, to show the dialog with its own bars.
class EditorDemo : public kit::ResizeDialog {
public:
    // The contents are children of body(), not of the dialog, which keeps them apart from the tool
    // bar and the status bar that are created first.
    EditorDemo()
    {
        setWindowTitle(QStringLiteral("Tabelas de Profissionais e Empresas"));
        AddToolBar(QStringLiteral("Padrão"), {32573, 32572, 32574, 32575, 0, 32616, 32618, 32617});
        CreateStatusBar({0});
        auto* grid = new QTableWidget(6, 5, body());
        grid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("CNPJ"), QStringLiteral("Nome Fantasia"),
                                         QStringLiteral("Razão Social"), QStringLiteral("CREA da Empresa")});
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("12.345.678/0001-90")));
        grid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Avalia Imóveis")));
        grid->setItem(0, 3, new QTableWidgetItem(QStringLiteral("Avalia Imóveis Ltda.")));
        grid->setGeometry(10, 5, 600, 260);
        auto* label = new QLabel(QStringLiteral("Selecione a tabela:"), body());
        label->setGeometry(16, 280, 200, 20);
        auto* close = new kit::IconButton(QStringLiteral("Fechar"), body());
        close->setGeometry(500, 275, 110, 30);
        // Passing this as the context ties the connection to the dialog. EndDialog(1) closes it
        // with 1 as its result, which the gallery does not use.
        connect(close, &QPushButton::clicked, this, [this] { EndDialog(1); });
        // The positions above are worked out for this size: the table and the button both end at x
        // = 610, 10 short of the width, and the button ends at y = 305, 10 short of the height.
        // Moving one of them means checking this size too.
        SetBodySize(QSize(620, 315));
        // The two corners say where the widget's top left and bottom right are tied. The table
        // grows in both directions, the label follows the bottom edge and widens, and the button
        // keeps its size and moves with the corner.
        SetResize(grid, TopLeft, BottomRight);
        SetResize(label, BottomLeft, BottomRight);
        SetResize(close, BottomRight, BottomRight);
    }
};

QWidget* dialogsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* task = new QPushButton(QStringLiteral("Excluir foto..."));
    // The dialog lives on the stack of the click handler, so each click starts with a fresh one
    // and nothing chosen earlier remains. The result of DoModal() is dropped: the texts speak of
    // deleting a photo, but the demo deletes nothing.
    QObject::connect(task, &QPushButton::clicked, page, [] {
        kit::TaskDialog dlg;
        dlg.SetWindowTitle(QStringLiteral("Selecione a opção desejada"));
        dlg.SetMainInstruction(QStringLiteral("Escolha uma das opções abaixo:"));
        dlg.SetMainIcon(kit::TaskDialog::Information);
        dlg.SetFooterIcon(kit::TaskDialog::Information);
        dlg.SetFooter(QStringLiteral("Você pode excluir a foto da pasta do Quoral ou apenas a referência a esta foto no "
                                     "banco de dados.\n\nEvite excluir fotos que podem ter sido compartilhadas."));
        // Button ids run from 10000 to 10003 while the positions shown run from 1 to 4.
        for (int i = 0; i < 4; ++i)
            dlg.AddRadioButton(QStringLiteral("Foto na posição %1").arg(i + 1), 10000 + i);
        dlg.SetVerificationText(QStringLiteral("Excluir a foto da pasta do Quoral"));
        dlg.SetCommonButtons(kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton);
        dlg.DoModal();
    });
    auto* tip = new QPushButton(QStringLiteral("Dica do dia..."));
    QObject::connect(tip, &QPushButton::clicked, page, [] {
        kit::TipOfTheDay dlg;
        // One tip is written in markup and the other as plain text, to show both kinds in the same
        // dialog with markup enabled.
        dlg.SetTips({QStringLiteral("<TextBlock>Use o <Bold>filtro</Bold> do painel <Run Foreground='Blue'>Consulta "
                                    "Tabela de dados</Run> para listar só os imóveis de um bairro.</TextBlock>"),
                     QStringLiteral("Clique duas vezes em um imóvel da lista para abrir a sua ficha.")});
        dlg.EnableMarkup(true);
        dlg.DoModal();
    });
    auto* editor = new QPushButton(QStringLiteral("Tabelas de Profissionais e Empresas..."));
    QObject::connect(editor, &QPushButton::clicked, page, [] {
        EditorDemo dlg;
        dlg.DoModal();
    });
    for (QPushButton* b : {task, tip, editor}) {
        // With a Maximum width a button does not grow beyond its size hint, so the three stay as
        // wide as their captions instead of filling the page.
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return page;
}

QWidget* makePage()
{
    // The five pages are built at once, when the gallery asks for this demo, so the sample photos
    // are also drawn at that moment. addTab makes the tab widget the owner of each page, and the
    // caller owns the tab widget.
    auto* tabs = new QTabWidget;
    tabs->addTab(editsPage(), QStringLiteral("Edições e botões"));
    tabs->addTab(photosPage(), QStringLiteral("Fotos e marcação"));
    tabs->addTab(sheetsPage(), QStringLiteral("Abas de planilha"));
    tabs->addTab(foldersPage(), QStringLiteral("Pastas"));
    tabs->addTab(dialogsPage(), QStringLiteral("Diálogos"));
    return tabs;
}

// Registration happens while this object is constructed, before main. demos() creates its list on
// first use, so the order in which the source files are initialised affects the order of the pages
// but not whether the list exists.
kitgallery::Demo demo(QStringLiteral("Edições e controles"), makePage);

} // namespace
