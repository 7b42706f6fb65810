// The .vtq model file: a workbook of thirteen sheets of keys and values, written
// and read through the spreadsheet engine by cell position, every cell taken from
// the tables of LayoutVtq.h.
#include "DadosModelo.h"

#include "ArquivoBytes.h"
#include "LayoutVtq.h"
#include "SenhaModelo.h"
#include "TextoUtf8.h"
#include "platform/files/ReadOnly.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include "platform/threads/Stop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

namespace fs = std::filesystem;

using Sheet = SpreadsheetWorksheetPtr;

// Shown when SalvarModelo finds, before building anything, that the target cannot be replaced. A
// refusal that comes later, from the write itself, sets the same message number but keeps the text
// that GravarArquivoBytes gave.
constexpr const char* kMsg6304 = "Acesso ao arquivo negado! Verifique se o arquivo está protegido contra gravação.";

// Model texts are wide and become UTF-8 on the way into a cell. The overload below takes labels
// and constants that are already UTF-8 and passes them on unchanged.
void put(Sheet& s, int r, int c, const std::wstring& t) { s->PutText(r, c, ParaUtf8(t)); }
void put(Sheet& s, int r, int c, const char* t) { s->PutText(r, c, t); }
void putI(Sheet& s, int r, int c, int v) { s->PutInteger(r, c, v); }
void putR(Sheet& s, int r, int c, double v) { s->PutReal(r, c, v); }

std::wstring getT(Sheet& s, int r, int c) { return DeUtf8(s->GetText(r, c)); }
// The last argument is the value handed back when the cell holds no usable number, so optional
// fields and flags read as 0. Counts that size memory go through inteiro instead, which refuses
// such a cell.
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

// How many rows (columns) the sheet holds from the given one on.
int linhasDesde(Sheet& s, int primeira)
{
    // Rows are counted from 1 and both ends are included: with the last row at 10 and the first at
    // 3, this gives 8. It is zero or negative when the sheet ends before the given row, so callers
    // compare it with the count they need.
    return ultimaLinha(s) - primeira + 1;
}

int colunasDesde(Sheet& s, int primeira)
{
    return ultimaColuna(s) - primeira + 1;
}

// A count or index that sizes the model: a text, a fraction or an empty cell there is damage, not
// a number to be read as 0 or cut down.
int inteiro(Sheet& s, int r, int c)
{
    if (s->GetCellKind(r, c) != CellInteger) {
        // Names the cell the way a spreadsheet shows it: row 5, column 2 becomes "B5". The single
        // letter holds for columns 1 to 26.
        const std::string celula = std::string(1, char('A' + c - 1)) + std::to_string(r);
        throw std::runtime_error("a célula " + celula + " da planilha " + s->Name() + " não contém um número inteiro");
    }
    return s->GetInteger(r, c, 0);
}

// The sheet of that number among the thirteen.
Sheet& folha(std::vector<Sheet>& f, vtq::Folha n)
{
    // The sheet numbers start at 1 and the vector at 0. The vector must hold the sheets in
    // workbook order, as criarPlanilha adds them and as the loops over Worksheet(i) collect them.
    return f[n - 1];
}

// Labels a row each down a column, or a column each along a row, from the given cell.
template <typename Rotulos>
void rotulosAbaixo(Sheet& s, int linha, int coluna, const Rotulos& rotulos)
{
    // The row is a copy of the caller's and moves on with each label, so the order of the table
    // decides the cell. Moving an entry in a label table moves its label away from the value that
    // the position constants place.
    for (const char* r : rotulos)
        put(s, linha++, coluna, r);
}

template <typename Rotulos>
void rotulosAoLado(Sheet& s, int linha, int coluna, const Rotulos& rotulos)
{
    for (const char* r : rotulos)
        put(s, linha, coluna++, r);
}

// A workbook of the thirteen sheets with their labels and the fixed values of sheet 1.
SpreadsheetWorkbookPtr criarPlanilha(ISpreadsheetEngine* engine)
{
    SpreadsheetWorkbookPtr wb;
    {
        // The smart pointer takes over the reference before the status is tested, so a workbook
        // handed back along with a failure is still released when the exception leaves. A null
        // pointer counts as failure even if the status says Ok.
        ISpreadsheetWorkbook* raw = nullptr;
        const SpreadsheetStatus st = engine->TryCreateInMemory(&raw);
        wb = SpreadsheetWorkbookPtr::adopt(raw);
        if (st != SpreadsheetStatus::Ok || !wb)
            throw SpreadsheetError(st, engine->LastError());
    }
    wb->SetOption(5);
    // The order of kNomesFolhas fixes the position of each sheet, and position is how folha and
    // the reader find them later; the names are not looked up again.
    std::vector<Sheet> f;
    for (const char* nome : vtq::kNomesFolhas)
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
    {
        namespace V = vtq::version;
        Sheet& v = folha(f, vtq::Version);
        rotulosAbaixo(v, V::Aplicacao, V::kColunaRotulo, V::kRotulos);
        put(v, V::Aplicacao, V::kColunaValor, V::kAplicacao);
        put(v, V::Pacote, V::kColunaValor, V::kPacote);
        putI(v, V::Versao, V::kColunaValor, V::kVersao);
        putR(v, V::Subversao, V::kColunaValor, V::kSubversao);
        put(v, V::Copyright, V::kColunaValor, V::kCopyright);
    }

    estilo->Apply();
    rotulosAbaixo(folha(f, vtq::Page), vtq::page::Cabecalho, vtq::page::kColunaRotulo, vtq::page::kRotulos);

    estilo->Apply();
    rotulosAoLado(folha(f, vtq::Var), vtq::var::kLinhaRotulos, vtq::var::Nome, vtq::var::kRotulos);

    estilo->Apply();
    rotulosAoLado(folha(f, vtq::Model), vtq::kLinhaMetodos, vtq::ColunaRL, vtq::kMetodos);
    rotulosAbaixo(folha(f, vtq::Model), vtq::model::Nd, vtq::model::kColunaRotulo, vtq::model::kRotulos);

    estilo->Apply();
    rotulosAoLado(folha(f, vtq::Options), vtq::kLinhaMetodos, vtq::ColunaRL, vtq::kMetodos);
    rotulosAbaixo(folha(f, vtq::Options), vtq::options::VarDep, vtq::options::kColunaRotulo, vtq::options::kRotulos);

    // Labels come from the same kCampos table that the writer and the reader walk for the values,
    // so a field added there gets its label, its row and its transfer together.
    for (std::size_t i = 0; i < vtq::rna::kCampos.size(); ++i)
        put(folha(f, vtq::RNA), vtq::rna::Linha(i), vtq::rna::kColunaRotulo, vtq::rna::kCampos[i].rotulo);
    rotulosAbaixo(folha(f, vtq::RNL), vtq::rnl::Iteracoes, vtq::rnl::kColunaRotulo, vtq::rnl::kRotulos);
    rotulosAoLado(folha(f, vtq::DEA), vtq::dea::kLinhaRotulos, vtq::dea::kPrimeiraColunaRotulos, vtq::dea::kRotulos);
    return wb;
}

// A save the engine could not make, as the user reads it: the model named, and why.
std::wstring NaoGravado(const std::filesystem::path& path, const char* motivo)
{
    // The engine's reason may end in a full stop. All trailing ones are dropped so that the
    // sentence, which adds its own, does not end in two.
    std::wstring causa = CausaFalhaMotor(motivo);
    while (!causa.empty() && causa.back() == L'.')
        causa.pop_back();
    return L"O modelo \"" + DeUtf8(path.string()) + L"\" não foi gravado: " + causa + L".";
}

// Counts the enabled variables afresh instead of relying on the stored NvConsid. The reader makes
// its own count from the variables sheet and refuses the file if the two differ.
int contaHabilitadas(const CModelo& m)
{
    int n = 0;
    for (int v = 0; v < m.Resultados.Nv; ++v)
        if (m.IsEnabled(v))
            ++n;
    return n;
}

// Entries past the matrix read as 0.0, so a result smaller than the counts say still fills its
// cells: for a 3 by 2 matrix, row 3 or column 2 gives 0.0. Only the upper bounds are tested; the
// indices must not be negative.
double elem(const Eigen::MatrixXd& m, int r, int c)
{
    return (r < m.rows() && c < m.cols()) ? m(r, c) : 0.0;
}

// The same for NEWMAT, whose indices start at 1, hence the inclusive comparison: in a matrix of 4
// columns, column 4 is valid and column 5 gives 0.0.
double elemNM(const NEWMAT::Matrix& m, int r, int c)  // 1-based
{
    return (r <= m.Nrows() && c <= m.Ncols()) ? m(r, c) : 0.0;
}

// The counts a save recomputes: they reach the model only when the file is written.
struct ContagensGravadas {
    int NvConsid = 0;
    // The value -1 stands for no selected method; the reader falls back to the same value when the
    // selection flag is off.
    int Metodo = -1;
};

// Takes the model as const, so the counts can be worked out and written before it is known whether
// the save succeeds. SalvarModelo copies them into the model afterwards.
ContagensGravadas contagensGravadas(const CModelo& m)
{
    return {contaHabilitadas(m), m.Resultados.SeleMod ? m.Resultados.Metodo : -1};
}

// All values of the model into the labelled workbook, with the recomputed counts in place of its own.
void escreverValores(const CModelo& m, const ContagensGravadas& contagens, const CDadosModelo& d, std::vector<Sheet>& f)
{
    const CModeloResultados& res = m.Resultados;
    {
        namespace V = vtq::version;
        constexpr int c = V::kColunaValor;
        Sheet& s = folha(f, vtq::Version);
        const CModeloInfo& id = m.Identificacao;
        put(s, V::Autor, c, id.Autor);
        put(s, V::DataCriacao, c, id.DataCriacao);
        // The file keeps no protected flag: a password is stored only for a protected model,
        // and a stored password protects the model when it is read.
        put(s, V::Senha, c, m.Protegido ? SenhaParaArquivo(m.Senha) : std::wstring());
        putI(s, V::TipoSenha, c, m.TipoSenha);
        put(s, V::Nome, c, id.Nome);
        put(s, V::Descricao, c, id.Descricao);
        putI(s, V::AreaConcentracao, c, id.AreaConcentracao);
        putI(s, V::Tipologia, c, id.Tipologia);
    }
    {
        namespace P = vtq::page;
        constexpr int c = P::kColunaValor;
        Sheet& s = folha(f, vtq::Page);
        const CModeloPagina& p = m.Pagina;
        put(s, P::Cabecalho, c, p.Cabecalho);
        put(s, P::Rodape, c, p.Rodape);
        // The order here must match the pointer array in lerValores and the consecutive rows from
        // MargemEsq on; the row is the only thing that tells the margins apart.
        const int margens[P::kMargens] = {p.m_Esq, p.m_Dir, p.m_Sup, p.m_Inf, p.m_Cab, p.m_Rod};
        for (int i = 0; i < P::kMargens; ++i)
            putI(s, P::MargemEsq + i, c, margens[i]);
        putI(s, P::DataImpressao, c, p.DataImpressao ? 1 : 0);
        putI(s, P::NumeroPagina, c, p.NumeroPagina ? 1 : 0);
    }
    {
        Sheet& s = folha(f, vtq::Var);
        const CModeloVariaveis& v = m.Variaveis;
        // Writes exactly Nv rows even if a vector is shorter, with empty text or 0 in the gaps,
        // since the reader refuses a sheet with fewer rows than Nv.
        for (int i = 0; i < res.Nv; ++i) {
            const int r = vtq::var::kPrimeiraLinha + i;
            put(s, r, vtq::var::Nome, i < static_cast<int>(v.Nome.size()) ? v.Nome[i] : std::wstring());
            put(s, r, vtq::var::Descricao, i < static_cast<int>(v.Descricao.size()) ? v.Descricao[i] : std::wstring());
            // Each table entry pairs a column with a pointer to a member of CModeloVariaveis, so
            // one loop serves every integer column. The reader walks the same table.
            for (const auto& [coluna, campo] : vtq::var::kColunasInteiras)
                putI(s, r, coluna, i < (v.*campo).size() ? (v.*campo)[i] : 0);
        }
    }
    {
        namespace M = vtq::model;
        constexpr int c = M::kColunaValor;
        Sheet& s = folha(f, vtq::Model);
        putI(s, M::Nd, c, res.Nd);
        putI(s, M::NdConsid, c, res.NdConsid);
        putI(s, M::NdProj, c, res.NdProj);
        putI(s, M::NdValid, c, res.NdValid);
        putI(s, M::Nv, c, res.Nv);
        // Taken from the recount and not from the model, whose own value may be out of date until
        // the save has succeeded. The same number sizes the result columns further down.
        putI(s, M::NvConsid, c, contagens.NvConsid);
        putI(s, M::NvNum, c, res.NvNum);
        putI(s, M::Ne, c, res.Ne);
        putI(s, M::NeSelec, c, res.NeSelec);
        // One flag per method, side by side in a single row. The FE column repeats the
        // regression's flag; the reader does not look at it and takes RL, RNL, RNA and DEA.
        putI(s, M::Calculado, vtq::ColunaRL, res.Calculado);
        putI(s, M::Calculado, vtq::ColunaFE, res.Calculado);
        putI(s, M::Calculado, vtq::ColunaRNL, m.RNL.RNLCalculada);
        putI(s, M::Calculado, vtq::ColunaRNA, m.RNA.RNACalculada);
        putI(s, M::Calculado, vtq::ColunaDEA, m.DEA.DEACalculado);
        putI(s, M::VarDep, c, res.VarDep);
        putI(s, M::Metodo, c, contagens.Metodo);
        putI(s, M::SeleMod, c, res.SeleMod ? 1 : 0);
    }
    {
        namespace O = vtq::options;
        constexpr int c = O::kColunaValor;
        Sheet& s = folha(f, vtq::Options);
        const COpcoesCalculoRL& o = m.OpcoesRL;
        putI(s, O::Metodo, c, o.Metodo);
        putI(s, O::SeleMod, c, o.SeleMod ? 1 : 0);
        putI(s, O::MQ_MV, c, o.MQ_MV ? 1 : 0);
        // Entry 0 is not stored, so entry k goes to row TransfX + k - 1: entry 1 lands on TransfX
        // itself. The reader sets entry 0 to true by itself.
        for (int k = 1; k <= O::kTransformacoes; ++k)
            putI(s, O::TransfX + k - 1, c, o.Transformacoes[k] ? 1 : 0);
        putI(s, O::NeModelos, c, o.neModelos);
    }
    // Result sheets are filled only for methods marked as calculated. Otherwise they keep just the
    // labels from criarPlanilha, and the reader skips them by the same flags.
    if (res.Calculado != 0) {
        namespace L = vtq::rl;
        Sheet& s = folha(f, vtq::RL);
        const int ne = res.Ne;
        const int nvc = contagens.NvConsid;
        // A row at a time, in the sheet's order: the engine then appends each cell where the last
        // one went, instead of looking its row up among every block's rows.
        if (nvc > 0) {
            for (int bloco = 0; bloco < L::kBlocos; ++bloco)
                put(s, L::LinhaBloco(bloco, ne, 0), L::kColunaRotulo, L::kRotulosBlocos[bloco]);
            for (std::size_t i = 0; i < L::kRotulosFim.size(); ++i)
                put(s, L::LinhaRotuloFim(static_cast<int>(i), ne), L::kColunaRotulo, L::kRotulosFim[i]);
        }
        // In the sheet a row is a model and a column a variable, while the matrices are indexed
        // the other way round, (variable, model). Hence (j, t) goes to row t, column j; the reader
        // turns it back.
        for (int t = 0; t < ne; ++t)
            for (int j = 0; j < nvc; ++j) {
                const int eq = (j < res.Transformacoes.rows() && t < res.Transformacoes.cols()) ? res.Transformacoes(j, t) : 0;
                putI(s, L::LinhaBloco(L::EQ, ne, t), L::kPrimeiraColuna + j, eq);
            }
        // Each entry pairs a block number with the matrix it stores. With 4 considered variables,
        // the blocks from kPrimeiroBlocoSemConstante on get 3 columns; with none, the column count
        // is -1 and the loop writes nothing.
        for (const auto& [bloco, matriz] : L::kBlocosReais) {
            // Growth has no intercept row (the last considered variable).
            const int colunas = bloco >= L::kPrimeiroBlocoSemConstante ? nvc - 1 : nvc;
            for (int t = 0; t < ne; ++t)
                for (int j = 0; j < colunas; ++j)
                    putR(s, L::LinhaBloco(bloco, ne, t), L::kPrimeiraColuna + j, elem(res.*matriz, j, t));
        }
        // Below the blocks each model has one row, holding its statistics, then the normality
        // figures, then the outlier count, each group starting at its own column. Normalidade is
        // indexed (k, t), the statistics (t, 0).
        for (int t = 0; t < ne; ++t) {
            const int r = L::LinhaEstatisticas(ne, t);
            for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
                putR(s, r, L::kColunaEstatisticas + k, elem(*res.Estatistica(k), t, 0));
            for (int k = 0; k < L::kNormalidade; ++k)
                putR(s, r, L::kColunaNormalidade + k, elem(res.Normalidade, k, t));
            putI(s, r, L::kColunaOutliers, t < res.Outliers.size() ? res.Outliers[t] : 0);
        }
    }
    if (m.RNA.RNACalculada != 0) {
        namespace N = vtq::rna;
        Sheet& s = folha(f, vtq::RNA);
        for (std::size_t i = 0; i < N::kCampos.size(); ++i) {
            // An entry holds either an integer or a real member pointer. Some integers are stored
            // as reals because the table asks for it, so the cell's kind follows inteiroComoReal
            // and not the type of the field. An entry with neither pointer leaves its cell empty.
            const N::Campo& c = N::kCampos[i];
            if (c.inteiro && c.inteiroComoReal)
                putR(s, N::Linha(i), N::kColunaValor, m.RNA.*c.inteiro);
            else if (c.inteiro)
                putI(s, N::Linha(i), N::kColunaValor, m.RNA.*c.inteiro);
            else if (c.real)
                putR(s, N::Linha(i), N::kColunaValor, m.RNA.*c.real);
        }
        // The limits lie along two rows, one column for each considered variable. They follow the
        // recounted NvConsid, which is also how many the reader takes back.
        for (int j = 0; j < contagens.NvConsid; ++j) {
            putR(s, N::kLinhaLInf, N::kPrimeiraColunaLimites + j, j < m.RNA.lInf.size() ? m.RNA.lInf[j] : 0.0);
            putR(s, N::kLinhaLSup, N::kPrimeiraColunaLimites + j, j < m.RNA.lSup.size() ? m.RNA.lSup[j] : 0.0);
        }
    }
    if (m.RNL.RNLCalculada != 0) {
        namespace N = vtq::rnl;
        Sheet& s = folha(f, vtq::RNL);
        putI(s, N::Iteracoes, N::kColunaValor, m.RNL.Iteracoes);
        putI(s, N::Metodo, N::kColunaValor, m.RNL.Metodo);
        // Options and information run to the right from the value column, a fixed number of each;
        // a shorter vector is filled up with zeros.
        for (int k = 0; k < N::kOpcoes; ++k)
            putR(s, N::Opcoes, N::kColunaValor + k, k < m.RNL.Opcoes.size() ? m.RNL.Opcoes[k] : 0.0);
        for (int k = 0; k < N::kInfo; ++k)
            putR(s, N::Info, N::kColunaValor + k, k < m.RNL.Info.size() ? m.RNL.Info[k] : 0.0);
    }
    if (m.DEA.DEACalculado != 0) {
        namespace D = vtq::dea;
        Sheet& s = folha(f, vtq::DEA);
        for (int j = 0; j < contagens.NvConsid; ++j)
            putI(s, D::kPrimeiraLinha + j, D::Transformacao,
                 j < m.DEA.TransformacaoDEA.size() ? m.DEA.TransformacaoDEA[j] : 0);
        // One row for each considered data row. The result matrices are single rows indexed from
        // 1, so r = 1 goes to kPrimeiraLinha.
        for (int r = 1; r <= res.NdConsid; ++r) {
            putR(s, D::kPrimeiraLinha + r - 1, D::DEA1, elemNM(d.DEA1, 1, r));
            putR(s, D::kPrimeiraLinha + r - 1, D::DEA2, elemNM(d.DEA2, 1, r));
        }
    }
    if (m.RNA.RNACalculada != 0) {
        namespace W = vtq::pesos;
        Sheet& s = folha(f, vtq::WHeight);
        const Eigen::MatrixXd& w1 = m.RNA.W1;
        const Eigen::MatrixXd& w2 = m.RNA.W2;
        // W2 follows directly below W1 without a gap or a marker: with 4 rows in W1 it starts at
        // kPrimeiraLinha + 4. The reader finds it by adding NEUROh to the first row, so W1 must
        // have NEUROh rows for the two to agree.
        for (int r = 0; r < w1.rows(); ++r)
            for (int c = 0; c < w1.cols(); ++c)
                putR(s, W::kPrimeiraLinha + r, W::kPrimeiraColuna + c, w1(r, c));
        for (int r = 0; r < w2.rows(); ++r)
            for (int c = 0; c < w2.cols(); ++c)
                putR(s, W::kPrimeiraLinha + static_cast<int>(w1.rows()) + r, W::kPrimeiraColuna + c, w2(r, c));
        // The bagging weights have a sheet of their own and are written only for a calculated
        // network that has bagging on; the reader applies the same two conditions.
        if (m.RNA.bagging != 0) {
            Sheet& b = folha(f, vtq::WBagging);
            for (int r = 1; r <= d.PesosBagging.Nrows(); ++r)
                for (int c = 1; c <= d.PesosBagging.Ncols(); ++c)
                    putR(b, W::kPrimeiraLinha + r - 1, W::kPrimeiraColuna + c - 1, d.PesosBagging(r, c));
        }
    }
    const Eigen::VectorXi& tipo = m.Variaveis.Tipo;
    // A data row keeps its numbers and texts in two separate lists, and the variable types say
    // which list the next cell draws from. With types 1, 2, 1, numbers 10 and 20 and the text "A",
    // the cells become 10, "A", 20. lerLinha undoes this with the same rule, so both must treat
    // type 2 alike.
    auto escreverLinha = [&](Sheet& s, int r, int c0, const Eigen::VectorXd& valores, const TextList& textos) {
        size_t nt = 0;
        Eigen::Index nn = 0;
        // The column follows the variable, while each list has its own counter that advances even
        // when the list has run out. A missing entry therefore becomes a blank text or 0.0 without
        // shifting the cells after it.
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
        namespace D = vtq::dados;
        Sheet& s = folha(f, vtq::Data);
        for (int r = 0; r < res.Nd; ++r) {
            // Null both for a row past the end of the list and for an empty slot within it; the
            // lines below treat the two the same.
            const CLinhaDados* l = r < static_cast<int>(d.Linhas.size()) ? d.Linhas[r].get() : nullptr;
            const int linha = D::kPrimeiraLinha + r;
            // The sheet says whether a row is considered, the object whether it is excluded, so
            // the flag is inverted here and again when read. The reader counts these flags to
            // check NdConsid.
            putI(s, linha, D::Considerada, l && !l->Excluida ? 1 : 0);
            putI(s, linha, D::Tipo, l && l->Tipo != 0 ? 1 : 0);
            escreverLinha(s, linha, D::PrimeiraVariavel, l ? l->Valores : semValores, l ? l->Textos : semTextos);
        }
    }
    {
        namespace D = vtq::dados;
        // Projection rows carry no flags, so their variables start at a column of their own rather
        // than at the one used for data rows.
        Sheet& s = folha(f, vtq::Proj);
        for (int r = 0; r < res.NdProj; ++r) {
            const CLinhaProjecao* p = r < static_cast<int>(d.LinhasProjecao.size()) ? d.LinhasProjecao[r].get() : nullptr;
            escreverLinha(s, D::kPrimeiraLinha + r, D::kPrimeiraVariavelProjecao, p ? p->Valores : semValores,
                          p ? p->Textos : semTextos);
        }
    }
}

// Limits beyond which a file's counts are taken as corrupt rather than allocated.
constexpr int kMaxVariaveis = 100000;
constexpr int kMaxModelos = 100000;
// Products of counts are compared with this in long long, as two valid int counts can overflow
// when multiplied. For example, 100000 rows of 500 variables give exactly 50 million and pass; 501
// variables are refused.
constexpr long long kMaxCelulas = 50'000'000;

}  // namespace

// The new engine gets its reference before the old one is released, so passing the engine already
// held cannot destroy it in between. Null is accepted and leaves the object without an engine.
void CDadosModelo::SetEngine(ISpreadsheetEngine* engine)
{
    if (engine)
        engine->AddRef();
    if (Engine)
        Engine->Release();
    Engine = engine;
}

// Gives up the reference the object holds and clears the pointer, so a second call does nothing.
// Pointers returned earlier by AbrirPlanilha are borrowed from this reference and must not be used
// afterwards.
void CDadosModelo::ReleaseWorkbook()
{
    if (Workbook)
        Workbook->Release();
    Workbook = nullptr;
}

// Writes a blank workbook with labels only; it needs the engine but no model, and touches neither
// the model nor the held workbook. Returns 1 on success and 0 with the reason in Erro.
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
        Erro.Texto = NaoGravado(path, e.what());
        return 0;
    }
    return 1;
}

// Works in stages: look at the target, build the whole workbook in memory, write it to disk, and
// only then update the model's counts and the held workbook. Any return of 0 comes before that
// last stage, so a failed save leaves the model as it was. Returns 1 on success, 0 with the reason
// in Erro.
int CDadosModelo::SalvarModelo(const std::filesystem::path& path, bool recreate, std::shared_ptr<files::SaveTurn> vez)
{
    (void)recreate;  // every save writes the whole workbook anew
    Erro = {};
    if (!Modelo || !Engine) {
        Erro.Texto = Engine ? L"Nenhum modelo" : L"Motor de planilhas indisponível";
        return 0;
    }
    // Looked at aside: a share that does not answer holds that thread, and a stopped job goes on.
    enum { Gravavel, Recusado };
    // Shared and captured by value, like the path: if the wait is given up, the other thread may
    // still be inside stat after this function has returned, and a reference to a local would then
    // dangle.
    const auto alvo = std::make_shared<int>(Gravavel);
    if (!thr::waitAside([path, alvo](const std::function<bool()>&) {
            struct stat st{};
            // stat follows links, so a link is judged by the file it leads to. A missing file is
            // fine, since the save will create it; a directory or device, a file marked read-only,
            // or any other stat error refuses the save.
            if (::stat(path.c_str(), &st) == 0) {
                if (!S_ISREG(st.st_mode) || files::markedReadOnly(path.string(), st))
                    *alvo = Recusado;
            } else if (errno != ENOENT) {
                *alvo = Recusado;
            }
        })) {
        // The wait ended without an answer because the job was stopped. The flag still holds its
        // initial value then and says nothing about the target, so this must return before the
        // flag is read.
        Erro.Texto = L"a gravação do arquivo foi cancelada";
        return 0;
    }
    if (*alvo == Recusado) {
        Erro = CErroArquivoModelo{};
        Erro.Mensagem = 6304;
        Erro.Texto = DeUtf8(kMsg6304);
        return 0;
    }
    try {
        // Worked out before the workbook is built, because the same counts must go into the counts
        // sheet and size the result blocks.
        const ContagensGravadas contagens = contagensGravadas(*Modelo);
        SpreadsheetWorkbookPtr wb = criarPlanilha(Engine);
        std::vector<Sheet> folhas;
        // The engine numbers worksheets from 1; pushing them in that order gives the vector that
        // folha expects.
        for (int i = 1; i <= vtq::kFolhas; ++i)
            folhas.push_back(wb->Worksheet(i));
        escreverValores(*Modelo, contagens, *this, folhas);
        wb->Close();
        std::vector<unsigned char> bytes = wb->Bytes();
        // Checked before the disk is touched, so that an existing model is not replaced by an
        // empty file.
        if (bytes.empty()) {
            Erro.Texto = L"O motor de planilhas não gerou a pasta de trabalho";
            return 0;
        }
        if (!GravarArquivoBytes(path, std::move(bytes), Erro.Texto, std::move(vez))) {
            // errno belongs to the write that has just failed, so it has to be tested before any
            // other call can change it. Only refusals of permission get the message number; a full
            // disk, for instance, keeps just the text.
            if (errno == EACCES || errno == EPERM || errno == EROFS || errno == files::kReadOnlyFile)
                Erro.Mensagem = 6304;
            return 0;
        }
        // The file now holds these counts, so the model may take them over. Doing it earlier would
        // leave them changed after a failed write.
        Modelo->Resultados.NvConsid = contagens.NvConsid;
        Modelo->Resultados.Metodo = contagens.Metodo;
        // The local smart pointer drops its own reference when the block ends, so the member needs
        // one of its own through AddRef. Without it Workbook would point to a destroyed object.
        ReleaseWorkbook();
        Workbook = wb.get();
        Workbook->AddRef();
    } catch (const std::runtime_error& e) {  // the engine's errors, or no salt for the password hash
        Erro.Texto = NaoGravado(path, e.what());
        return 0;
    }
    return 1;
}

// Reads the file into memory and has the engine open it from there. The pointer returned is
// borrowed: Workbook owns the reference and the caller must not release it. The previous workbook
// goes first, so after a failure none is held. Erro is not cleared here; LerModelo does that
// beforehand.
ISpreadsheetWorkbook* CDadosModelo::AbrirPlanilha(const std::filesystem::path& path, files::Identity* lido)
{
    ReleaseWorkbook();
    if (!Engine)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (!LerArquivoBytes(path, bytes, Erro.Texto, lido))
        return nullptr;
    if (bytes.empty()) {
        Erro.Texto = L"O arquivo está vazio";
        return nullptr;
    }
    ISpreadsheetWorkbook* wb = nullptr;
    const SpreadsheetStatus status = Engine->TryOpenFromBytes(bytes.data(), bytes.size(), &wb);
    if (status != SpreadsheetStatus::Ok) {
        // A failed open may still hand back an object; it is released here because it will never
        // reach Workbook.
        if (wb)
            wb->Release();
        if (status == SpreadsheetStatus::FormatError) {
            Erro.Texto = L"O arquivo não é uma pasta de trabalho";
        } else {
            // No fault of the file's (the reader refused, the system short of memory): its cause.
            Erro.Texto = L"O modelo não pôde ser lido: " + CausaFalhaMotor(Engine->LastError());
        }
        return nullptr;
    }
    // The reference that came from the open call passes straight to the member, so there is no
    // AddRef here, unlike in SalvarModelo, where a smart pointer holds one too.
    Workbook = wb;
    return Workbook;
}

namespace {

// The whole model into temporaries; throws std::runtime_error for a file whose
// counts contradict each other or what the sheets hold.
void lerValores(std::vector<Sheet>& f, CModelo& m, CDadosModelo& d)
{
    // Throws, so each check below ends the reading at once. The checks stand before anything is
    // allocated from the counts, and LerModelo turns the text into the message for the user.
    auto recusar = [](const char* motivo) { throw std::runtime_error(motivo); };

    namespace M = vtq::model;
    constexpr int cm = M::kColunaValor;
    Sheet& sm = folha(f, vtq::Model);
    // Counts and indices go through inteiro, which refuses a cell without a whole number; flags
    // use getI, where an empty cell simply means not calculated. Those that are not const may
    // still be corrected below.
    int nd = inteiro(sm, M::Nd, cm), ndConsid = inteiro(sm, M::NdConsid, cm), ndProj = inteiro(sm, M::NdProj, cm),
        ndValid = inteiro(sm, M::NdValid, cm);
    const int nv = inteiro(sm, M::Nv, cm), nvConsid = inteiro(sm, M::NvConsid, cm), nvNum = inteiro(sm, M::NvNum, cm);
    int ne = inteiro(sm, M::Ne, cm);
    const int neSelec = inteiro(sm, M::NeSelec, cm);
    int calculado = getI(sm, M::Calculado, vtq::ColunaRL), rnl = getI(sm, M::Calculado, vtq::ColunaRNL),
        rna = getI(sm, M::Calculado, vtq::ColunaRNA), dea = getI(sm, M::Calculado, vtq::ColunaDEA);
    const int varDep = inteiro(sm, M::VarDep, cm);
    int metodo = getI(sm, M::Metodo, cm);
    bool seleMod = getI(sm, M::SeleMod, cm) != 0;

    // Requires 0 <= NvConsid <= NvNum <= Nv. With 5 variables, 4 numeric and 3 considered pass; 4
    // numeric and 5 considered are refused.
    if (nv < 0 || nv > kMaxVariaveis || nvNum < 0 || nvNum > nv || nvConsid < 0 || nvConsid > nvNum)
        recusar("os números de variáveis se contradizem");
    if (nd < 0 || (nd > 0 && linhasDesde(folha(f, vtq::Data), vtq::dados::kPrimeiraLinha) < nd))
        recusar("a planilha de dados tem menos linhas do que o modelo indica");
    if (nv > 0 && linhasDesde(folha(f, vtq::Var), vtq::var::kPrimeiraLinha) < nv)
        recusar("a planilha de variáveis tem menos variáveis do que o modelo indica");
    // The index starts at 0 and -1 means none chosen. Without variables, -1 is the only value that
    // passes.
    if (varDep < -1 || varDep >= nv)
        recusar("a variável dependente não é uma das variáveis");
    if (ne > kMaxModelos)
        recusar("número de modelos fora do limite");
    // The factor is at least 1, so the number of rows stays limited even in a model without
    // variables.
    if (static_cast<long long>(nd) * std::max(nv, 1) > kMaxCelulas)
        recusar("amostra grande demais");

    // Types decide how many texts and numbers each row holds: they must agree with the counts.
    int textos = 0, habilitadas = 0;
    Sheet& sv = folha(f, vtq::Var);
    std::vector<int> tipos(nv);
    for (int i = 0; i < nv; ++i) {
        // An empty type cell reads as 0 and is taken as 1, a numeric variable. The corrected type
        // is kept in tipos, which the rest of the reading uses instead of the cell.
        int t = getI(sv, vtq::var::kPrimeiraLinha + i, vtq::var::Tipo);
        if (t == 0)
            t = 1;
        tipos[i] = t;
        if (t == 2)
            ++textos;
        else if (getI(sv, vtq::var::kPrimeiraLinha + i, vtq::var::Habilitada) != 0)
            ++habilitadas;
    }
    // With 5 variables of which 4 are numeric, exactly one must be a text. lerLinha relies on
    // this: it fills as many numbers as there are types other than 2, and the rows are sized from
    // NvNum.
    if (textos != nv - nvNum)
        recusar("os tipos das variáveis contradizem o número de variáveis numéricas");
    if (habilitadas != nvConsid)
        recusar("as variáveis habilitadas contradizem o número de variáveis consideradas");

    // With 3 considered variables a method index of 2 is kept and 3 is dropped, as it no longer
    // names one of them.
    if (!seleMod || metodo >= nvConsid) {
        seleMod = false;
        metodo = -1;
    }
    int considerados = 0;
    for (int r = 0; r < nd; ++r)
        if (getI(folha(f, vtq::Data), vtq::dados::kPrimeiraLinha + r, vtq::dados::Considerada) != 0)
            ++considerados;
    // The flags on the rows win over the stored count. Results calculated for another set of rows
    // would not belong to this sample, so all four methods are marked as not calculated and their
    // blocks further down are skipped.
    if (considerados != ndConsid) {
        ndConsid = considerados;
        calculado = rnl = rna = dea = 0;
    }
    // A missing or negative number of models becomes 500. This comes before the size and selection
    // checks, so they test the value that is really allocated.
    if (ne <= 0)
        ne = 500;
    if (ndProj <= 0)
        ndProj = 1;
    if (static_cast<long long>(std::max(nvNum, 3)) * ne > kMaxCelulas)
        recusar("número de modelos fora do limite");
    // The selected model is an index from 0: with 500 models the last valid one is 499.
    if (neSelec < 0 || neSelec >= ne)
        recusar("modelo selecionado fora do limite");
    if (static_cast<long long>(ndProj) * (nv + 2) > kMaxCelulas)
        recusar("número de itens de projeção fora do limite");
    // One item is allowed even if the sheet has no rows, because the count was raised to at least
    // 1 above; its cells then read as blanks.
    if (nvNum > 0 && ndProj > std::max(1, linhasDesde(folha(f, vtq::Proj), vtq::dados::kPrimeiraLinha)))
        recusar("a planilha de projeção tem menos itens do que o modelo indica");
    // The regression results: eight blocks of Ne rows, three labels, a blank row, then one row of
    // statistics for each model.
    if (calculado != 0 && ultimaLinha(folha(f, vtq::RL)) < vtq::rl::LinhaEstatisticas(ne, ne - 1))
        recusar("a planilha de resultados tem menos modelos do que o modelo indica");

    // All refusals based on the counts sheet are past. The sizes must be set before the blocks
    // below, which assign by index into vectors and matrices and do not grow them; flags and
    // counts are put in after that.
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
        namespace V = vtq::version;
        constexpr int c = V::kColunaValor;
        Sheet& s = folha(f, vtq::Version);
        CModeloInfo& id = m.Identificacao;
        id.Autor = getT(s, V::Autor, c);
        id.DataCriacao = getT(s, V::DataCriacao, c);
        // Kept in the form the file stores, without converting it. Only whether it is empty
        // decides below if the model is protected.
        m.Senha = getT(s, V::Senha, c);
        m.TipoSenha = getI(s, V::TipoSenha, c);
        id.Nome = getT(s, V::Nome, c);
        id.Descricao = getT(s, V::Descricao, c);
        id.AreaConcentracao = getI(s, V::AreaConcentracao, c);
        id.Tipologia = getI(s, V::Tipologia, c);
        // A stored password locks the model until it is given again.
        m.Protegido = !m.Senha.empty();
        m.Desbloqueado = false;
    }
    {
        namespace P = vtq::page;
        constexpr int c = P::kColunaValor;
        Sheet& s = folha(f, vtq::Page);
        CModeloPagina& p = m.Pagina;
        p.Cabecalho = getT(s, P::Cabecalho, c);
        if (p.Cabecalho.empty())
            p.Cabecalho = CModeloPagina::CabecalhoPadrao();
        p.Rodape = getT(s, P::Rodape, c);
        if (p.Rodape.empty())
            p.Rodape = CModeloPagina::RodapePadrao();
        int* margens[P::kMargens] = {&p.m_Esq, &p.m_Dir, &p.m_Sup, &p.m_Inf, &p.m_Cab, &p.m_Rod};
        const int padrao[P::kMargens] = {20, 15, 10, 10, 0, 0};
        for (int i = 0; i < P::kMargens; ++i) {
            // Margins outside 0 to 100 take the default at the same position: -5 in the second row
            // gives 15. An empty cell reads as 0, which is in range, and stays 0.
            const int x = getI(s, P::MargemEsq + i, c);
            *margens[i] = (x < 0 || x > 100) ? padrao[i] : x;
        }
        p.DataImpressao = getI(s, P::DataImpressao, c) != 0;
        p.NumeroPagina = getI(s, P::NumeroPagina, c) != 0;
    }
    {
        CModeloVariaveis& v = m.Variaveis;
        for (int i = 0; i < nv; ++i) {
            const int r = vtq::var::kPrimeiraLinha + i;
            v.Nome[i] = getT(sv, r, vtq::var::Nome);
            v.Descricao[i] = getT(sv, r, vtq::var::Descricao);
            for (const auto& [coluna, campo] : vtq::var::kColunasInteiras)
                (v.*campo)[i] = getI(sv, r, coluna);
            // Comes after the table loop so that the corrected type is the one that stays,
            // whatever that loop stored.
            v.Tipo[i] = tipos[i];
        }
    }
    {
        namespace O = vtq::options;
        Sheet& s = folha(f, vtq::Options);
        COpcoesCalculoRL& o = m.OpcoesRL;
        const int met = getI(s, O::Metodo, O::kColunaValor);
        o.Metodo = (met < 0 || met > 3) ? 1 : met;
        // Accepts exactly 0 and 1; any other number counts as damage and gives the default. An
        // empty cell reads as 0 and so gives false, not the default.
        auto flag = [&](int r, bool padrao) {
            const int x = getI(s, r, O::kColunaValor);
            return x == 0 || x == 1 ? x == 1 : padrao;
        };
        o.SeleMod = flag(O::SeleMod, false);
        o.MQ_MV = flag(O::MQ_MV, false);
        // For damaged cells the first three transformations default to on and the rest to off.
        // Entry 0 has no cell and is always on.
        for (int k = 1; k <= O::kTransformacoes; ++k)
            o.Transformacoes[k] = flag(O::TransfX + k - 1, k <= 3);
        o.Transformacoes[0] = true;
        const int nem = getI(s, O::NeModelos, O::kColunaValor);
        o.neModelos = (nem < 1 || nem > 10000) ? 200 : nem;
    }
    if (res.Calculado != 0) {
        namespace L = vtq::rl;
        Sheet& s = folha(f, vtq::RL);
        for (int j = 0; j < nvConsid; ++j) {
            const int coluna = L::kPrimeiraColuna + j;
            for (int t = 0; t < ne; ++t) {
                res.Transformacoes(j, t) = getI(s, L::LinhaBloco(L::EQ, ne, t), coluna);
                for (const auto& [bloco, matriz] : L::kBlocosReais) {
                    // With 4 considered variables, column 3 is skipped in these blocks, just as
                    // the writer leaves it out; the matrix keeps what Inicializar put there.
                    if (bloco >= L::kPrimeiroBlocoSemConstante && j >= nvConsid - 1)
                        continue;
                    (res.*matriz)(j, t) = getR(s, L::LinhaBloco(bloco, ne, t), coluna);
                }
            }
        }
        for (int t = 0; t < ne; ++t) {
            const int r = L::LinhaEstatisticas(ne, t);
            for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
                (*res.Estatistica(k))(t, 0) = getR(s, r, L::kColunaEstatisticas + k);
            for (int k = 0; k < L::kNormalidade; ++k)
                res.Normalidade(k, t) = getR(s, r, L::kColunaNormalidade + k);
            res.Outliers[t] = getI(s, r, L::kColunaOutliers);
        }
    }
    // Sized to the considered variables even when there is no network, so the two vectors agree
    // with the model either way.
    m.RNA.lInf.setZero(nvConsid);
    m.RNA.lSup.setZero(nvConsid);
    if (m.RNA.RNACalculada > 0) {
        namespace N = vtq::rna;
        Sheet& s = folha(f, vtq::RNA);
        for (std::size_t i = 0; i < N::kCampos.size(); ++i) {
            const N::Campo& c = N::kCampos[i];
            // These two decide how large the weight matrices become, so a cell without a whole
            // number is refused rather than read as 0.
            if (c.inteiro == &CModeloRNA::NEUROh || c.inteiro == &CModeloRNA::nRNAS)  // they size the weights
                m.RNA.*c.inteiro = inteiro(s, N::Linha(i), N::kColunaValor);
            else if (c.inteiro)
                m.RNA.*c.inteiro = getI(s, N::Linha(i), N::kColunaValor);
            else if (c.real)
                m.RNA.*c.real = getR(s, N::Linha(i), N::kColunaValor);
        }
        for (int j = 0; j < nvConsid; ++j) {
            m.RNA.lInf[j] = getR(s, N::kLinhaLInf, N::kPrimeiraColunaLimites + j);
            m.RNA.lSup[j] = getR(s, N::kLinhaLSup, N::kPrimeiraColunaLimites + j);
        }
    } else {
        m.RNA.PadroesArquivo();
    }
    if (m.RNL.RNLCalculada != 0) {
        namespace N = vtq::rnl;
        Sheet& s = folha(f, vtq::RNL);
        m.RNL.Opcoes.setZero(N::kOpcoes);
        m.RNL.Info.setZero(N::kInfo);
        for (int k = 0; k < N::kOpcoes; ++k)
            m.RNL.Opcoes[k] = getR(s, N::Opcoes, N::kColunaValor + k);
        for (int k = 0; k < N::kInfo; ++k)
            m.RNL.Info[k] = getR(s, N::Info, N::kColunaValor + k);
        m.RNL.Iteracoes = getI(s, N::Iteracoes, N::kColunaValor);
        m.RNL.Metodo = getI(s, N::Metodo, N::kColunaValor);
    }
    if (m.DEA.DEACalculado != 0) {
        namespace D = vtq::dea;
        Sheet& s = folha(f, vtq::DEA);
        m.DEA.TransformacaoDEA.setZero(nvConsid);
        for (int j = 0; j < nvConsid; ++j)
            m.DEA.TransformacaoDEA[j] = getI(s, D::kPrimeiraLinha + j, D::Transformacao);
        // Single rows indexed from 1. They are sized here and not by the model, because they
        // belong to the data object.
        if (ndConsid > 0) {
            d.DEA1.ReSize(1, ndConsid);
            d.DEA2.ReSize(1, ndConsid);
            for (int r = 1; r <= ndConsid; ++r) {
                d.DEA1(1, r) = getR(s, D::kPrimeiraLinha + r - 1, D::DEA1);
                d.DEA2(1, r) = getR(s, D::kPrimeiraLinha + r - 1, D::DEA2);
            }
        }
    }
    if (m.RNA.RNACalculada != 0) {
        // Comes from the network fields read above, so this block has to follow them. The range is
        // checked before the weights are allocated.
        const int h = m.RNA.NEUROh;
        if (h < 0 || static_cast<long long>(h) * std::max(nvConsid, 1) > kMaxCelulas)
            recusar("número de neurônios fora do limite");
        namespace W = vtq::pesos;
        Sheet& s = folha(f, vtq::WHeight);
        // W1 (NEUROh rows of NvConsid weights) and W2 (one row of NEUROh + 1) below it.
        if (h > 0 && (linhasDesde(s, W::kPrimeiraLinha) < h + 1 ||
                      colunasDesde(s, W::kPrimeiraColuna) < std::max(nvConsid, h + 1)))
            recusar("a planilha de pesos tem menos pesos do que a rede indica");
        // With 3 neurons and 4 considered variables, W1 is 3 by 4 and W2 is 1 by 4, so the sheet
        // needs 4 rows and 4 columns; the check above takes the wider of the two.
        m.RNA.W1.setZero(h, nvConsid);
        m.RNA.W2.setZero(1, h + 1);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < nvConsid; ++c)
                m.RNA.W1(r, c) = getR(s, W::kPrimeiraLinha + r, W::kPrimeiraColuna + c);
        for (int c = 0; c <= h; ++c)
            m.RNA.W2(0, c) = getR(s, W::kPrimeiraLinha + h, W::kPrimeiraColuna + c);
        if (m.RNA.bagging != 0) {
            // Each network fills one column with all its weights, W1 and W2 together: 3 neurons
            // and 4 variables give 3 * 4 + 3 + 1 = 16 rows. The product is made in long long and
            // tested before it is cut to int for ReSize.
            const long long linhas = static_cast<long long>(h) * nvConsid + h + 1;
            const int redes = m.RNA.nRNAS;
            if (redes < 0 || linhas * std::max(redes, 1) > kMaxCelulas)
                recusar("pesos de bagging fora do limite");
            Sheet& b = folha(f, vtq::WBagging);
            if (redes > 0 && (linhasDesde(b, W::kPrimeiraLinha) < linhas || colunasDesde(b, W::kPrimeiraColuna) < redes))
                recusar("a planilha de pesos do bagging tem menos pesos do que a rede indica");
            d.PesosBagging.ReSize(static_cast<int>(linhas), redes);
            d.PesosBagging = 0.0;
            for (int r = 1; r <= linhas; ++r)
                for (int c = 1; c <= redes; ++c)
                    d.PesosBagging(r, c) = getR(b, W::kPrimeiraLinha + r - 1, W::kPrimeiraColuna + c - 1);
        }
    }

    // The reverse of escreverLinha: type 2 takes the next text, any other type the next number. A
    // text list that is too short makes at() throw, and LerModelo then rejects the file.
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
    namespace D = vtq::dados;
    // Follows the rows that Inicializar really made and not the count, since a model without data
    // rows gets none.
    for (int r = 0; r < static_cast<int>(d.Linhas.size()); ++r) {
        CLinhaDados* l = d.Linhas[r].get();
        Sheet& s = folha(f, vtq::Data);
        const int linha = D::kPrimeiraLinha + r;
        l->Excluida = getI(s, linha, D::Considerada) == 0;
        l->Tipo = getI(s, linha, D::Tipo) != 0 ? 1 : 0;
        lerLinha(s, linha, D::PrimeiraVariavel, l->Valores, l->Textos);
    }
    for (int r = 0; r < static_cast<int>(d.LinhasProjecao.size()); ++r)
        lerLinha(folha(f, vtq::Proj), D::kPrimeiraLinha + r, D::kPrimeiraVariavelProjecao, d.LinhasProjecao[r]->Valores,
                 d.LinhasProjecao[r]->Textos);
}

// Every field, the blocks that plain assignment keeps included.
void substituirModelo(CModelo& dst, const CModelo& src)
{
    // Plain assignment leaves out the blocks copied below, so a new block with the same behaviour
    // has to be added here or it would keep the old model's values. The current projection and the
    // frequency classes are reset instead, as they belonged to the model being replaced.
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

// Reads everything into a temporary model and data object and replaces the real ones only at the
// end, so a rejected file leaves the current model and its rows as they were. Returns 1 on success
// and 0 with the reason in Erro; `lido` is passed on to the file reading.
int CDadosModelo::LerModelo(const std::filesystem::path& path, files::Identity* lido)
{
    Erro = {};
    if (!Modelo) {
        Erro.Texto = L"Nenhum modelo";
        return 0;
    }
    ISpreadsheetWorkbook* wb = AbrirPlanilha(path, lido);
    if (!wb)
        return 0;
    try {
        // Tested first because the loop below asks for every sheet by number. Additional sheets
        // after the thirteenth are ignored.
        if (wb->WorksheetCount() < vtq::kFolhas)
            throw std::runtime_error("a pasta de trabalho tem menos de treze planilhas");
        std::vector<Sheet> folhas;
        for (int i = 1; i <= vtq::kFolhas; ++i)
            folhas.push_back(wb->Worksheet(i));
        CModelo m;
        CDadosModelo d;
        lerValores(folhas, m, d);
        // Fetched while a failure can still be reported without harm: the two calls that change
        // this object come after everything that reads the workbook.
        Erro.Aviso = DeUtf8(wb->ReadingNotice());
        substituirModelo(*Modelo, m);
        CopiarDados(d);
    } catch (const std::exception& e) {
        Erro.Texto = L"Arquivo de modelo inválido: " + DeUtf8(e.what());
        return 0;
    }
    return 1;
}
