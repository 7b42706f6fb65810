/*
 * Builds the descriptor of type 4 around the single shop page.
 */
#include "FrmLojas.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormLojas = clearRecordDescriptor<CTAB_LojasAccessor>(
    4, 311, "Lojas", 4275, 4, 41, 42, {pageFactory<CFrmLojas_AbasFrm_Page4>()});

} // namespace forms
