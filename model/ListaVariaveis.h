// The catalogue of standard variables ("ListaVar.dat"): areas of concentration,
// three further code lists, typologies and, per area, the standard variables.
// Loaded whole at construction; callers read the lists directly (use at() for
// a bounds-checked position).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ISpreadsheetEngine;
class ISpreadsheetWorkbook;

class CListaVariaveis
{
public:
    // One standard variable: columns A to I of its area's sheet.
    struct CEntradaVariavel
    {
        std::wstring Nome;
        std::wstring Descricao;
        int Tipo = 0;           // C: 2 = text variable
        int Classificacao = 0;  // D: 1..7 numeric classifications, 8 text
        int Decimais = 0;       // E
        int Reserva = 0;        // F: the member that follows Decimais in the variables block
        int Continua = 0;       // G
        int Tipologia = 0;      // H: typology code
        int LarguraColuna = 0;  // I
        int Folha = 0;          // area number: sheet number - 5
    };
    // One entry of a code list.
    struct CEntradaLista
    {
        std::wstring Nome;
        int Codigo = 0;
        int Pai = 0;  // area code of a typology; 0 in the other lists
    };

    std::vector<std::wstring> NomesFolhas;
    std::vector<CEntradaVariavel> Variaveis;
    std::vector<CEntradaLista> Areas;
    std::vector<CEntradaLista> Lista2;
    std::vector<CEntradaLista> Lista3;
    std::vector<CEntradaLista> Lista4;
    std::vector<CEntradaLista> Tipologias;  // sorted by name
    ISpreadsheetEngine* Engine = nullptr;
    ISpreadsheetWorkbook* Workbook = nullptr;
    // The message a failed load leaves for the caller to show; empty when the
    // file loaded or is not a workbook the engine reads.
    std::wstring Erro;

    CListaVariaveis(const std::filesystem::path& path, ISpreadsheetEngine* engine);
    ~CListaVariaveis();
    CListaVariaveis(const CListaVariaveis&) = delete;
    CListaVariaveis& operator=(const CListaVariaveis&) = delete;

private:
    void Carregar(const std::filesystem::path& path);
};
