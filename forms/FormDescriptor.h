// Builds the descriptor of a record form whose type accessor resets its new row with
// ClearRecord(value).
#pragma once

#include "RecordForm.h"

namespace forms {

// Returns a maker instead of a page: no page exists while the descriptor is being built, and each
// call creates a new one that the caller owns.
template <class Page>
std::function<std::unique_ptr<CTablePage>()> pageFactory()
{
    return [] { return std::unique_ptr<CTablePage>(new Page); };
}

// Row factory and reset share one Accessor type. The cast in the reset is unchecked, so it may
// only be given rows from this descriptor's own factory; a row of another form would be undefined
// behaviour.
template <class Accessor>
RecordFormDesc clearRecordDescriptor(int tipo, int dialogId, const char* caption, int banner, int inspectionIndex,
                                     int colVistoria, int colLaudo,
                                     std::vector<std::function<std::unique_ptr<CTablePage>()>> pages)
{
    return RecordFormDesc{tipo,
                          dialogId,
                          caption,
                          banner,
                          inspectionIndex,
                          colVistoria,
                          colLaudo,
                          [] { return std::unique_ptr<sql::RowAccessor>(new Accessor); },
                          [](sql::RowAccessor& acc, std::int32_t value) { static_cast<Accessor&>(acc).ClearRecord(value); },
                          std::move(pages)};
}

} // namespace forms
