/*
 * Ties the historic-site form, property type 10, to its record accessor and its two pages, counts
 * first, then unit.
 */
#include "FrmSitios_Historicos.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormSitiosHistoricos = clearRecordDescriptor<CTAB_Sitios_HistoricosAccessor>(
    10, 3512, "Casas antigas / Sítios Históricos", 4265, 5, 60, 61, {pageFactory<CFrmSitios_Historicos_AbasFrm_Page4>(), pageFactory<CFrmSitios_Historicos_AbasFrm_Page5>()});

} // namespace forms
