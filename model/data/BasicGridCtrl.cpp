#include "BasicGridCtrl.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"

CBasicGridCtrl::CBasicGridCtrl(QWidget* parent) : kit::CellGrid(parent)
{
    SetRowHeight();
    connect(this, &kit::CellGrid::pasteRefused, this, [this](const QStringList& campos) {
        // One box for all that was left out: what fell outside the grid, then the fields that
        // were no numbers (a long paste names the first of these and how many more there were).
        QStringList partes;
        const PasteOutside& fora = LastPasteOutside();
        if (fora.lines > 0)
            partes << fw::FormatMessage(fw::LoadString(modeldata::IDS_COLAR_LINHAS_FORA),
                                        {QString::number(fora.lines), QString::number(fora.firstLine)});
        if (fora.fields > 0)
            partes << fw::FormatMessage(fw::LoadString(modeldata::IDS_COLAR_COLUNAS_FORA),
                                        {QString::number(fora.fields), QString::number(fora.linesCut)});
        if (!campos.isEmpty()) {
            constexpr int kMostrados = 12;
            QStringList linhas = campos.mid(0, kMostrados);
            if (campos.size() > kMostrados)
                linhas << QStringLiteral("(+%1)").arg(campos.size() - kMostrados);
            partes << fw::FormatMessage(fw::LoadString(modeldata::IDS_COLAR_RECUSADOS), {linhas.join('\n')});
        }
        fw::AfxMessageBox(partes.join(QStringLiteral("\n\n")), fw::MB_ICONEXCLAMATION);
    });
}
