// The historic-site record form (property type 10).
#pragma once

#include "FrmSitios_Historicos_AbasFrm_Page4.h"
#include "FrmSitios_Historicos_AbasFrm_Page5.h"
#include "RecordForm.h"

namespace forms {
extern const RecordFormDesc kFormSitiosHistoricos;
}

class CFrmSitios_Historicos : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmSitios_Historicos(QWidget* parent = nullptr) : CRecordForm(forms::kFormSitiosHistoricos, parent) {}
    // Valid only while kFormSitiosHistoricos is built over CTAB_Sitios_HistoricosAccessor, since
    // static_cast checks nothing at run time; change the accessor type here and in the descriptor
    // together.
    CTAB_Sitios_HistoricosAccessor& tabImovel() const { return static_cast<CTAB_Sitios_HistoricosAccessor&>(imovel()); }
};
