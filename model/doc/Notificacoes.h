#pragma once
// The model windows' notices to the main window (34100 to 34102 and the like): commands sent
// now or queued to the main frame, or to the application while there is none.

#include <initializer_list>

namespace modeldoc {

void enviarJanelaPrincipal(std::initializer_list<int> ids);
void postarJanelaPrincipal(int id);

}  // namespace modeldoc
