// The descriptors of the record forms built so far.
#include "RecordForm.h"

namespace forms {

namespace {

// Differs from clearRecordDescriptor in the reset alone: a new row goes through
// SetNewRecordDefaults, so the accessor type must have that method.
template <class Accessor>
RecordFormDesc descriptor(int tipo, int dialogId, const char* caption, int banner, int inspectionIndex, int colVistoria,
                          int colLaudo, std::vector<std::function<std::unique_ptr<CTablePage>()>> pages)
{
    return RecordFormDesc{tipo,
                          dialogId,
                          caption,
                          banner,
                          inspectionIndex,
                          colVistoria,
                          colLaudo,
                          [] { return std::unique_ptr<sql::RowAccessor>(new Accessor); },
                          [](sql::RowAccessor& acc, std::int32_t value) {
                              // The cast is unchecked and relies on acc having been made by the
                              // factory just above.
                              static_cast<Accessor&>(acc).SetNewRecordDefaults(value);
                          },
                          std::move(pages)};
}

template <class Page>
std::function<std::unique_ptr<CTablePage>()> page()
{
    return [] { return std::unique_ptr<CTablePage>(new Page); };
}

} // namespace

// The inspection index moves with the number of pages listed: two pages give 5 here, one page
// gives 4 in the forms below. The inspection and report columns are neighbours, 48 and 49.
const RecordFormDesc kFormApartamentos = descriptor<CTAB_ApartamentosAccessor>(
    1, 505, "Apartamentos", 4263, 5, 48, 49,
    {page<CFrmApartamentos_AbasFrm_Page4>(), page<CFrmApartamentos_AbasFrm_Page5>()});

const RecordFormDesc kFormArmazens = descriptor<CTAB_ArmazensAccessor>(
    9, 3509, "Armazéns / Galpões", 4264, 4, 34, 35, {page<CFrmArmazens_AbasFrm_Page4>()});

const RecordFormDesc kFormEscritorios = descriptor<CTAB_EscritoriosAccessor>(
    5, 509, "Salas / Andar Corrido", 4267, 4, 37, 38, {page<CFrmEscritorios_AbasFrm_Page4>()});

// The first number ties a form to its property type, not its place in this file: 8 is also the
// type for which PropertyTable returns TAB_Garagens.
const RecordFormDesc kFormGaragens = descriptor<CTAB_GaragensAccessor>(
    8, 3507, "Garagens", 4269, 4, 21, 22, {page<CFrmGaragens_AbasFrm_Page4>()});

} // namespace forms
