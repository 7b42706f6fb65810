// A large workbook for the import, as another firm exports one: the fixture firm's workbook
// (fixtures/exchange/write_import.py) with its first apartment row, photos left out, repeated
// after its three rows. For tests of an import while other users work on the same database.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <QString>

// Writes the fixtures into `folder` and the workbook of `linhas` apartment rows (at least the
// fixture's three) beside them; its path, or an empty text when the fixtures could not be written.
QString LargeImportWorkbook(ISpreadsheetEngine& engine, const QString& folder, int linhas);
