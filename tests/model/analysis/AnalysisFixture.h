#pragma once
// What the fitting part's tests share: the model document's world (settings in a temporary
// folder, the application, the spreadsheet engine, in-memory models) and a flush of queued
// notices.

#include "../doc/ModelDocFixture.h"

#include "model/analysis/RegisterAnalysis.h"

#include "support/Screenshot.h"

namespace analysistest {

using modeltest::Forma;
using modeltest::montarModelo;

inline void flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace analysistest
