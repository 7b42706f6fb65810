/*
 * Builds the descriptor of type 7, with one page of its own and inspection index 4.
 */
#include "FrmImoveis_Rurais.h"

#include "FormDescriptor.h"

namespace forms {

const RecordFormDesc kFormImoveisRurais = clearRecordDescriptor<CTAB_Imoveis_RuraisAccessor>(
    7, 3503, "Imóveis / Propriedades Rurais", 4273, 4, 41, 42, {pageFactory<CFrmImoveis_Rurais_AbasFrm_Page4>()});

} // namespace forms
