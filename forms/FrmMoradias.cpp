/*
 * Ties the house form, property type 2, to its record accessor and its two pages.
 */
#include "FrmMoradias.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormMoradias = clearRecordDescriptor<CTAB_CasasAccessor>(
    2, 511, "Casas", 4279, 5, 44, 45, {pageFactory<CFrmMoradias_AbasFrm_Page4>(), pageFactory<CFrmMoradias_AbasFrm_Page5>()});

} // namespace forms
