/*
 * Runs the modules' registration functions one after another, on the first call only.
 * CQuoralApp::RegisterTemplates looks the document templates up in the shell's tables, and one not
 * registered by then leaves its global null.
 */
#include "ModuleWindows.h"

#include "exchange/Comandos.h"
#include "forms/Openers.h"
#include "grids/GridWindows.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/data/RegisterModelData.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/reports/RegisterModelReports.h"
#include "model/reports/RichTextReports.h"
#include "model/reports/XLSDoc.h"
#include "model/views/RegisterResultViews.h"
#include "reports/form/FrmUP.h"
#include "reports/photos/RegistrarFotos.h"

void RegisterModuleWindows()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations run, so a call made from inside one of them returns at once.
    done = true;
    RegisterGridWindows();
    RegistrarTrocaDados();
    RegisterFormWindows();
    RegisterLaudoForm();
    RegisterRichTextReports();
    RegisterModelDocument();
    RegisterModelData();
    RegisterModelReports();
    // Kept out of RegisterModelReports, whose tests convert sibling files without a dialog.
    RegistrarDialogoImportacaoIrmao();
    RegisterAnalysis();
    RegisterResultViews();
    RegistrarFotos();
}
