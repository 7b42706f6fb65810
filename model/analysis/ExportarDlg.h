#pragma once
// "Selecionar variáveis para exportação": which text variables of the model fill the address
// fields of a sibling product's model record.

#include "framework/Dialog.h"

#include <vector>

class CModelo;
class QLabel;

namespace kit {
class Caption;
class PropertyGrid;
class PropertyGridItem;
}

class CExportarDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6142 };

    explicit CExportarDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Set by the caller before the dialog runs.
    const CModelo* m_pModelo = nullptr;
    std::vector<int>* m_pMapeamento = nullptr;  // one entry per field; -1 unmapped

    kit::PropertyGrid* Grade() const { return m_grade; }
    kit::PropertyGridItem* Campo(int i) const { return m_campos[i]; }
    static constexpr int kCampos = 5;

private:
    kit::Caption* m_caption = nullptr;
    kit::PropertyGrid* m_grade = nullptr;
    kit::PropertyGridItem* m_campos[kCampos] = {};
};
