#include "BasicGridCtrl.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"

CBasicGridCtrl::CBasicGridCtrl(QWidget* parent) : kit::CellGrid(parent)
{
    SetRowHeight();
    connect(this, &kit::CellGrid::pasteRefused, this, [](const QStringList& campos) {
        // A long paste names its first refused fields and how many more there were.
        constexpr int kMostrados = 12;
        QStringList linhas = campos.mid(0, kMostrados);
        if (campos.size() > kMostrados)
            linhas << QStringLiteral("(+%1)").arg(campos.size() - kMostrados);
        fw::AfxMessageBox(fw::FormatMessage(fw::LoadString(modeldata::IDS_COLAR_RECUSADOS), {linhas.join('\n')}),
                          fw::MB_ICONEXCLAMATION);
    });
}
