#include "RegisterResultViews.h"

#include "ResultViewStrings.h"

#include "model/doc/ModelWindows.h"

void RegisterResultViews()
{
    [[maybe_unused]] fw::FactoryTable& t = modeldoc::windows();
    resultviews::RegistrarTextosResultados();
}
