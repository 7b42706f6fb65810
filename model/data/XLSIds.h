#pragma once
// Ids of the worksheet grid and the column-kind dialog.

namespace modeldata {

enum : int {
    IDD_XLS_TIPO_VAR = 6144,
    IDC_XLS_CAPTION = 6181,
    IDC_XLS_MOLDURA = 6245,
    IDC_XLS_GRADE_TIPOS = 6230,
    // A cell of a numeric column that holds no number.
    IDS_CELULA_NAO_NUMERICA = 41750,
};

}  // namespace modeldata
