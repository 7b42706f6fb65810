// The program's spreadsheet engine, loaded once from the program folder for the model tests.
#pragma once

#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <gtest/gtest.h>

#include <string>

inline SpreadsheetEnginePtr engine()
{
    static SpreadsheetLibrary lib;
    static const bool ok = lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName);
    EXPECT_TRUE(ok) << lib.Error();
    return lib.CreateEngine();
}
