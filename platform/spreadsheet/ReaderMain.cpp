// The workbook reader program: parses the workbook on its standard input and sends the model back
// on descriptor 3 (see Isolation.h).
#include "Isolation.h"

int main() { return xls::readerProgramMain(); }
