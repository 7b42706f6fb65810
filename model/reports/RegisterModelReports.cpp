/*
 * Start-up wiring of the model reports. It adds their texts to the string table, then puts the
 * exports, the statistical report, the projection summary and the external model conversion into
 * the window tables of the model document and the shell. Callers reach these functions through the
 * tables, so RegisterModelReports() has to run before a command looks one up.
 */
#include "RegisterModelReports.h"

#include "ConversaoModelo.h"
#include "ExportarIrmaos.h"
#include "XLSDoc.h"
#include "RelatorioEstatistico.h"

#include "ShellWindows.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/ModelWindows.h"

void RegisterModelReports()
{
    fw::AddStrings({
        {6306, "Deseja converter o modelo do Bravel para o Vantro?"},
        {6307, "Deseja converter o modelo do Melkon / Bravel para o Vantro?"},
        {6308, "Formato de arquivo inválido!"},
        {6314, "A estrutura deste arquivo foi danificada pelo programa: TS-Bravel!"},
        // Name lists of the report's variables sheet: each name followed by " | ".
        {6315, "Quantitativa | Qualitativa (Códigos Alocados) | Proxy | Dicotomica | "},
        {6316, "Codificação Binária | Códigos Ajustados | Dependente | Texto | "},
        {6323, "Numérica | Texto | Data | Moeda | "},
    });

    modeldoc::Windows& modelo = modeldoc::windows();
    // ExportarExcel answers with a number and takes a standard string; the lambda fits it to the
    // table, where a result other than 1 counts as failure.
    modelo.Register(modeldoc::ExportarExcel, [](CDadosModelo& dados, const QString& path) {
        return dados.ExportarExcel(path.toStdString()) == 1;
    });
    modelo.Register(modeldoc::ExportarModeloMelkon, ExportarModeloMelkon);
    modelo.Register(modeldoc::ExportarModeloTordivex, ExportarModeloTordivex);
    modelo.Register(modeldoc::RelatorioEstatistico, relatorio::AbrirRelatorioEstatistico);
    // The summary lists the independents (the projection's enabled numeric items), the texts and
    // the results; disabled variables take no part in the estimate.
    modelo.Register(modeldoc::ResumoProjecao, [](CVantroDoc* doc, const modeldoc::CResumoProjecao& r) {
        return relatorio::AbrirResumoProjecao(doc, r.Numericos, r.Textos, r.Regressao);
    });

    // The lambda takes the path by value and hands the output pointer on as it came.
    shell::windows().Register(
        shell::ConverterModeloExterno,
        [](CModelo* m, CDadosModelo* d, QString path, QString* out) { return ConverterModeloExterno(m, d, path, out); });
    RegistrarDocumentoPlanilha();
}
