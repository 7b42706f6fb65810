// The application-wide spreadsheet engine, filled by the program at start-up.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

extern SpreadsheetEnginePtr g_pXlsEngine;

// The address of the application's engine pointer (empty when the engine library gave none);
// callers copy the pointer, which adds their own reference.
SpreadsheetEnginePtr* GetXlsgenEngine();
