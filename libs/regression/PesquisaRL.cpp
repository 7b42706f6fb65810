#include "libs/regression/PesquisaRL.h"

#include "libs/regression/NucleoRL.h"

#include "model/Estatistica.h"
#include "model/TextoUtf8.h"
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/Linearizacao.h"
#include "model/fit/ModeloLinear.h"
#include "platform/threads/Stop.h"
#include "platform/threads/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr double kPior = -1.7e308;
using Relogio = std::chrono::steady_clock;

double Mapear(double j) { return std::isfinite(j) ? j : kPior; }

// The criterion's correlation as the list orders it: to 40 significant bits. Two combinations
// that are one model (a column at x beside another at the root of its square, and the
// reverse) then tie and keep the walk's order, instead of an order their rounding draws, which
// a change of unit draws again.
double Chave(double r)
{
    if (!std::isfinite(r) || r == 0.0) return r;
    std::uint64_t u;
    std::memcpy(&u, &r, sizeof u);
    if ((u & 0x7ff0000000000000ULL) == 0) {
        // Below the normal range: rounded the long way, to the same 40 bits.
        int e = 0;
        const double m = std::frexp(r, &e);
        return std::ldexp(std::nearbyint(std::ldexp(m, 40)), e - 40);
    }
    // The 53 bits of a normal value less its 13 lowest, to the nearest, ties to even; a carry
    // runs into the exponent as it should.
    const std::uint64_t baixos = u & 0x1fffULL;
    u &= ~0x1fffULL;
    if (baixos > 0x1000ULL || (baixos == 0x1000ULL && (u & 0x2000ULL))) u += 0x2000ULL;
    std::memcpy(&r, &u, sizeof r);
    return r;
}

// The largest condition number of the scaled cross-products at which the walk ranks by the
// normal equations. Their solution changes the residual sum of squares, and so the key, by about
// the square of the condition number times the rounding of the cross-products: here that stays
// far below the 40 bits the list orders by. Blocks beyond it are solved by the QR factor.
constexpr double kCondicaoNormais = 0x1p20;

// Whether the system A = L L' (unit diagonal, L from the resolver) is within kCondicaoNormais, by
// an upper bound of its condition number. First the one that costs no division: the largest
// eigenvalue is at most N, A's largest row sum of magnitudes, and the smallest at least
// det(A) / N^(p-1), with det(A) the product of L's squared diagonal, so the condition number is at
// most N^p / det(A). Where that bound is too coarse: p times the trace of A^-1 (the largest
// eigenvalue is at most p, the smallest at least 1 / trace(A^-1)), the trace being the squared
// norm of L^-1, taken a column at a time into w (2p doubles).
bool NormaisConfiaveis(const double* a, const double* l, int p, double* w)
{
    double n = 0.0, det = 1.0, np = 1.0;
    for (int i = 0; i < p; ++i) {
        double soma = 0.0;
        for (int j = 0; j < p; ++j) soma += std::fabs(a[i + j * p]);
        n = std::max(n, soma);
        det *= l[i + i * p] * l[i + i * p];
    }
    for (int i = 0; i < p; ++i) np *= n;
    if (np <= kCondicaoNormais * det) return true;
    double* inv = w + p;
    for (int j = 0; j < p; ++j) inv[j] = 1.0 / l[j + j * p];
    double traco = 0.0;
    for (int j = 0; j < p; ++j) {
        w[j] = inv[j];
        traco += w[j] * w[j];
        for (int i = j + 1; i < p; ++i) {
            double s = 0.0;
            for (int k = j; k < i; ++k) s -= l[i + k * p] * w[k];
            w[i] = s * inv[i];
            traco += w[i] * w[i];
        }
    }
    return p * traco <= kCondicaoNormais;
}

// Every column under every code it can take, centred, with the cross-products of the
// independent columns centred and scaled to unit norm and their products with the centred
// dependent: a model is then assembled in O(p^2) instead of O(n p^2), on the same numbers
// whatever unit a column is in.
struct CTabela
{
    int n = 0, h = 0, p = 0;
    std::vector<Eigen::VectorXd> T, Tc;   // [j * 8 + c]
    std::vector<double> media;            // [j * 8 + c]
    std::vector<double> norma;            // [j * 8 + c] centred norm; 0 for a constant independent
    std::vector<Indefinicao> faixa;       // [j * 8 + c] why the column is out of the fit's range, or Nenhuma
    std::vector<int> indice;              // [j * 8 + c] -> row of G, -1 unused
    Eigen::MatrixXd G;                    // K x K
    Eigen::MatrixXd Cy;                   // K x 8
    Eigen::VectorXd yBruto;
    double sst[8] = {};                   // of the dependent under each code
    double sstBruto = 0;
    std::vector<int> codigosDep;          // codes the dependent is fitted at
    int posDep[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

    // Every column under every code it is fitted at, with whether it is in the fit's range.
    void Colunas(const Eigen::MatrixXd& dados, const std::vector<std::vector<int>>& usados)
    {
        n = static_cast<int>(dados.rows());
        h = static_cast<int>(dados.cols());
        p = h - 1;
        T.assign(static_cast<std::size_t>(h) * 8, Eigen::VectorXd());
        Tc = T;
        media.assign(static_cast<std::size_t>(h) * 8, 0.0);
        norma.assign(static_cast<std::size_t>(h) * 8, 0.0);
        faixa.assign(static_cast<std::size_t>(h) * 8, Indefinicao::Nenhuma);
        for (int j = 0; j < h; ++j) {
            for (int c : usados[j]) {
                const int s = j * 8 + c;
                T[s].resize(n);
                // The program's one transformation: a kept model is then the fit its windows make.
                for (int r = 0; r < n; ++r) T[s](r) = TransformarValor(dados(r, j), c, 1.0);
                media[s] = MediaCorrigida(T[s]);
                Tc[s] = T[s].array() - media[s];
                norma[s] = Tc[s].stableNorm();
                // An independent that is constant under this code (its centred values only
                // rounding) has no column: every system that holds it is singular.
                if (j < p && ColunaConstante(norma[s], media[s], n)) {
                    Tc[s].setZero();
                    norma[s] = 0.0;
                }
                // Values that are numbers (the data's are) whose transformation or mean is not
                // overflowed.
                faixa[s] = std::isfinite(media[s]) ? FaixaSomaQuadrados(norma[s]) : Indefinicao::GrandeDemais;
            }
        }
    }

    // The scaled cross-products of the columns Colunas made, and the dependent's sums.
    void Produtos(const Eigen::MatrixXd& dados, const std::vector<std::vector<int>>& usados)
    {
        indice.assign(static_cast<std::size_t>(h) * 8, -1);
        int k = 0;
        for (int j = 0; j < p; ++j)
            for (int c : usados[j]) indice[j * 8 + c] = k++;
        Eigen::MatrixXd xc(n, k);
        for (int j = 0; j < p; ++j)
            for (int c : usados[j]) {
                const int s = j * 8 + c;
                xc.col(indice[s]) = norma[s] > 0.0 ? Eigen::VectorXd(Tc[s] / norma[s]) : Tc[s];
            }
        G.noalias() = xc.transpose() * xc;
        Cy.setZero(k, 8);
        for (int c : usados[p]) Cy.col(c).noalias() = xc.transpose() * Tc[p * 8 + c];
        yBruto = dados.col(p);
        codigosDep = usados[p];
        for (std::size_t i = 0; i < codigosDep.size(); ++i) posDep[codigosDep[i]] = static_cast<int>(i);
        for (int c : usados[p]) sst[c] = Tc[p * 8 + c].squaredNorm();
        sstBruto = (yBruto.array() - yBruto.mean()).square().sum();
    }
};

struct CContexto
{
    const CDadosPesquisa& d;
    const CConfigPesquisa& cfg;
    CTabela tabela;
    std::vector<char> dois;  // two-valued independents
};

// One fit at a time over the table; keeps the factor of the last independent block
// so that the dependent's codes reuse it. The walk ranks by the Cholesky factor of the scaled
// cross-products while they hold the digits the ranking needs (NormaisConfiaveis); any other
// block is solved, and judged dependent or not, by the QR factor of its centred, scaled design.
// The models it keeps are fitted again by that factor alone (Completar), so that every figure
// the list shows is the fit of its model.
class CAjustador
{
public:
    explicit CAjustador(const CContexto& ctx)
        : m_ctx(ctx), m_nucleo(NucleoRL()), m_p(ctx.tabela.p), m_bloco(m_p, -1), m_a(m_p, m_p), m_xMedia(m_p),
          m_escala(m_p), m_x(m_p),
          m_trabalho(std::max<Eigen::Index>(static_cast<Eigen::Index>(ctx.tabela.n) * m_p,
                                            static_cast<Eigen::Index>(m_p) * (m_p + 9) + 8))
    {
        const CTabela& tb = ctx.tabela;
        const int kd = static_cast<int>(tb.codigosDep.size());
        m_B.resize(m_p, kd);
        m_C.resize(m_p, kd);
        m_B0.resize(kd);
        m_Yhat.resize(tb.n, kd);
        m_mediaDep.resize(kd);
        for (int di = 0; di < kd; ++di) m_mediaDep(di) = tb.media[m_p * 8 + tb.codigosDep[di]];
    }

    bool Singular() const { return m_singular; }

    // The criterion's correlation of the combination as the list orders it (Chave, not mapped);
    // NaN when singular.
    // A new block of independent codes is factored once and solved for every code of
    // the dependent together, so that its fitted values come from one matrix product.
    double Ajustar(const int* cod)
    {
        const CTabela& tb = m_ctx.tabela;
        const int p = m_p;
        bool mudou = !m_valido;
        for (int i = 0; i < p && !mudou; ++i) mudou = m_bloco[i] != cod[i];
        if (mudou) Bloco(cod);
        if (m_singular) return std::nan("");
        const int cd = cod[p];
        m_cd = cd;
        m_di = tb.posDep[cd];
        // With the criterion on the estimate, its residuals come from the same pass.
        const bool bruto = m_ctx.cfg.estimativa;
        m_nucleo.residuos(cd, m_Yhat.col(m_di).data(), tb.T[p * 8 + cd].data(), tb.yBruto.data(), tb.n, &m_sse,
                          bruto ? &m_sseB : nullptr, m_trabalho.data());
        m_rReg = std::sqrt((tb.sst[cd] - m_sse) / tb.sst[cd]);
        m_temBruto = bruto;
        if (!bruto) return Chave(m_rReg);
        m_rEst = CorrelacaoEstimativa(tb.sstBruto, m_sseB);
        return Chave(m_rEst);
    }

    // The record of the combination just fitted, as the list orders it: its codes, its key and
    // place in the walk, and the two correlations the progress shows. Every other figure of the
    // models the list keeps comes from their one fit at the end (Completar); until then it is not
    // a number.
    void Preencher(CModeloPesquisado& rec, const int* cod, std::uint64_t ordem)
    {
        const CDadosPesquisa& d = m_ctx.d;
        const int p = m_p, h = p + 1;
        const double nan = std::nan("");
        if (!m_temBruto) Bruto();
        rec.m_vCodigos = Eigen::Map<const Eigen::VectorXi>(cod, h);
        rec.m_vFaixas.setConstant(3, 1, nan);
        rec.m_nOutliers = 0;
        rec.m_vT.setConstant(h, nan);
        rec.m_vCoeficientes.setConstant(h, nan);
        rec.m_vSignificancia.setConstant(h, nan);
        rec.m_vVariacao.setConstant(p, 1, nan);
        rec.m_vDW = d.dw;
        rec.m_vExpoentes = d.expoentes;
        rec.m_vSegundoBloco.setZero(p);
        rec.m_dSQResid = rec.m_dSQTotal = rec.m_dFCalc = rec.m_dDPReg = rec.m_dDPEst = rec.m_dSignifModelo = nan;
        rec.m_dCorrelReg = m_rReg;
        rec.m_dCorrelEst = m_rEst;
        double* s[9] = {&rec.m_dS1, &rec.m_dS2, &rec.m_dS3, &rec.m_dS4, &rec.m_dS5,
                        &rec.m_dS6, &rec.m_dS7, &rec.m_dS8, &rec.m_dS9};
        for (int k = 0; k < 9; ++k) *s[k] = d.carregados[k];
        rec.m_dChave = Chave(m_ctx.cfg.estimativa ? m_rEst : m_rReg);
        rec.m_nOrdem = ordem;
    }

    // Every figure of a kept model by the one fit of a model (AjustarMQO's factor and
    // EstatisticasFator, on the same columns): the list shows what the fit of each model shows,
    // whatever the list's capacity. False, with nothing written, when that fit finds the model
    // dependent.
    bool Completar(CModeloPesquisado& rec)
    {
        const CTabela& tb = m_ctx.tabela;
        const int p = m_p, n = tb.n;
        const int* cod = rec.m_vCodigos.data();
        for (int j = 0; j < p; ++j) m_x[j] = tb.T[j * 8 + cod[j]].data();
        const double* yd = tb.T[p * 8 + cod[p]].data();
        CFatorQR fator;
        fator.Fatorar(n, p, m_x.data(), 1, &yd);
        const int cd = cod[p];
        const CEstatisticasRL est =
            EstatisticasFator(fator, 0, m_x.data(), yd, tb.yBruto, [cd](double v) { return InverterElemento(v, cd, 1.0); });
        if (est.Singular) return false;
        rec.m_vCoeficientes = est.Coef;
        rec.m_vT = est.t;
        for (int j = 0; j <= p; ++j) rec.m_vSignificancia(j) = SignificanciaT(n - p - 1, est.t(j));
        for (int k = 0; k < 3; ++k) rec.m_vFaixas(k, 0) = est.Faixas[k];
        rec.m_nOutliers = est.NOutliers;
        rec.m_dSQResid = est.SQResid;
        rec.m_dSQTotal = est.SQTotal;
        rec.m_dFCalc = est.FCalc;
        rec.m_dCorrelReg = est.CorrelReg;
        rec.m_dCorrelEst = est.CorrelEst;
        rec.m_dDPReg = est.DPReg;
        rec.m_dDPEst = est.DPEst;
        rec.m_dSignifModelo = est.SignifModelo;
        rec.m_dChave = Chave(m_ctx.cfg.estimativa ? est.CorrelEst : est.CorrelReg);
        CEquacaoCentrada equacao;
        equacao.Preparar(fator, 0, est.Coef.head(p));
        Variacoes(equacao, est.Coef.head(p), cod, rec);
        return true;
    }

private:
    void Bloco(const int* cod)
    {
        const CTabela& tb = m_ctx.tabela;
        const int p = m_p;
        for (int j = 0; j < p; ++j) {
            const int gj = tb.indice[j * 8 + cod[j]];
            m_xMedia(j) = tb.media[j * 8 + cod[j]];
            m_escala(j) = tb.norma[j * 8 + cod[j]];
            for (int i = 0; i < p; ++i) m_a(i, j) = tb.G(tb.indice[i * 8 + cod[i]], gj);
            m_bloco[j] = cod[j];
        }
        m_valido = true;
        const int kd = static_cast<int>(tb.codigosDep.size());
        for (int di = 0; di < kd; ++di)
            for (int i = 0; i < p; ++i) m_C(i, di) = tb.Cy(tb.indice[i * 8 + cod[i]], tb.codigosDep[di]);
        // Every code of the dependent at once, by the normal equations when they hold the digits;
        // by the QR factor of the block's columns otherwise, which also decides dependence.
        if (m_nucleo.resolver(m_a.data(), p, m_C.data(), kd, m_B.data(), m_trabalho.data()) &&
            NormaisConfiaveis(m_a.data(), m_trabalho.data(), p, m_trabalho.data() + static_cast<Eigen::Index>(p) * p)) {
            m_singular = false;
            // The slopes of the scaled columns back to the columns' own units.
            for (int di = 0; di < kd; ++di) m_B.col(di).array() /= m_escala.array();
            for (int di = 0; di < kd; ++di)
                m_B0(di) = tb.media[p * 8 + tb.codigosDep[di]] - m_xMedia.dot(m_B.col(di));
        } else {
            m_singular = !PeloFator(cod);
        }
        if (m_singular) return;
        for (int j = 0; j < p; ++j) m_x[j] = tb.Tc[j * 8 + cod[j]].data();
        // The fitted values of every code of the dependent, on its own scale.
        m_nucleo.previsoes(m_x.data(), m_B.data(), m_mediaDep.data(), tb.n, p, static_cast<int>(m_B.cols()),
                           m_Yhat.data(), m_trabalho.data());
    }

    // The block solved by the QR factor of its columns and the dependent's codes; false when
    // that factor finds it dependent.
    bool PeloFator(const int* cod)
    {
        const CTabela& tb = m_ctx.tabela;
        const int p = m_p, kd = static_cast<int>(tb.codigosDep.size());
        std::vector<const double*> y(static_cast<std::size_t>(kd));
        for (int j = 0; j < p; ++j) m_x[j] = tb.T[j * 8 + cod[j]].data();
        for (int di = 0; di < kd; ++di) y[static_cast<std::size_t>(di)] = tb.T[p * 8 + tb.codigosDep[di]].data();
        CFatorQR fator;
        if (!fator.Fatorar(tb.n, p, m_x.data(), kd, y.data())) return false;
        for (int di = 0; di < kd; ++di) fator.Coeficientes(di, m_B.col(di).data(), &m_B0(di));
        return true;
    }

    // The estimate on the untransformed scale: the inverse of the dependent's code
    // over the fitted values, against the untransformed dependent.
    void Bruto()
    {
        const CTabela& tb = m_ctx.tabela;
        double sse = 0;
        m_nucleo.residuos(m_cd, m_Yhat.col(m_di).data(), tb.T[m_p * 8 + m_cd].data(), tb.yBruto.data(), tb.n, &sse,
                          &m_sseB, m_trabalho.data());
        m_rEst = CorrelacaoEstimativa(tb.sstBruto, m_sseB);
        m_temBruto = true;
    }


    // Relative change of the estimate when each independent moves a tenth of its
    // range from the mean point (a two-valued one from its minimum to its maximum).
    void Variacoes(const CEquacaoCentrada& equacao, const Eigen::VectorXd& b, const int* cod,
                   CModeloPesquisado& rec) const
    {
        const CDadosPesquisa& d = m_ctx.d;
        const int p = m_p;
        auto expoente = [&](int j) { return d.expoentes.size() > j ? d.expoentes(j) : 1.0; };
        rec.m_vVariacao.col(0) = VariacaoRelativa(
            equacao, b, d.media.head(p), d.minimo.head(p), d.maximo.head(p), m_ctx.dois, [cod](int j) { return cod[j]; },
            expoente, cod[p], expoente(p));
    }

    const CContexto& m_ctx;
    const CNucleoRL& m_nucleo;
    int m_p;
    std::vector<int> m_bloco;
    bool m_valido = false;
    bool m_singular = true;
    Eigen::MatrixXd m_a;
    Eigen::VectorXd m_xMedia, m_escala, m_B0, m_mediaDep;
    std::vector<const double*> m_x;  // the centred columns of the block
    Eigen::VectorXd m_trabalho;      // the kernels' scratch, n x p
    Eigen::MatrixXd m_B, m_C, m_Yhat;
    int m_cd = 1, m_di = 0;
    double m_sse = 0, m_sseB = 0, m_rReg = 0, m_rEst = 0;
    bool m_temBruto = false;
};

// The N best records under the list's total order.
class CListaMelhores
{
public:
    explicit CListaMelhores(int capacidade) : m_cap(capacidade)
    {
        m_itens.reserve(static_cast<std::size_t>(std::min(capacidade, 4096)));
    }

    bool Entra(double chave, std::uint64_t ordem) const
    {
        if (static_cast<int>(m_itens.size()) < m_cap) return true;
        CModeloPesquisado c;
        c.m_dChave = chave;
        c.m_nOrdem = ordem;
        return PrecedeModelo(c, *m_itens.back());
    }

    // Takes the record; when the list is full it replaces the last one.
    void Inserir(std::unique_ptr<CModeloPesquisado> rec)
    {
        if (static_cast<int>(m_itens.size()) < m_cap) {
            if (!m_primeiro || PrecedeModelo(*rec, *m_primeiro)) m_primeiro = rec.get();
            m_itens.push_back(std::move(rec));
            if (static_cast<int>(m_itens.size()) == m_cap) Ordenar();
            return;
        }
        m_itens.back() = std::move(rec);
        for (std::size_t i = m_itens.size() - 1; i > 0 && PrecedeModelo(*m_itens[i], *m_itens[i - 1]); --i)
            std::swap(m_itens[i], m_itens[i - 1]);
        m_primeiro = m_itens.front().get();
    }

    // A record to refill in place once the list is full, so that no allocation is made.
    std::unique_ptr<CModeloPesquisado> Novo()
    {
        if (static_cast<int>(m_itens.size()) < m_cap) return std::make_unique<CModeloPesquisado>();
        return std::move(m_itens.back());
    }

    void Ordenar()
    {
        std::sort(m_itens.begin(), m_itens.end(),
                  [](const auto& a, const auto& b) { return PrecedeModelo(*a, *b); });
        m_primeiro = m_itens.empty() ? nullptr : m_itens.front().get();
    }

    // The best record so far.
    const CModeloPesquisado* Primeiro() const { return m_primeiro; }

    ListaModelos& Itens() { return m_itens; }

private:
    int m_cap;
    ListaModelos m_itens;
    const CModeloPesquisado* m_primeiro = nullptr;
};

// Offers the fitted combination to the list. The record is built only when it enters.
void Oferecer(CListaMelhores& lista, CAjustador& aj, double chave, const int* cod, std::uint64_t ordem)
{
    if (!lista.Entra(chave, ordem)) return;
    auto rec = lista.Novo();
    // Novo() took the last record out of a full list: put the new one in its place.
    aj.Preencher(*rec, cod, ordem);
    lista.Inserir(std::move(rec));
}

// Reports progress at a bounded rate: when the thousandth changed and the interval
// has passed, and always at the end.
class CRelator
{
public:
    CRelator(const FnProgresso& fn, int intervaloMs, double total, CResultadoPesquisa& res)
        : m_fn(fn), m_intervalo(intervaloMs), m_total(total), m_res(res)
    {
    }

    // Whether a report is due at this point of the walk; always when the walk must look at its
    // stop (`olhar`) before it goes on.
    bool Devido(double passos, bool fim, bool olhar = false) const
    {
        if (!m_fn) return false;
        if (olhar && !fim) return true;
        if (Milesimo(passos) == m_res.ultimoMilesimo) return false;
        if (fim) return true;
        return m_res.chamadas == 0 || Relogio::now() - m_ultimo >= std::chrono::milliseconds(m_intervalo);
    }

    // True when the caller asked to stop.
    bool Relatar(double passos, const CModeloPesquisado* melhor, bool fim, bool olhar = false)
    {
        if (!Devido(passos, fim, olhar)) return false;
        const int mil = Milesimo(passos);
        m_ultimo = Relogio::now();
        m_res.ultimoMilesimo = mil;
        ++m_res.chamadas;
        const double rReg = melhor ? melhor->m_dCorrelReg : 0.0;
        const double rEst = melhor ? melhor->m_dCorrelEst : 0.0;
        int cancelar = 0;
        m_fn(m_total, mil, rReg, rEst, &cancelar);
        return cancelar == 1;
    }

private:
    int Milesimo(double passos) const { return static_cast<int>(std::floor(passos / m_total * 1000.0)); }

    const FnProgresso& m_fn;
    int m_intervalo;
    double m_total;
    CResultadoPesquisa& m_res;
    Relogio::time_point m_ultimo{};
};

struct CPreparacao
{
    int h = 0, p = 0;
    std::vector<int> fixos;       // after forcing; 0 searched
    std::vector<int> habilitados; // enabled codes 1..7 in order
    std::vector<int> codigosLivres; // codes of a searched column: x, then the other enabled ones
    std::vector<int> inicio;      // start combination
    int k = 0;
    double total = 0;             // Z
};

bool Habilitado(const CConfigPesquisa& cfg, int c) { return c >= 1 && c <= 7 && cfg.codigos[c]; }

// Raises a code to the next enabled one, or to 8 past the last.
int Proximo(const CConfigPesquisa& cfg, int c)
{
    do ++c;
    while (c < 8 && !Habilitado(cfg, c));
    return c;
}

// The simplified walk's move to its next setting of the independent columns, from
// right to left: the free column at `pos` takes its next enabled code; one that has
// reached code 7, or passed its last enabled code, stands at its code in the best
// combination so far and the free column on its left moves next. A fixed column 0
// reached by the move leaves the setting as it stands, to be walked once more. False
// when the walk is over. The dependent's code is set by the caller.
bool MoverSimplificado(const CConfigPesquisa& cfg, const std::vector<int>& fixo, const std::vector<int>& melhor,
                       std::vector<int>& atual, int& pos)
{
    const int h = static_cast<int>(atual.size());
    auto livre = [&](int j) { return fixo[j] == 0; };
    while (true) {
        if (pos == 0 && (!livre(0) || atual[0] >= 7)) return false;
        if (pos == h - 1) --pos;
        while (!livre(pos) && pos > 0) --pos;
        if (atual[pos] >= 7 && livre(pos)) {
            atual[pos] = melhor[pos];
            --pos;
            while (!livre(pos) && pos > 0) --pos;
        }
        if (!livre(pos)) {
            if (atual[pos] == 8) continue;
            return true;
        }
        atual[pos] = Proximo(cfg, atual[pos]);
        if (atual[pos] != 8) return true;
    }
}

// The best combination so far: that of the head of the list when its key beats the
// criterion's starting value (a tie keeps the earlier one), else the start combination.
void MelhorCombinacao(const CModeloPesquisado* cabeca, const CContexto& ctx, const CPreparacao& prep,
                      std::vector<int>& melhor)
{
    melhor = prep.inicio;
    const double jInicial = ctx.cfg.estimativa ? kPior : 0.0;
    if (cabeca && Mapear(cabeca->m_dChave) > jInicial)
        for (int j = 0; j < prep.h; ++j) melhor[j] = cabeca->m_vCodigos(j);
}

struct CRecalculo
{
    std::uint64_t recusados = 0;   // found dependent by their one fit
    std::uint64_t descartados = 0; // left unrefitted by a stop
};

// Every kept model fitted again by its one fit (CAjustador::Completar), on up to nThreads threads:
// each model's fit is its own, so the figures are the same on any number of threads, and a long
// list over a large sample costs its share on each. The models found dependent leave the list,
// which is then ordered by those figures. The refit tells `relatar`, on this thread only, how many
// models are done: as it begins, after each model this thread fits, while it waits for the others
// and once all are done. A stop read back there ends it once the models in progress are done; the
// models not refitted then leave the list too, so that no model stays without its figures.
CRecalculo CompletarLista(const CContexto& ctx, ListaModelos& lista, unsigned nThreads, const FnRecalculo& relatar)
{
    CRecalculo rc;
    const std::size_t total = lista.size();
    if (total == 0) return rc;
    std::atomic<std::size_t> proximo{0}, feitos{0};
    std::atomic<std::uint64_t> recusados{0};
    std::atomic<bool> parar{false};
    // Written by the thread that refitted the model, read once all have ended.
    std::vector<char> refeito(total, 0);
    std::mutex mx;
    std::exception_ptr erro;
    const std::thread::id chamador = std::this_thread::get_id();
    auto perguntar = [&] {
        if (!relatar || parar.load()) return;
        int p = 0;
        relatar(feitos.load(), total, &p);
        if (p == 1) parar = true;
    };
    auto trabalhar = [&] {
        try {
            const bool relata = std::this_thread::get_id() == chamador;
            CAjustador aj(ctx);
            // A stop is read before each model is taken.
            if (parar.load()) return;
            for (std::size_t i; (i = proximo.fetch_add(1)) < lista.size();) {
                // What a stopped search still does: the figures of the models it keeps.
                thr::unitStarts(thr::Unit::Keep);
                if (!aj.Completar(*lista[i])) {
                    lista[i].reset();
                    recusados.fetch_add(1, std::memory_order_relaxed);
                }
                refeito[i] = 1;
                feitos.fetch_add(1);
                if (relata) perguntar();
                if (parar.load()) break;
            }
        } catch (...) {
            // What is left is taken by the other threads; the error leaves once all have ended.
            std::lock_guard<std::mutex> g(mx);
            if (!erro) erro = std::current_exception();
        }
    };
    // The pulse must not throw while the others run: its error stops them and leaves with theirs.
    auto pulso = [&] {
        try {
            perguntar();
        } catch (...) {
            std::lock_guard<std::mutex> g(mx);
            if (!erro) erro = std::current_exception();
            parar = true;
        }
    };
    perguntar();
    const std::size_t porThread = 64;  // models, so that a short list costs no thread
    const std::size_t extra = std::min<std::size_t>(nThreads > 0 ? nThreads - 1 : 0, total / porThread);
    thr::workTogether(static_cast<int>(extra), trabalhar, pulso);
    if (erro) std::rethrow_exception(erro);
    if (parar.load()) {
        for (std::size_t i = 0; i < total; ++i)
            if (!refeito[i] && lista[i]) {
                lista[i].reset();
                ++rc.descartados;
            }
    } else {
        perguntar();
    }
    rc.recusados = recusados.load();
    lista.erase(std::remove(lista.begin(), lista.end(), nullptr), lista.end());
    std::stable_sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return PrecedeModelo(*a, *b); });
    return rc;
}

// The walk. Inside every setting of the independent columns (a block) the dependent
// runs through its codes, and every fit is numbered by its place among the fits of
// the walk, which breaks ties in the list's order. Mode 1 walks all the blocks as an
// odometer, the last independent column fastest, split into parts across threads:
// each thread keeps its own list, and merging them gives exactly the one-thread
// list. Mode 2, the simplified walk, moves from block to block by the best
// combination so far, on the caller's thread. The walk ends on the reported total,
// or with its best combination fitted once more.
void Caminhar(const CContexto& ctx, const CPreparacao& prep, const FnProgresso& progresso, const FnRecalculo& recalculo,
              CResultadoPesquisa& res)
{
    const CConfigPesquisa& cfg = ctx.cfg;
    const bool completo = cfg.modo == 1;
    const int h = prep.h, p = prep.p;
    const std::vector<int>& codigosLivres = prep.codigosLivres;
    const int kl = static_cast<int>(codigosLivres.size());
    std::vector<int> livres;
    for (int j = 0; j < p; ++j)
        if (prep.fixos[j] == 0) livres.push_back(j);
    const std::vector<int> codigosDep =
        prep.fixos[p] == 0 ? codigosLivres : std::vector<int>{prep.fixos[p]};
    const std::uint64_t kd = codigosDep.size();
    std::uint64_t blocos = 1;
    for (std::size_t i = 0; i < livres.size(); ++i) blocos *= static_cast<std::uint64_t>(kl);
    const std::uint64_t ajustaveis = blocos * kd;

    // Steps of mode 1: every odometer position, the combinations with a fixed column
    // away from its code included (counted, not fitted: a fixed column other than the
    // last runs from its code through the enabled codes above it). Mode 2 fits at
    // every step.
    long double passosTotal = 1;
    for (int j = 0; j < h; ++j) {
        int tam;
        if (prep.fixos[j] == 0) tam = kl;
        else if (j == h - 1) tam = 1;
        else {
            tam = 1;
            for (int c : prep.habilitados)
                if (c > prep.fixos[j]) ++tam;
        }
        passosTotal *= tam;
    }
    auto passosFeitos = [&](std::uint64_t f) {
        if (!completo) return static_cast<double>(f);
        return static_cast<double>(static_cast<long double>(f) * passosTotal / ajustaveis);
    };

    unsigned nThreads = cfg.nThreads > 0 ? static_cast<unsigned>(cfg.nThreads)
                                         : std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t blocosPorParte = std::max<std::uint64_t>(1, 2048 / kd);
    const std::uint64_t partes = (blocos + blocosPorParte - 1) / blocosPorParte;
    nThreads = completo ? static_cast<unsigned>(std::min<std::uint64_t>(nThreads, partes)) : 1u;

    std::atomic<std::uint64_t> proxima{0}, feitos{0}, singulares{0};
    std::atomic<bool> parar{false};
    std::mutex mx;
    std::condition_variable cv;
    unsigned ativos = nThreads;
    std::exception_ptr erro;
    std::vector<CListaMelhores> listas;
    listas.reserve(nThreads);
    for (unsigned t = 0; t < nThreads; ++t) listas.emplace_back(cfg.nModelos);
    // The best record seen by any thread, for the progress display: its place in the
    // order and its two correlations.
    CModeloPesquisado cabeca;
    bool temCabeca = false;
    CRelator relator(progresso, cfg.intervaloProgressoMs, prep.total, res);
    // The stop comes only through a report, and a thousandth of a large walk may weigh millions of
    // fits: the walk reports at the latest once it has fitted its share of rows since the last
    // report, so that "Cancelar" is seen within that much work, whatever the clock and however the
    // threads are scheduled. On the caller's thread a fit counts towards it as it is made; workers
    // take fits from a share in lots, and one that finds the share spent waits for the caller's
    // report, which gives the next one (asked for when half of it is spent, so that the workers
    // seldom wait).
    const bool comRelatos = static_cast<bool>(progresso);
    const std::int64_t porRelato = static_cast<std::int64_t>(
        std::max<std::uint64_t>(1, cfg.linhasEntreRelatos / static_cast<std::uint64_t>(std::max(1, ctx.tabela.n))));
    const std::int64_t lote = std::max<std::int64_t>(1, porRelato / (4 * static_cast<std::int64_t>(nThreads)));
    std::uint64_t desdeRelato = 0;          // fits on the caller's thread since the last report
    std::atomic<std::int64_t> parcela{porRelato};  // fits the workers may still start
    bool pedido = false;                    // under mx: a worker asks for a report
    std::uint64_t parcelas = 0;             // under mx: shares given so far
    auto relatar = [&](bool fim, bool olhar) {
        const double passos = passosFeitos(feitos.load());
        if (!relator.Devido(passos, fim, olhar)) return false;
        desdeRelato = 0;
        CModeloPesquisado copia;
        bool tem;
        {
            std::lock_guard<std::mutex> g(mx);
            copia.m_dCorrelReg = cabeca.m_dCorrelReg;
            copia.m_dCorrelEst = cabeca.m_dCorrelEst;
            tem = temCabeca;
        }
        return relator.Relatar(passos, tem ? &copia : nullptr, fim, olhar);
    };
    // A worker's lot of fits from the share; false when the walk stops meanwhile.
    auto tomarLote = [&](std::int64_t& lotes) {
        while (true) {
            const std::int64_t antes = parcela.fetch_sub(lote);
            if (antes >= lote) {
                lotes = lote;
                if (antes >= porRelato / 2 && antes - lote < porRelato / 2) {
                    std::lock_guard<std::mutex> g(mx);
                    pedido = true;
                    cv.notify_all();
                }
                return true;
            }
            std::unique_lock<std::mutex> lk(mx);
            pedido = true;
            cv.notify_all();
            const std::uint64_t esta = parcelas;
            cv.wait(lk, [&] { return parcelas != esta || parar.load(); });
            if (parar.load()) return false;
        }
    };

    auto trabalhar = [&](unsigned t, bool noChamador) {
        try {
            CAjustador aj(ctx);
            CListaMelhores& lista = listas[t];
            std::vector<int> cod = prep.inicio;
            std::uint64_t nLocal = 0;
            std::int64_t lotes = 0;  // fits of this worker's lot still to start
            // Fits the block standing in cod, its first fit numbered `ordem`; false when
            // the walk stops (asked to, or on its total).
            auto ajustarBloco = [&](std::uint64_t ordem) {
                for (std::uint64_t di = 0; di < kd; ++di, ++ordem) {
                    if (parar.load(std::memory_order_relaxed)) return false;
                    if (!noChamador && comRelatos) {
                        if (lotes == 0 && !tomarLote(lotes)) return false;
                        --lotes;
                    }
                    thr::unitStarts();
                    cod[p] = codigosDep[di];
                    const double j = aj.Ajustar(cod.data());
                    ++nLocal;
                    if (aj.Singular()) {
                        singulares.fetch_add(1, std::memory_order_relaxed);
                    } else {
                        const CModeloPesquisado* antes = lista.Primeiro();
                        Oferecer(lista, aj, j, cod.data(), ordem);
                        const CModeloPesquisado* agora = lista.Primeiro();
                        if (agora && (agora != antes || agora->m_nOrdem == ordem)) {
                            std::lock_guard<std::mutex> g(mx);
                            if (!temCabeca || PrecedeModelo(*agora, cabeca)) {
                                cabeca.m_dChave = agora->m_dChave;
                                cabeca.m_nOrdem = agora->m_nOrdem;
                                cabeca.m_dCorrelReg = agora->m_dCorrelReg;
                                cabeca.m_dCorrelEst = agora->m_dCorrelEst;
                                temCabeca = true;
                            }
                        }
                    }
                    if (noChamador) {
                        feitos.fetch_add(nLocal, std::memory_order_relaxed);
                        nLocal = 0;
                        // The step that reaches the total is reported as the last one.
                        if (passosFeitos(feitos.load()) == prep.total) return false;
                        if (relatar(false, ++desdeRelato >= static_cast<std::uint64_t>(porRelato))) parar = true;
                    }
                }
                return true;
            };
            if (completo) {
                std::vector<int> dig(livres.size());
                std::uint64_t parte;
                bool seguir = true;
                while (seguir && !parar.load(std::memory_order_relaxed) &&
                       (parte = proxima.fetch_add(1)) < partes) {
                    const std::uint64_t b0 = parte * blocosPorParte;
                    const std::uint64_t b1 = std::min(blocos, b0 + blocosPorParte);
                    // Digits of the first block, the last free column fastest.
                    std::uint64_t resto = b0;
                    for (std::size_t i = livres.size(); i-- > 0;) {
                        dig[i] = static_cast<int>(resto % kl);
                        resto /= kl;
                        cod[livres[i]] = codigosLivres[dig[i]];
                    }
                    for (std::uint64_t b = b0; b < b1 && seguir; ++b) {
                        seguir = ajustarBloco(b * kd);
                        for (std::size_t i = livres.size(); i-- > 0;) {
                            if (++dig[i] < kl) {
                                cod[livres[i]] = codigosLivres[dig[i]];
                                break;
                            }
                            dig[i] = 0;
                            cod[livres[i]] = codigosLivres[0];
                        }
                    }
                    feitos.fetch_add(nLocal, std::memory_order_relaxed);
                    nLocal = 0;
                }
            } else {
                int pos = h - 1;
                std::vector<int> melhor;
                for (std::uint64_t ordem = 0; ajustarBloco(ordem); ordem += kd) {
                    MelhorCombinacao(lista.Primeiro(), ctx, prep, melhor);
                    if (!MoverSimplificado(cfg, prep.fixos, melhor, cod, pos)) break;
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(mx);
            if (!erro) erro = std::current_exception();
            parar = true;
        }
        std::lock_guard<std::mutex> g(mx);
        --ativos;
        cv.notify_all();
    };

    bool cancelado = false;
    // A thread the system refuses to start leaves its share to the others (the parts go to whoever
    // asks next), or the whole walk to this thread when none started.
    std::vector<std::thread> threads;
    if (nThreads > 1) {
        const int iniciadas = thr::startWorkers(threads, static_cast<int>(nThreads),
                                                [&](int t) { trabalhar(static_cast<unsigned>(t), false); });
        std::lock_guard<std::mutex> g(mx);
        ativos -= nThreads - static_cast<unsigned>(iniciadas);
    }
    if (threads.empty()) {
        trabalhar(0, true);
        cancelado = parar.load() && !erro;
    } else {
        // The caller's thread reports progress and forwards a cancel request.
        const auto espera = std::chrono::milliseconds(std::max(5, std::min(cfg.intervaloProgressoMs, 50)));
        bool falhou = false;
        while (true) {
            bool olhar;
            {
                std::unique_lock<std::mutex> lk(mx);
                cv.wait_for(lk, espera, [&] { return ativos == 0 || pedido; });
                if (ativos == 0) break;
                olhar = pedido;
                pedido = false;
            }
            try {
                if (!cancelado && !falhou && relatar(false, olhar)) {
                    cancelado = true;
                    parar = true;
                }
            } catch (...) {
                // The workers must be stopped and joined before the error leaves.
                std::lock_guard<std::mutex> g(mx);
                if (!erro) erro = std::current_exception();
                falhou = true;
                parar = true;
            }
            // The stop has been looked at: the workers go on for another share, or see it.
            if (olhar || parar.load()) {
                parcela.store(porRelato);
                std::lock_guard<std::mutex> g(mx);
                ++parcelas;
                cv.notify_all();
            }
        }
        for (auto& th : threads) th.join();
    }
    if (erro) std::rethrow_exception(erro);

    ListaModelos todos;
    for (auto& l : listas)
        for (auto& r : l.Itens()) todos.push_back(std::move(r));
    std::sort(todos.begin(), todos.end(), [](const auto& a, const auto& b) { return PrecedeModelo(*a, *b); });
    if (static_cast<int>(todos.size()) > cfg.nModelos) todos.resize(cfg.nModelos);
    res.ajustes = feitos.load();
    res.singulares = singulares.load();
    if (cancelado) {
        res.passos = static_cast<std::uint64_t>(passosFeitos(res.ajustes));
    } else {
        const long double passos = completo ? passosTotal : static_cast<long double>(res.ajustes);
        res.passos = passos < 1.8e19L ? static_cast<std::uint64_t>(passos) : UINT64_MAX;
        if (passos < static_cast<long double>(prep.total)) {
            // The walk ends on its best combination, fitted once more.
            std::vector<int> melhor;
            MelhorCombinacao(todos.empty() ? nullptr : todos.front().get(), ctx, prep, melhor);
            CAjustador aj(ctx);
            thr::unitStarts();
            aj.Ajustar(melhor.data());
            ++res.ajustes;
            ++res.passos;
        }
    }
    // The walk's last step is told before the refit, which tells its own.
    if (!cancelado)
        relator.Relatar(static_cast<double>(res.passos), todos.empty() ? nullptr : todos.front().get(), true);
    const CRecalculo rc = CompletarLista(ctx, todos,
                                         cfg.nThreads > 0 ? static_cast<unsigned>(cfg.nThreads)
                                                          : std::max(1u, std::thread::hardware_concurrency()),
                                         recalculo);
    res.singulares += rc.recusados;
    res.descartados = rc.descartados;
    res.lista = std::move(todos);
    res.status = cancelado || rc.descartados > 0 ? StatusPesquisa::Cancelada : StatusPesquisa::Concluida;
}

// Column j as a message names it: its variable, or its place when it has no name.
std::string NomeColuna(const CDadosPesquisa& d, int j)
{
    if (j >= 0 && static_cast<std::size_t>(j) < d.nomes.size() && !d.nomes[static_cast<std::size_t>(j)].empty())
        return "variável \"" + d.nomes[static_cast<std::size_t>(j)] + "\"";
    return "coluna " + std::to_string(j + 1);
}

CResultadoPesquisa Recusar(StatusPesquisa s, std::string msg)
{
    CResultadoPesquisa r;
    r.status = s;
    r.mensagem = std::move(msg);
    return r;
}

}  // namespace

CResultadoPesquisa PesquisarModelos(const CDadosPesquisa& d, const CConfigPesquisa& cfg,
                                    const FnProgresso& progresso, const FnRecalculo& recalculo)
{
    try {
        const int n = static_cast<int>(d.dados.rows()), h = static_cast<int>(d.dados.cols());
        if (cfg.modo != 1 && cfg.modo != 2)
            return Recusar(StatusPesquisa::EntradaInvalida, "Modo de cálculo não suportado.");
        if (h < 2 || n <= h)
            return Recusar(StatusPesquisa::EntradaInvalida, "Número de dados insuficiente !");
        if (cfg.nModelos < 1)
            return Recusar(StatusPesquisa::EntradaInvalida, "Número de modelos inválido.");
        if (d.fixos.size() != h || d.media.size() != h || d.minimo.size() != h || d.maximo.size() != h)
            return Recusar(StatusPesquisa::EntradaInvalida, "Dados incompletos.");
        // Values that are not numbers, or a dependent with no variation, leave every statistic of
        // every model undefined: nothing the walk could list would mean anything. The message
        // names the variable.
        for (int j = 0; j < h; ++j)
            if (!d.dados.col(j).allFinite())
                return Recusar(StatusPesquisa::EntradaInvalida,
                               "A amostra contém valores inválidos na " + NomeColuna(d, j) + ".");
        if ((d.dados.col(h - 1).array() == d.dados(0, h - 1)).all())
            return Recusar(StatusPesquisa::EntradaInvalida, "A variável dependente é constante.");

        CPreparacao prep;
        prep.h = h;
        prep.p = h - 1;
        for (int c = 1; c <= 7; ++c)
            if (Habilitado(cfg, c)) prep.habilitados.push_back(c);
        prep.k = static_cast<int>(prep.habilitados.size());
        if (prep.k == 0 || !cfg.codigos[1])
            return Recusar(StatusPesquisa::EntradaInvalida, "A transformação x deve estar habilitada.");
        prep.codigosLivres = {1};
        for (int c : prep.habilitados)
            if (c > 1) prep.codigosLivres.push_back(c);

        CContexto ctx{d, cfg, {}, {}};
        // Two-valued independents (a dummy, or a constant) and columns with values not
        // above 0 are searched at x only.
        ctx.dois.assign(h - 1, 0);
        prep.fixos.resize(h);
        for (int j = 0; j < h; ++j) {
            const int f = d.fixos(j);
            prep.fixos[j] = (f >= 1 && f <= 7) ? f : 0;
        }
        for (int j = 0; j + 1 < h; ++j) {
            bool dois = true;
            for (int r = 0; r < n && dois; ++r) {
                const double v = d.dados(r, j);
                dois = v == d.minimo(j) || v == d.maximo(j);
            }
            ctx.dois[j] = dois;
            if (dois) prep.fixos[j] = 1;
        }
        for (int j = 0; j < h; ++j)
            if (!(d.minimo(j) > 0)) prep.fixos[j] = 1;

        // Codes each column is fitted at: a combination is fitted only with every fixed column at
        // its own code. A code under which a free column leaves the range of the fit
        // (FaixaSomaQuadrados) is a transformation the data cannot take: the column is searched at
        // x only. At x, or at the code the user fixed, it must be in range, as the untransformed
        // dependent must under any code, for the estimate's figures of every model: otherwise the
        // search is refused, naming the variable and a transformation other than x.
        std::vector<std::vector<int>> usados(h);
        for (int j = 0; j < h; ++j)
            usados[j] = prep.fixos[j] ? std::vector<int>{prep.fixos[j]} : prep.codigosLivres;
        const auto foraDaFaixa = [&](int j, int c, Indefinicao motivo) {
            return Recusar(StatusPesquisa::EntradaInvalida,
                           std::string("A amostra contém valores ") +
                               (motivo == Indefinicao::PequenoDemais ? "pequenos" : "grandes") +
                               " demais para o cálculo na " + NomeColuna(d, j) +
                               (c == 1 ? "" : " com a transformação " + ParaUtf8(NomeTransformacao(c))) + ".");
        };
        // In the fit's order: the regressors, the dependent as fitted, then the untransformed one.
        for (bool forcado = true; forcado;) {
            ctx.tabela.Colunas(d.dados, usados);
            forcado = false;
            for (int j = 0; j < h; ++j)
                for (int c : usados[j]) {
                    const Indefinicao motivo = ctx.tabela.faixa[static_cast<std::size_t>(j) * 8 + c];
                    if (motivo == Indefinicao::Nenhuma) continue;
                    if (c == 1 || prep.fixos[j]) return foraDaFaixa(j, c, motivo);
                    prep.fixos[j] = 1;
                    usados[j] = {1};
                    forcado = true;
                    break;
                }
        }
        {
            const Eigen::VectorXd y = d.dados.col(h - 1);
            const Indefinicao motivo = FaixaSomaQuadrados((y.array() - MediaCorrigida(y)).matrix().stableNorm());
            if (motivo != Indefinicao::Nenhuma) return foraDaFaixa(h - 1, 1, motivo);
        }
        prep.inicio.resize(h);
        int nFixos = 0;
        for (int j = 0; j < h; ++j) {
            prep.inicio[j] = prep.fixos[j] ? prep.fixos[j] : 1;
            if (prep.fixos[j]) ++nFixos;
        }
        const double k = prep.k;
        if (cfg.modo == 1) {
            prep.total = std::pow(k, h);
            double ajustaveis = 1;
            for (int j = 0; j < h; ++j)
                if (!prep.fixos[j]) ajustaveis *= k;
            if (ajustaveis > kMaximoAjustes)
                return Recusar(StatusPesquisa::Excessiva,
                               "O número de combinações de transformações é grande demais para a "
                               "pesquisa de todas as regressões. Fixe transformações, desabilite "
                               "variáveis ou use o cálculo simplificado.");
        } else {
            prep.total = k + k * k * (h - nFixos - 1) - k * (h - nFixos - 2);
        }

        ctx.tabela.Produtos(d.dados, usados);

        CResultadoPesquisa res;
        res.total = prep.total;
        Caminhar(ctx, prep, progresso, recalculo, res);
        if (res.lista.empty() && res.status == StatusPesquisa::Concluida) {
            res.status = StatusPesquisa::SemModelo;
            res.mensagem = "Nenhum modelo pôde ser ajustado: as variáveis são linearmente dependentes.";
        }
        return res;
    } catch (...) {
        return Recusar(StatusPesquisa::Falha, "Cálculo indeterminado !");
    }
}
