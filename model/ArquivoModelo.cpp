// The .vtq model file: writer and reader through the spreadsheet engine.
#include "DadosModelo.h"

void CDadosModelo::SetEngine(ISpreadsheetEngine* engine)
{
    Engine = engine;
}

void CDadosModelo::ReleaseWorkbook()
{
    Workbook = nullptr;
}
