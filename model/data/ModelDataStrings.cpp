/*
 * Fills the framework's string table with the Portuguese texts of the data windows: command
 * descriptions, captions, questions and error messages. Each text is stored under a numeric
 * identifier from the included headers, so code that shows one needs just the identifier and the
 * values for its placeholders.
 */
#include "DataIds.h"
#include "OperarVarDlg.h"
#include "XLSIds.h"

#include "framework/StringTable.h"

namespace modeldata {

// Has to run before any of these identifiers is looked up, since this call is what puts their
// texts in the table.
void RegistrarTextosDados()
{
    // In the command entries (ID_), a newline separates two texts, a longer description and a
    // short name, so both halves must stay in that order; in the messages (IDS_) it is an ordinary
    // line break. The markers %1 to %4 are places for values, and their numbers fix which value
    // goes where: in IDS_CELULA_NAO_NUMERICA they are sheet, row, column and cell content, in
    // IDS_COLAR_LINHAS_FORA the count of lines left out and the first such line. A reworded text
    // may move a marker but must keep its number.
    fw::AddStrings({
        {ID_EXCLUIR_DADOS, "Excluir dados\nExcluir dados"},
        {ID_INCLUIR_DADOS, "Incluir dados\nIncluir dados"},
        {ID_ADICIONAR_DADOS, "Adicionar dados\nAdicionar dados"},
        {ID_DESABILITAR_DADOS, "Desabilitar os dados selecionados\nDesabiltar dados"},
        {ID_RECONSIDERAR_DADOS, "Reconsiderar todos os dados\nReconsiderar dados"},
        {ID_DIRECAO_ENTER, "Atribui direção da tecla ENTER\nDireção do ENTER"},
        {ID_SELETOR_COLUNAS, "Escolha as colunas para exibição\nLista de Colunas"},
        {IDS_BARRA_EDICAO, "Barra de Edição"},
        {IDS_NUMERO_INVALIDO, "Este não é um número válido!"},
        {IDS_EXCLUIR_DADO, "Deseja excluir o dado %1 ?"},
        {IDS_EXCLUIR_SELECIONADOS, "Deseja excluir os dados selecionados?"},
        {IDS_RECONSIDERAR, "Deseja reconsiderar todos os dados selecionados?"},
        {IDS_DESABILITAR, "Deseja desabilitar todos os dados selecionados?"},
        {IDS_AMOSTRA, "Amostra"},
        {IDS_PROJECOES, "Projeções"},
        {IDS_COLAR_RECUSADOS, "Os valores abaixo não são números e não foram colados:\n%1"},
        {IDS_COLAR_LINHAS_FORA, "O texto colado tem mais linhas do que a grade a partir da célula escolhida: "
                                "%1 linha(s), da linha %2 do texto em diante, não foram coladas. A colagem não "
                                "acrescenta linhas; use \"Adicionar dados\" para incluí-las e cole de novo."},
        {IDS_COLAR_COLUNAS_FORA, "O texto colado tem mais colunas do que a grade a partir da célula escolhida: "
                                 "%1 valor(es) em %2 linha(s) passaram da última coluna e não foram colados."},
        {IDS_FILTRO_INVALIDO, "Digite um sinal (<, >, =, <=, >=, <>) e um número, por exemplo < 500."},
        {IDS_NOME_VAZIO, "Digite o nome da variável."},
        {IDS_NOME_REPETIDO, "Já existe uma variável com o nome \"%1\"."},
        {IDS_VARIAVEIS_NUMERICAS, "Variáveis Numéricas"},
        {IDS_EXPRESSAO_INCORRETA, "Expressão matemática incorreta!"},
        {IDS_SEM_VARIAVEL, "É necessário definir pelo menos uma variável para esta operação!"},
        {IDS_VARIAVEL_NAO_EXISTE, "Variável %1 não existe!"},
        {IDS_VALORES_INVALIDOS, "A operação não resultou em um número válido em %1 dado(s) (por exemplo, divisão por "
                                "zero ou raiz de número negativo); esses valores serão mostrados como \"Erro\".\n"
                                "Deseja criar a variável assim mesmo?"},
        {IDS_DESCARTA_RESULTADOS, "Incluir uma variável descarta os resultados calculados do modelo (regressão, "
                                  "redes neurais e DEA), que precisarão ser calculados de novo.\n"
                                  "Deseja continuar?"},
        {IDS_CELULA_NAO_NUMERICA, "A planilha \"%1\" tem na linha %2, coluna %3, um valor que não é número: \"%4\".\n"
                                  "Marque a coluna como Texto ou corrija a célula. Nenhum modelo foi criado."},
    });
}

}  // namespace modeldata
