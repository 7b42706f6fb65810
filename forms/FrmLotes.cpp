/*
 * Builds the descriptor of type 3 over the rows of TAB_Terrenos.
 */
#include "FrmLotes.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormLotes = clearRecordDescriptor<CTAB_TerrenosAccessor>(
    3, 508, "Lotes", 4277, 4, 25, 26, {pageFactory<CFrmLotes_AbasFrm_Page4>()});

} // namespace forms
