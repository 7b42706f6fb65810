/*
 * Connects the photo side to the shell through its table: a hook that gives a document its
 * CFotosDoc, a factory for the photo view, and a route that passes a record's photos to the
 * document.
 */
#include "RegistrarFotos.h"

#include "FotosDoc.h"
#include "ImageToolView.h"

#include "ShellWindows.h"
#include "reports/laudo/RegistrarLaudo.h"

#include "framework/Document.h"
#include "framework/StringTable.h"

#include <QStringList>

// Each text is a prompt, a newline and a short text; the context menu shows what follows the
// newline, so 32557 reads "Mais Brilho".
void RegistrarTextosFotos()
{
    fw::AddStrings({
        {32552, "Contraste\nContraste"},
        {32553, "Menos brilho\nMenos Brilho"},
        {32554, "Virar na vertical\nVirar"},
        {32555, "Exibir os dados\nExibir dos dados"},
        {32556, "Converte a imagem no modo tons de cinza\nTons de Cinza"},
        {32557, "Mais brilho\nMais Brilho"},
        {32558, "Girar 90° esquerda\nGirar 90° esquerda"},
        {32560, "Espelho\nEspelho"},
        {32561, "Negativo\nNegativo"},
        {32562, "Girar 90° direita\nGirar 90° direita"},
        {32563, "Nitidez\nNitidez"},
        {32564, "Pseudo Segmentação\nPseudo Segmentação"},
        {349, "Editar imagem selecionada\nEditar Imagem"},
    });
    // This text and the next two are added only when the id has none, so one registered earlier
    // stays.
    if (!fw::HasString(32605))
        fw::AddString(32605, QStringLiteral("Exibe ou oculta Visualização\nVisualizar Imagem"));
    if (!fw::HasString(57643))
        fw::AddString(57643, QStringLiteral("Undo the last action\nUndo"));
    if (!fw::HasString(57644))
        fw::AddString(57644, QStringLiteral("Redo the previously undone action\nRedo"));
}

void RegistrarFotos()
{
    RegistrarTextosFotos();
    auto& table = shell::windows();
    // The table holds one hook: the one registered before runs first.
    auto anterior = table.Find(shell::DocumentHandlers);
    table.Register(shell::DocumentHandlers, [anterior](fw::Document* d) {
        if (anterior)
            anterior(d);
        // The check keeps a document to one photo side, even if the hook runs for it again.
        if (d && !CFotosDoc::de(d))
            new CFotosDoc(d);
    });
    // The view's constructor connects to the CFotosDoc signals only if the document already has
    // one, so the hook above must run before the view is created.
    table.Register(shell::PhotoView,
                   [](fw::Document* d, QWidget* parent) -> fw::View* { return new CImageToolView(d, parent); });
    table.Register(shell::CarregarFotos, [](fw::Document* d, QStringList names, QString folder, QString unused) {
        if (CFotosDoc* fotos = CFotosDoc::de(d))
            fotos->CarregarFotos(names, folder, unused);
    });
    // The full report in rich text joins the same documents.
    RegistrarLaudoCompleto();
}
