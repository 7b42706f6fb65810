// The historic-site counts page: rooms and annexes, areas and parking.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaSitiosHistoricos4;
}

class CFrmSitios_Historicos_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmSitios_Historicos_AbasFrm_Page4() : CTablePage(forms::kPaginaSitiosHistoricos4) {}
};
