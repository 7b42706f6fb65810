// The workbook reader program: parses the workbook named by its argument, or else on its standard
// input, and sends the model back on descriptor 3 (see Isolation.h).
#include "Isolation.h"

int main(int argc, char** argv) { return xls::readerProgramMain(argc > 1 ? argv[1] : nullptr); }
