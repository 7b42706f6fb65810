#include "RegistrarLaudo.h"

#include "LaudoCompleto.h"

#include "QuoralDoc.h"
#include "ShellWindows.h"

namespace {
constexpr int ID_LAUDO_COMPLETO = 414;
}

void RegistrarLaudoCompleto()
{
    auto& table = shell::windows();
    // The table holds one hook: the one registered before runs first.
    auto anterior = table.Find(shell::DocumentHandlers);
    table.Register(shell::DocumentHandlers, [anterior](fw::Document* d) {
        if (anterior)
            anterior(d);
        // No update handler: enabled wherever the document's commands reach.
        if (auto* doc = qobject_cast<CQuoralDoc*>(d))
            doc->onCommand(ID_LAUDO_COMPLETO, [doc] { GerarLaudoCompleto(doc); });
    });
}
