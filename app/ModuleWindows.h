#pragma once
// The program's modules (record forms, grids, reports, data exchange, the model
// documents) register their windows, document templates and document commands in the shell's
// tables, each from its own library, before the application starts.

void RegisterModuleWindows();
