// The shop record form (property type 4).
#pragma once

#include "FrmLojas_AbasFrm_Page4.h"
#include "RecordForm.h"

namespace forms {
extern const RecordFormDesc kFormLojas;
}

class CFrmLojas : public forms::CRecordForm {
    Q_OBJECT
public:
    // kFormLojas is set up during program start, so no form may be created from another global's
    // initializer, which could run earlier.
    explicit CFrmLojas(QWidget* parent = nullptr) : CRecordForm(forms::kFormLojas, parent) {}
    CTAB_LojasAccessor& tabImovel() const { return static_cast<CTAB_LojasAccessor&>(imovel()); }
};
