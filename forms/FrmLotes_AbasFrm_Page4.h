// The plot page: position of the plot, topography, the unit's areas and shape, vocation and the municipal limits.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaLotes4;
}

class CFrmLotes_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmLotes_AbasFrm_Page4() : CTablePage(forms::kPaginaLotes4) {}
};
