#include "RegisterResultViews.h"

#include "model/doc/ModelWindows.h"

void RegisterResultViews()
{
    [[maybe_unused]] fw::FactoryTable& t = modeldoc::windows();
}
