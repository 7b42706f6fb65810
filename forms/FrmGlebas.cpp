/*
 * Builds the descriptor of type 6, whose new rows are reset through ClearRecord.
 */
#include "FrmGlebas.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormGlebas = clearRecordDescriptor<CTAB_GlebasAccessor>(
    6, 3505, "Glebas", 4271, 4, 33, 34, {pageFactory<CFrmGlebas_AbasFrm_Page4>()});

} // namespace forms
