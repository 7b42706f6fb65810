// Writes the catalogue of standard variables (ListaVar.dat) from its authored
// source with the spreadsheet engine:
//   listavar <source ListaVar.txt> <engine library> <output file>
// Sheets 1 to 5 hold the code lists (data from row 3), sheets 6 on the standard
// variables of each area (data from row 2). A variable given for "*" is written
// once for every typology of its area.
#include "model/ArquivoBytes.h"
#include "model/TextoUtf8.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One section of the source: a bracketed header and the split lines below it. main first reads the
// whole source into a list of these, then writes one sheet per section in the order read, so a
// section's position decides its role: the fifth supplies the typologies that expand the variable
// sheets after it. The workbook grows in memory and reaches the output path in the last step.
struct Secao
{
    std::string nome;
    // Set by a "=" in front of the name in the header; main checks it against the section's
    // position.
    bool variaveis = false;
    std::vector<std::vector<std::string>> linhas;
};

// Splits at each "|" without trimming. Empty fields in the middle are kept, but an empty one at
// the end is not: "7|Casa|" gives two fields. The field counts checked in main rest on this.
std::vector<std::string> campos(const std::string& linha)
{
    std::vector<std::string> out;
    std::stringstream ss(linha);
    std::string c;
    while (std::getline(ss, c, '|'))
        out.push_back(c);
    return out;
}

// Accepts a number only if it uses up the whole field: for "12x" stoi stops at 2 while the size is
// 3, so it throws. An empty or out-of-range field makes stoi itself throw, without the place named
// in onde.
int inteiro(const std::string& s, const std::string& onde)
{
    size_t fim = 0;
    const int v = std::stoi(s, &fim);
    if (fim != s.size())
        throw std::runtime_error("not a number: '" + s + "' in " + onde);
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: listavar <source> <engine library> <output>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::vector<Secao> secoes;
        std::string linha;
        while (std::getline(in, linha)) {
            // Strips the CR of a CRLF file first, so that a blank line counts as empty below and a
            // header still ends in "]".
            if (!linha.empty() && linha.back() == '\r')
                linha.pop_back();
            if (linha.empty() || linha[0] == '#')
                continue;
            if (linha.front() == '[' && linha.back() == ']') {
                Secao s;
                s.nome = linha.substr(1, linha.size() - 2);
                // "[=Lotes]" becomes a variable section named "Lotes".
                if (!s.nome.empty() && s.nome[0] == '=') {
                    s.variaveis = true;
                    s.nome.erase(0, 1);
                }
                secoes.push_back(s);
                continue;
            }
            if (secoes.empty())
                throw std::runtime_error("a line before the first section: " + linha);
            secoes.back().linhas.push_back(campos(linha));
        }
        if (secoes.size() < 5)
            throw std::runtime_error("the catalogue needs five code lists");
        for (int k = 0; k < 5; ++k)
            if (secoes[k].variaveis)
                throw std::runtime_error("sheet " + std::to_string(k + 1) + " must be a code list");

        // Typologies of each area, in code order.
        std::map<int, std::vector<int>> tipologiasDaArea;
        // Keyed by the area in the third field: "7|Casa|2" adds 7 to the list of area 2.
        for (const auto& t : secoes[4].linhas) {
            if (t.size() != 3)
                throw std::runtime_error("a typology needs code|name|area");
            tipologiasDaArea[inteiro(t[2], "typologies")].push_back(inteiro(t[0], "typologies"));
        }

        // Declared before the engine and the workbook, so it is destroyed after both.
        SpreadsheetLibrary lib;
        if (!lib.Load(std::filesystem::absolute(argv[2]).string()))
            throw std::runtime_error(lib.Error());
        SpreadsheetEnginePtr engine = lib.CreateEngine();
        if (!engine)
            throw std::runtime_error("the engine library gave no engine");
        SpreadsheetWorkbookPtr wb = engine->CreateInMemory();

        for (int k = 0; k < 5; ++k) {
            const Secao& s = secoes[k];
            SpreadsheetWorksheetPtr ws = wb->AddWorksheet(s.nome);
            ws->PutText(1, 1, s.nome);
            ws->PutText(2, 1, "Código");
            ws->PutText(2, 2, "Nome");
            if (k == 4)
                ws->PutText(2, 3, "Área");
            int r = 3;
            for (const auto& c : s.linhas) {
                // Only the fifth list, the typologies, carries a third field, the area.
                if (c.size() != (k == 4 ? 3u : 2u))
                    throw std::runtime_error("bad line in " + s.nome);
                ws->PutInteger(r, 1, inteiro(c[0], s.nome));
                ws->PutText(r, 2, c[1]);
                if (k == 4)
                    ws->PutInteger(r, 3, inteiro(c[2], s.nome));
                ++r;
            }
        }

        const char* cabecalho[] = {"Variável", "Descrição", "Tipo",     "Classificação", "Decimais",
                                   "Reserva",  "Contínua",  "Tipologia", "Largura"};
        int area = 0;
        for (size_t k = 5; k < secoes.size(); ++k) {
            const Secao& s = secoes[k];
            if (!s.variaveis)
                throw std::runtime_error("sheet " + s.nome + " must be a variable sheet");
            // Areas are numbered by position: the sixth section is area 1, the seventh area 2.
            // These numbers must match the area codes in the typology list, so moving a variable
            // section changes its typologies.
            ++area;
            SpreadsheetWorksheetPtr ws = wb->AddWorksheet(s.nome);
            for (int c = 0; c < 9; ++c)
                ws->PutText(1, c + 1, cabecalho[c]);
            int r = 2;
            // Writes one row and moves r on. Field c[0] only selects typologies and is not written
            // itself; the typology passed in goes to column 8. Fields 1 to 7 keep their index as
            // column, and c[8] lands in column 9.
            auto escrever = [&](const std::vector<std::string>& c, int tipologia) {
                ws->PutText(r, 1, c[1]);
                ws->PutText(r, 2, c[2]);
                for (int a = 0; a < 5; ++a)  // Tipo, Classificação, Decimais, reserved, Continua
                    ws->PutInteger(r, 3 + a, inteiro(c[3 + a], s.nome));
                ws->PutInteger(r, 8, tipologia);
                ws->PutInteger(r, 9, inteiro(c[8], s.nome));
                ++r;
            };
            // Checked for the whole section before escrever indexes up to c[8].
            for (const auto& c : s.linhas)
                if (c.size() != 9)
                    throw std::runtime_error("a variable needs nine fields in " + s.nome + ": " + c[0]);
            // Rows come out grouped by typology, the "*" rows ahead of the specific ones. With
            // typologies 1 and 2, a "*" row A and a row B for 2, the sheet holds A for 1, A for 2,
            // B for 2. An area without typologies gets just the header.
            for (int tip : tipologiasDaArea[area]) {
                for (const auto& c : s.linhas)
                    if (c[0] == "*")
                        escrever(c, tip);
                for (const auto& c : s.linhas)
                    if (c[0] != "*" && inteiro(c[0], s.nome) == tip)
                        escrever(c, tip);
            }
        }
        wb->Close();
        std::wstring erro;
        // First use of the output path, so an error in any earlier step leaves an existing file as
        // it was.
        if (!GravarArquivoBytes(argv[3], wb->Bytes(), erro))
            throw std::runtime_error(std::string("cannot write ") + argv[3] + ": " + ParaUtf8(erro));
    } catch (const std::exception& e) {
        std::cerr << "listavar: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
