/*
 * Saves models as .vtq workbooks, reads them back and compares the two, then does the same with
 * files that were edited, damaged or blocked. A sample model is put into one of several result
 * states by free functions, saved through a spreadsheet engine into a folder of the test's own,
 * and read into a fresh model. Edits go into the saved workbook by sheet, row and column, which
 * lets a test build contradictions between its sheets. The last tests compare whole packages with
 * stored golden files and pass an overlong text in from outside the engine.
 */
#include "model/DadosModelo.h"
#include "model/SenhaModelo.h"
#include "model/TextoUtf8.h"
#include "MotorTeste.h"
#include "platform/spreadsheet/Package.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

// Variables: area (numeric), bairro (text), idade (numeric, disabled), padrao (numeric), preco (dependent).
struct Modelo
{
    CModelo m;
    CDadosModelo d;

    explicit Modelo(ISpreadsheetEngine* e, int nd = 4) : d(e)
    {
        // Five variables, four of them numeric, with two projection rows and three models. Valores
        // therefore has four entries for each data row, in the order area, idade, padrao, preco,
        // and Textos has one. Everything below relies on these sizes, including the cell edits of
        // the later tests.
        m.Inicializar(5, 4, nd, 2, 3);
        CModeloVariaveis& v = m.Variaveis;
        v.Nome = {L"Área", L"Bairro", L"Idade", L"Padrão", L"Preço"};
        v.Descricao = {L"Área privativa (m²)", L"", L"anos", L"", L"R$"};
        v.Tipo << 1, 2, 1, 1, 1;
        v.Habilitada << 1, 1, 0, 1, 1;
        v.Classificacao << 1, 8, 1, 2, 7;
        v.Crescimento << 0, 0, 1, 0, 0;
        v.Continua << 1, 0, 0, 0, 1;
        v.Decimais << 2, 0, 0, 0, 2;
        v.Unitario << 0, 0, 0, 0, 1;
        v.VarVinculada << -1, -1, 0, -1, -1;
        v.LarguraColuna << 80, -1, -1, 60, 90;
        v.TransformacaoRL << 0, 0, 0, 3, 0;
        // Area, padrao and preco are the enabled numeric variables, which makes 3. The reader
        // compares this count with the flags in the variables sheet, so the two must change
        // together.
        m.Resultados.NvConsid = 3;
        m.Resultados.VarDep = 4;
        m.Identificacao = {L"Apartamentos — Centro", L"José", L"Amostra de março\nsegunda linha", L"12/03/2024", 2, 5, 0, 0};
        m.Pagina.m_Esq = 25;
        m.Pagina.DataImpressao = true;
        m.Pagina.Cabecalho = L"Cabeçalho próprio";
        m.OpcoesRL.Metodo = 2;
        m.OpcoesRL.SeleMod = false;
        m.OpcoesRL.Transformacoes[5] = true;
        m.OpcoesRL.neModelos = 3;
        d.Inicializar(&m, true, true);
        for (int r = 0; r < nd; ++r) {
            // The halves and eighths are exact in binary, and the values differ from row to row,
            // so a shifted row or column shows up in the comparison.
            d.Linhas[r]->Valores << 50.0 + r, r + 0.5, 1 + r % 2, 1000.0 * (r + 1) + 0.125;
            d.Linhas[r]->Textos[0] = L"Bairro " + std::to_wstring(r);
        }
        for (int p = 0; p < 2; ++p) {
            // Only the first four entries are set, one for each numeric variable; a projection row
            // may hold more than that.
            d.LinhasProjecao[p]->Valores.head(4) << 60.0 + p, 2, 1, 0;
            d.LinhasProjecao[p]->Textos[0] = L"Item ç" + std::to_wstring(p);
        }
        // With the usual four rows, row 1 is excluded and row 2 becomes a validation row, which
        // leaves NdConsid at 2. With three rows it is 1. The size guards keep these calls inside
        // smaller samples.
        if (nd > 1)
            d.ExcluirLinha(1);
        if (nd > 2)
            d.SetRowKind(2, 1);
    }
};

void calculado(CModelo& m, CDadosModelo&)
{
    CModeloResultados& r = m.Resultados;
    r.Calculado = 1;
    r.NeSelec = 2;
    r.SeleMod = true;
    r.Metodo = 1;
    // Fills NvConsid = 3 rows and Ne = 3 columns. The matrices have four rows, one for each
    // numeric variable, so the last row stays zero and must come back as zero.
    for (int j = 0; j < 3; ++j)
        for (int t = 0; t < 3; ++t) {
            r.Transformacoes(j, t) = (j + t) % 8;
            // Variable and model weigh differently in the value, so a transposed block is noticed:
            // t(1, 2) is 22.5 while t(2, 1) is 13.5.
            r.t(j, t) = 1.5 + j + 10 * t;
            r.b(j, t) = -2.25 * (j + 1) + t;
            r.stdt(j, t) = 90 + j + t / 10.0;
            r.DW(j, t) = 1.9 + j / 100.0 + t / 1000.0;
            r.grau(j, t) = 0.5 * (j + 1);
            // Growth is given to the first two rows only, as many as there are independent
            // variables; the third stays 0.
            r.crescReg(j, t) = j < 2 ? j - t : 0;
            r.crescEst(j, t) = j < 2 ? 2 * j + t : 0;
        }
    for (int t = 0; t < 3; ++t) {
        // The statistics are reached by number, each a column with one row for each model.
        // Statistic 3 of model 2 is 203.5, so neither index can be mistaken for the other.
        for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
            (*r.Estatistica(k))(t, 0) = 100 * t + k + 0.5;
        r.Normalidade.col(t) << 68, 90, 95;
        r.Outliers[t] = t;
    }
}

void rede(CModelo& m, CDadosModelo&)
{
    CModeloRNA& n = m.RNA;
    // Any value but 0 counts as trained; 2 is what training leaves.
    n.RNACalculada = 2;
    n.NEUROh = 2;
    n.funcao = 3;
    n.k = 40;
    n.nRNAS = 7;
    n.bag_toler = 0.002;
    n.Momentum_RNA = 0.7;
    n.DPRNA = 12.5;
    n.maxiter = 900;
    n.lambda = 0.5;
    n.repeat = 9;
    n.metodo = 4;
    n.lInf = Eigen::Vector3d(-1, -2, -3);
    n.lSup = Eigen::Vector3d(10, 20, 30);
    // W1 has a row for each of the NEUROh = 2 neurons, and W2 a single row of NEUROh + 1 = 3
    // weights. The weights sheet thus needs three rows, and the reader checks its size against
    // NEUROh.
    n.W1.resize(2, 3);
    n.W1 << 1, 2, 3, 4, 5, 6;
    n.W2.resize(1, 3);
    n.W2 << 7, 8, 9;
}

void bagging(CModelo& m, CDadosModelo& d)
{
    rede(m, d);
    m.RNA.bagging = 1;
    // Replaces the 7 that rede set, because the number of networks must match the two columns of
    // PesosBagging.
    m.RNA.nRNAS = 2;
    // Each column holds all the weights of one network: the 2 * 3 of W1 and then the 2 + 1 of W2,
    // nine in all. The matrix counts from 1, and r * 10 + c gives every cell its own value, from
    // 11 to 92.
    d.PesosBagging.ReSize(2 * 3 + 2 + 1, 2);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 2; ++c)
            d.PesosBagging(r, c) = r * 10 + c;
}

void dea(CModelo& m, CDadosModelo& d)
{
    m.DEA.DEACalculado = 1;
    m.DEA.TransformacaoDEA.resize(3);
    m.DEA.TransformacaoDEA << 2, 0, -1;
    // One column for each considered row, so the rows must already be excluded or marked when this
    // runs. The constructor of Modelo has done that.
    const int n = m.Resultados.NdConsid;
    d.DEA1.ReSize(1, n);
    d.DEA2.ReSize(1, n);
    for (int c = 1; c <= n; ++c) {
        d.DEA1(1, c) = 0.25 * c;
        d.DEA2(1, c) = 1.0 / c;
    }
}

void naoLinear(CModelo& m, CDadosModelo&)
{
    m.RNL.RNLCalculada = 1;
    m.RNL.Iteracoes = 321;
    m.RNL.Metodo = 2;
    // The list fills exactly five options. Values as small as 1e-18 show that the file keeps the
    // exponent and does not round them to zero.
    m.RNL.Opcoes << 0.01, 1e-10, 1e-12, 1e-18, 1e-5;
    for (int k = 0; k < 9; ++k)
        m.RNL.Info[k] = k * 1.5;
}

// Reals pass through the workbook as decimal text: equal to the last digit or two.
template <typename A, typename B>
bool quase(const A& a, const B& b)
{
    // Shapes are compared first, since the loop walks both matrices by one linear index.
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return false;
    for (Eigen::Index i = 0; i < a.size(); ++i) {
        const double x = a.data()[i], y = b.data()[i];
        // The tolerance is relative to the larger value, a little under two steps of double
        // precision near 1. Two zeros are equal, because 0 is not greater than 0, while a zero
        // against any other number fails.
        if (std::fabs(x - y) > 4e-16 * std::max(std::fabs(x), std::fabs(y)))
            return false;
    }
    return true;
}

// Compares two models field by field, where a is the saved one and b the one read. Each result
// block is compared only when its flag in a is set, after the flags themselves were found equal,
// so what an uncalculated block holds does not matter. Senha is left out because a save may store
// a hash in its place; the password tests use ConferirSenha. A failed ASSERT leaves this function
// only, and the calling test goes on.
void esperarIguais(const CModelo& a, const CDadosModelo& da, const CModelo& b, const CDadosModelo& db)
{
    EXPECT_EQ(a.Identificacao.Nome, b.Identificacao.Nome);
    EXPECT_EQ(a.Identificacao.Autor, b.Identificacao.Autor);
    EXPECT_EQ(a.Identificacao.Descricao, b.Identificacao.Descricao);
    EXPECT_EQ(a.Identificacao.DataCriacao, b.Identificacao.DataCriacao);
    EXPECT_EQ(a.Identificacao.AreaConcentracao, b.Identificacao.AreaConcentracao);
    EXPECT_EQ(a.Identificacao.Tipologia, b.Identificacao.Tipologia);
    EXPECT_EQ(a.TipoSenha, b.TipoSenha);
    EXPECT_EQ(a.Pagina.Cabecalho, b.Pagina.Cabecalho);
    EXPECT_EQ(a.Pagina.Rodape, b.Pagina.Rodape);
    EXPECT_EQ(a.Pagina.m_Esq, b.Pagina.m_Esq);
    EXPECT_EQ(a.Pagina.m_Rod, b.Pagina.m_Rod);
    EXPECT_EQ(a.Pagina.DataImpressao, b.Pagina.DataImpressao);
    EXPECT_EQ(a.Pagina.NumeroPagina, b.Pagina.NumeroPagina);

    const CModeloVariaveis &va = a.Variaveis, &vb = b.Variaveis;
    EXPECT_EQ(va.Nome, vb.Nome);
    EXPECT_EQ(va.Descricao, vb.Descricao);
    // The integer columns are visited through member pointers, so a new column of this kind needs
    // just one more entry in the list.
    for (auto f : {&CModeloVariaveis::Tipo, &CModeloVariaveis::Crescimento, &CModeloVariaveis::Classificacao,
                   &CModeloVariaveis::Continua, &CModeloVariaveis::Decimais, &CModeloVariaveis::Habilitada,
                   &CModeloVariaveis::Unitario, &CModeloVariaveis::VarVinculada, &CModeloVariaveis::LarguraColuna,
                   &CModeloVariaveis::TransformacaoRL})
        EXPECT_EQ(va.*f, vb.*f);

    const CModeloResultados &ra = a.Resultados, &rb = b.Resultados;
    for (auto f : {&CModeloResultados::Calculado, &CModeloResultados::NeSelec, &CModeloResultados::Ne,
                   &CModeloResultados::Nv, &CModeloResultados::NvNum, &CModeloResultados::NvConsid,
                   &CModeloResultados::Nd, &CModeloResultados::NdConsid, &CModeloResultados::NdProj,
                   &CModeloResultados::VarDep, &CModeloResultados::Metodo})
        EXPECT_EQ(ra.*f, rb.*f);
    EXPECT_EQ(ra.SeleMod, rb.SeleMod);
    if (ra.Calculado) {
        EXPECT_EQ(ra.Transformacoes, rb.Transformacoes);
        // Reals go through quase and not EXPECT_EQ because the workbook holds them as decimal
        // text. The parentheses around the predicate protect the comma in its template arguments.
        for (auto f : {&CModeloResultados::t, &CModeloResultados::b, &CModeloResultados::stdt, &CModeloResultados::DW,
                       &CModeloResultados::grau, &CModeloResultados::crescReg, &CModeloResultados::crescEst,
                       &CModeloResultados::Normalidade})
            EXPECT_PRED2((quase<Eigen::MatrixXd, Eigen::MatrixXd>), ra.*f, rb.*f);
        for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
            EXPECT_PRED2((quase<Eigen::MatrixXd, Eigen::MatrixXd>), *ra.Estatistica(k), *rb.Estatistica(k)) << k;
        EXPECT_EQ(ra.Outliers, rb.Outliers);
    }

    const COpcoesCalculoRL &oa = a.OpcoesRL, &ob = b.OpcoesRL;
    EXPECT_EQ(oa.Metodo, ob.Metodo);
    EXPECT_EQ(oa.SeleMod, ob.SeleMod);
    EXPECT_EQ(oa.MQ_MV, ob.MQ_MV);
    EXPECT_EQ(oa.neModelos, ob.neModelos);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(oa.Transformacoes[c], ob.Transformacoes[c]) << c;

    EXPECT_EQ(a.RNA.RNACalculada, b.RNA.RNACalculada);
    if (a.RNA.RNACalculada) {
        EXPECT_EQ(a.RNA.NEUROh, b.RNA.NEUROh);
        EXPECT_EQ(a.RNA.funcao, b.RNA.funcao);
        EXPECT_EQ(a.RNA.nRNAS, b.RNA.nRNAS);
        EXPECT_EQ(a.RNA.bagging, b.RNA.bagging);
        EXPECT_DOUBLE_EQ(a.RNA.bag_toler, b.RNA.bag_toler);
        EXPECT_DOUBLE_EQ(a.RNA.Momentum_RNA, b.RNA.Momentum_RNA);
        EXPECT_DOUBLE_EQ(a.RNA.DPRNA, b.RNA.DPRNA);
        EXPECT_EQ(a.RNA.maxiter, b.RNA.maxiter);
        EXPECT_DOUBLE_EQ(a.RNA.lambda, b.RNA.lambda);
        EXPECT_EQ(a.RNA.repeat, b.RNA.repeat);
        EXPECT_EQ(a.RNA.metodo, b.RNA.metodo);
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), a.RNA.lInf, b.RNA.lInf);
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), a.RNA.lSup, b.RNA.lSup);
        EXPECT_PRED2((quase<Eigen::MatrixXd, Eigen::MatrixXd>), a.RNA.W1, b.RNA.W1);
        EXPECT_PRED2((quase<Eigen::MatrixXd, Eigen::MatrixXd>), a.RNA.W2, b.RNA.W2);
        if (a.RNA.bagging) {
            // Dimensions must agree before the loops index the second matrix; the ASSERT stops
            // here if they do not.
            ASSERT_EQ(da.PesosBagging.Nrows(), db.PesosBagging.Nrows());
            ASSERT_EQ(da.PesosBagging.Ncols(), db.PesosBagging.Ncols());
            for (int r = 1; r <= da.PesosBagging.Nrows(); ++r)
                for (int c = 1; c <= da.PesosBagging.Ncols(); ++c)
                    EXPECT_DOUBLE_EQ(da.PesosBagging(r, c), db.PesosBagging(r, c));
        }
    }
    EXPECT_EQ(a.DEA.DEACalculado, b.DEA.DEACalculado);
    if (a.DEA.DEACalculado) {
        EXPECT_EQ(a.DEA.TransformacaoDEA, b.DEA.TransformacaoDEA);
        ASSERT_EQ(da.DEA1.Ncols(), db.DEA1.Ncols());
        for (int c = 1; c <= da.DEA1.Ncols(); ++c) {
            EXPECT_DOUBLE_EQ(da.DEA1(1, c), db.DEA1(1, c));
            EXPECT_DOUBLE_EQ(da.DEA2(1, c), db.DEA2(1, c));
        }
    }
    EXPECT_EQ(a.RNL.RNLCalculada, b.RNL.RNLCalculada);
    if (a.RNL.RNLCalculada) {
        EXPECT_EQ(a.RNL.Iteracoes, b.RNL.Iteracoes);
        EXPECT_EQ(a.RNL.Metodo, b.RNL.Metodo);
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), a.RNL.Opcoes, b.RNL.Opcoes);
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), a.RNL.Info, b.RNL.Info);
    }

    // The row counts have to match before rows are paired by index. Excluida and Tipo are compared
    // as well, so a row that comes back with the right numbers but another role is still a
    // failure.
    ASSERT_EQ(da.Linhas.size(), db.Linhas.size());
    for (size_t r = 0; r < da.Linhas.size(); ++r) {
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), da.Linhas[r]->Valores, db.Linhas[r]->Valores) << r;
        EXPECT_EQ(da.Linhas[r]->Textos, db.Linhas[r]->Textos) << r;
        EXPECT_EQ(da.Linhas[r]->Excluida, db.Linhas[r]->Excluida) << r;
        EXPECT_EQ(da.Linhas[r]->Tipo, db.Linhas[r]->Tipo) << r;
    }
    ASSERT_EQ(da.LinhasProjecao.size(), db.LinhasProjecao.size());
    for (size_t p = 0; p < da.LinhasProjecao.size(); ++p) {
        // Only the four numeric variables' values are compared, because those are the entries the
        // sample sets.
        EXPECT_PRED2((quase<Eigen::VectorXd, Eigen::VectorXd>), Eigen::VectorXd(da.LinhasProjecao[p]->Valores.head(4)),
                     Eigen::VectorXd(db.LinhasProjecao[p]->Valores.head(4)))
            << p;
        EXPECT_EQ(da.LinhasProjecao[p]->Textos, db.LinhasProjecao[p]->Textos) << p;
    }
}

class ModelFile : public ::testing::Test
{
protected:
    // The fixture owns the engine and hands out plain pointers to it, so the data objects made in
    // a test must not outlive the test.
    SpreadsheetEnginePtr e = engine();
    fs::path dir;

    void SetUp() override
    {
        ASSERT_TRUE(e);
        // Process number and test name together give every test its own folder, so tests running
        // at the same time do not disturb each other.
        dir = fs::temp_directory_path() / ("quoral_vtq_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same name would hold old files, so it is
        // emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // A test may have taken the write permission from the folder, and without it the files
        // inside could not be removed. The error code overloads keep a failed cleanup from
        // throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // Changes cells of a saved file through the engine.
    void editar(const fs::path& path, const std::function<void(ISpreadsheetWorkbook&)>& f)
    {
        // The changed workbook goes to a second path in the same folder. It has to be closed
        // before the rename, which then puts the complete file in place of the one being edited.
        SpreadsheetWorkbookPtr wb = e->Open(path.string(), (dir / "edit.xlsx").string());
        f(*wb);
        wb->Close();
        fs::rename(dir / "edit.xlsx", path);
    }
    SpreadsheetWorkbookPtr abrir(const fs::path& path) { return e->Open(path.string()); }

    // A saved base model, changed by `f`, read back into a fresh model.
    struct Lido
    {
        CModelo m;
        CDadosModelo d;
        int resultado = 0;
    };
    std::unique_ptr<Lido> lerDe(const fs::path& path)
    {
        // Allocated on the heap because d keeps a pointer to m next to it; moving the unique_ptr
        // leaves both at the same address.
        auto l = std::make_unique<Lido>();
        l->d.SetEngine(e.get());
        // Reading needs an engine and a model to fill, but no earlier Inicializar. The result is
        // stored and not checked here, since callers also want to look at it.
        l->d.Modelo = &l->m;
        l->resultado = l->d.LerModelo(path);
        return l;
    }
    fs::path salvarBase(const std::function<void(ISpreadsheetWorkbook&)>& edit = {},
                        const std::function<void(CModelo&, CDadosModelo&)>& state = {})
    {
        // The state is applied before saving and the edit afterwards, to the finished file. An
        // edit can thus break the agreement between sheets that the writer had kept.
        Modelo base(e.get());
        if (state)
            state(base.m, base.d);
        const fs::path p = dir / "base.vtq";
        // An EXPECT and not an ASSERT, because the ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(base.d.SalvarModelo(p, true), 1);
        if (edit)
            editar(p, edit);
        return p;
    }
};

}  // namespace

TEST_F(ModelFile, RoundTripOverTheModelStates)
{
    using Estado = void (*)(CModelo&, CDadosModelo&);
    const std::pair<const char*, Estado> estados[] = {
        {"plain", nullptr},  {"calculated", calculado}, {"network", rede}, {"bagging", bagging},
        {"dea", dea},        {"non-linear", naoLinear},
    };
    for (const auto& [nome, estado] : estados) {
        SCOPED_TRACE(nome);
        // A new sample for each state, so the results of one state do not leak into the next. The
        // bagging state includes the trained network, which it sets up first.
        Modelo original(e.get());
        if (estado)
            estado(original.m, original.d);
        const fs::path p = dir / (std::string(nome) + ".vtq");
        ASSERT_EQ(original.d.SalvarModelo(p, false), 1) << std::string(original.d.Erro.Texto.begin(), original.d.Erro.Texto.end());
        auto lido = lerDe(p);
        ASSERT_EQ(lido->resultado, 1);
        esperarIguais(original.m, original.d, lido->m, lido->d);
    }
}

TEST_F(ModelFile, SaveRewritesTheWholeWorkbook)
{
    const fs::path p = dir / "m.vtq";
    {
        // The larger model with a trained network is saved first, and the smaller untrained one
        // over it at the same path. Anything left of the first would show up in the sheets checked
        // below.
        Modelo grande(e.get(), 6);
        rede(grande.m, grande.d);
        ASSERT_EQ(grande.d.SalvarModelo(p, false), 1);
    }
    Modelo pequeno(e.get(), 2);
    pequeno.m.Resultados.SeleMod = false;
    pequeno.m.Resultados.Metodo = 2;
    ASSERT_EQ(pequeno.d.SalvarModelo(p, false), 1);
    EXPECT_EQ(pequeno.m.Resultados.Metodo, -1);  // no ordering variable: stored and kept as -1

    SpreadsheetWorkbookPtr wb = abrir(p);
    ASSERT_EQ(wb->WorksheetCount(), 13);
    // The data sheet has no heading row, so two data rows end at row 2.
    EXPECT_EQ(wb->Worksheet(12)->Dimensions()->LastRow(), 2);  // rows of the larger sample are gone
    EXPECT_EQ(wb->Worksheet(10)->Dimensions()->LastRow(), 0);  // the untrained network leaves no weights
    // Column 2 holds the values and column 1 their labels. Row 13 is Metodo, which is stored as -1
    // because SeleMod is off.
    EXPECT_EQ(wb->Worksheet(4)->GetInteger(13, 2), -1);
    EXPECT_EQ(wb->Worksheet(1)->GetText(1, 1), "Application");
    EXPECT_EQ(wb->Worksheet(1)->GetText(1, 2), "Vantro");
    EXPECT_EQ(wb->Worksheet(3)->GetText(1, 12), "Transformacao RL");
    EXPECT_EQ(wb->Worksheet(7)->GetText(52, 1), "metodo");
    EXPECT_EQ(wb->Worksheet(6)->Dimensions()->LastRow(), 0);  // not calculated: no RL block
}

TEST_F(ModelFile, RowsTheDataObjectLacksAreSavedBlank)
{
    // No data rows, so no projection items either, though the model counts three.
    CModelo m;
    CDadosModelo d(e.get());
    // The data object is given the model directly and never makes rows, since Inicializar refuses
    // a sample without any. The model still counts three projection rows, and the file has to keep
    // that count.
    m.Inicializar(2, 2, 0, 3, 5);
    d.Modelo = &m;
    const fs::path p = dir / "vazio.vtq";
    ASSERT_EQ(d.SalvarModelo(p, false), 1);
    auto l = lerDe(p);
    ASSERT_EQ(l->resultado, 1);
    EXPECT_EQ(l->m.Resultados.Nd, 0);
    EXPECT_EQ(l->m.Resultados.NdProj, 3);

    // A data object that holds fewer rows than the model counts.
    Modelo mo(e.get(), 3);
    // Row 2 exists in the model's count but no longer in the data object. It is written as a blank
    // row and read back as excluded, so the considered rows still number 1 and agree with
    // NdConsid.
    mo.d.Linhas.pop_back();
    mo.m.Resultados.NdConsid = 1;
    ASSERT_EQ(mo.d.SalvarModelo(p, false), 1);
    l = lerDe(p);
    ASSERT_EQ(l->resultado, 1);
    ASSERT_EQ(l->d.Linhas.size(), 3u);
    EXPECT_EQ(l->d.Linhas[0]->Valores[0], 50.0);
    EXPECT_TRUE(l->d.Linhas[2]->Excluida);
    EXPECT_EQ(l->m.Resultados.NdConsid, 1);
}

TEST_F(ModelFile, CreatedFileHoldsLabelsOnly)
{
    CDadosModelo d(e.get());
    const fs::path p = dir / "novo.vtq";
    // No model is attached to the data object here; the new file takes nothing from one.
    ASSERT_EQ(d.CriarArquivoModelo(p), 1);
    SpreadsheetWorkbookPtr wb = abrir(p);
    ASSERT_EQ(wb->WorksheetCount(), 13);
    EXPECT_EQ(wb->Worksheet(1)->Name(), std::string("Version"));
    EXPECT_EQ(wb->Worksheet(13)->Name(), std::string("Proj"));
    EXPECT_EQ(wb->Worksheet(1)->GetInteger(3, 2), 1);
    EXPECT_DOUBLE_EQ(wb->Worksheet(1)->GetReal(4, 2), 0.1);
    EXPECT_EQ(wb->Worksheet(1)->GetText(6, 2), "");
    EXPECT_EQ(wb->Worksheet(2)->GetText(10, 1), "Número da Página");
    EXPECT_EQ(wb->Worksheet(9)->GetText(1, 1), "Opção");
    EXPECT_EQ(wb->Worksheet(12)->Dimensions()->LastRow(), 0);
}

TEST_F(ModelFile, PasswordIsStoredHashedAndLocksTheModel)
{
    Modelo mo(e.get());
    // Protegido decides whether the password is written at all. The model at the end of this test
    // has a password but no protection, and its file carries none.
    mo.m.Senha = L"Segredo-1";
    mo.m.TipoSenha = 2;
    mo.m.Protegido = true;
    const fs::path p = dir / "senha.vtq";
    ASSERT_EQ(mo.d.SalvarModelo(p, false), 1);
    EXPECT_EQ(mo.m.Senha, L"Segredo-1");  // the open model keeps what the user typed

    const std::string celula = abrir(p)->Worksheet(1)->GetText(8, 2);
    EXPECT_EQ(celula.find("Segredo"), std::string::npos);
    EXPECT_EQ(celula.rfind("$vtq-pbkdf2-sha256$", 0), 0u);
    // The raw bytes are searched too, in case the typed password was written somewhere other than
    // its cell.
    std::ifstream in(p, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.find("Segredo"), std::string::npos);

    auto lido = lerDe(p);
    ASSERT_EQ(lido->resultado, 1);
    // The reader marks the model as protected because the password cell is not empty, and leaves
    // it locked until someone gives the password.
    EXPECT_TRUE(lido->m.Protegido);
    EXPECT_FALSE(lido->m.Desbloqueado);
    EXPECT_EQ(lido->m.TipoSenha, 2);
    EXPECT_TRUE(ConferirSenha(lido->m.Senha, L"Segredo-1"));
    EXPECT_FALSE(ConferirSenha(lido->m.Senha, L"segredo-1"));
    EXPECT_FALSE(ConferirSenha(lido->m.Senha, L""));

    // Saving again keeps the stored hash, which still opens with the same password.
    ASSERT_EQ(lido->d.SalvarModelo(p, false), 1);
    EXPECT_TRUE(ConferirSenha(lerDe(p)->m.Senha, L"Segredo-1"));

    // A clear-text password of an older file still opens the model.
    editar(p, [](ISpreadsheetWorkbook& wb) { wb.Worksheet(1)->PutText(8, 2, "antiga"); });
    auto legado = lerDe(p);
    EXPECT_TRUE(legado->m.Protegido);
    EXPECT_TRUE(ConferirSenha(legado->m.Senha, L"antiga"));
    EXPECT_FALSE(ConferirSenha(legado->m.Senha, L"Antiga"));

    Modelo sem(e.get());
    sem.m.Senha = L"esquecida";  // typed, but protection switched off
    ASSERT_EQ(sem.d.SalvarModelo(p, false), 1);
    EXPECT_FALSE(lerDe(p)->m.Protegido);
    EXPECT_EQ(lerDe(p)->m.Senha, L"");
}

TEST_F(ModelFile, ReaderReplacementRules)
{
    // Puts values outside their ranges into an otherwise good file. The reader accepts the file
    // and replaces each such value, unlike the contradictions between counts further down, which
    // make it refuse.
    const fs::path p = salvarBase([](ISpreadsheetWorkbook& wb) {
        SpreadsheetWorksheetPtr model = wb.Worksheet(4);
        model->PutInteger(9, 2, 0);   // Ne
        model->PutInteger(4, 2, 0);   // NdProj
        model->PutInteger(14, 2, 1);  // SeleMod with
        // The ordering index counts from 0 and must stay below NvConsid = 3. With 3 the ordering
        // is dropped altogether: SeleMod reads as false and Metodo as -1.
        model->PutInteger(13, 2, 3);  // Metodo = NvConsid
        SpreadsheetWorksheetPtr page = wb.Worksheet(2);
        page->PutInteger(3, 2, 101);
        page->PutInteger(8, 2, -1);
        page->PutText(1, 2, "");
        page->PutInteger(9, 2, 5);
        SpreadsheetWorksheetPtr opt = wb.Worksheet(5);
        opt->PutInteger(3, 2, 4);
        opt->PutInteger(6, 2, 7);
        opt->PutInteger(9, 2, 7);
        opt->PutInteger(5, 2, 3);
        opt->PutInteger(16, 2, 0);
        wb.Worksheet(3)->PutInteger(2, 3, 0);  // type 0
        SpreadsheetWorksheetPtr rna = wb.Worksheet(7);  // ignored: the network is not trained
        rna->PutInteger(33, 2, 7);
        rna->PutInteger(11, 2, 9);
    });
    auto l = lerDe(p);
    ASSERT_EQ(l->resultado, 1);
    const CModelo& m = l->m;
    // A model count of 0 becomes 500, and the result matrices are sized by the replacement and not
    // by the cell.
    EXPECT_EQ(m.Resultados.Ne, 500);
    EXPECT_EQ(m.Resultados.b.cols(), 500);
    EXPECT_EQ(m.Resultados.NdProj, 1);
    EXPECT_EQ(l->d.LinhasProjecao.size(), 1u);
    EXPECT_FALSE(m.Resultados.SeleMod);
    EXPECT_EQ(m.Resultados.Metodo, -1);
    // Too large a margin goes back to the default of 20, but the negative one becomes 0.
    EXPECT_EQ(m.Pagina.m_Esq, 20);
    EXPECT_EQ(m.Pagina.m_Rod, 0);
    EXPECT_EQ(m.Pagina.Cabecalho, CModeloPagina::CabecalhoPadrao());
    // Any value but 0 counts as on, so the 5 written above reads as true.
    EXPECT_TRUE(m.Pagina.DataImpressao);
    EXPECT_EQ(m.OpcoesRL.Metodo, 1);
    EXPECT_TRUE(m.OpcoesRL.Transformacoes[1]);
    EXPECT_FALSE(m.OpcoesRL.Transformacoes[4]);
    EXPECT_TRUE(m.OpcoesRL.Transformacoes[0]);
    EXPECT_FALSE(m.OpcoesRL.MQ_MV);
    // The saved model had 3 here, so 200 is the value the reader puts in.
    EXPECT_EQ(m.OpcoesRL.neModelos, 200);
    EXPECT_EQ(m.Variaveis.Tipo[0], 1);
    EXPECT_EQ(m.RNA.maxiter, 500);
    EXPECT_EQ(m.RNA.repeat, 5);
    EXPECT_EQ(m.RNA.nRNAS, 50);
    // This is not the 0.9 a fresh model gets from Inicializar: reading an untrained network gives
    // this field 0, and the limits come as zeros for the three considered variables.
    EXPECT_EQ(m.RNA.Momentum_RNA, 0.0);
    EXPECT_EQ(m.RNA.lInf, Eigen::VectorXd::Zero(3));
    EXPECT_FALSE(m.Protegido);
}

TEST_F(ModelFile, ConsideredRowsThatDisagreeClearTheResults)
{
    Modelo mo(e.get());
    calculado(mo.m, mo.d);
    rede(mo.m, mo.d);
    dea(mo.m, mo.d);
    naoLinear(mo.m, mo.d);
    const fs::path p = dir / "m.vtq";
    ASSERT_EQ(mo.d.SalvarModelo(p, false), 1);
    // The first column holds 1 for a considered row. The fixture had excluded this row, so the
    // sheet now shows three considered rows while the model sheet still says 2.
    editar(p, [](ISpreadsheetWorkbook& wb) { wb.Worksheet(12)->PutInteger(2, 1, 1); });  // row 2 considered again
    auto l = lerDe(p);
    ASSERT_EQ(l->resultado, 1);
    // The recount wins over the stored number. Results calculated from two rows do not describe
    // three, so all four kinds are cleared while the matrices keep their shape of four numeric
    // variables by three models.
    EXPECT_EQ(l->m.Resultados.NdConsid, 3);
    EXPECT_EQ(l->m.Resultados.Calculado, 0);
    EXPECT_EQ(l->m.RNA.RNACalculada, 0);
    EXPECT_EQ(l->m.DEA.DEACalculado, 0);
    EXPECT_EQ(l->m.RNL.RNLCalculada, 0);
    EXPECT_EQ(l->m.Resultados.b, Eigen::MatrixXd::Zero(4, 3));
    EXPECT_EQ(l->m.RNA.W1.size(), 0);
}

TEST_F(ModelFile, ContradictoryFilesAreRefusedAndTheModelIsUntouched)
{
    using Edit = std::function<void(ISpreadsheetWorkbook&)>;
    struct Case
    {
        const char* name;
        Edit edit;
        std::function<void(CModelo&, CDadosModelo&)> state = {};  // the saved model's state
        // An empty reason is found in any text, so the cases without one only ask for some
        // message.
        const char* why = "";  // a part of the reader's own reason
    };
    // The counts and indices of sheet 4 are whole numbers in integer cells; anything else is damage,
    // not a count to be read as 0 or cut down.
    auto model = [](int row, auto value) {
        // The type of the argument picks the branch at compile time, as a text cannot go to
        // PutReal. Integers take the real branch as well: 100000 written this way still passes as
        // a whole number and is refused for the sheet's size.
        return Edit([row, value](ISpreadsheetWorkbook& wb) {
            if constexpr (std::is_same_v<decltype(value), const char*>)
                wb.Worksheet(4)->PutText(row, 2, value);
            else
                wb.Worksheet(4)->PutReal(row, 2, value);
        });
    };
    const char* const notWhole = "não contém um número inteiro";
    const Case cases[] = {
        {"Nd a text", model(2, "abc"), {}, notWhole},
        {"Nd not whole", model(2, 3.7), {}, notWhole},
        {"Nd empty", model(2, ""), {}, notWhole},
        {"NdConsid not whole", model(3, 2.5), {}, notWhole},
        {"NdProj not whole", model(4, 1.5), {}, notWhole},
        {"NdValid a text", model(5, "1"), {}, notWhole},
        {"Nv not whole", model(6, 5.25), {}, notWhole},
        {"NvConsid not whole", model(7, 3.001), {}, notWhole},
        {"NvNum not whole", model(8, 4.5), {}, notWhole},
        {"Ne a text", model(9, "três"), {}, notWhole},
        {"NeSelec not whole", model(10, 0.5), {}, notWhole},
        {"Var Dep not whole", model(12, 3.9), {}, notWhole},
        // A calculated model's sheet 6 holds nine rows and four more for each model.
        {"more models than sheet 6 holds", model(9, 100000), calculado, "modelos"},
        {"one model more than sheet 6 holds", model(9, 4), calculado, "modelos"},
        // A trained network's weights: NEUROh rows and one more, and for bagging a column per network.
        {"more neurons than the weights sheet holds",
         [](ISpreadsheetWorkbook& wb) { wb.Worksheet(7)->PutInteger(3, 2, 1'000'000); }, rede, "pesos"},
        {"neurons not whole", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(7)->PutReal(3, 2, 2.5); }, rede, notWhole},
        {"more bagged networks than the bagging sheet holds",
         [](ISpreadsheetWorkbook& wb) { wb.Worksheet(7)->PutInteger(11, 2, 1000); }, bagging, "pesos"},
        {"more numeric than variables", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(8, 2, 6); }},
        {"more considered than numeric", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(7, 2, 5); }},
        {"types disagree", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(3)->PutInteger(2, 3, 2); }},
        {"enabled flags disagree", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(3)->PutInteger(4, 8, 1); }},
        {"more rows than the sheet", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(2, 2, 50); }},
        {"more variables than the sheet", [](ISpreadsheetWorkbook& wb) {
             // Both counts are raised so that numeric variables stay below the total, 8 of 9. What
             // remains wrong is that the variables sheet has only five rows.
             wb.Worksheet(4)->PutInteger(6, 2, 9);
             wb.Worksheet(4)->PutInteger(8, 2, 8);
         }},
        {"dependent outside", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(12, 2, 5); }},
        {"selected model outside", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(10, 2, 3); }},
        {"negative rows", [](ISpreadsheetWorkbook& wb) { wb.Worksheet(4)->PutInteger(2, 2, -3); }},
        {"projection items beyond any size, text variables only", [](ISpreadsheetWorkbook& wb) {
             // All five variables become texts and the numeric and considered counts go to 0, so
             // types and counts agree with each other. The huge number of projection items has to
             // be refused by its size.
             for (int r = 2; r <= 6; ++r)
                 wb.Worksheet(3)->PutInteger(r, 3, 2);
             wb.Worksheet(4)->PutInteger(8, 2, 0);
             wb.Worksheet(4)->PutInteger(7, 2, 0);
             wb.Worksheet(4)->PutInteger(4, 2, 2'000'000'000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three rows against the four of the saved file, so rows or counts taken over from the
        // refused file would be noticed.
        Modelo aberto(e.get(), 3);
        const std::wstring nome = aberto.m.Identificacao.Nome;
        const fs::path p = salvarBase(c.edit, c.state);
        // A refusal returns 0, fills Erro.Texto and leaves the open model and its rows as they
        // were, which the checks below confirm on the name, the counts and a value.
        EXPECT_EQ(aberto.d.LerModelo(p), 0);
        EXPECT_FALSE(aberto.d.Erro.Texto.empty());
        EXPECT_NE(aberto.d.Erro.Texto.find(DeUtf8(c.why)), std::wstring::npos) << ParaUtf8(aberto.d.Erro.Texto);
        EXPECT_EQ(aberto.m.Identificacao.Nome, nome);
        EXPECT_EQ(aberto.m.Resultados.Nd, 3);
        EXPECT_EQ(aberto.d.Linhas.size(), 3u);
        // The size check above does not stop the test, so this guard keeps the index inside the
        // rows.
        if (aberto.d.Linhas.size() == 3u) {
            EXPECT_EQ(aberto.d.Linhas[2]->Valores[0], 52.0);
        }
    }
    // Neither a file that is no workbook, a missing one nor one saved under a password (of any
    // format) changes the model, and each says why: a protected one is a workbook all the same.
    Modelo aberto(e.get(), 3);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // they are read; the second stays at zero bytes.
    std::ofstream(dir / "lixo.vtq") << "not a workbook";
    std::ofstream(dir / "vazio.vtq").flush();
    const fs::path corpus = fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet" / "corpus";
    // The copies keep their own format under the .vtq extension, so the reader has to go by the
    // content.
    for (const char* ext : {"ods", "xls", "xlsx"})
        fs::copy_file(corpus / (std::string("senha.") + ext), dir / (std::string("senha_") + ext + ".vtq"));
    const struct {
        const char* file;
        const char* why;
    } semModelo[] = {{"lixo.vtq", "não é uma pasta de trabalho"}, {"vazio.vtq", "vazio"}, {"falta.vtq", ""},
                     {"senha_ods.vtq", "protegida por senha"}, {"senha_xls.vtq", "protegida por senha"},
                     {"senha_xlsx.vtq", "protegida por senha"}};
    for (const auto& c : semModelo) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(aberto.d.LerModelo(dir / c.file), 0);
        EXPECT_FALSE(aberto.d.Erro.Texto.empty());
        EXPECT_NE(aberto.d.Erro.Texto.find(DeUtf8(c.why)), std::wstring::npos) << ParaUtf8(aberto.d.Erro.Texto);
    }
    EXPECT_EQ(aberto.m.Resultados.Nd, 3);
}

TEST_F(ModelFile, FailedSavesKeepTheOldFile)
{
    Modelo mo(e.get());
    const fs::path p = dir / "m.vtq";
    ASSERT_EQ(mo.d.SalvarModelo(p, false), 1);
    // Size and model name are compared at the end, after every failed attempt, to show that the
    // first save is still in place.
    const auto antes = fs::file_size(p);

    // A folder in the way of the file.
    fs::create_directories(dir / "pasta.vtq");
    EXPECT_EQ(mo.d.SalvarModelo(dir / "pasta.vtq", true), 0);
    EXPECT_EQ(mo.d.Erro.Mensagem, 6304);

    // A folder where nothing can be written: the counts a save recomputes stay as they were.
    mo.m.Resultados.SeleMod = false;
    mo.m.Resultados.Metodo = 2;
    EXPECT_EQ(mo.d.SalvarModelo(dir / "falta" / "m.vtq", false), 0);
    EXPECT_FALSE(mo.d.Erro.Texto.empty());
    // A save that succeeds sets Metodo to -1 when SeleMod is off, so the 2 shows that the failed
    // save did not leave its recalculated value behind.
    EXPECT_EQ(mo.m.Resultados.Metodo, 2);

    if (::geteuid() != 0) {  // permissions do not bind the superuser
        // The folder is still writable, so a new file could be renamed over this one. The save
        // must respect the permission of the file itself.
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
        mo.m.Identificacao.Nome = L"outro";
        EXPECT_EQ(mo.d.SalvarModelo(p, false), 0);
        EXPECT_EQ(mo.d.Erro.Mensagem, 6304);
        // The file gets its permission back before the folder loses its own, so each attempt fails
        // for one reason only.
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(mo.d.SalvarModelo(p, false), 0);
        fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(fs::file_size(p), antes);
    EXPECT_EQ(lerDe(p)->m.Identificacao.Nome, L"Apartamentos — Centro");
    for (const auto& entry : fs::directory_iterator(dir))  // no temporary left behind
        EXPECT_EQ(entry.path().filename().string().find(".m.vtq."), std::string::npos);
}

// A model opened through symbolic links is saved into the file they name: the links stay links,
// chained or relative, and a link to a file not yet written gets that file.
TEST_F(ModelFile, SavesThroughSymbolicLinks)
{
    Modelo mo(e.get());
    fs::create_directories(dir / "dados");
    const fs::path alvo = dir / "dados" / "m.vtq";
    ASSERT_EQ(mo.d.SalvarModelo(alvo, true), 1);
    // A relative target counts from the folder of the link, not from the working directory. The
    // second link leads to the first, so a save through it has to follow two steps.
    fs::create_symlink("dados/m.vtq", dir / "relativo.vtq");
    fs::create_symlink(dir / "relativo.vtq", dir / "cadeia.vtq");
    for (const fs::path& link : {dir / "relativo.vtq", dir / "cadeia.vtq"}) {
        SCOPED_TRACE(link.filename().string());
        // A different name for each link, so reading the target proves that this save reached it
        // and not the one before.
        mo.m.Identificacao.Nome = L"pelo " + link.filename().wstring();
        ASSERT_EQ(mo.d.SalvarModelo(link, false), 1) << ParaUtf8(mo.d.Erro.Texto);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(lerDe(alvo)->m.Identificacao.Nome, mo.m.Identificacao.Nome);
        // The search goes into subfolders because the target lies in dados and a temporary could
        // be left next to it; names starting with a dot are taken as temporaries.
        for (const auto& entry : fs::recursive_directory_iterator(dir))  // no temporary left behind
            EXPECT_NE(entry.path().filename().string().front(), '.');
    }
    // The target does not exist yet. Saving must create novo.vtq and leave the link itself in
    // place.
    fs::create_symlink("novo.vtq", dir / "pendente.vtq");
    ASSERT_EQ(mo.d.SalvarModelo(dir / "pendente.vtq", true), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "pendente.vtq"));
    EXPECT_EQ(lerDe(dir / "novo.vtq")->resultado, 1);
    // A loop of links is refused with the system's reason, and nothing is written.
    fs::create_symlink("laco2.vtq", dir / "laco1.vtq");
    fs::create_symlink("laco1.vtq", dir / "laco2.vtq");
    EXPECT_EQ(mo.d.SalvarModelo(dir / "laco1.vtq", true), 0);
    EXPECT_FALSE(mo.d.Erro.Texto.empty());
    EXPECT_TRUE(fs::is_symlink(dir / "laco1.vtq"));
}

// Saved models against the files of tests/model/golden: every part of the package byte for byte,
// only the creation time in the document properties (stamped by each save) left out; and the
// golden files read back as the models they were saved from. The
// protected model keeps the hash its golden file holds, so the password that file was saved with
// must still open it. QUORAL_UPDATE_GOLDEN=1 writes the files anew.
TEST_F(ModelFile, SavedFilesStayAsTheGoldenFiles)
{
    auto ler = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    auto partes = [](const std::string& bytes) {
        // Matches the opening tag and the text up to the next tag. Replacing it with the first
        // group keeps the tag and drops only the time.
        static const std::regex data("(<dcterms:(created|modified)[^>]*>)[^<]*");
        std::map<std::string, std::string> out;
        xls::ZipPackage pkg(bytes);
        for (const xls::ZipPackage::Part& p : pkg.parts()) {
            const std::string content = pkg.unpack(p);
            out[p.name] = p.name == "docProps/core.xml" ? std::regex_replace(content, data, "$1") : content;
        }
        return out;
    };
    const fs::path golden = fs::path(QUORAL_SOURCE_DIR) / "tests" / "model" / "golden";
    // The variable only has to exist; its value is not looked at, so even 0 turns the rewriting
    // on.
    const bool atualizar = std::getenv("QUORAL_UPDATE_GOLDEN") != nullptr;
    const std::wstring senha = L"Segredo-1";

    const char* const nomes[] = {"novo.vtq", "simples.vtq", "completo.vtq"};
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        const fs::path p = dir / nome, g = golden / nome;
        if (std::string(nome) == "novo.vtq") {
            // The new file holds labels only, so it is compared as a package but not read back as
            // a model.
            CDadosModelo d(e.get());
            ASSERT_EQ(d.CriarArquivoModelo(p), 1);
            if (atualizar)
                fs::copy_file(p, g, fs::copy_options::overwrite_existing);
        } else {
            Modelo mo(e.get());
            if (std::string(nome) == "completo.vtq") {
                calculado(mo.m, mo.d);
                bagging(mo.m, mo.d);
                dea(mo.m, mo.d);
                naoLinear(mo.m, mo.d);
                // Agrees with the sample, which has one validation row.
                mo.m.Resultados.NdValid = 1;
                mo.m.OpcoesRL.MQ_MV = true;
                mo.m.Pagina.NumeroPagina = true;
                mo.m.Pagina.Rodape = L"Rodapé";
                mo.m.TipoSenha = 2;
                mo.m.Protegido = true;
                // A new hash gets a fresh salt at every save and could never match the stored
                // bytes. The hash is therefore taken from the golden file and passes through the
                // save unchanged; the plain password is used only when there is no golden file
                // yet.
                mo.m.Senha = fs::exists(g) ? DeUtf8(abrir(g)->Worksheet(1)->GetText(8, 2)) : senha;
                if (!atualizar) {
                    ASSERT_TRUE(SenhaEhHash(mo.m.Senha));
                    EXPECT_TRUE(ConferirSenha(mo.m.Senha, senha));
                }
            }
            ASSERT_EQ(mo.d.SalvarModelo(p, false), 1);
            if (atualizar)
                fs::copy_file(p, g, fs::copy_options::overwrite_existing);
            // The golden file opens as the model it was saved from.
            auto lido = lerDe(g);
            // Read from the golden file and not from the fresh save, so files written earlier must
            // keep opening.
            ASSERT_EQ(lido->resultado, 1);
            esperarIguais(mo.m, mo.d, lido->m, lido->d);
        }
        ASSERT_TRUE(fs::exists(g));
        const auto esperado = partes(ler(g)), atual = partes(ler(p));
        ASSERT_FALSE(esperado.empty());
        for (const auto& [parte, bytes] : esperado) {
            const auto it = atual.find(parte);
            ASSERT_NE(it, atual.end()) << parte;
            // Compared inside EXPECT_TRUE so that a failure names the part and does not print its
            // whole content.
            EXPECT_TRUE(it->second == bytes) << parte;
        }
        // Every expected part was looked up by name above, so equal counts rule out additional
        // ones.
        EXPECT_EQ(atual.size(), esperado.size());
    }
    // The golden protected model read back: locked, and opened by its password alone.
    auto lido = lerDe(golden / "completo.vtq");
    ASSERT_EQ(lido->resultado, 1);
    EXPECT_TRUE(lido->m.Protegido);
    EXPECT_TRUE(ConferirSenha(lido->m.Senha, senha));
    EXPECT_FALSE(ConferirSenha(lido->m.Senha, L"segredo-1"));
}

// A text of the model's file longer than a cell holds (another program wrote it) is cut when read,
// and the reading says so with the sheet and the cell, as the worksheet window does.
TEST_F(ModelFile, ATextCutAtReadingIsTold)
{
    const fs::path p = salvarBase({}, [](CModelo& m, CDadosModelo&) { m.Identificacao.Descricao = L"MARCADORDESCRICAO"; });
    {
        // The long text is put in by rebuilding the package, without the engine's own writing. All
        // parts are copied over, and the marker is sought in each, so the test need not know which
        // part holds the description.
        std::ifstream in(p, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        xls::ZipPackage pkg(bytes);
        std::vector<xls::ZipEntry> entries;
        bool achado = false;
        for (const xls::ZipPackage::Part& part : pkg.parts()) {
            std::string content = pkg.unpack(part);
            if (const auto at = content.find("MARCADORDESCRICAO"); at != std::string::npos) {
                // 17 is the length of the marker. The 40000 characters exceed the 32767 that a
                // spreadsheet cell can hold, which is where the text is cut below.
                content.replace(at, 17, std::string(40000, 'd'));
                achado = true;
            }
            entries.push_back({part.name, std::move(content), std::nullopt});
        }
        ASSERT_TRUE(achado);
        const std::string out = xls::storePackage(entries).bytes;
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(out.data(), std::streamsize(out.size()));
    }
    auto l = lerDe(p);
    // The cut does not fail the reading: the result is 1 and the message goes to Aviso, apart from
    // the error text.
    ASSERT_EQ(l->resultado, 1) << ParaUtf8(l->d.Erro.Texto);
    EXPECT_EQ(l->m.Identificacao.Descricao.size(), 32767u);
    EXPECT_NE(l->d.Erro.Aviso.find(L"foi cortado"), std::wstring::npos) << ParaUtf8(l->d.Erro.Aviso);
    EXPECT_NE(l->d.Erro.Aviso.find(L" da planilha \""), std::wstring::npos) << ParaUtf8(l->d.Erro.Aviso);
}
