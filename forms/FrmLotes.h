// The plot record form (property type 3).
#pragma once

#include "FrmLotes_AbasFrm_Page4.h"
#include "RecordForm.h"

namespace forms {
extern const RecordFormDesc kFormLotes;
}

class CFrmLotes : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmLotes(QWidget* parent = nullptr) : CRecordForm(forms::kFormLotes, parent) {}
    // Gives a writable row even from a const form. The cast matches the accessor type kFormLotes
    // is built with.
    CTAB_TerrenosAccessor& tabImovel() const { return static_cast<CTAB_TerrenosAccessor&>(imovel()); }
};
