// The .vtq model file: a workbook of thirteen sheets of keys and values, written
// and read through the spreadsheet engine by cell position.
#include "DadosModelo.h"

#include "ArquivoBytes.h"
#include "SenhaModelo.h"
#include "TextoUtf8.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

namespace fs = std::filesystem;

using Sheet = SpreadsheetWorksheetPtr;

enum Folha { fVersion = 1, fPage, fVar, fModel, fOptions, fRL, fRNA, fRNL, fDEA, fWHeight, fWBagging, fData, fProj };

const char* const kNomesFolhas[] = {"Version", "Page", "Var", "Model", "Options", "RL", "RNA",
                                    "RNL", "DEA", "WHeight", "WBagging", "Data", "Proj"};

const char* const kRotulosVersion[] = {"Application", "Packge", "Version", "Subversion", "Copyright",
                                       "Autor Modelo", "Data Criação", "Senha", "Tipo Senha", "Nome do Modelo",
                                       "Descrição do Modelo", "Área de Concentração", "Tipologia"};
const char* const kRotulosPage[] = {"Cabeçalho", "Rodapé", "m_Esq", "m_Dir", "m_Sup",
                                    "m_Inf", "m_Cab", "m_Rod", "Data Impressão", "Número da Página"};
const char* const kRotulosVar[] = {"Nome", "Descrição", "Tipo", "Crescimento", "Classificação", "Continua",
                                   "Decimais", "Habilitada", "Unitário", "VarVinculada", "LarguraColuna",
                                   "Transformacao RL"};
const char* const kMetodos[] = {"RL", "FE", "RNL", "RNA", "DEA"};
const char* const kRotulosModel[] = {"Nd", "NdConsid", "NdProj", "NdValid", "Nv", "NvConsid",
                                     "NvNum", "Ne", "NeSelec", "Calculado", "Var Dep"};
const char* const kRotulosOptions[] = {"Var Dep", "Metodo", "SeleMod", "MQ_MV", "x",
                                       "1/x", "Ln(x)", "x2", "1/x2", "x(1/2)",
                                       "1/x(1/2)", "Saida Linear", "Bagging", "Prune", "neModelos"};
const char* const kRotulosRNA[] = {
    "nvEntrada", "nvSaida", "NEUROh", "funcao", "OUTh", "k", "k_total", "sw", "Aleatoria", "bagging", "nRNAS",
    "bag_k", "bag_OUTh", "bag_NEUROh", "bag_toler", "bag_ep", "bag_FatorConv", "m_bRNA_linear_S",
    "m_bCalculadoDEA", "m_bRNA_DEA", "r2", "toler", "ep", "FatorConv", "Momentum_RNA", "epVal", "DPRNA", "R2RNA",
    "fRNA", "lInf(Nv)", "lSup(Nv)", "infolevel", "maxiter", "critmin", "critterm", "gradterm", "paramterm", "D",
    "lambda", "eta", "alph", "fflambda", "p0", "alpha_min", "alpha_max", "eflambda", "alpha", "beta", "delta",
    "skip", "repeat", "metodo"};
const char* const kRotulosRNL[] = {"Iterações", "Metodo", "Opções", "Info"};
const char* const kRotulosRL[] = {"EQ", "t", "b", "stdt", "DW", "grau", "crescReg", "crescEst"};

constexpr const char* kMsg6304 = "Acesso ao arquivo negado! Verifique se o arquivo está protegido contra gravação.";

// The scalar fields of sheet 7, rows 1 to 52 (rows 30 and 31 are the bound vectors).
struct CampoRNA
{
    int* i = nullptr;
    double* d = nullptr;
    bool inteiroComoReal = false;
};

std::vector<CampoRNA> camposRNA(CModeloRNA& r)
{
    auto I = [](int& x) { return CampoRNA{&x, nullptr, false}; };
    auto R = [](double& x) { return CampoRNA{nullptr, &x, false}; };
    auto IR = [](int& x) { return CampoRNA{&x, nullptr, true}; };
    return {I(r.nvEntrada), I(r.nvSaida), I(r.NEUROh), I(r.funcao), I(r.OUTh), I(r.k), I(r.k_total), I(r.sw),
            I(r.Aleatoria), I(r.bagging), I(r.nRNAS), I(r.bag_k), I(r.bag_OUTh), I(r.bag_NEUROh), R(r.bag_toler),
            R(r.bag_ep), R(r.bag_FatorConv), I(r.m_bRNA_linear_S), I(r.m_bCalculadoDEA), I(r.m_bRNA_DEA), R(r.r2),
            R(r.toler), R(r.ep), R(r.FatorConv), R(r.Momentum_RNA), R(r.epVal), R(r.DPRNA), R(r.R2RNA), R(r.fRNA),
            CampoRNA{}, CampoRNA{}, IR(r.infolevel), IR(r.maxiter), R(r.critmin), R(r.critterm), R(r.gradterm),
            R(r.paramterm), R(r.D), R(r.lambda), R(r.eta), R(r.alph), R(r.fflambda), R(r.p0), R(r.alpha_min),
            R(r.alpha_max), R(r.eflambda), R(r.alpha), R(r.beta), R(r.delta), I(r.skip), I(r.repeat), I(r.metodo)};
}

void put(Sheet& s, int r, int c, const std::wstring& t) { s->PutText(r, c, ParaUtf8(t)); }
void put(Sheet& s, int r, int c, const char* t) { s->PutText(r, c, t); }
void putI(Sheet& s, int r, int c, int v) { s->PutInteger(r, c, v); }
void putR(Sheet& s, int r, int c, double v) { s->PutReal(r, c, v); }

std::wstring getT(Sheet& s, int r, int c) { return DeUtf8(s->GetText(r, c)); }
int getI(Sheet& s, int r, int c) { return s->GetInteger(r, c, 0); }
double getR(Sheet& s, int r, int c) { return s->GetReal(r, c, 0.0); }

int ultimaLinha(Sheet& s)
{
    return s->Dimensions()->LastRow();
}

int ultimaColuna(Sheet& s)
{
    return s->Dimensions()->LastColumn();
}

// A count or index that sizes the model: a text, a fraction or an empty cell there is damage, not
// a number to be read as 0 or cut down.
int inteiro(Sheet& s, int r, int c)
{
    if (s->GetCellKind(r, c) != CellInteger) {
        const std::string celula = std::string(1, char('A' + c - 1)) + std::to_string(r);
        throw std::runtime_error("a célula " + celula + " da planilha " + s->Name() + " não contém um número inteiro");
    }
    return s->GetInteger(r, c, 0);
}

// A workbook of the thirteen sheets with their labels and the fixed values of sheet 1.
SpreadsheetWorkbookPtr criarPlanilha(ISpreadsheetEngine* engine)
{
    SpreadsheetWorkbookPtr wb;
    {
        ISpreadsheetWorkbook* raw = nullptr;
        const SpreadsheetStatus st = engine->TryCreateInMemory(&raw);
        wb = SpreadsheetWorkbookPtr::adopt(raw);
        if (st != SpreadsheetStatus::Ok || !wb)
            throw SpreadsheetError(st, engine->LastError());
    }
    wb->SetOption(5);
    std::vector<Sheet> f;
    for (const char* nome : kNomesFolhas)
        f.push_back(wb->AddWorksheet(nome));
    SpreadsheetStylePtr estilo = f[0]->CreateStyle();
    {
        SpreadsheetFontPtr fonte = estilo->Font();
        fonte->SetName("Calibri");
        fonte->SetSize(11);
        fonte->SetFamily(2);
    }
    for (Sheet& s : f)
        s->SetDefaultRowHeight(15.0);

    estilo->Apply();
    Sheet& v = f[fVersion - 1];
    for (int i = 0; i < 13; ++i)
        put(v, i + 1, 1, kRotulosVersion[i]);
    put(v, 1, 2, "Vantro");
    put(v, 2, 2, "Home");
    putI(v, 3, 2, 1);
    putR(v, 4, 2, 0.1);
    put(v, 5, 2, "Quoral");

    estilo->Apply();
    for (int i = 0; i < 10; ++i)
        put(f[fPage - 1], i + 1, 1, kRotulosPage[i]);

    estilo->Apply();
    for (int i = 0; i < 12; ++i)
        put(f[fVar - 1], 1, i + 1, kRotulosVar[i]);

    estilo->Apply();
    for (int i = 0; i < 5; ++i)
        put(f[fModel - 1], 1, i + 2, kMetodos[i]);
    for (int i = 0; i < 11; ++i)
        put(f[fModel - 1], i + 2, 1, kRotulosModel[i]);

    estilo->Apply();
    for (int i = 0; i < 5; ++i)
        put(f[fOptions - 1], 1, i + 2, kMetodos[i]);
    for (int i = 0; i < 15; ++i)
        put(f[fOptions - 1], i + 2, 1, kRotulosOptions[i]);

    for (int i = 0; i < 52; ++i)
        put(f[fRNA - 1], i + 1, 1, kRotulosRNA[i]);
    for (int i = 0; i < 4; ++i)
        put(f[fRNL - 1], i + 1, 1, kRotulosRNL[i]);
    put(f[fDEA - 1], 1, 1, "Opção");
    put(f[fDEA - 1], 1, 2, "R2");
    return wb;
}

int contaHabilitadas(const CModelo& m)
{
    int n = 0;
    for (int v = 0; v < m.Resultados.Nv; ++v)
        if (m.IsEnabled(v))
            ++n;
    return n;
}

double elem(const Eigen::MatrixXd& m, int r, int c)
{
    return (r < m.rows() && c < m.cols()) ? m(r, c) : 0.0;
}

double elemNM(const NEWMAT::Matrix& m, int r, int c)  // 1-based
{
    return (r <= m.Nrows() && c <= m.Ncols()) ? m(r, c) : 0.0;
}

// All values of the model into the labelled workbook.
void escreverValores(CModelo& m, const CDadosModelo& d, std::vector<Sheet>& f)
{
    CModeloResultados& res = m.Resultados;
    {
        Sheet& s = f[fVersion - 1];
        const CModeloInfo& id = m.Identificacao;
        put(s, 6, 2, id.Autor);
        put(s, 7, 2, id.DataCriacao);
        // The file keeps no protected flag: a password is stored only for a protected model,
        // and a stored password protects the model when it is read.
        put(s, 8, 2, m.Protegido ? SenhaParaArquivo(m.Senha) : std::wstring());
        putI(s, 9, 2, m.TipoSenha);
        put(s, 10, 2, id.Nome);
        put(s, 11, 2, id.Descricao);
        putI(s, 12, 2, id.AreaConcentracao);
        putI(s, 13, 2, id.Tipologia);
    }
    {
        Sheet& s = f[fPage - 1];
        const CModeloPagina& p = m.Pagina;
        put(s, 1, 2, p.Cabecalho);
        put(s, 2, 2, p.Rodape);
        const int margens[] = {p.m_Esq, p.m_Dir, p.m_Sup, p.m_Inf, p.m_Cab, p.m_Rod};
        for (int i = 0; i < 6; ++i)
            putI(s, 3 + i, 2, margens[i]);
        putI(s, 9, 2, p.DataImpressao ? 1 : 0);
        putI(s, 10, 2, p.NumeroPagina ? 1 : 0);
    }
    {
        res.NvConsid = contaHabilitadas(m);
        Sheet& s = f[fVar - 1];
        const CModeloVariaveis& v = m.Variaveis;
        for (int i = 0; i < res.Nv; ++i) {
            const int r = i + 2;
            put(s, r, 1, i < static_cast<int>(v.Nome.size()) ? v.Nome[i] : std::wstring());
            put(s, r, 2, i < static_cast<int>(v.Descricao.size()) ? v.Descricao[i] : std::wstring());
            const Eigen::VectorXi* cols[] = {&v.Tipo, &v.Crescimento, &v.Classificacao, &v.Continua, &v.Decimais,
                                             &v.Habilitada, &v.Unitario, &v.VarVinculada, &v.LarguraColuna,
                                             &v.TransformacaoRL};
            for (int c = 0; c < 10; ++c)
                putI(s, r, 3 + c, i < cols[c]->size() ? (*cols[c])[i] : 0);
        }
    }
    {
        if (!res.SeleMod)
            res.Metodo = -1;
        Sheet& s = f[fModel - 1];
        const int vals[] = {res.Nd, res.NdConsid, res.NdProj, res.NdValid, res.Nv,
                            res.NvConsid, res.NvNum, res.Ne, res.NeSelec, res.Calculado};
        for (int i = 0; i < 10; ++i)
            putI(s, 2 + i, 2, vals[i]);
        putI(s, 11, 3, res.Calculado);
        putI(s, 11, 4, m.RNL.RNLCalculada);
        putI(s, 11, 5, m.RNA.RNACalculada);
        putI(s, 11, 6, m.DEA.DEACalculado);
        putI(s, 12, 2, res.VarDep);
        putI(s, 13, 2, res.Metodo);
        putI(s, 14, 2, res.SeleMod ? 1 : 0);
    }
    {
        Sheet& s = f[fOptions - 1];
        const COpcoesCalculoRL& o = m.OpcoesRL;
        putI(s, 3, 2, o.Metodo);
        putI(s, 4, 2, o.SeleMod ? 1 : 0);
        putI(s, 5, 2, o.MQ_MV ? 1 : 0);
        for (int c = 1; c <= 7; ++c)
            putI(s, 5 + c, 2, o.Transformacoes[c] ? 1 : 0);
        putI(s, 16, 2, o.neModelos);
    }
    if (res.Calculado != 0) {
        Sheet& s = f[fRL - 1];
        const int ne = res.Ne;
        const int nvc = res.NvConsid;
        const Eigen::MatrixXd* reais[] = {&res.t, &res.b, &res.stdt, &res.DW, &res.grau, &res.crescReg, &res.crescEst};
        for (int j = 0; j < nvc; ++j) {
            if (j == 0) {
                for (int bloco = 0; bloco < 8; ++bloco)
                    put(s, bloco * ne + 1, 1, kRotulosRL[bloco]);
                put(s, 8 * ne + 1, 1, "transf");
                put(s, 8 * ne + 2, 1, "nClasses");
                put(s, 8 * ne + 3, 1, "dis_cont");
            }
            for (int t = 0; t < ne; ++t) {
                const int eq = (j < res.Transformacoes.rows() && t < res.Transformacoes.cols()) ? res.Transformacoes(j, t) : 0;
                putI(s, t + 1, j + 2, eq);
                for (int bloco = 1; bloco <= 7; ++bloco) {
                    if (bloco >= 6 && j >= nvc - 1)
                        continue;  // growth has no intercept row
                    putR(s, bloco * ne + t + 1, j + 2, elem(*reais[bloco - 1], j, t));
                }
            }
        }
        for (int t = 0; t < ne; ++t) {
            const int r = 8 * ne + 5 + t;
            for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
                putR(s, r, k + 1, elem(*res.Estatistica(k), t, 0));
            for (int k = 0; k < 3; ++k)
                putR(s, r, 18 + k, elem(res.Normalidade, k, t));
            putI(s, r, 21, t < res.Outliers.size() ? res.Outliers[t] : 0);
        }
    }
    if (m.RNA.RNACalculada != 0) {
        Sheet& s = f[fRNA - 1];
        const std::vector<CampoRNA> campos = camposRNA(m.RNA);
        for (int i = 0; i < 52; ++i) {
            const CampoRNA& c = campos[i];
            if (c.i && c.inteiroComoReal)
                putR(s, i + 1, 2, *c.i);
            else if (c.i)
                putI(s, i + 1, 2, *c.i);
            else if (c.d)
                putR(s, i + 1, 2, *c.d);
        }
        for (int j = 0; j < res.NvConsid; ++j) {
            putR(s, 30, j + 2, j < m.RNA.lInf.size() ? m.RNA.lInf[j] : 0.0);
            putR(s, 31, j + 2, j < m.RNA.lSup.size() ? m.RNA.lSup[j] : 0.0);
        }
    }
    if (m.RNL.RNLCalculada != 0) {
        Sheet& s = f[fRNL - 1];
        putI(s, 1, 2, m.RNL.Iteracoes);
        putI(s, 2, 2, m.RNL.Metodo);
        for (int k = 0; k < 5; ++k)
            putR(s, 3, 2 + k, k < m.RNL.Opcoes.size() ? m.RNL.Opcoes[k] : 0.0);
        for (int k = 0; k < 9; ++k)
            putR(s, 4, 2 + k, k < m.RNL.Info.size() ? m.RNL.Info[k] : 0.0);
    }
    if (m.DEA.DEACalculado != 0) {
        Sheet& s = f[fDEA - 1];
        for (int j = 0; j < res.NvConsid; ++j)
            putI(s, j + 1, 3, j < m.DEA.TransformacaoDEA.size() ? m.DEA.TransformacaoDEA[j] : 0);
        for (int r = 1; r <= res.NdConsid; ++r) {
            putR(s, r, 4, elemNM(d.DEA1, 1, r));
            putR(s, r, 5, elemNM(d.DEA2, 1, r));
        }
    }
    if (m.RNA.RNACalculada != 0) {
        Sheet& s = f[fWHeight - 1];
        const Eigen::MatrixXd& w1 = m.RNA.W1;
        const Eigen::MatrixXd& w2 = m.RNA.W2;
        for (int r = 0; r < w1.rows(); ++r)
            for (int c = 0; c < w1.cols(); ++c)
                putR(s, r + 1, c + 1, w1(r, c));
        for (int r = 0; r < w2.rows(); ++r)
            for (int c = 0; c < w2.cols(); ++c)
                putR(s, static_cast<int>(w1.rows()) + r + 1, c + 1, w2(r, c));
        if (m.RNA.bagging != 0) {
            Sheet& b = f[fWBagging - 1];
            for (int r = 1; r <= d.PesosBagging.Nrows(); ++r)
                for (int c = 1; c <= d.PesosBagging.Ncols(); ++c)
                    putR(b, r, c, d.PesosBagging(r, c));
        }
    }
    const Eigen::VectorXi& tipo = m.Variaveis.Tipo;
    auto escreverLinha = [&](Sheet& s, int r, int c0, const Eigen::VectorXd& valores, const TextList& textos) {
        size_t nt = 0;
        Eigen::Index nn = 0;
        for (int v = 0; v < res.Nv; ++v) {
            if (v < tipo.size() && tipo[v] == 2) {
                put(s, r, c0 + v, nt < textos.size() ? textos[nt] : std::wstring());
                ++nt;
            } else {
                putR(s, r, c0 + v, nn < valores.size() ? valores[nn] : 0.0);
                ++nn;
            }
        }
    };
    // Every row the counts name is written, so the reader finds the sheets as
    // long as the counts say; a row the data object lacks (a model without data
    // rows has no projection items either) is written blank and excluded.
    const Eigen::VectorXd semValores;
    const TextList semTextos;
    {
        Sheet& s = f[fData - 1];
        for (int r = 0; r < res.Nd; ++r) {
            const CLinhaDados* l = r < static_cast<int>(d.Linhas.size()) ? d.Linhas[r] : nullptr;
            putI(s, r + 1, 1, l && !l->Excluida ? 1 : 0);
            putI(s, r + 1, 2, l && l->Tipo != 0 ? 1 : 0);
            escreverLinha(s, r + 1, 3, l ? l->Valores : semValores, l ? l->Textos : semTextos);
        }
    }
    {
        Sheet& s = f[fProj - 1];
        for (int r = 0; r < res.NdProj; ++r) {
            const CLinhaProjecao* p = r < static_cast<int>(d.LinhasProjecao.size()) ? d.LinhasProjecao[r] : nullptr;
            escreverLinha(s, r + 1, 1, p ? p->Valores : semValores, p ? p->Textos : semTextos);
        }
    }
}

// Limits beyond which a file's counts are taken as corrupt rather than allocated.
constexpr int kMaxVariaveis = 100000;
constexpr int kMaxModelos = 100000;
constexpr long long kMaxCelulas = 50'000'000;

}  // namespace

void CDadosModelo::SetEngine(ISpreadsheetEngine* engine)
{
    if (engine)
        engine->AddRef();
    if (Engine)
        Engine->Release();
    Engine = engine;
}

void CDadosModelo::ReleaseWorkbook()
{
    if (Workbook)
        Workbook->Release();
    Workbook = nullptr;
}

int CDadosModelo::CriarArquivoModelo(const std::filesystem::path& path)
{
    Erro = {};
    if (!Engine) {
        Erro.Texto = L"Motor de planilhas indisponível";
        return 0;
    }
    try {
        SpreadsheetWorkbookPtr wb = criarPlanilha(Engine);
        wb->Close();
        if (!GravarArquivoBytes(path, wb->Bytes(), Erro.Texto))
            return 0;
    } catch (const SpreadsheetError& e) {
        Erro.Texto = DeUtf8(e.what());
        return 0;
    }
    return 1;
}

int CDadosModelo::SalvarModelo(const std::filesystem::path& path, bool recreate)
{
    (void)recreate;  // every save writes the whole workbook anew
    Erro = {};
    if (!Modelo || !Engine) {
        Erro.Texto = Engine ? L"Nenhum modelo" : L"Motor de planilhas indisponível";
        return 0;
    }
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0) {
            Erro = {6304, DeUtf8(kMsg6304)};
            return 0;
        }
    } else if (errno != ENOENT) {
        Erro = {6304, DeUtf8(kMsg6304)};
        return 0;
    }
    try {
        // Work on a copy: the counts that a save recomputes reach the model only
        // when the file is written.
        CModelo m(*Modelo);
        SpreadsheetWorkbookPtr wb = criarPlanilha(Engine);
        std::vector<Sheet> folhas;
        for (int i = 1; i <= 13; ++i)
            folhas.push_back(wb->Worksheet(i));
        escreverValores(m, *this, folhas);
        wb->Close();
        const std::vector<unsigned char> bytes = wb->Bytes();
        if (bytes.empty()) {
            Erro.Texto = L"O motor de planilhas não gerou a pasta de trabalho";
            return 0;
        }
        if (!GravarArquivoBytes(path, bytes, Erro.Texto)) {
            if (errno == EACCES || errno == EPERM || errno == EROFS)
                Erro.Mensagem = 6304;
            return 0;
        }
        Modelo->Resultados.NvConsid = m.Resultados.NvConsid;
        Modelo->Resultados.Metodo = m.Resultados.Metodo;
        ReleaseWorkbook();
        Workbook = wb.get();
        Workbook->AddRef();
    } catch (const std::runtime_error& e) {  // the engine's errors, or no salt for the password hash
        Erro.Texto = DeUtf8(e.what());
        return 0;
    }
    return 1;
}

ISpreadsheetWorkbook* CDadosModelo::AbrirPlanilha(const std::filesystem::path& path)
{
    ReleaseWorkbook();
    if (!Engine)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (!LerArquivoBytes(path, bytes, Erro.Texto))
        return nullptr;
    if (bytes.empty()) {
        Erro.Texto = L"O arquivo está vazio";
        return nullptr;
    }
    ISpreadsheetWorkbook* wb = nullptr;
    if (Engine->TryOpenFromBytes(bytes.data(), bytes.size(), &wb) != SpreadsheetStatus::Ok) {
        if (wb)
            wb->Release();
        Erro.Texto = L"O arquivo não é uma pasta de trabalho";
        return nullptr;
    }
    Workbook = wb;
    return Workbook;
}

namespace {

// The whole model into temporaries; throws std::runtime_error for a file whose
// counts contradict each other or what the sheets hold.
void lerValores(std::vector<Sheet>& f, CModelo& m, CDadosModelo& d)
{
    auto recusar = [](const char* motivo) { throw std::runtime_error(motivo); };

    Sheet& sm = f[fModel - 1];
    int nd = inteiro(sm, 2, 2), ndConsid = inteiro(sm, 3, 2), ndProj = inteiro(sm, 4, 2), ndValid = inteiro(sm, 5, 2);
    const int nv = inteiro(sm, 6, 2), nvConsid = inteiro(sm, 7, 2), nvNum = inteiro(sm, 8, 2);
    int ne = inteiro(sm, 9, 2);
    const int neSelec = inteiro(sm, 10, 2);
    int calculado = getI(sm, 11, 2), rnl = getI(sm, 11, 4), rna = getI(sm, 11, 5), dea = getI(sm, 11, 6);
    const int varDep = inteiro(sm, 12, 2);
    int metodo = getI(sm, 13, 2);
    bool seleMod = getI(sm, 14, 2) != 0;

    if (nv < 0 || nv > kMaxVariaveis || nvNum < 0 || nvNum > nv || nvConsid < 0 || nvConsid > nvNum)
        recusar("os números de variáveis se contradizem");
    if (nd < 0 || (nd > 0 && ultimaLinha(f[fData - 1]) < nd))
        recusar("a planilha de dados tem menos linhas do que o modelo indica");
    if (nv > 0 && ultimaLinha(f[fVar - 1]) < nv + 1)
        recusar("a planilha de variáveis tem menos variáveis do que o modelo indica");
    if (varDep < -1 || varDep >= nv)
        recusar("a variável dependente não é uma das variáveis");
    if (ne > kMaxModelos)
        recusar("número de modelos fora do limite");
    if (static_cast<long long>(nd) * std::max(nv, 1) > kMaxCelulas)
        recusar("amostra grande demais");

    // Types decide how many texts and numbers each row holds: they must agree with the counts.
    int textos = 0, habilitadas = 0;
    Sheet& sv = f[fVar - 1];
    std::vector<int> tipos(nv);
    for (int i = 0; i < nv; ++i) {
        int t = getI(sv, i + 2, 3);
        if (t == 0)
            t = 1;
        tipos[i] = t;
        if (t == 2)
            ++textos;
        else if (getI(sv, i + 2, 8) != 0)
            ++habilitadas;
    }
    if (textos != nv - nvNum)
        recusar("os tipos das variáveis contradizem o número de variáveis numéricas");
    if (habilitadas != nvConsid)
        recusar("as variáveis habilitadas contradizem o número de variáveis consideradas");

    if (!seleMod || metodo >= nvConsid) {
        seleMod = false;
        metodo = -1;
    }
    int considerados = 0;
    for (int r = 1; r <= nd; ++r)
        if (getI(f[fData - 1], r, 1) != 0)
            ++considerados;
    if (considerados != ndConsid) {
        ndConsid = considerados;
        calculado = rnl = rna = dea = 0;
    }
    if (ne <= 0)
        ne = 500;
    if (ndProj <= 0)
        ndProj = 1;
    if (static_cast<long long>(std::max(nvNum, 3)) * ne > kMaxCelulas)
        recusar("número de modelos fora do limite");
    if (neSelec < 0 || neSelec >= ne)
        recusar("modelo selecionado fora do limite");
    if (static_cast<long long>(ndProj) * (nv + 2) > kMaxCelulas)
        recusar("número de itens de projeção fora do limite");
    if (nvNum > 0 && ndProj > std::max(1, ultimaLinha(f[fProj - 1])))
        recusar("a planilha de projeção tem menos itens do que o modelo indica");
    // The regression results: eight blocks of Ne rows, three labels, a blank row, then one row of
    // statistics for each model.
    if (calculado != 0 && ultimaLinha(f[fRL - 1]) < 9LL * ne + 4)
        recusar("a planilha de resultados tem menos modelos do que o modelo indica");

    m.Limpar();
    m.Inicializar(nv, nvNum, nd, ndProj, ne);
    d.LimparLinhas(true, true);
    d.Inicializar(&m, true, true);  // no rows for a model without data rows
    CModeloResultados& res = m.Resultados;
    res.Calculado = calculado;
    m.RNL.RNLCalculada = rnl;
    m.RNA.RNACalculada = rna;
    m.DEA.DEACalculado = dea;
    res.NeSelec = neSelec;
    res.VarDep = varDep;
    res.NdConsid = ndConsid;
    res.NvConsid = nvConsid;
    res.SeleMod = seleMod;
    res.Metodo = metodo;
    // The validation count is kept while it fits the sample.
    res.NdValid = (ndValid >= 0 && ndValid <= nd) ? ndValid : 0;

    {
        Sheet& s = f[fVersion - 1];
        CModeloInfo& id = m.Identificacao;
        id.Autor = getT(s, 6, 2);
        id.DataCriacao = getT(s, 7, 2);
        m.Senha = getT(s, 8, 2);
        m.TipoSenha = getI(s, 9, 2);
        id.Nome = getT(s, 10, 2);
        id.Descricao = getT(s, 11, 2);
        id.AreaConcentracao = getI(s, 12, 2);
        id.Tipologia = getI(s, 13, 2);
        // A stored password locks the model until it is given again.
        m.Protegido = !m.Senha.empty();
        m.Desbloqueado = false;
    }
    {
        Sheet& s = f[fPage - 1];
        CModeloPagina& p = m.Pagina;
        p.Cabecalho = getT(s, 1, 2);
        if (p.Cabecalho.empty())
            p.Cabecalho = CModeloPagina::CabecalhoPadrao();
        p.Rodape = getT(s, 2, 2);
        if (p.Rodape.empty())
            p.Rodape = CModeloPagina::RodapePadrao();
        int* margens[] = {&p.m_Esq, &p.m_Dir, &p.m_Sup, &p.m_Inf, &p.m_Cab, &p.m_Rod};
        const int padrao[] = {20, 15, 10, 10, 0, 0};
        for (int i = 0; i < 6; ++i) {
            const int x = getI(s, 3 + i, 2);
            *margens[i] = (x < 0 || x > 100) ? padrao[i] : x;
        }
        p.DataImpressao = getI(s, 9, 2) != 0;
        p.NumeroPagina = getI(s, 10, 2) != 0;
    }
    {
        CModeloVariaveis& v = m.Variaveis;
        Eigen::VectorXi* cols[] = {&v.Tipo, &v.Crescimento, &v.Classificacao, &v.Continua, &v.Decimais,
                                   &v.Habilitada, &v.Unitario, &v.VarVinculada, &v.LarguraColuna,
                                   &v.TransformacaoRL};
        for (int i = 0; i < nv; ++i) {
            v.Nome[i] = getT(sv, i + 2, 1);
            v.Descricao[i] = getT(sv, i + 2, 2);
            for (int c = 0; c < 10; ++c)
                (*cols[c])[i] = getI(sv, i + 2, 3 + c);
            v.Tipo[i] = tipos[i];
        }
    }
    {
        Sheet& s = f[fOptions - 1];
        COpcoesCalculoRL& o = m.OpcoesRL;
        const int met = getI(s, 3, 2);
        o.Metodo = (met < 0 || met > 3) ? 1 : met;
        auto flag = [&](int r, bool padrao) {
            const int x = getI(s, r, 2);
            return x == 0 || x == 1 ? x == 1 : padrao;
        };
        o.SeleMod = flag(4, false);
        o.MQ_MV = flag(5, false);
        for (int c = 1; c <= 7; ++c)
            o.Transformacoes[c] = flag(5 + c, c <= 3);
        o.Transformacoes[0] = true;
        const int nem = getI(s, 16, 2);
        o.neModelos = (nem < 1 || nem > 10000) ? 200 : nem;
    }
    if (res.Calculado != 0) {
        Sheet& s = f[fRL - 1];
        Eigen::MatrixXd* reais[] = {&res.t, &res.b, &res.stdt, &res.DW, &res.grau, &res.crescReg, &res.crescEst};
        for (int j = 0; j < nvConsid; ++j)
            for (int t = 0; t < ne; ++t) {
                res.Transformacoes(j, t) = getI(s, t + 1, j + 2);
                for (int bloco = 1; bloco <= 7; ++bloco) {
                    if (bloco >= 6 && j >= nvConsid - 1)
                        continue;
                    (*reais[bloco - 1])(j, t) = getR(s, bloco * ne + t + 1, j + 2);
                }
            }
        for (int t = 0; t < ne; ++t) {
            const int r = 8 * ne + 5 + t;
            for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
                (*res.Estatistica(k))(t, 0) = getR(s, r, k + 1);
            for (int k = 0; k < 3; ++k)
                res.Normalidade(k, t) = getR(s, r, 18 + k);
            res.Outliers[t] = getI(s, r, 21);
        }
    }
    m.RNA.lInf.setZero(nvConsid);
    m.RNA.lSup.setZero(nvConsid);
    if (m.RNA.RNACalculada > 0) {
        Sheet& s = f[fRNA - 1];
        const std::vector<CampoRNA> campos = camposRNA(m.RNA);
        for (int i = 0; i < 52; ++i) {
            const CampoRNA& c = campos[i];
            if (c.i == &m.RNA.NEUROh || c.i == &m.RNA.nRNAS)  // they size the weights
                *c.i = inteiro(s, i + 1, 2);
            else if (c.i)
                *c.i = getI(s, i + 1, 2);
            else if (c.d)
                *c.d = getR(s, i + 1, 2);
        }
        for (int j = 0; j < nvConsid; ++j) {
            m.RNA.lInf[j] = getR(s, 30, j + 2);
            m.RNA.lSup[j] = getR(s, 31, j + 2);
        }
    } else {
        m.RNA.PadroesArquivo();
    }
    if (m.RNL.RNLCalculada != 0) {
        Sheet& s = f[fRNL - 1];
        m.RNL.Opcoes.setZero(5);
        m.RNL.Info.setZero(9);
        for (int k = 0; k < 5; ++k)
            m.RNL.Opcoes[k] = getR(s, 3, 2 + k);
        for (int k = 0; k < 9; ++k)
            m.RNL.Info[k] = getR(s, 4, 2 + k);
        m.RNL.Iteracoes = getI(s, 1, 2);
        m.RNL.Metodo = getI(s, 2, 2);
    }
    if (m.DEA.DEACalculado != 0) {
        Sheet& s = f[fDEA - 1];
        m.DEA.TransformacaoDEA.setZero(nvConsid);
        for (int j = 0; j < nvConsid; ++j)
            m.DEA.TransformacaoDEA[j] = getI(s, j + 1, 3);
        if (ndConsid > 0) {
            d.DEA1.ReSize(1, ndConsid);
            d.DEA2.ReSize(1, ndConsid);
            for (int r = 1; r <= ndConsid; ++r) {
                d.DEA1(1, r) = getR(s, r, 4);
                d.DEA2(1, r) = getR(s, r, 5);
            }
        }
    }
    if (m.RNA.RNACalculada != 0) {
        const int h = m.RNA.NEUROh;
        if (h < 0 || static_cast<long long>(h) * std::max(nvConsid, 1) > kMaxCelulas)
            recusar("número de neurônios fora do limite");
        Sheet& s = f[fWHeight - 1];
        // W1 (NEUROh rows of NvConsid weights) and W2 (one row of NEUROh + 1) below it.
        if (h > 0 && (ultimaLinha(s) < h + 1 || ultimaColuna(s) < std::max(nvConsid, h + 1)))
            recusar("a planilha de pesos tem menos pesos do que a rede indica");
        m.RNA.W1.setZero(h, nvConsid);
        m.RNA.W2.setZero(1, h + 1);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < nvConsid; ++c)
                m.RNA.W1(r, c) = getR(s, r + 1, c + 1);
        for (int c = 0; c <= h; ++c)
            m.RNA.W2(0, c) = getR(s, h + 1, c + 1);
        if (m.RNA.bagging != 0) {
            const long long linhas = static_cast<long long>(h) * nvConsid + h + 1;
            const int redes = m.RNA.nRNAS;
            if (redes < 0 || linhas * std::max(redes, 1) > kMaxCelulas)
                recusar("pesos de bagging fora do limite");
            Sheet& b = f[fWBagging - 1];
            if (redes > 0 && (ultimaLinha(b) < linhas || ultimaColuna(b) < redes))
                recusar("a planilha de pesos do bagging tem menos pesos do que a rede indica");
            d.PesosBagging.ReSize(static_cast<int>(linhas), redes);
            d.PesosBagging = 0.0;
            for (int r = 1; r <= linhas; ++r)
                for (int c = 1; c <= redes; ++c)
                    d.PesosBagging(r, c) = getR(b, r, c + 0);
        }
    }

    auto lerLinha = [&](Sheet& s, int r, int c0, Eigen::VectorXd& valores, TextList& textos) {
        size_t nt = 0;
        Eigen::Index nn = 0;
        for (int v = 0; v < nv; ++v) {
            if (tipos[v] == 2)
                textos.at(nt++) = getT(s, r, c0 + v);
            else
                valores[nn++] = getR(s, r, c0 + v);
        }
    };
    for (int r = 0; r < static_cast<int>(d.Linhas.size()); ++r) {
        CLinhaDados* l = d.Linhas[r];
        Sheet& s = f[fData - 1];
        l->Excluida = getI(s, r + 1, 1) == 0;
        l->Tipo = getI(s, r + 1, 2) != 0 ? 1 : 0;
        lerLinha(s, r + 1, 3, l->Valores, l->Textos);
    }
    for (int r = 0; r < static_cast<int>(d.LinhasProjecao.size()); ++r)
        lerLinha(f[fProj - 1], r + 1, 1, d.LinhasProjecao[r]->Valores, d.LinhasProjecao[r]->Textos);
}

// Every field, the blocks that plain assignment keeps included.
void substituirModelo(CModelo& dst, const CModelo& src)
{
    dst = src;
    dst.Reserva = src.Reserva;
    dst.ReservaTextos = src.ReservaTextos;
    dst.ReservaMatriz = src.ReservaMatriz;
    std::memcpy(dst.ReservaInt, src.ReservaInt, sizeof dst.ReservaInt);
    dst.RNA = src.RNA;
    dst.DEA = src.DEA;
    dst.RNL = src.RNL;
    dst.ProjAtual = 0;
    dst.ClassesFrequencia.resize(0);
}

}  // namespace

int CDadosModelo::LerModelo(const std::filesystem::path& path)
{
    Erro = {};
    if (!Modelo) {
        Erro.Texto = L"Nenhum modelo";
        return 0;
    }
    ISpreadsheetWorkbook* wb = AbrirPlanilha(path);
    if (!wb)
        return 0;
    try {
        if (wb->WorksheetCount() < 13)
            throw std::runtime_error("a pasta de trabalho tem menos de treze planilhas");
        std::vector<Sheet> folhas;
        for (int i = 1; i <= 13; ++i)
            folhas.push_back(wb->Worksheet(i));
        CModelo m;
        CDadosModelo d;
        lerValores(folhas, m, d);
        substituirModelo(*Modelo, m);
        LimparLinhas(true, true);
        Linhas = std::move(d.Linhas);
        LinhasProjecao = std::move(d.LinhasProjecao);
        d.Linhas.clear();
        d.LinhasProjecao.clear();
        DEA1 = d.DEA1;
        DEA2 = d.DEA2;
        PesosBagging = d.PesosBagging;
    } catch (const std::exception& e) {
        Erro.Texto = L"Arquivo de modelo inválido: " + DeUtf8(e.what());
        return 0;
    }
    return 1;
}
