// The rural-property record form (property type 7).
#pragma once

#include "FrmImoveis_Rurais_AbasFrm_Page4.h"
#include "RecordForm.h"

namespace forms {
// The extern gives the constant external linkage; without it a namespace-scope const would stay
// private to its source file.
extern const RecordFormDesc kFormImoveisRurais;
}

class CFrmImoveis_Rurais : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmImoveis_Rurais(QWidget* parent = nullptr) : CRecordForm(forms::kFormImoveisRurais, parent) {}
    // Holds as long as kFormImoveisRurais names this same accessor type.
    CTAB_Imoveis_RuraisAccessor& tabImovel() const { return static_cast<CTAB_Imoveis_RuraisAccessor&>(imovel()); }
};
