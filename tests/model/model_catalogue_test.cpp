/*
 * Tests how a variable catalogue is read from a workbook, through small workbooks written for each
 * case and through the shipped one. The fixture builds a workbook in memory, saves its bytes in a
 * temporary folder and hands the path to CListaVariaveis, which reads it in its constructor; the
 * tests then look at the lists and the error text it holds. Cell values are computed from sheet,
 * row and column, so an expected number tells which cell it came from. The last test checks
 * instead the numbering that links areas, typologies and variables in the shipped data.
 */
#include "model/ListaVariaveis.h"
#include "model/TextoUtf8.h"
#include "MotorTeste.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

class Catalogue : public ::testing::Test
{
protected:
    SpreadsheetEnginePtr e = engine();
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    fs::path dir = fs::temp_directory_path() / ("quoral_catalogue_" + std::to_string(::getpid()));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // A catalogue workbook: five code-list sheets (rows from 3) and variable sheets with
    // the given numbers of rows (rows from 2).
    fs::path escrever(int folhas, const std::vector<int>& variaveis, const std::vector<std::string>& tipologias)
    {
        SpreadsheetWorkbookPtr wb = e->CreateInMemory();
        for (int k = 1; k <= folhas; ++k) {
            SpreadsheetWorksheetPtr s = wb->AddWorksheet("Lista" + std::to_string(k));
            s->PutText(1, 1, "título");
            s->PutText(2, 1, "Código");
            // The fifth sheet holds the typologies: a code counted from 1 in the order given, the
            // name, and 2 as parent. The other sheets get two fixed rows, coded 10k and 10k + 1,
            // with no parent cell.
            if (k == 5) {
                for (size_t i = 0; i < tipologias.size(); ++i) {
                    s->PutInteger(3 + i, 1, static_cast<int>(i + 1));
                    s->PutText(3 + i, 2, tipologias[i]);
                    s->PutInteger(3 + i, 3, 2);
                }
            } else {
                s->PutInteger(3, 1, 10 * k);
                s->PutText(3, 2, "Item " + std::to_string(k));
                s->PutInteger(4, 1, 10 * k + 1);
                s->PutText(4, 2, "Outro " + std::to_string(k));
            }
        }
        for (size_t a = 0; a < variaveis.size(); ++a) {
            SpreadsheetWorksheetPtr s = wb->AddWorksheet("Área " + std::to_string(a + 1));
            s->PutText(1, 1, "Variável");
            // A count of 0 leaves a sheet with nothing but its header.
            for (int r = 0; r < variaveis[a]; ++r) {
                s->PutText(2 + r, 1, "v" + std::to_string(a + 1) + "." + std::to_string(r));
                s->PutText(2 + r, 2, "descrição");
                // Each column has its own hundred, so two swapped fields would show: column 4 of
                // the fourth row (r = 3) holds 403.
                for (int c = 3; c <= 9; ++c)
                    s->PutInteger(2 + r, c, 100 * c + r);
            }
        }
        wb->Close();
        const std::vector<unsigned char> bytes = wb->Bytes();
        const fs::path p = dir / "ListaVar.dat";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p;
    }
};

}  // namespace

TEST_F(Catalogue, ReadsListsVariablesAndSortsTypologies)
{
    const fs::path p = escrever(5, {3, 0, 4}, {"Lojas", "Apartamentos", "Casas", "Área verde", "Zona"});
    CListaVariaveis c(p, e.get());
    EXPECT_TRUE(c.Erro.empty());
    ASSERT_EQ(c.NomesFolhas.size(), 3u);
    EXPECT_EQ(c.NomesFolhas[0], L"Área 1");
    ASSERT_EQ(c.Variaveis.size(), 7u);  // the sheet with only its header adds nothing
    EXPECT_EQ(c.Variaveis[2].Nome, L"v1.2");
    EXPECT_EQ(c.Variaveis[2].Folha, 1);
    EXPECT_EQ(c.Variaveis[3].Nome, L"v3.0");
    // Folha counts sheets from 1 and includes the empty second one, so the first variable after
    // the gap belongs to 3, not 2.
    EXPECT_EQ(c.Variaveis[3].Folha, 3);
    EXPECT_EQ(c.Variaveis[3].Descricao, L"descrição");
    // The last of the 3 + 0 + 4 variables, row r = 3 of its sheet; its seven fields come from
    // columns 3 to 9 in that order.
    const auto& v = c.Variaveis[6];
    EXPECT_EQ((std::vector<int>{v.Tipo, v.Classificacao, v.Decimais, v.Reserva, v.Continua, v.Tipologia, v.LarguraColuna}),
              (std::vector<int>{303, 403, 503, 603, 703, 803, 903}));
    ASSERT_EQ(c.Areas.size(), 2u);
    EXPECT_EQ(c.Areas[1].Nome, L"Outro 1");
    EXPECT_EQ(c.Areas[1].Codigo, 11);
    // The parent cell was never written for this list, and an empty one reads as 0.
    EXPECT_EQ(c.Areas[1].Pai, 0);
    EXPECT_EQ(c.Lista4[0].Codigo, 40);
    std::vector<std::wstring> nomes;
    for (const auto& t : c.Tipologias)
        nomes.push_back(t.Nome);
    // Code-unit order: accented capitals after every unaccented name.
    EXPECT_EQ(nomes, (std::vector<std::wstring>{L"Apartamentos", L"Casas", L"Lojas", L"Zona", L"Área verde"}));
    // Sorting moves whole entries: Apartamentos was written second and keeps code 2 at index 0.
    EXPECT_EQ(c.Tipologias[0].Codigo, 2);
    EXPECT_EQ(c.Tipologias[0].Pai, 2);
    EXPECT_THROW(c.Areas.at(2), std::out_of_range);
}

TEST_F(Catalogue, FiveSheetsGiveNoVariables)
{
    CListaVariaveis c(escrever(5, {}, {"Casas"}), e.get());
    EXPECT_TRUE(c.Variaveis.empty());
    EXPECT_TRUE(c.NomesFolhas.empty());
    EXPECT_EQ(c.Tipologias.size(), 1u);
    EXPECT_EQ(c.Lista3.size(), 2u);
}

TEST_F(Catalogue, FailuresLeaveWhatWasRead)
{
    CListaVariaveis falta(dir / "falta.dat", e.get());
    EXPECT_FALSE(falta.Erro.empty());
    EXPECT_TRUE(falta.Areas.empty());

    // A file that exists but is no workbook leaves the lists empty and Erro empty too, unlike the
    // missing file above.
    std::ofstream(dir / "lixo.dat") << "not a workbook";
    CListaVariaveis lixo(dir / "lixo.dat", e.get());
    EXPECT_TRUE(lixo.Erro.empty());
    EXPECT_TRUE(lixo.Areas.empty());

    // A catalogue saved under a password is told, whatever its format.
    for (const char* ext : {"ods", "xls", "xlsx"}) {
        const fs::path senha = fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet" / "corpus" / (std::string("senha.") + ext);
        CListaVariaveis protegido(senha, e.get());
        // Looks for a part of the message only, so the words around it may change.
        EXPECT_NE(protegido.Erro.find(L"protegida por senha"), std::wstring::npos) << ext << ": " << ParaUtf8(protegido.Erro);
        EXPECT_TRUE(protegido.Areas.empty());
    }

    // With three of the five lists present, the error is set but the first three keep their two
    // rows each.
    CListaVariaveis curta(escrever(3, {}, {}), e.get());
    EXPECT_EQ(curta.Erro, L"some error has occured. Make sure to review your code");
    EXPECT_EQ(curta.Areas.size(), 2u);
    EXPECT_EQ(curta.Lista3.size(), 2u);
    EXPECT_TRUE(curta.Lista4.empty());
    EXPECT_TRUE(curta.Tipologias.empty());
}

TEST_F(Catalogue, ShippedCatalogueServesTheModelPages)
{
    CListaVariaveis c(fs::path(QUORAL_BIN_DIR) / "ListaVar.dat", e.get());
    ASSERT_TRUE(c.Erro.empty());
    ASSERT_FALSE(c.Areas.empty());
    ASSERT_EQ(c.NomesFolhas.size(), c.Areas.size());  // one variable sheet per area
    // Area codes must run 1, 2, 3 without gaps, since code that subtracts 1 uses them as indexes.
    for (size_t i = 0; i < c.Areas.size(); ++i)
        EXPECT_EQ(c.Areas[i].Codigo, static_cast<int>(i + 1));  // reports read area code - 1
    ASSERT_FALSE(c.Tipologias.empty());
    for (size_t i = 0; i < c.Tipologias.size(); ++i) {
        const auto& t = c.Tipologias[i];
        EXPECT_EQ(t.Codigo, static_cast<int>(i + 1)) << ParaUtf8(t.Nome);  // typology code - 1 in the sorted list
        std::set<std::wstring> nomes;
        bool dependente = false;
        // A typology's parent is an area code, and it is compared directly with the variable's
        // sheet number; this holds because sheets and areas are numbered alike from 1.
        for (const auto& v : c.Variaveis)
            if (v.Folha == t.Pai && v.Tipologia == t.Codigo) {
                nomes.insert(v.Nome);
                // Class 7 marks the dependent; every typology needs at least one such variable.
                dependente |= v.Classificacao == 7;
            }
        for (const wchar_t* n : {L"Endereço", L"Complemento", L"Bairro", L"Informante", L"Telefone do informante"})
            EXPECT_TRUE(nomes.count(n)) << ParaUtf8(t.Nome) << " lacks " << ParaUtf8(n);
        EXPECT_TRUE(dependente) << ParaUtf8(t.Nome);
    }
    for (const auto& v : c.Variaveis) {
        EXPECT_TRUE(v.Tipo == 1 || v.Tipo == 2) << ParaUtf8(v.Nome);
        // Comparing the two conditions checks both directions: type 2 must have class 8, and class
        // 8 must be of type 2.
        EXPECT_EQ(v.Tipo == 2, v.Classificacao == 8) << ParaUtf8(v.Nome);
        EXPECT_EQ(v.Reserva, v.Tipo == 2 ? 42 : 18) << ParaUtf8(v.Nome);
    }
}
