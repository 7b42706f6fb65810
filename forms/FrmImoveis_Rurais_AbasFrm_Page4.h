// The rural-property page: water and soil, crops and pastures, the areas, equipment, soil classes and the main building's finishing and conservation.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaImoveisRurais4;
}

class CFrmImoveis_Rurais_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmImoveis_Rurais_AbasFrm_Page4() : CTablePage(forms::kPaginaImoveisRurais4) {}
};
