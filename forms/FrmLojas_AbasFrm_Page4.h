// The shop page: access, parking, areas, frontages, equipment, age, conservation and finishing.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaLojas4;
}

class CFrmLojas_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmLojas_AbasFrm_Page4() : CTablePage(forms::kPaginaLojas4) {}
};
