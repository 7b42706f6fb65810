/*
 * Loads the texts of the database window into the string table, once per process, so that they can
 * be found by number. Type names sit at 138 plus the type and selection prompts at 240 plus the
 * type, so one type number reaches both: type 3 gives 141, "Lotes / Terrenos", and 243, "Seleciona
 * a tabela de Terrenos". Moving an entry means moving its constant in DatabaseIds.h too.
 */
#include "DatabaseStrings.h"

#include "framework/StringTable.h"

void RegisterDatabaseStrings()
{
    static bool done = false;
    if (done)
        return;
    // Set before the strings are added, so a call arriving during that work returns at once.
    done = true;
    // In a command's text the line break parts a long description from a short name: 233 holds
    // "Edita a tabela de dados" and "Editar". Entries such as 139 and 241 have a single part and
    // no break.
    fw::AddStrings({
        {138, "Banco de dados"},
        {139, "Apartamentos"},
        {140, "Casas"},
        {141, "Lotes / Terrenos"},
        {142, "Lojas"},
        {143, "Escritórios"},
        {144, "Glebas"},
        {145, "Imóveis Rurais"},
        {146, "Garagens"},
        {147, "Armazéns / Galpões"},
        {148, "Sítios Históricos"},
        {189, "Tabela de Endereços"},
        {191, "Dados Auxiliares"},
        {198, "Tabela de Dados"},
        {200, "Tabelas Auxiliares"},
        {233, "Edita a tabela de dados\nEditar"},
        {238, "Edita as tabelas de endereços\nTabelas de Endereços"},
        {241, "Seleciona a tabela Apartamentos"},
        {242, "Seleciona a tabela de Casas"},
        {243, "Seleciona a tabela de Terrenos"},
        {244, "Seleciona a tabela de Lojas"},
        {245, "Seleciona a tabela de Escritórios"},
        {246, "Seleciona a tabela de Glebas"},
        {247, "Seleciona a tabela de Imóveis Rurais"},
        {248, "Seleciona a tabela de Garagens"},
        {249, "Seleciona a tabela de Armazéns e Galpões"},
        {250, "Seleciona a tabela de Sítios Históricos"},
        {329, "Alterna exibição das Tabelas Auxiliares \nTabelas Auxiliares"},
        {330, "Informações sobre as empresas cadastradas\nEmpresas"},
        {333, "Identificação dos profissionais de cada empresa cadastrada\nProfissionais"},
        {334, "Exportar Dados\nCriar novo modelo"},
        {345, "Exibe a Barra Banco de Dados\nBanco de Dados"},
        {346, "Exibe lista de tabelas\nLista Tabelas"},
        {416, "Duplicados"},
        {441, "Excluir Duplicados"},
        {2074, "Aplica o filtro na tabela\nFiltrar"},
        {32547, "Propriedades Banco de Dados\nPropriedades"},
        {32549, "Adicionar filtro\nAdicionar Filtro"},
        {32550, "Limpar os campos da pesquisa\nLimpar filtro"},
        {32567, "Modelos Vantro\nModelos Vantro"},
        {32568, "Exibir dados imoveis\nExibir dados"},
        {32592, "Exibir endereço no Google Mapas\nGoogle Maps"},
        {32641, "Concectar a Banco de Dados do Quoral ..."},
        {32642, "Concetar Quoral Web"},
        {32643, "Visualizar Impressão Laudo de Avaliação\nVisualizar laudo avaliação"},
        {32644, "Geocodificar endereços\nGeocodificar"},
        {34096, "Excluir dados\nExcluir dados"},
        {34109, "Planilha do MS Excel 2003 (.xls)\nPlanilha do MS Excel"},
        {34113, "Exportar modelo do Vantro para o formato da planilha do Microsoft Excel (*.xls, *.xlsx)\n"
                "Planilhas do MS Excel"},
        {57636, "Localizar Texto Especificado\nLocalizar"},
    });
}
