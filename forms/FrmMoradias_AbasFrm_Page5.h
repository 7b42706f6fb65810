// The house counts page: rooms and parking spaces.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaMoradias5;
}

class CFrmMoradias_AbasFrm_Page5 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmMoradias_AbasFrm_Page5() : CTablePage(forms::kPaginaMoradias5) {}
};
