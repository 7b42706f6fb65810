#pragma once
// Ids of the model data windows: commands, controls and texts.

namespace modeldata {

enum : int {
    // Commands of the grids.
    ID_EXCLUIR_DADOS = 34096,
    ID_INCLUIR_DADOS = 34097,
    ID_ADICIONAR_DADOS = 34098,
    ID_DESABILITAR_DADOS = 34099,
    ID_RECONSIDERAR_DADOS = 34095,
    ID_DIRECAO_ENTER = 34029,
    ID_ENTER_ABAIXO = 34028,
    ID_SELECIONAR_TUDO = 34030,
    ID_SELETOR_COLUNAS = 34135,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,

    // Controls.
    IDC_VALOR = 6358,       // the value box of the edit bar; also the count and name boxes
    IDC_POSICAO = 6182,     // the position box of the edit bar
    IDC_TABS = 6062,
    IDC_AMOSTRA = 6018,
    IDC_PROJECOES = 6019,
    IDC_SPIN = 6066,
    IDC_LISTA = 6298,
    IDC_APLICAR = 6175,
    ID_BARRA_EDICAO = 6055,

    // Header images of the check columns (image list 6293).
    IMG_LISTA = 6293,
    IMG_CONSIDERADO = 11,
    IMG_TIPO = 14,

    // Texts.
    IDS_BARRA_EDICAO = 6006,   // "Barra de Edição"
    IDS_NUMERO_INVALIDO = 6011,
    IDS_EXCLUIR_DADO = 6012,
    IDS_EXCLUIR_SELECIONADOS = 6013,
    IDS_RECONSIDERAR = 6029,
    IDS_DESABILITAR = 6030,
    IDS_AMOSTRA = 6072,
    IDS_PROJECOES = 6073,
};

// Texts without an id of their own.
enum TextId : int {
    IDS_COLAR_RECUSADOS = 41700,  // the fields a paste refused
    IDS_FILTRO_INVALIDO,          // a comparison without a number
    IDS_NOME_VAZIO,               // a variable without a name
    IDS_NOME_REPETIDO,            // a name another variable has
    IDS_COLAR_LINHAS_FORA,        // lines of a paste below the grid's last row
    IDS_COLAR_COLUNAS_FORA,       // fields of a paste right of the grid's last column
};

// Adds the texts to the string table (again does no harm).
void RegistrarTextosDados();

}  // namespace modeldata
