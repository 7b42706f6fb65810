#pragma once
// The program's cell grid for plain tables (the validation view, the variables, components and
// DEA windows): it prints with margins in twips measured from the paper's edge (the printer's
// unprintable border taken off them) and no page header or footer, and tells an attached
// document when the user sorted it by a click on a heading.

#include "widgets/CellGrid.h"

#include <QMarginsF>
#include <QPointer>

namespace fw {
class Document;
}

// The text cell with a limited length that a grid makes its default cell: every text cell of
// the grid then takes at most that many characters. The limit stays within 1 to 50.
class CGridCellLimText {
public:
    static constexpr int kMinimo = 1;
    static constexpr int kMaximo = 50;

    explicit CGridCellLimText(int limite = kMaximo) { SetLimite(limite); }
    // A limit out of range is brought into it, and kept so.
    void SetLimite(int limite);
    int GetLimite() const { return m_nLimite; }

private:
    int m_nLimite = kMaximo;
};

class CGridCtrlEx : public kit::CellGrid {
    Q_OBJECT
public:
    explicit CGridCtrlEx(QWidget* parent = nullptr);

    // The document told about sorts (null for none), the byte set to 1 after one, and whether
    // a sort marks the document modified.
    void SetDocument(fw::Document* doc) { m_pDocumento = doc; }
    fw::Document* GetDocument() const { return m_pDocumento; }
    unsigned char* m_pOrdenado = nullptr;
    bool m_bMarcarModificado = false;

    // Every text cell of the grid takes the cell's limit.
    void SetDefaultCellType(const CGridCellLimText& cell);
    int GetDefaultTextLimit() const { return m_nLimite; }

    // Print margins in twips (1440 an inch) from the paper's edge; the printer's unprintable
    // border counts as part of them.
    void SetPrintMarginsTwips(int left, int top, int right, int bottom);
    QMarginsF GetPrintMarginsTwips() const;

private:
    void aposOrdenar();

    QPointer<fw::Document> m_pDocumento;
    int m_nLimite = 0;
};
