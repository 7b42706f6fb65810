/*
 * Registers the model's texts, then gives the window table a factory; the template is built, and
 * the global pointer set, only when that factory is called.
 */
#include "RegisterModelDocument.h"

#include "ModelDocStrings.h"
#include "VantroDoc.h"
#include "VantroView.h"
#include "VtqChildFrame.h"

#include "ShellWindows.h"
#include "framework/DocTemplate.h"
#include "framework/StringTable.h"

#include <memory>

namespace {

// The model template; the global pointer follows its life.
class CVantroDocTemplate : public fw::DocTemplate {
public:
    CVantroDocTemplate()
        : fw::DocTemplate(
              6071, fw::LoadString(6355), [] { return new CVantroDoc; }, [] { return new CVtqChildFrame; },
              [](fw::Document* d) { return new CVantroView(d); })
    {
        g_pVantroDocTemplate = this;
    }
    ~CVantroDocTemplate() override
    {
        // A template built later may have taken the pointer over; the earlier one then leaves it
        // as it is.
        if (g_pVantroDocTemplate == this)
            g_pVantroDocTemplate = nullptr;
    }
};

}  // namespace

void RegisterModelDocument()
{
    modeldoc::RegistrarTextosModelo();
    shell::windows().Register(shell::TemplateModelo,
                              [] { return std::unique_ptr<fw::DocTemplate>(new CVantroDocTemplate); });
}
