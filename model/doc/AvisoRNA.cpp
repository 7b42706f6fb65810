/*
 * Reports two outcomes of the network library, with one static flag keeping a burst of calls to a
 * single box.
 */
#include "AvisoRNA.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"

#include <QTimer>

namespace modeldoc {

bool AvisarFalhaRNA(EResultadoRNA resultado)
{
    if (resultado != EResultadoRNA::SemBiblioteca && resultado != EResultadoRNA::SemRotina)
        return false;
    // Told until the command's handling returns to the event loop.
    static bool avisado = false;
    if (avisado)
        return true;
    // Set before the box is shown, so a call arriving while it is up returns true without a second
    // one.
    avisado = true;
    if (resultado == EResultadoRNA::SemBiblioteca)
        fw::AfxMessageBox(fw::FormatString(6345, {QString::fromStdString(CaminhoBibliotecaRNA().filename().string())}));
    else
        fw::AfxMessageBox(QStringLiteral("Não foi possível executar a rotina de cálculo !"));
    QTimer::singleShot(0, [] { avisado = false; });
    return true;
}

} // namespace modeldoc
