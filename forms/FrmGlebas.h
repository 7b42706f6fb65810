// The land-tract record form (property type 6).
#pragma once

#include "FrmGlebas_AbasFrm_Page4.h"
#include "RecordForm.h"

namespace forms {
extern const RecordFormDesc kFormGlebas;
}

class CFrmGlebas : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmGlebas(QWidget* parent = nullptr) : CRecordForm(forms::kFormGlebas, parent) {}
    // The unchecked cast holds because kFormGlebas creates its rows as CTAB_GlebasAccessor; the
    // two types have to change together.
    CTAB_GlebasAccessor& tabImovel() const { return static_cast<CTAB_GlebasAccessor&>(imovel()); }
};
