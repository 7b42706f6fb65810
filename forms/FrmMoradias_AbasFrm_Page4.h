// The house areas page: areas, construction, conservation and finishing, and the unit's equipment.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaMoradias4;
}

class CFrmMoradias_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmMoradias_AbasFrm_Page4() : CTablePage(forms::kPaginaMoradias4) {}
};
