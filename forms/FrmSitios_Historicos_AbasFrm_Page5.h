// The historic-site unit page: equipment, finishing, conservation, age and historic interest.
#pragma once

#include "PageEngine.h"

namespace forms {
extern const PageDef kPaginaSitiosHistoricos5;
}

class CFrmSitios_Historicos_AbasFrm_Page5 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmSitios_Historicos_AbasFrm_Page5() : CTablePage(forms::kPaginaSitiosHistoricos5) {}

protected:
    // "Gás canalizado" sits between "Música ambiente" and "Gerador" but Tab reaches it last.
    void AfterBuild(QGridLayout*) override { QWidget::setTabOrder(control(4139), control(4129)); }
};
