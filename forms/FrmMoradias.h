// The house record form (property type 2).
#pragma once

#include "FrmMoradias_AbasFrm_Page4.h"
#include "FrmMoradias_AbasFrm_Page5.h"
#include "RecordForm.h"

namespace forms {
extern const RecordFormDesc kFormMoradias;
}

class CFrmMoradias : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmMoradias(QWidget* parent = nullptr) : CRecordForm(forms::kFormMoradias, parent) {}
    // The cast relies on kFormMoradias being built over CTAB_CasasAccessor; with another accessor
    // there it would be undefined behaviour.
    CTAB_CasasAccessor& tabImovel() const { return static_cast<CTAB_CasasAccessor&>(imovel()); }
};
