// The land-tract page: topography, road, surface and insertion, the tract's areas, attributes,
// infrastructure, an existing building and the municipal indices.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaGlebas4;
}

class CFrmGlebas_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmGlebas_AbasFrm_Page4() : CTablePage(forms::kPaginaGlebas4) {}
};
