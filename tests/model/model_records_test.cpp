/*
 * Checks the model record without any file: the shapes and defaults it starts with, what copying
 * and clearing keep, and the maps between the several ways of numbering its variables. Most tests
 * size a model with Inicializar, set a few fields by hand and read the result back. The later
 * tests cover the UTF-8 conversion and the stored form of passwords, where one function makes the
 * stored value and another checks a typed password against it.
 */
#include "model/Modelo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Variables (numeric, text, numeric disabled, numeric, numeric) with the last one dependent.
CModelo modeloMisto()
{
    CModelo m;
    // Sizing comes before the comma lists, since Eigen requires a list to fill its vector exactly.
    // NvConsid is set by hand to 3 because the enabled numeric variables are 0, 3 and 4; the text
    // variable does not count though its flag is 1.
    m.Inicializar(5, 4, 3, 1, 2);
    m.Variaveis.Tipo << 1, 2, 1, 1, 1;
    m.Variaveis.Habilitada << 1, 1, 0, 1, 1;
    m.Resultados.NvConsid = 3;
    m.Resultados.VarDep = 4;
    return m;
}

}  // namespace

TEST(ModelRecords, InicializarSetsDefaultsAndShapes)
{
    CModelo m;
    m.Inicializar(3, 2, 10, 1, 4);
    EXPECT_STREQ(m.Versao, "Vantro 1.01");
    EXPECT_STREQ(m.Codigo, "09665");
    const CModeloPagina& p = m.Pagina;
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ((std::vector<int>{p.m_Esq, p.m_Dir, p.m_Sup, p.m_Inf, p.m_Cab, p.m_Rod}),
              (std::vector<int>{20, 15, 10, 10, 20, 20}));
    EXPECT_EQ(p.Cabecalho.size(), 42u);
    EXPECT_EQ(p.Rodape, L"\n&b&p/&P");
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::VectorXi::Constant(3, 7));
    EXPECT_EQ(m.Variaveis.Habilitada, Eigen::VectorXi::Constant(3, 1));
    EXPECT_EQ(m.Variaveis.VarVinculada, Eigen::VectorXi::Constant(3, -1));
    EXPECT_EQ(m.Variaveis.LarguraColuna, Eigen::VectorXi::Constant(3, -1));
    EXPECT_EQ(m.Variaveis.Nome.size(), 3u);
    const CModeloResultados& r = m.Resultados;
    EXPECT_EQ(r.NvConsid, 2);
    EXPECT_EQ(r.NdConsid, 10);
    EXPECT_EQ(r.VarDep, -1);
    EXPECT_EQ(r.Metodo, -1);
    EXPECT_EQ(r.b.rows(), 2);
    EXPECT_EQ(r.b.cols(), 4);
    // Three rows is not the variable count here, even though this model has three variables: the
    // five-variable model in model_vtq_test.cpp also fills three values for each model.
    EXPECT_EQ(r.Normalidade.rows(), 3);
    // This block has one row for each model, whereas b above has a row for each numeric variable
    // and a column for each model.
    EXPECT_EQ(r.FCalculado.rows(), 4);
    EXPECT_EQ(r.FCalculado.cols(), 1);
    EXPECT_EQ(m.OpcoesRL.neModelos, 4);
    EXPECT_EQ(m.RNA.nvEntrada, 2);
    EXPECT_EQ(m.RNA.maxiter, 500);
    EXPECT_DOUBLE_EQ(m.RNA.Momentum_RNA, 0.9);
    EXPECT_EQ(m.RNL.Iteracoes, 5000);
    EXPECT_DOUBLE_EQ(m.RNL.Opcoes[0], 0.001);
    EXPECT_EQ(m.RNL.Info.size(), 9);
    EXPECT_EQ(m.DEA.TransformacaoDEA.size(), 3);
}

TEST(ModelRecords, InicializarWithNoVariablesKeepsPerModelShapes)
{
    CModelo m;
    // Arrays with a row for each variable shrink to 0 rows, while those sized by the 500 models
    // keep their size.
    m.Inicializar(0, 0, 0, 1, 500);
    EXPECT_EQ(m.Variaveis.Tipo.size(), 0);
    EXPECT_EQ(m.Resultados.t.rows(), 0);
    EXPECT_EQ(m.Resultados.SQTotal.rows(), 500);
    EXPECT_EQ(m.Resultados.Normalidade.cols(), 500);
    EXPECT_EQ(m.Resultados.Outliers, Eigen::VectorXi::Zero(500));
}

TEST(ModelRecords, AssignmentKeepsTargetNetworkDeaAndNonLinearBlocks)
{
    CModelo doc;
    doc.Inicializar(2, 2, 5, 1, 3);
    doc.RNA.W1 = Eigen::MatrixXd::Constant(2, 2, 7.0);
    doc.RNA.W2 = Eigen::MatrixXd::Constant(1, 3, 8.0);
    doc.RNL.RNLCalculada = 1;
    doc.DEA.DEACalculado = 1;
    doc.Reserva = Eigen::VectorXd::Ones(2);

    // Copy construction and assignment differ on purpose in this type: construction takes every
    // block, while assignment leaves the target's RNA, DEA, RNL and Reserva as they were. The copy
    // is therefore changed in both groups before it is assigned back, so that each check can tell
    // which side a value came from.
    CModelo copy(doc);
    EXPECT_EQ(copy.RNA.W1, doc.RNA.W1);  // the copy constructor copies everything
    EXPECT_EQ(copy.Reserva, doc.Reserva);
    copy.RNA.W1.setZero();
    copy.RNL.RNLCalculada = 0;
    copy.DEA.DEACalculado = 0;
    copy.Reserva.setZero();
    copy.Identificacao.Nome = L"novo";
    copy.Variaveis.Nome[1] = L"Preço";
    copy.Resultados.Calculado = 1;
    copy.OpcoesRL.Metodo = 2;

    doc = copy;
    EXPECT_EQ(doc.Identificacao.Nome, L"novo");
    EXPECT_EQ(doc.Variaveis.Nome[1], L"Preço");
    EXPECT_EQ(doc.Resultados.Calculado, 1);
    EXPECT_EQ(doc.OpcoesRL.Metodo, 2);
    EXPECT_EQ(doc.RNA.W1, Eigen::MatrixXd::Constant(2, 2, 7.0));
    EXPECT_EQ(doc.RNA.W2, Eigen::MatrixXd::Constant(1, 3, 8.0));
    EXPECT_EQ(doc.RNL.RNLCalculada, 1);
    EXPECT_EQ(doc.DEA.DEACalculado, 1);
    EXPECT_EQ(doc.Reserva, Eigen::VectorXd::Ones(2));
}

TEST(ModelRecords, LimparLeavesOneElementBlocks)
{
    CModelo m;
    m.Inicializar(4, 4, 3, 1, 10);
    m.Limpar();
    EXPECT_TRUE(m.Variaveis.Nome.empty());
    EXPECT_EQ(m.Variaveis.Tipo, Eigen::VectorXi::Zero(1));
    EXPECT_EQ(m.Resultados.b.size(), 1);
    EXPECT_EQ(m.Resultados.SQResiduos.size(), 1);
    // After Limpar the counts no longer describe the arrays: Ne is still 10 while b has a single
    // element, so the counts cannot serve as bounds until the model is sized again.
    EXPECT_EQ(m.Resultados.Ne, 10);  // counts untouched
}

TEST(ModelRecords, GetModelResultReadsInterceptOnlyWhenCalculated)
{
    CModelo m;
    m.Inicializar(3, 3, 5, 1, 2);
    // The value goes into the last row of b in the column of model 1. It reads as 0 until
    // Calculado is set, even though it is already there.
    m.Resultados.b(2, 1) = 42.5;
    EXPECT_EQ(m.GetModelResult(1), 0.0);
    m.Resultados.Calculado = 1;
    EXPECT_EQ(m.GetModelResult(1), 42.5);
}

TEST(ModelRecords, IndexMaps)
{
    const CModelo m = modeloMisto();
    struct Case
    {
        const char* name;
        int (CModelo::*map)(int) const;
        // Entry arg + 1 belongs to argument arg, so the first and last entries test one step
        // outside the five variables. Unmapped arguments give -1. For example, variable 3 is
        // numeric number 2 because the text variable 1 is skipped, and enabled number 1 because
        // variable 2 is disabled too.
        std::vector<int> expected;  // results for arguments -1 .. 5
    };
    const Case cases[] = {
        {"NumericToVar", &CModelo::NumericToVarIndex, {-1, 0, 2, 3, 4, -1, -1}},
        {"VarToNumeric", &CModelo::VarToNumericIndex, {-1, 0, -1, 1, 2, 3, -1}},
        {"EnabledToVar", &CModelo::EnabledToVarIndex, {-1, 0, 3, 4, -1, -1, -1}},
        {"IndependentToVar", &CModelo::IndependentToVarIndex, {-1, 0, 3, -1, -1, -1, -1}},
        {"VarToEnabled", &CModelo::VarToEnabledIndex, {-1, 0, -1, -1, 1, 2, -1}},
        {"VarToIndependent", &CModelo::VarToIndependentIndex, {-1, 0, -1, -1, 1, -1, -1}},
        {"VarToText", &CModelo::VarToTextIndex, {-1, -1, 0, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        for (int arg = -1; arg <= 5; ++arg)
            EXPECT_EQ((m.*c.map)(arg), c.expected[arg + 1]) << c.name << "(" << arg << ")";
}

TEST(ModelRecords, IndexMapsOnEmptyOrUnconsideredModels)
{
    CModelo m = modeloMisto();
    // The Habilitada flags are still set here; the zero count alone makes the map answer -1.
    m.Resultados.NvConsid = 0;
    EXPECT_EQ(m.VarToEnabledIndex(0), -1);
    CModelo vazio;
    vazio.Inicializar(0, 0, 0, 1, 1);
    EXPECT_EQ(vazio.NumericToVarIndex(0), -1);
    EXPECT_EQ(vazio.VarToTextIndex(0), -1);
}

#include "model/SenhaModelo.h"
#include "model/TextoUtf8.h"

TEST(ModelText, Utf8RoundTripAndInvalidBytes)
{
    const std::wstring w = L"Área ç € \U0001D11E";
    EXPECT_EQ(ParaUtf8(w), "\xC3\x81rea \xC3\xA7 \xE2\x82\xAC \xF0\x9D\x84\x9E");
    EXPECT_EQ(DeUtf8(ParaUtf8(w)), w);
    EXPECT_EQ(DeUtf8("a\xC3"), L"a\xFFFD");          // truncated sequence
    // Each byte of an invalid sequence gives its own replacement character, two here and three for
    // the surrogate below. The b stands in a separate literal because it is a hexadecimal digit
    // and would be read as part of the escape before it.
    EXPECT_EQ(DeUtf8("\xC0\xAF" "b"), L"\xFFFD\xFFFD" L"b");  // overlong form
    EXPECT_EQ(DeUtf8("\xED\xA0\x80"), L"\xFFFD\xFFFD\xFFFD");  // surrogate
}

TEST(ModelPassword, HashFormAndCheck)
{
    auto hex = [](const std::string& b) {
        std::string s;
        char buf[3];
        // Taking the bytes as unsigned keeps values from 0x80 up at two digits; a negative char
        // would be widened and print more than buf can hold.
        for (unsigned char c : b) {
            std::snprintf(buf, sizeof buf, "%02x", c);
            s += buf;
        }
        return s;
    };
    EXPECT_EQ(hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 1000 bytes span several 64-byte blocks of the hash, which the short text above does not;
    // only the first eight bytes of the digest are compared.
    EXPECT_EQ(hex(Sha256(std::string(1000, 'a'))).substr(0, 16), "41edece42d63e8d9");

    const std::wstring a = SenhaParaArquivo(L"çenha");
    const std::wstring b = SenhaParaArquivo(L"çenha");
    EXPECT_TRUE(SenhaEhHash(a));
    EXPECT_NE(a, b);  // fresh salt each time
    // A value already in hashed form passes through unchanged, so saving a model again does not
    // hash the hash. An empty password stays empty.
    EXPECT_EQ(SenhaParaArquivo(a), a);
    EXPECT_EQ(SenhaParaArquivo(L""), L"");
    EXPECT_TRUE(ConferirSenha(a, L"çenha"));
    EXPECT_TRUE(ConferirSenha(b, L"çenha"));
    EXPECT_FALSE(ConferirSenha(a, L"cenha"));
    EXPECT_FALSE(ConferirSenha(a.substr(0, a.size() - 1), L"çenha"));
    // A value with the hash prefix but unreadable fields matches nothing. Values without the
    // prefix, as in the next checks, are compared as plain text, with case counting.
    EXPECT_FALSE(ConferirSenha(L"$vtq-pbkdf2-sha256$x$zz$00", L"x"));
    EXPECT_TRUE(ConferirSenha(L"clara", L"clara"));
    EXPECT_FALSE(ConferirSenha(L"clara", L"Clara"));

    // A new hash: the iterations and salt size every stored model carries.
    EXPECT_EQ(a.rfind(L"$vtq-pbkdf2-sha256$20000$", 0), 0u);
    // After the prefix come 32 hexadecimal digits for a 16-byte salt, a separator and 64 digits
    // for the 32-byte result.
    EXPECT_EQ(a.size(), std::wstring(L"$vtq-pbkdf2-sha256$20000$").size() + 32 + 1 + 64);
}

// Stored values made by an independent PBKDF2-HMAC-SHA-256 (the first two are the RFC 7914
// vectors): what saved models hold must keep opening with their passwords.
TEST(ModelPassword, KnownAnswers)
{
    // The iteration counts run from 1 to 80000 and the salts differ in length, so the check has to
    // take both from the stored value and not from what new hashes use.
    const struct {
        const wchar_t* senha;
        const wchar_t* armazenada;
    } casos[] = {
        {L"passwd", L"$vtq-pbkdf2-sha256$1$73616c74$"
                    L"55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {L"Password", L"$vtq-pbkdf2-sha256$80000$4e61436c$"
                      L"4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        {L"çenha", L"$vtq-pbkdf2-sha256$20000$000102030405060708090a0b0c0d0e0f$"
                   L"647604ad5ab0225f5412f2048ffc8150c918fcc132cd2a9826256aceb1306bdb"},
        // a password longer than the HMAC block
        {L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         L"$vtq-pbkdf2-sha256$3$ff00ff00ff00ff00ff00ff00ff00ff00$"
         L"11d73eb1fbf958bb9983987dbe5d8b51824f6bdc5f0eb30bd206d12dafbbf917"},
        {L"", L"$vtq-pbkdf2-sha256$20000$0102030405060708090a0b0c0d0e0f10$"
              L"122872b214d37ac9f961bcc6adf359394f428ad5d6964b6bd95624b7b7676f0e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(ParaUtf8(c.senha));
        EXPECT_TRUE(ConferirSenha(c.armazenada, c.senha));
        EXPECT_FALSE(ConferirSenha(c.armazenada, std::wstring(c.senha) + L"x"));
        EXPECT_EQ(SenhaParaArquivo(c.armazenada), c.armazenada);
    }
}
