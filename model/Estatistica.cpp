/*
 * Turns the statistics of a regression into critical values, probabilities and verdicts. Student-t
 * and Durbin-Watson limits come from binary tables in the program folder, loaded on first use and
 * kept in a map under one mutex, while the Student and F probabilities are computed. The overloads
 * taking a CModelo pick the selected model's statistic and counts, check the indices and pass
 * plain numbers on.
 */
#include "Estatistica.h"

#include "ArquivoBytes.h"
#include "DistribuicaoF.h"
#include "Modelo.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>

namespace {

using namespace boost::math::policies;
// Never throw and never touch errno: a bad argument yields NaN, like the arithmetic. The
// incomplete beta runs in long double, so both tails keep double precision far out.
using SemErro = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                       evaluation_error<ignore_error>>;

std::mutex g_mutex;
std::filesystem::path g_pasta;
// Table files read once per path and kept.
std::map<std::filesystem::path, std::vector<double>> g_tabelas;

std::filesystem::path pastaDoExecutavel()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

// Double at `index` of the table file (index 0 is the unread first double);
// NaN when the file is missing or too short.
double valorTabela(const char* nome, size_t index)
{
    // PastaPrograma locks g_mutex itself, so the path is built before the lock below; std::mutex
    // is not recursive.
    const std::filesystem::path path = PastaPrograma() / nome;
    std::lock_guard lock(g_mutex);
    auto it = g_tabelas.find(path);
    if (it == g_tabelas.end()) {
        std::vector<unsigned char> bytes;
        std::wstring erro;
        // A failed read leaves no entry in the map, so the next call tries the file again.
        if (!LerArquivoBytes(path, bytes, erro))
            return std::numeric_limits<double>::quiet_NaN();
        std::vector<double> valores(bytes.size() / sizeof(double));
        std::memcpy(valores.data(), bytes.data(), valores.size() * sizeof(double));  // little-endian doubles
        it = g_tabelas.emplace(path, std::move(valores)).first;
    }
    return index < it->second.size() ? it->second[index] : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

void DefinirPastaPrograma(const std::filesystem::path& pasta)
{
    std::lock_guard lock(g_mutex);
    g_pasta = pasta;
}

std::filesystem::path PastaPrograma()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_pasta.empty())
            return g_pasta;
    }
    // Looked up once, but a folder set later still wins because g_pasta is tested first.
    static const std::filesystem::path exe = pastaDoExecutavel();
    return exe;
}

double BetaIncompletaRegularizada(double x, double a, double b)
{
    if (!(a > 0 && b > 0) || std::isnan(x))
        return std::numeric_limits<double>::quiet_NaN();
    if (x <= 0)
        return 0.0;
    if (x >= 1)
        return 1.0;
    return boost::math::ibeta(a, b, x, SemErro());
}

double LerTabelaStudent(int column, int n, int k)
{
    if (column < 0 || column > 9)
        column = 2;
    const int df = n - k;
    int linha;
    // Up to 30 the row is df itself; beyond that one row serves a whole range, so df 45 reads row
    // 32.
    if (df <= 30)
        linha = std::max(df, 0);
    else if (df <= 40)
        linha = 31;
    else if (df <= 60)
        linha = 32;
    else if (df <= 120)
        linha = 33;
    else
        linha = 34;
    // Ten columns a row after the unread first double: n = 30, k = 5 and column 2 read index 1 +
    // 250 + 2 = 253.
    const double v = valorTabela("stdt.dat", 1 + 10 * static_cast<size_t>(linha) + column);
    return std::isnan(v) ? 0.0 : v;
}

double ConsultarTabelaStudent(int column, int n, int k)
{
    return LerTabelaStudent(column, n, k);
}

double ProbabilidadeStudent(double df, double t)
{
    constexpr double teto = 0.9999;
    const double a = std::fabs(t);
    if (std::isnan(a) || !(df > 0))
        return 0.0;
    // Larger df are computed as 250, and a t beyond 6 gets the ceiling without evaluating the
    // beta.
    if (df > 250) {
        if (a > 6)
            return teto;
        df = 250;
    } else if (df > 6 && a > 6) {
        return teto;
    }
    if (std::isinf(a))
        return teto;
    // P(|T| <= a) = 1 - I_{df/(df+a²)}(df/2, 1/2)
    const double p = 1.0 - BetaIncompletaRegularizada(df / (df + a * a), df / 2.0, 0.5);
    return std::min(p, teto);
}

int VereditoDurbinWatson(double d, int n, int k, const wchar_t** veredito, const wchar_t** nivel)
{
    const wchar_t* v = L"Erro no Calculo de dw   ";
    const wchar_t* l = L"";
    int resultado = 2;
    auto fim = [&]() {
        if (veredito)
            *veredito = v;
        if (nivel)
            *nivel = l;
        return resultado;
    };
    if (!std::isfinite(d))
        return fim();
    // Sizes 15 to 40 have a row each, then one row serves five sizes: n = 40 gives 25, n = 45
    // gives 26, and 100 or more gives 37.
    const int linha = n <= 40 ? std::max(n - 15, 0) : std::min(n / 5 + 17, 37);
    const int grupo = std::clamp(k - 1, 0, 4);
    static const wchar_t* const niveis[] = {L"90%", L"95%", L"98%"};
    int h = -1;
    int nivelParada = 3;
    for (int lv = 1; lv <= 3; ++lv) {
        // A row is five groups, for 1 to 5 independents, of three lower limits and then three
        // upper ones. With n = 20, k = 2 and the first level, dL is at 1 + 150 + 6 = 157 and dU at
        // 160.
        const size_t i = 1 + 30 * static_cast<size_t>(linha) + 6 * grupo + (lv - 1);
        const double dL = valorTabela("durbwat.dat", i);
        const double dU = valorTabela("durbwat.dat", i + 3);
        if (std::isnan(dL) || std::isnan(dU))
            return fim();
        // Counts the limits below d: 0 is positive, 2 none, 4 negative, 1 or 3 inconclusive. With
        // dL 1.2 and dU 1.4, d = 1.3 gives 1 and d = 2 gives 2.
        h = (dL < d) + (dU < d) + (4 - dU < d) + (4 - dL < d);
        // The first level without autocorrelation ends the search; otherwise the verdict is that
        // of the third level.
        if (h == 2) {
            nivelParada = lv;
            break;
        }
    }
    switch (h) {
    case 0: v = L"Auto-regressão positiva "; resultado = 1; break;
    case 2: v = L"Não auto-regressão "; resultado = 3; break;
    case 4: v = L"Auto-regressão negativa "; resultado = 1; break;
    default: v = L"Região nao conclusiva "; resultado = 2; break;
    }
    l = niveis[nivelParada - 1];
    return fim();
}

int AvaliarDurbinWatson(const CModelo& m, const wchar_t** veredito, const wchar_t** nivel)
{
    const CModeloResultados& r = m.Resultados;
    const int linhaDW = r.NvConsid - 1;
    // NaN makes the verdict function return 2 with its error text.
    if (linhaDW < 0 || linhaDW >= r.DW.rows() || r.NeSelec < 0 || r.NeSelec >= r.DW.cols())
        return VereditoDurbinWatson(std::nan(""), 0, 0, veredito, nivel);
    return VereditoDurbinWatson(r.DW(linhaDW, r.NeSelec), r.NdConsid, r.NvConsid - 1, veredito, nivel);
}

double SignificanciaF(const CModelo& m)
{
    const CModeloResultados& r = m.Resultados;
    if (r.NeSelec < 0 || r.NeSelec >= r.FCalculado.rows() || r.FCalculado.cols() < 1)
        return 0.0;
    // With 30 considered rows and 4 considered variables the degrees of freedom are 3 and 26.
    return SignificanciaF(r.FCalculado(r.NeSelec, 0), r.NvConsid - 1, r.NdConsid - r.NvConsid);
}

double SignificanciaF(double f, double dfn, double dfd)
{
    int which = 1, status = 0;
    double p = 0.0, q = 0.0, bound = 0.0;
    // p keeps its 0 when an argument is out of range; the status adds nothing for the callers.
    cdff(&which, &p, &q, &f, &dfn, &dfd, &status, &bound);
    return p;
}
