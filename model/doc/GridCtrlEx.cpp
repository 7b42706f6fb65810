/*
 * Extends the cell grid with a bounded text limit, print margins in twips and the marking of a
 * document after a sort.
 */
#include "GridCtrlEx.h"

#include "framework/Document.h"

#include <algorithm>

namespace {

// An inch is 1440 twips or 25.4 mm, so 567 twips are about 10 mm.
constexpr double kTwipsPorMm = 1440.0 / 25.4;

}  // namespace

void CGridCellLimText::SetLimite(int limite)
{
    m_nLimite = std::clamp(limite, kMinimo, kMaximo);
}

CGridCtrlEx::CGridCtrlEx(QWidget* parent) : kit::CellGrid(parent)
{
    connect(this, &kit::CellGrid::sorted, this, &CGridCtrlEx::aposOrdenar);
}

void CGridCtrlEx::aposOrdenar()
{
    // Only a sort the user made by a heading click reaches here.
    if (!m_pDocumento || !GetHeaderSort())
        return;
    if (m_bMarcarModificado)
        m_pDocumento->SetModifiedFlag(true);
    // Set even when sorts do not mark the document modified, but not without a document, because
    // of the return above.
    if (m_pOrdenado)
        *m_pOrdenado = 1;
}

void CGridCtrlEx::SetDefaultCellType(const CGridCellLimText& cell)
{
    m_nLimite = cell.GetLimite();
    SetDefaultTextLimit(m_nLimite);
}

void CGridCtrlEx::SetPrintMarginsTwips(int left, int top, int right, int bottom)
{
    // The base grid keeps millimetres; negative margins become zero before the conversion.
    SetPrintMargins(QMarginsF(std::max(0, left) / kTwipsPorMm, std::max(0, top) / kTwipsPorMm,
                              std::max(0, right) / kTwipsPorMm, std::max(0, bottom) / kTwipsPorMm));
}

QMarginsF CGridCtrlEx::GetPrintMarginsTwips() const
{
    const QMarginsF mm = GetPrintMargins();
    return QMarginsF(mm.left() * kTwipsPorMm, mm.top() * kTwipsPorMm, mm.right() * kTwipsPorMm,
                     mm.bottom() * kTwipsPorMm);
}
