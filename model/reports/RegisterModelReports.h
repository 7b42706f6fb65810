#pragma once
// The model reports' start-up: their texts, the report workbook and the sibling exports in the
// model document's table, and the conversion of sibling model files in the property-database
// document's table.

void RegisterModelReports();
