#pragma once
// The data exchange in the program: the commands of the property-database document (export
// 32521, modelling workbook 32514 and 34103, import 32522) and the web dialogs, registered in
// the shell's table at start-up.

#include "ExportarExcel.h"

#include <QString>

#include <vector>

class CQuoralDoc;
class CReportView;

// Registers the document commands and the geocoding and survey dialogs; also starts libcurl.
void RegistrarTrocaDados();

// The handlers, on a document.
void OnExportarBancoDados(CQuoralDoc& doc);
void OnExportarVantro(CQuoralDoc& doc);
void OnImportarDados(CQuoralDoc& doc);

// The record list's Ids in display order (rows without a record left out).
std::vector<int> IdsDaLista(const CReportView* view);
// A proposed file name without path separators.
QString NomeArquivoSeguro(const QString& name);
// The company block of an export: corporate name, trade name and CREA of the first company
// row, month and year of today. False when the company row could not be read.
bool LerDadosEmpresa(CQuoralDoc& doc, DadosEmpresa& out);
