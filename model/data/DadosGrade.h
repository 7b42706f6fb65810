#pragma once
// Filling a cell grid from a model's rows and writing it back: the sample (a row number, the
// considered and kind ticks, one column per variable) and the items to value (one column per
// variable). Each is one pass over the grid's typed columns.

#include "model/Modelo.h"

#include <QString>

#include <vector>

class CDadosModelo;
class CVantroDoc;

namespace kit {
class CellGrid;
}

namespace modeldata {

// Where the columns of a sample grid are; -1 for a column the grid lacks.
struct LayoutGrade {
    int numero = -1;       // the row number (1 for the first row), a whole number
    int considerado = -1;  // tick: the row is considered
    int tipo = -1;         // tick: the row's kind flag (it keeps the row out)
    int primeiraVariavel = 0;
};

// Appends a column per variable: a text column for a text variable, else a real column with
// the variable's decimals, right-aligned; the variable's width when it has one, else 80.
void InserirColunasVariaveis(kit::CellGrid& grade, const CModeloVariaveis& variaveis);

// Fills the grid with the model's data rows (one empty row when it has none) or items to
// value. Each row's data value is its index in the model plus `base`.
void PreencherAmostra(kit::CellGrid& grade, const LayoutGrade& layout, const CModelo& modelo,
                      const CDadosModelo& dados, const CModeloVariaveis& variaveis, int base);
void PreencherProjecoes(kit::CellGrid& grade, int primeiraVariavel, const CModelo& modelo,
                        const CDadosModelo& dados, const CModeloVariaveis& variaveis);

// Fills a new grid row as an added row is: considered, kind clear, empty texts, zeros.
void LimparLinhaNova(kit::CellGrid& grade, const LayoutGrade& layout, int linha);
// Widens the row-number column, if need be, so that the number `maior` ("65.535") shows whole.
void AlargarColunaNumero(kit::CellGrid& grade, const LayoutGrade& layout, qint64 maior);

// What a window's grid was filled from: its copy of the model's variable block and the
// document's generations of the layout and the rows at that moment. The grid's variable columns
// follow the copy, so the window writes back by variable, never by a position of the model's.
struct VinculoModelo {
    CModeloVariaveis variaveis;
    int geracaoVariaveis = -1;
    int geracaoLinhas = -1;

    // Takes the document's variables and generations now.
    void Tomar(const CVantroDoc& doc);
    // Where each of the window's variables is in the model now: its own place while the layout
    // is the one the grid was filled with, else the model's variable of the same name and kind.
    // False, with the message to show, when the model lacks one of them or holds one more, or,
    // for a window that rewrites the rows (`linhas`), when the rows changed meanwhile.
    bool Mapear(const CVantroDoc& doc, bool linhas, std::vector<int>& mapa, QString& erro) const;
};

// Replaces the model's data rows by the grid's rows, in `ordem` (grid rows, each once): Nd is
// their count, NdConsid the rows ticked considered and without the kind flag. The grid's
// variable columns follow `variaveis`; column i goes to the model's variable mapa[i].
void GravarAmostra(const kit::CellGrid& grade, const LayoutGrade& layout, const std::vector<int>& ordem,
                   CModelo& modelo, CDadosModelo& dados, const CModeloVariaveis& variaveis,
                   const std::vector<int>& mapa);
// Replaces the model's items to value by the grid's rows, in display order, as above.
void GravarProjecoes(const kit::CellGrid& grade, int primeiraVariavel, CModelo& modelo, CDadosModelo& dados,
                     const CModeloVariaveis& variaveis, const std::vector<int>& mapa);

// The grid rows in the model's order: rows that came from the model by their data value
// (index + 1), then the rows added since (data values -1, -2, ...) in the order they came.
std::vector<int> OrdemDoModelo(const kit::CellGrid& grade);
// Every grid row, top to bottom.
std::vector<int> OrdemDaGrade(const kit::CellGrid& grade);

// The model's results no longer fit its sample: not calculated, no trained network, no
// envelope; the selected model's flag goes too when asked.
void InvalidarResultados(CModelo& modelo, bool seleMod);

}  // namespace modeldata
