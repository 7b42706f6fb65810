/*
 * Holds the application's one spreadsheet engine pointer and hands out its address.
 */
#include "MotorPlanilha.h"

SpreadsheetEnginePtr g_pXlsEngine;

SpreadsheetEnginePtr* GetXlsgenEngine()
{
    return &g_pXlsEngine;
}
