// The main window in small: the ribbon with the system button, the quick-access bar and five
// tabs (database, editing with its font gallery, colour and table popups, view with the window
// list, tables and the fitting tools), two windows in the MDI area and the status bar. Alt or
// F10 shows the key tips; a narrow window folds the groups.
#include "Demos.h"

#include "widgets/ColorPopup.h"
#include "widgets/CommandBars.h"
#include "widgets/ControlCombo.h"
#include "widgets/Gallery.h"
#include "widgets/GalleryControl.h"
#include "widgets/ImageManager.h"
#include "widgets/QuickAccess.h"
#include "widgets/RibbonBar.h"
#include "widgets/StatusBar.h"

#include "framework/Application.h"
#include "framework/Colors.h"
#include "framework/Ids.h"
#include "framework/StringTable.h"

#include <QFontDatabase>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPainter>
#include <QTableWidget>
#include <QTextEdit>

namespace {

void registerStrings()
{
    fw::AddStrings({
        {3511, "&Banco de dados"}, {407, "&Editar"}, {3522, "E&xibir"}, {409, "Tabelas"}, {408, "&Ferramentas"},
        {439, "Banco de Dados"}, {57607, "Imprime a tabela selecinada\nImprimir"},
        {57600, "Cria um novo banco de dados\nNovo"}, {32641, "Concectar a Banco de Dados do Quoral ..."},
        {32642, "Concetar Quoral Web"}, {32547, "Propriedades Banco de Dados\nPropriedades"},
        {57606, "Altera a impressora e as opções de impressão\nConfigurar impressora"},
        {57609, "Exibir página inteira\nVisualizar ficha dados"},
        {32643, "Visualizar Impressão Laudo de Avaliação\nVisualizar laudo avaliação"},
        {3554, "Área de Transferência"}, {57637, "Cola o conteúdo da Área de Transferência\nColar"},
        {57639, "Colar Especial\nColar Especial"}, {57635, "Recorta a seleção para a Área de Transferência\nRecortar"},
        {57634, "Copia a seleção para a Área de Trabalho\nCopiar"}, {383, "Copia a formatação\nPincel"},
        {3555, "Fonte"}, {6368, "Fonte do texto\nFonte"}, {6369, "Tamanho da fonte\nTamanho"},
        {2042, "Aumenta a fonte\nAumentar fonte"}, {2044, "Reduz a fonte\nReduzir fonte"},
        {6377, "Limpa a formatação\nLimpar formatação"}, {34000, "Negrito\nNegrito"}, {34001, "Itálico\nItálico"},
        {34005, "Sublinhado\nSublinhado"}, {34002, "Tachado\nTachado"}, {34003, "Subscrito\nSubscrito"},
        {34004, "Sobrescrito\nSobrescrito"}, {6381, "Cor de realce do texto\nRealce"},
        {6370, "Cor da fonte\nCor da fonte"}, {9948, "Volta à cor automática\nAutomática"},
        {500, "Cor de fundo\nCor de fundo"}, {32844, "Sem cor\nSem cor"},
        {3539, "Tabelas"}, {6374, "Inserir Tabela\nInserir Tabela"}, {53694, "Insere uma nova tabela\nNova tabela"},
        {3556, "Localizar"}, {57636, "Localizar Texto Especificado\nLocalizar"}, {6017, "\n&Ir para"},
        {57641, "Trocar texto específico por outro texto\nTrocar"},
        {3533, "Modos de Exibição"}, {387, "Exibir Normal\nNormal"}, {389, "Exibir Tela Cheia\nTela Cheia"},
        {3552, "Mostrar"}, {59393, "Mostra ou oculta a barra de status\nBarra de status"},
        {32605, "Exibe ou oculta Visualização\nVisualizar Imagem"}, {3536, "Janela"},
        {57648, "Abre uma nova janela para o documento\nNova Janela"},
        {57649, "Organizar os ícones na parte inferior da janela\nOrganizar Ícones"}, {392, "\n&Trocar as janelas"},
        {434, "Tabela de dados"}, {233, "Edita a tabela de dados\nEditar"}, {34096, "Excluir dados\nExcluir dados"},
        {441, "Excluir Duplicados"}, {32623, "Filtrar dados\nFiltrar dados"}, {420, "Tabelas Auxiliares"},
        {330, "Informações sobre as empresas cadastradas\nEmpresas"},
        {333, "Identificação dos profissionais de cada empresa cadastrada\nProfissionais"},
        {418, "Regressão Linear"}, {34209, "Calcular a equação de regressão\nCalcular"},
        {34216, "Escolha do melhor modelo\nModelos"}, {34213, "Equação de regressão\nEquação"},
        {34210, "Resíduos das variáveis\nResíduos"}, {34204, "Análise de Aderência\nAderência"},
        {34211, "Projetar valores\nProjetar"}, {34214, "Correlações entre variáveis\nCorrelações"},
        {438, "DEA"}, {34205, "Calcular a Envoltória de Dados\nCalcular"},
        {3528, "Clique aqui para exibir as opções do Quoral\n&Início"}, {293, "Opções"},
        {57664, "Exibe informações do programa\nSobre"}, {57603, "Salva o documento ativo\nSalvar"},
        {57643, "Desfaz a última ação\nDesfazer"}, {57601, "Abrir modelo existente\nAbrir"},
        {57604, "Salva o documento ativo com outro nome\nSalvar Como"}, {57665, "Sai do programa\nSair"},
        {32900, "Padrão do Sistema"}, {32901, "Normal"}, {32902, "Grande"}, {32903, "Extra Grande"},
    });
}

// A colour of the font-colour gallery: its id is the colour.
class Swatch : public kit::GalleryItem {
public:
    Swatch(fw::ColorRef colour, const QString& name) : kit::GalleryItem(int(colour), name) {}
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState& s) override
    {
        const QRect fill = r.adjusted(2, 2, -2, -2);
        p->fillRect(fill, fw::fromColorRef(fw::ColorRef(id())));
        p->setPen(s.selected || s.checked ? g->palette().color(QPalette::Highlight) : g->palette().color(QPalette::Mid));
        p->drawRect(fill.adjusted(0, 0, -1, -1));
    }
};

// A cell of the insert-table grid, lit up to the hot cell.
class TableCell : public kit::GalleryItem {
public:
    using kit::GalleryItem::GalleryItem;
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState&) override
    {
        const int n = qMax(1, g->itemsRect().width() / g->items()->itemSize().width());
        const int hot = g->selectedItem();
        const bool lit = hot > 0 && (index() - 1) / n <= (hot - 1) / n && (index() - 1) % n <= (hot - 1) % n;
        const QRect cell = r.adjusted(1, 1, -2, -2);
        p->fillRect(cell, g->palette().color(QPalette::Base));
        p->setPen(lit ? g->palette().color(QPalette::Highlight) : g->palette().color(QPalette::Mid));
        p->drawRect(cell);
    }
};

void createGalleries(kit::CommandBars* bars)
{
    kit::GalleryItems* sizes = kit::GalleryItems::CreateItems(bars, 6372);
    sizes->setItemSize(QSize(0, 17));
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        sizes->addItem(0, QString::fromLatin1(s));

    kit::GalleryItems* faces = kit::GalleryItems::CreateItems(bars, 6373);
    faces->setItemSize(QSize(0, 26));
    faces->addLabel(QStringLiteral("Fontes usadas recentemente"));
    faces->addLabel(QStringLiteral("Todas as fontes"));
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < families.size() && i < 40; ++i)
        faces->addItem(0, families[i]);

    kit::GalleryItems* colours = kit::GalleryItems::CreateItems(bars, 6024);
    colours->setItemSize(QSize(17, 17));
    colours->addLabel(QStringLiteral("Cores do tema"));
    const fw::ColorRef theme[10] = {0xFFFFFF, 0x000000, 0xE1ECEE, 0x7D491F, 0xBD814F,
                                    0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7};
    for (int row = 0; row < 4; ++row)
        for (fw::ColorRef c : theme) {
            QColor colour = fw::fromColorRef(c);
            colour = row == 0 ? colour : colour.lighter(100 + 25 * row);
            colours->addItem(new Swatch(fw::toColorRef(colour), colour.name()));
        }
    colours->addLabel(QStringLiteral("Cores padrão"));
    for (fw::ColorRef c : {0x0000C0u, 0x0000FFu, 0x00C0FFu, 0x00FFFFu, 0x50D092u, 0x50B000u, 0xF0B000u, 0xC07000u,
                           0x602000u, 0xA03070u})
        colours->addItem(new Swatch(c, fw::fromColorRef(c).name()));

    kit::GalleryItems* table = kit::GalleryItems::CreateItems(bars, 6374);
    table->setItemSize(QSize(19, 19));
    table->addLabel(QStringLiteral("Inserir Tabela"));
    for (int i = 0; i < 80; ++i)
        table->addItem(new TableCell(i));
}

std::vector<kit::RibbonTabDef> tabs()
{
    using namespace kit;
    GalleryDef faces;
    faces.id = 6373;
    faces.width = 290;
    faces.height = 420;
    faces.labels = true;
    faces.resizable = true;
    GalleryDef sizes;
    sizes.id = 6372;
    sizes.width = 42;
    sizes.height = 272;
    sizes.resizable = true;
    GalleryDef colours;
    colours.id = 6024;
    colours.width = 171;
    colours.labels = true;
    colours.scrollBar = false;
    GalleryDef table;
    table.id = 6374;
    table.width = 190;
    table.labels = true;
    table.scrollBar = false;
    return {
        {3511,
         {{439, {button(57600), button(32641), button(32642), button(32547)}},
          {57607, {button(57606), button(57607), button(57609), button(32643)}}}},
        {407,
         {{3554, {split(57637, {{57637}, {57639}}).keys("V"), button(57635).keys("X"), button(57634), button(383)},
           GroupCentered},
          {3555,
           {combo(6368, 130, faces).withFlags(ComboAutoComplete), combo(6369, 45, sizes), button(2042).group(),
            button(2044), button(6377).group(), button(34000).group(), button(34001), split(34005, {}),
            button(34002).group(), button(34003), button(34004), popupColor(6381, {{500}, {32844}}).group(),
            popupColor(6370, {{9948}, menuGallery(colours)})},
           GroupGrouped},
          {3539, {buttonPopup(6374, {{53694}, menuGallery(table)})}, GroupCentered},
          {3556, {split(57636, {{57636}, {6017}}), button(57641)}}}},
        {3522,
         {{3533, {button(387), button(57609), button(389)}},
          {3552, {check(59393), check(32605)}},
          {3536, {button(57648), button(57649), popup(392, {menuWindowList()})}}}},
        {409,
         {{434, {button(233), split(34096, {{34096}, {441}}), button(32623)}},
          {420, {button(330), button(333)}}}},
        {408,
         {{418, {button(34209), button(34216), button(34213), button(34210), button(34204), button(34211), button(34214)}},
          {438, {button(34205), button(34216), button(34211), button(34210)}}}},
    };
}

QWidget* makeWindow()
{
    registerStrings();
    auto* window = new QMainWindow;
    auto* bars = new kit::CommandBars(window);
    kit::ImageManager* images = bars->GetImageManager();
    images->SetIcons(384, {57600, 57637, 57636, 57606, 57607, 57609, 387, 389, 57648, 57649, 392, 34205, 34209, 233,
                           34096, 6374, 32643, 330, 333, 32641, 32623, 32547, 32642},
                     QSize(32, 32));
    images->SetIcons(262, {34209, 34216, 34211, 34213, 34210, 34214, 34204}, QSize(16, 16));
    createGalleries(bars);

    kit::RibbonBar* ribbon = bars->AddRibbonBar(QStringLiteral("Faixa de Opções"));
    ribbon->AddSystemButton(3528, {{57600, QStringLiteral("&Novo...\tCtrl+N")}, {57601, QStringLiteral("&Abrir...\tCtrl+A")},
                                   kit::menuSeparator(), {57603, QStringLiteral("Salvar\tCtrl+S")},
                                   {57604, QStringLiteral("Salvar Como...")}, kit::menuSeparator(),
                                   {57607, QStringLiteral("&Imprimir")}, kit::menuSeparator(),
                                   kit::menuRecentFiles(32881, QStringLiteral("Arquivos recentes")),
                                   kit::menuSeparator(), {57665, QStringLiteral("Sai&r")}});
    ribbon->addTabs(tabs());
    ribbon->addTabRowPopup(293, {kit::submenu(QStringLiteral("Fonte"), {{32900}, kit::menuSeparator(), {32901}, {32902}, {32903}})});
    ribbon->addTabRowButton(57664);
    ribbon->quickAccess()->setDefaultCommands({57603, 57643, 57607});

    auto* area = new QMdiArea;
    area->setViewMode(QMdiArea::SubWindowView);
    window->setCentralWidget(area);
    bars->setMdiArea(area);
    auto* records = new QTableWidget(12, 4);
    records->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Bairro"), QStringLiteral("Área (m²)"),
                                        QStringLiteral("Preço total (R$)")});
    const char* bairros[] = {"Boa Viagem", "Espinheiro", "Graças", "Casa Forte"};
    for (int r = 0; r < 12; ++r) {
        records->setItem(r, 0, new QTableWidgetItem(QString::number(1201 - r)));
        records->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(bairros[r % 4])));
        records->setItem(r, 2, new QTableWidgetItem(QStringLiteral("%1,00").arg(62 + 7 * r)));
        records->setItem(r, 3, new QTableWidgetItem(QStringLiteral("%1.000,00").arg(310 + 25 * r)));
    }
    QMdiSubWindow* list = area->addSubWindow(records);
    list->setWindowTitle(QStringLiteral("Quoral - Banco de Dados - Apartamentos"));
    list->setGeometry(10, 10, 560, 300);
    auto* report = new QTextEdit;
    report->setPlainText(QStringLiteral("Laudo de avaliação do imóvel 1201\n\nValor unitário: R$ 5.120,00/m²"));
    QMdiSubWindow* text = area->addSubWindow(report);
    text->setWindowTitle(QStringLiteral("Laudo de Avaliação"));
    text->setGeometry(420, 150, 420, 240);

    auto* status = new kit::StatusBar;
    window->setStatusBar(status);
    status->SetIndicators({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});

    // Commands the demo answers, so the ribbon shows them enabled.
    if (auto* app = fw::Application::instance()) {
        for (int id : {57600, 32547, 57607, 57609, 57637, 57639, 57635, 57634, 2042, 2044, 34000, 34001, 34005, 6381,
                       500, 9948, 53694, 57636, 6017, 57641, 387, 57648, 57649, 233, 34096, 441, 330, 333, 34209,
                       34216, 34213, 34205, 57603, 57643, 57665, 32900, 32901, 32902, 32903})
            app->onCommand(id, [] {});
        app->onUpdate(6368, [](fw::CmdUI& ui) {
            ui.Enable();
            kit::ControlComboBox::showText(ui.other(), QStringLiteral("DejaVu Sans"));
        });
        app->onUpdate(6369, [](fw::CmdUI& ui) {
            ui.Enable();
            kit::ControlComboBox::showText(ui.other(), kit::ControlSizeComboBox::TwipsToPointString(220));
        });
        app->onUpdate(6370, [](fw::CmdUI& ui) {
            ui.Enable();
            kit::ControlPopupColor::setColorOf(ui.other(), 0x0000C0);
        });
        for (int id : {6373, 6372, 6024, 6374})
            app->onUpdate(id, [](fw::CmdUI& ui) { ui.Enable(); });
        app->onCommand(6370, [] {});
        app->onCommand(6024, [] {});
        app->onCommand(6374, [] {});
        app->onCommand(6368, [] {});
        app->onCommand(6369, [] {});
        QPointer<kit::StatusBar> bar(status);
        app->onCommand(fw::ID_VIEW_STATUS_BAR, [bar] {
            if (bar)
                bar->setVisible(bar->isHidden());
        });
        app->onUpdate(fw::ID_VIEW_STATUS_BAR, [bar](fw::CmdUI& ui) { ui.SetCheck(bar && !bar->isHidden()); });
        app->requestIdleUpdate();
    }
    return window;
}

} // namespace

static kitgallery::Demo demo(QStringLiteral("Faixa de opções e barras de comandos"), [] { return makeWindow(); });
