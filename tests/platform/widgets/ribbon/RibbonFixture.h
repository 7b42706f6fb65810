/*
 * Builds, for each test, a main frame with command bars, strings, icons and gallery collections,
 * and leaves the ribbon itself to the test. SetUp prepares what is looked up by id; buildRibbon
 * turns the tab definitions into controls, and showAt sizes the frame and lets it lay out. Ids tie
 * the parts together: the same number can name a string, an icon, a control and a gallery's
 * collection. A test that needs colours or table cells fills those collections between SetUp and
 * buildRibbon. TearDown closes open popups before it deletes the frame.
 */
#pragma once
// A main frame with command bars and a realistic fragment of the program's ribbon: the database
// tab, the editing tab with its font and paragraph groups, the view tab and the tools tab, with
// their string-table entries and icon strips, and the gallery collections the editing tab uses.

#include "support/AppFixture.h"
#include "widgets/CommandBars.h"
#include "widgets/Gallery.h"
#include "widgets/ImageManager.h"
#include "widgets/QuickAccess.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonDefs.h"
#include "widgets/ToolTip.h"

#include "framework/Application.h"
#include "framework/MainFrame.h"
#include "framework/Profile.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ribbontest {

// Gives a braced list the type std::vector<int>, so that it can be compared with a list of command
// ids inside an EXPECT_EQ.
inline std::vector<int> ids(std::initializer_list<int> list)
{
    return std::vector<int>(list);
}

inline void registerStrings()
{
    // Most command entries hold two parts split by a newline, a longer description and then a
    // short name; where the description is missing the newline still comes first, as in 6017. Tabs
    // and many groups have a single part. An ampersand marks the access key. One id can serve
    // twice: 57607 names a group and a button in it.
    fw::AddStrings({
        {3511, "&Banco de dados"},
        {407, "&Editar"},
        {3522, "E&xibir"},
        {408, "&Ferramentas"},
        {439, "Banco de Dados"},
        {57607, "Imprime a tabela selecinada\nImprimir"},
        {57600, "Cria um novo banco de dados\nNovo"},
        {32641, "Concectar a Banco de Dados do Quoral ..."},
        {32642, "Concetar Quoral Web"},
        {32547, "Propriedades Banco de Dados\nPropriedades"},
        {57606, "Change the printer and printing options\nConfigurar impressora"},
        {57609, "Exibir página inteira\nVisualizar ficha dados"},
        {32643, "Visualizar Impressão Laudo de Avaliação\nVisualizar laudo avaliação"},
        {3554, "Área de Transferência"},
        {57637, "Insert Clipboard contents\nColar"},
        {57639, "Colar Especial\nColar Especial"},
        {57635, "Cut the selection and put it on the Clipboard\nRecortar"},
        {57634, "Copia a seleção para a Área de Trabalho\nCopiar"},
        {383, "Pincel de formatação\nPincel"},
        {3555, "Fonte"},
        {6368, "Fonte do texto\nFonte"},
        {6369, "Tamanho da fonte\nTamanho"},
        {2042, "Aumentar fonte\nAumentar fonte"},
        {2044, "Reduzir fonte\nReduzir fonte"},
        {6377, "Limpar formatação\nLimpar formatação"},
        {34000, "Negrito\nNegrito"},
        {34001, "Itálico\nItálico"},
        {34005, "Sublinhado\nSublinhado"},
        {34002, "Tachado\nTachado"},
        {2048, "Maiúsculas e minúsculas\nMaiúsculas"},
        {34003, "Subscrito\nSubscrito"},
        {34004, "Sobrescrito\nSobrescrito"},
        {6381, "Cor de realce do texto\nRealce"},
        {6370, "Cor da fonte\nCor da fonte"},
        {9948, "Automática\nAutomática"},
        {9949, "Mais cores...\nMais cores..."},
        {500, "Cor de fundo\nCor de fundo"},
        {32844, "Sem cor\nSem cor"},
        {3553, "Parágrafo"},
        {34006, "Marcadores\nMarcadores"},
        {2049, "Numeração\nNumeração"},
        {2050, "Lista de vários níveis\nVários níveis"},
        {6378, "Diminuir recuo\nDiminuir recuo"},
        {6379, "Aumentar recuo\nAumentar recuo"},
        {6380, "Classificar\nClassificar"},
        {34015, "Alinhar à esquerda\nEsquerda"},
        {34023, "Centralizar\nCentralizar"},
        {34017, "Alinhar à direita\nDireita"},
        {34014, "Justificar\nJustificar"},
        {691, "Bordas\nBordas"},
        {34018, "Mostrar marcas de parágrafo\nMarcas"},
        {3539, "Tabelas"},
        {6374, "Inserir Tabela\nInserir Tabela"},
        {53694, "Inserir nova tabela\nNova tabela"},
        {3556, "Localizar"},
        {57636, "Localizar Texto Especificado\nLocalizar"},
        {6017, "\n&Ir para"},
        {57641, "Trocar texto específico por outro texto\nTrocar"},
        {34030, "Selecionar texto\nSelecionar"},
        {3533, "Modos de Exibição"},
        {387, "Exibir Normal\nNormal"},
        {389, "Exibir Tela Cheia\nTela Cheia"},
        {3552, "Mostrar"},
        {59393, "Show or hide the status bar\nToggle StatusBar"},
        {32605, "Exibe ou oculta Visualização\nVisualizar Imagem"},
        {3536, "Janela"},
        {57648, "Abre uma nova janela para o docuemtno\nNova Janela"},
        {57649, "Organizar os ícones na parte inferior da janela\nOrganizar Ícones"},
        {392, "\n&Trocar as janelas"},
        {418, "Regressão Linear"},
        {34209, "Calcular a equação de regressão\nCalcular"},
        {34216, "Escolha do melhor modelo\nModelos"},
        {34213, "Equação de regressão\nEquação"},
        {34210, "Resíduos das variáveis\nResíduos"},
        {34204, "Análise de Aderência\nAderência"},
        {34211, "Projetar valores\nProjetar"},
        {34214, "Correlações entre variáveis\nCorrelações"},
        {415, "Regressão não Linear"},
        {34206, "Calcular a equação de regressão não linear\nCalcular"},
        {437, "Redes Neurais Artificiais"},
        {34200, "Treinamento RNA\nTreinamento RNA"},
        {34207, "Poda da Rede Neural com o algoritimo OBS\nPoda"},
        {34208, "Bagging\nBagging"},
        {438, "DEA"},
        {34205, "Calcular a Envoltória de Dados\nCalcular"},
        {3528, "Click aqui para exibir as opções do Quoral\n&Início"},
        {293, "Opções"},
        {57664, "Exibe informações do programa\nSobre"},
        {57603, "Save the active document\nSalvar"},
        {57643, "Desfaz a última ação\nDesfazer"},
        {57601, "Abrir modelo existente\nAbrir"},
        {57604, "Save the active document with a new name\nSalvar Como"},
        {57612, "Envia o documento\nEnviar"},
        {57665, "Sai do programa\nSair"},
        {32900, "Padrão do Sistema"},
        {32901, "Normal"},
        {32902, "Grande"},
        {32903, "Extra Grande"},
    });
}

// The icon strips that list which commands have 32-pixel and 16-pixel icons.
inline void loadIcons(kit::ImageManager* images)
{
    // Each call gives a strip's id, the commands it has pictures for and the size of one picture.
    // A command may be in several strips: 57637 is in this one at 32 pixels, in 382 at 16 by 15
    // and in 3554 at 16 by 16.
    images->SetIcons(384, {57600, 57601, 57602, 57603, 57604, 57637, 57636, 57606, 57607, 57609, 387, 389, 57648,
                           57649, 392, 34206, 34205, 34209, 34200, 34200, 34200, 34090, 34063, 34060, 34062, 34046,
                           34041, 34040, 34042, 34043, 233, 34097, 34096, 34093, 34095, 34109, 34113, 32565, 34116,
                           34215, 34133, 6374, 34099, 34061, 32567, 32514, 32643, 330, 333, 421, 423, 414, 417, 427,
                           32641, 34092, 32623, 32644, 32592, 32547, 32642, 416},
                     QSize(32, 32));
    images->SetIcons(382, {57600, 57601, 57603, 57635, 57634, 57637, 57643, 57644, 57607, 57664, 57665, 32940, 34207, 34208},
                     QSize(16, 15));
    images->SetIcons(262, {34209, 34216, 34211, 34213, 34210, 34212, 34214, 34204}, QSize(16, 16));
    // This strip and those of 3555 and 3553 have the ids of the ribbon groups whose commands they
    // picture.
    images->SetIcons(3554, {57637, 57635, 57634, 383}, QSize(16, 16));
    images->SetIcons(441, {57636, 57641, 6017, 34030}, QSize(16, 16));
    images->SetIcons(3555, {2042, 2044, 6377, 34000, 34001, 34005, 34002, 34003, 34004, 2048, 6370, 6381}, QSize(16, 16));
    images->SetIcons(3553, {34006, 2049, 2050, 6378, 6379, 34015, 34023, 34017, 34014, 34018, 6380, 691}, QSize(16, 16));
}

// The drop-down of the face box. Labels are on because its collection has two, and the tests
// expect the popup to open 290 wide and to be resizable. The id must match the one given to
// CreateItems.
inline kit::GalleryDef faceGallery()
{
    kit::GalleryDef g;
    g.id = 6373;
    g.width = 290;
    g.height = 508;
    g.labels = true;
    g.resizable = true;
    return g;
}

// The drop-down of the size box. Its collection has no labels, so the flag keeps its default.
inline kit::GalleryDef sizeGallery()
{
    kit::GalleryDef g;
    g.id = 6372;
    g.width = 42;
    g.height = 272;
    g.resizable = true;
    return g;
}

// Wide enough for ten 17-pixel swatches, 170 of the 171 pixels. With no scroll bar, everything has
// to fit in the popup.
inline kit::GalleryDef fontColorGallery()
{
    kit::GalleryDef g;
    g.id = 6024;
    g.width = 171;
    g.height = 145;
    g.labels = true;
    g.scrollBar = false;
    return g;
}

// Ten 19-pixel cells fill the 190 pixels exactly; another width would change the number of
// columns, and with it the row and column worked out for a hot cell. Eight rows take 152 of the
// height, which leaves 23 for the label.
inline kit::GalleryDef tableGallery()
{
    kit::GalleryDef g;
    g.id = 6374;
    g.width = 190;
    g.height = 175;
    g.labels = true;
    g.scrollBar = false;
    return g;
}

// Tabs hold groups and groups hold controls, each named by an id that also finds its string. The
// tests lean on details here: the widths 130 and 45 of the two combos, auto-complete on the face
// box, and the popup of 6370 with its gallery between 9948 and 9949.
inline std::vector<kit::RibbonTabDef> programTabs()
{
    using namespace kit;
    // The same command can stand in several places: 34210 is in all four groups of the last tab
    // and 57609 is in two tabs. Looking up a command's controls can therefore give more than one.
    return {
        {3511,
         {{439, {button(57600), button(32641), button(32642), button(32547)}},
          {57607, {button(57606), button(57607), button(57609), button(32643)}}}},
        {407,
         {{3554,
           {split(57637, {{57637}, {57639}}).keys("V"), button(57635).keys("X"), button(57634), button(383)},
           GroupCentered,
           6376},
          {3555,
           {combo(6368, 130, faceGallery()).withFlags(ComboAutoComplete), combo(6369, 45, sizeGallery()),
            button(2042).group(), button(2044), button(6377).group(), button(34000).group(), button(34001),
            split(34005, {}), button(34002).group(), button(2048).group(), button(34003), button(34004),
            popupColor(6381, {{500}, {32844}}).group(),
            popupColor(6370, {{9948}, menuGallery(fontColorGallery()), {9949}})},
           GroupGrouped,
           6366},
          {3553,
           {button(34006), button(2049), button(2050), button(6378).group(), button(6379), button(6380).group(),
            button(34015).group(), button(34023), button(34017), button(34014), button(691).group(),
            button(34018).group()},
           GroupGrouped,
           6367},
          {3539, {buttonPopup(6374, {{53694}, menuGallery(tableGallery())})}, GroupCentered},
          {3556, {split(57636, {{57636}, {6017}}), button(57641), button(34030)}}}},
        {3522,
         {{3533, {button(387), button(57609), button(389)}},
          {3552, {check(59393), check(32605)}},
          {3536, {button(57648), button(57649), popup(392, {menuWindowList()})}}}},
        {408,
         {{418, {button(34209), button(34216), button(34213), button(34210), button(34204), button(34211), button(34214)}},
          {415, {button(34206), button(34216), button(34213), button(34210), button(34204), button(34211)}},
          {437, {button(34200), button(34207), button(34208), button(34213), button(34210), button(34204), button(34211)}},
          {438, {button(34205), button(34216), button(34211), button(34210)}}}},
    };
}

// The font-size collection of the editing tab, and a font-face one with two labels.
inline void createGalleries(kit::CommandBars* bars)
{
    // CreateItems files the collection with the command bars under an id; a gallery definition
    // with the same id shows it, and a test reaches it with galleryItems. This is why the
    // collections are made in SetUp, before a ribbon exists.
    kit::GalleryItems* sizes = kit::GalleryItems::CreateItems(bars, 6372);
    sizes->setItemSize(QSize(0, 17));
    // Every size gets the id 0, so only its caption tells one from another.
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        sizes->addItem(0, QString::fromLatin1(s));
    kit::GalleryItems* faces = kit::GalleryItems::CreateItems(bars, 6373);
    // A width of 0 makes each face a full-width row, 26 high.
    faces->setItemSize(QSize(0, 26));
    faces->addLabel(QStringLiteral("Recently Used Fonts"));
    faces->addLabel(QStringLiteral("All Fonts"));
    // The faces follow the two labels, at indices 2 to 6, and share the id 0. Tests pick a face by
    // index, so the order counts.
    for (const char* f : {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans", "Noto Sans"})
        faces->addItem(0, QString::fromLatin1(f));
    // This collection and the table's are left with a cell size but no items. Tests that need them
    // add their own, which can be item types that draw themselves.
    kit::GalleryItems* colours = kit::GalleryItems::CreateItems(bars, 6024);
    colours->setItemSize(QSize(17, 17));
    kit::GalleryItems* table = kit::GalleryItems::CreateItems(bars, 6374);
    table->setItemSize(QSize(19, 19));
}

class RibbonFixture : public quoraltest::AppTest {
protected:
    // The order follows what each step needs: the base fixture first, then the strings, the frame,
    // the bars that are built on it, and the icons and galleries that go into the bars.
    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        registerStrings();
        main = new fw::MainFrame;
        bars = new kit::CommandBars(main);
        loadIcons(bars->GetImageManager());
        // Without a delay, tests of tool tips need not wait for them.
        bars->GetToolTipContext()->setInitialDelay(0);
        createGalleries(bars);
    }
    void TearDown() override
    {
        // Closing one popup can uncover another beneath it, so the loop goes on until none is
        // active. They go before the frame, so that no open popup is left when its widgets are
        // destroyed.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // If a test has already destroyed the frame, the QPointer is null and the delete does
        // nothing.
        delete main.data();
        quoraltest::AppTest::TearDown();
    }

    // Kept out of SetUp so that a test can fill its gallery collections first. The ribbon is made
    // by the bars, and the caller only gets a pointer to it.
    kit::RibbonBar* buildRibbon()
    {
        kit::RibbonBar* ribbon = bars->AddRibbonBar(QStringLiteral("Faixa de Opções"));
        // In these captions the text after the tab is the shortcut shown beside the entry.
        ribbon->AddSystemButton(3528, {{57600, QStringLiteral("&Novo...\tCtrl+N")},
                                       {57601, QStringLiteral("&Abrir...\tCtrl+A")},
                                       kit::menuSeparator(),
                                       {57603, QStringLiteral("Salvar\tCtr+S")},
                                       {57604, QStringLiteral("Salvar Como...")},
                                       kit::menuSeparator(),
                                       {57607, QStringLiteral("&Imprimir")},
                                       kit::menuSeparator(),
                                       kit::menuRecentFiles(32881, QStringLiteral("Arquivos recentes")),
                                       kit::menuSeparator(),
                                       {57665, QStringLiteral("Sai&r")}});
        ribbon->addTabs(programTabs());
        ribbon->addTabRowPopup(293, {kit::submenu(QStringLiteral("Fonte"), {{32900}, kit::menuSeparator(), {32901}, {32902}, {32903}})});
        ribbon->addTabRowButton(57664);
        ribbon->quickAccess()->setDefaultCommands({57603, 57643, 57607});
        return ribbon;
    }

    // Shows the frame at a width and lets it settle.
    void showAt(int width, int height = 500)
    {
        // Sized before it is shown, so the first layout already has the width the test asks for.
        // Handling the events finishes that layout, but command states still need a call to
        // updateCommandUI.
        main->resize(width, height);
        main->show();
        QApplication::processEvents();
    }

    // Made with new in SetUp and deleted in TearDown; the QPointer turns null if the frame goes
    // earlier.
    QPointer<fw::MainFrame> main;
    // Set in SetUp, on top of the frame. It must not be used once the frame has been deleted.
    kit::CommandBars* bars = nullptr;
};

// The suites of the ribbon, the galleries and the status bar share the fixture.
class KitRibbon : public RibbonFixture {};
// TEST_F takes the suite's name from the class, so an empty subclass is enough to give the gallery
// tests a name of their own.
class KitGallery : public RibbonFixture {};
class KitStatusBar : public RibbonFixture {};

} // namespace ribbontest
