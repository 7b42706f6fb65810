/*
 * Changes the exponent of one variable step by step for as long as the model's determination does
 * not fall, then refits the model at the exponent kept. LinearizarVariavel loads a
 * CEnsaioLinearizacao with the transformed data and the raw values of the chosen variable, and
 * BuscarExpoente runs the trials through its Determinacao. The refit's statistics go back into the
 * selected model's column of the results, and its residuals into the data lines.
 */
#include "model/fit/Linearizacao.h"

#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/DurbinWatson.h"

#include <cmath>
#include <limits>

// Code 0 carries its own exponent, whose sign picks the direction away from zero: 0.3 starts
// upwards, -0.3 downwards.
CInicioLinearizacao InicioLinearizacao(int codigo, double expoente)
{
    switch (codigo) {
    case 0: return {expoente, expoente < 0};
    case 1: return {1.0, false};
    case 2: return {-1.0, true};
    case 3: return {0.2, true};
    case 4: return {2.0, false};
    case 5: return {0.5, true};
    case 6: return {-2.0, true};
    case 7: return {-0.5, true};
    default: return {1.0, true};
    }
}

CResultadoBusca BuscarExpoente(const CInicioLinearizacao& inicio, double incremento, double passo,
                               double r2Ref, const std::function<double(double)>& ensaio,
                               const std::function<void(int)>& progresso)
{
    CResultadoBusca res;
    res.p = inicio.p0;
    if (passo == 0) passo = 1;
    // A partial step is dropped: an increment of 1 with step 0.3 gives 3.33, so 3 steps.
    const double nReal = std::trunc(incremento / passo);
    // No step to make (increment below the step, zero, or of the other sign).
    if (!(nReal >= 1)) return res;
    // The cap keeps a huge or infinite quotient within the range of the conversion, and the
    // position told to progresso within an int.
    const long long n = static_cast<long long>(std::min(nReal, 1e9));
    double s = inicio.descendo ? -passo : passo;
    auto quaseZero = [](double v) { return v >= -1e-10 && v <= 1e-10; };

    double p = inicio.p0;
    long long f = n;
    double melhor = r2Ref;
    while (true) {
        // f counts the steps left, so the position starts at 1; it is told as 1 again after a
        // reversal, which uses up no step.
        if (progresso) progresso(static_cast<int>(n - f + 1));
        p += s;
        // Repeated steps reach 0 only to within rounding, hence the band. Exponent 0 would turn
        // the variable into a column of ones, so a second step jumps over it: 0.1 is followed by
        // -0.1.
        if (quaseZero(p)) p += s;
        const double novo = ensaio(p);
        ++res.ensaios;
        const double anterior = melhor;
        melhor = novo;
        // With p0 = 1, step 0.1 and a fall at 1.1, the search returns to 1 and tries 0.9 next,
        // still against the reference. Since f stays at n, it is the invertida flag that prevents
        // a second reversal.
        if (!res.invertida && f == n && novo < anterior) {
            s = -s;
            p = inicio.p0;
            melhor = anterior;
            res.invertida = true;
            continue;
        }
        // Any other fall ends the search one step back, on the exponent before the fall. The jump
        // over 0 is undone in the same way: a fall at -0.1 coming from 0.1 goes back to 0.1.
        if (novo < anterior) {
            p -= s;
            if (quaseZero(p)) p -= s;
            // Back at the start is exactly the start (0.2 + 0.1 - 0.1 is not 0.2 in
            // binary), so that the model is then left as it was.
            if (std::fabs(p - inicio.p0) < 0.5 * std::fabs(s)) p = inicio.p0;
            break;
        }
        if (--f == 0) break;
    }
    res.p = p;
    return res;
}

// Each trial starts from the raw values in g, so exponents do not compound from one trial to the
// next.
void CEnsaioLinearizacao::AplicarExpoente(double p)
{
    const Eigen::Index n = g.size();
    if (DependenteMarcada()) {
        for (Eigen::Index r = 0; r < n; ++r) y(r) = std::pow(g(r), p);
    } else {
        for (Eigen::Index r = 0; r < n; ++r) X(r, posicao) = std::pow(g(r), p);
    }
}

double CEnsaioLinearizacao::Determinacao(double p)
{
    const CEstatisticasRL e = Ajustar(p);
    if (e.Singular) return -std::numeric_limits<double>::infinity();
    // Both sums must come from the same scale: a ticked dependent changes the regression scale
    // with each trial, so each trial's residual sum is set against that trial's own total.
    if (!estimativa) return (e.SQTotal - e.SQResid) / e.SQTotal;
    return (e.SQTotalBruto - e.SQResidBruto) / e.SQTotalBruto;
}

CEstatisticasRL CEnsaioLinearizacao::Ajustar(double p)
{
    AplicarExpoente(p);
    // The back-transform receives p because, for a ticked dependent, it changes with every trial.
    return AjustarMQO(X, y, yBruto, [&](double v) { return inversa(v, p); });
}

Eigen::VectorXd VariacaoRelativa(const CEquacaoCentrada& equacao, const Eigen::VectorXd& b, const Eigen::VectorXd& media,
                                 const Eigen::VectorXd& minimo, const Eigen::VectorXd& maximo,
                                 const std::vector<char>& dois, const std::function<int(int)>& codigo,
                                 const std::function<double(int)>& expoente, int codigoDep, double expoenteDep)
{
    const Eigen::Index k = b.size();
    Eigen::VectorXd ponto(k), deslocado(k);
    for (Eigen::Index j = 0; j < k; ++j) {
        if (std::size_t(j) < dois.size() && dois[std::size_t(j)]) {
            // A two-valued variable moves from one value to the other.
            ponto(j) = minimo(j);
            deslocado(j) = maximo(j);
        } else {
            const int c = codigo(int(j));
            const double e = expoente(int(j));
            // The slope acts on the transformed scale, so both points are transformed before their
            // difference is taken. With mean 50 and values from 20 to 120, the variable moves from
            // 50 to 60.
            ponto(j) = TransformarValor(media(j), c, e);
            deslocado(j) = TransformarValor(media(j) + 0.1 * (maximo(j) - minimo(j)), c, e);
        }
    }
    const double linear = equacao(ponto);
    const double y0 = DestransformarValor(linear, codigoDep, expoenteDep);
    Eigen::VectorXd out(k);
    // Each variable moves alone from the same base point. An estimate going from 10 to 12 gives
    // 0.2.
    for (Eigen::Index j = 0; j < k; ++j) {
        const double yj = DestransformarValor(linear + b(j) * (deslocado(j) - ponto(j)), codigoDep, expoenteDep);
        out(j) = (yj - y0) / y0;
    }
    return out;
}

CResultadoLinearizacao LinearizarVariavel(CModelo& modelo, CDadosModelo& dados, int posicao,
                                          double incremento, double passo,
                                          const std::function<void(int, int)>& progresso)
{
    CResultadoLinearizacao res;
    CModeloResultados& r = modelo.Resultados;
    const int c = r.NeSelec, h = r.NvConsid, k = h - 1;
    if (posicao < 0 || posicao >= h || k < 1 || c < 0 || c >= r.Ne) {
        res.semVariavel = true;
        return res;
    }
    if (!dados.CalcularEstatisticasVariaveis()) {
        res.semVariavel = true;
        return res;
    }
    const int n = static_cast<int>(dados.Dados.rows());
    // Both lambdas read r at each call, so they return the new code and exponent once these are
    // stored.
    auto codigo = [&](int j) { return r.Transformacoes(j, c); };
    auto expoente = [&](int j) { return r.grau(j, c); };

    CEnsaioLinearizacao e;
    e.X.resize(n, k);
    // The chosen variable enters raw, as the trials overwrite its column. When posicao is k no
    // column matches and every independent is transformed.
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i)
            e.X(i, j) = j == posicao ? dados.Dados(i, j) : TransformarValor(dados.Dados(i, j), codigo(j), expoente(j));
    e.yBruto = dados.Dados.col(k);
    e.y.resize(n);
    for (int i = 0; i < n; ++i)
        e.y(i) = posicao == k ? e.yBruto(i) : TransformarValor(e.yBruto(i), codigo(k), expoente(k));
    e.g = dados.Dados.col(posicao);
    e.posicao = posicao;
    e.estimativa = modelo.OpcoesRL.SeleMod;
    // A ticked dependent is inverted under code 0 with the trial's exponent; otherwise the
    // dependent keeps its own code and exponent, and the trial's is ignored.
    if (posicao == k) {
        e.inversa = [](double v, double p) { return DestransformarValor(v, 0, p); };
    } else {
        const int cd = codigo(k);
        const double ed = expoente(k);
        e.inversa = [cd, ed](double v, double) { return DestransformarValor(v, cd, ed); };
    }

    // The start must be taken before the code is set to 0 below, as it depends on the old code.
    const CInicioLinearizacao inicio = InicioLinearizacao(codigo(posicao), expoente(posicao));
    res.p0 = inicio.p0;
    // The reference for the first trial is the present model's squared correlation under the same
    // criterion as the trials: 0.9 gives 0.81.
    const double correl = e.estimativa ? r.CorrelacaoEst(c, 0) : r.CorrelacaoReg(c, 0);
    const int codigoAntigo = codigo(posicao);
    r.Transformacoes(posicao, c) = 0;
    // Step 0 counts as 1 here as in BuscarExpoente; the two must agree, or the step count told to
    // progresso would not match the search.
    const double passos = passo == 0 ? incremento : incremento / passo;
    // An increment and step that make no whole step would leave the search at its start
    // exponent: refused before anything changes.
    if (!std::isfinite(passos) || passos < 1.0 || passos > 1e6) {
        r.Transformacoes(posicao, c) = codigoAntigo;
        res.semPasso = true;
        return res;
    }
    const int nPassos = static_cast<int>(passos);
    const CResultadoBusca busca = BuscarExpoente(
        inicio, incremento, passo, correl * correl, [&](double p) { return e.Determinacao(p); },
        [&](int pos) {
            if (progresso) progresso(pos, nPassos);
        });
    res.p = busca.p;
    // Exact comparison works because BuscarExpoente returns p0 itself when it comes back to the
    // start.
    if (busca.p == inicio.p0) {
        r.Transformacoes(posicao, c) = codigoAntigo;
        return res;
    }
    const double p = busca.p;
    // The last trial may be the one that was rejected, so this fit also sets X and y back to the
    // exponent kept; the equation and the ordering keys below read them.
    const CEstatisticasRL est = e.Ajustar(p);
    if (est.Singular) {
        r.Transformacoes(posicao, c) = codigoAntigo;
        res.singular = true;
        return res;
    }
    res.alterado = true;
    r.Transformacoes(posicao, c) = 0;
    r.grau(posicao, c) = p;
    const int gl = n - k - 1;
    // The loop includes k because the intercept follows the k slopes.
    for (int j = 0; j <= k; ++j) {
        r.b(j, c) = est.Coef(j);
        r.t(j, c) = est.t(j);
        r.stdt(j, c) = SignificanciaT(gl, est.t(j));
    }
    r.CorrelacaoReg(c, 0) = est.CorrelReg;
    r.CorrelacaoEst(c, 0) = est.CorrelEst;
    r.FCalculado(c, 0) = est.FCalc;
    r.SignificanciaModelo(c, 0) = est.SignifModelo;
    r.DesvioPadraoReg(c, 0) = est.DPReg;
    r.DesvioPadraoEst(c, 0) = est.DPEst;
    r.Outliers(c) = est.NOutliers;
    for (int b = 0; b < 3; ++b) r.Normalidade(b, c) = est.Faixas[b];
    // The sums of squares and relative changes of the refit, so that the variance analysis and
    // the "Relac." column agree with the new F and coefficients.
    if (c < r.SQResiduos.rows()) r.SQResiduos(c, 0) = est.SQResid;
    if (c < r.SQTotal.rows()) r.SQTotal(c, 0) = est.SQTotal;
    if (c < r.crescEst.cols()) {
        std::vector<char> dois(std::size_t(k), 0);
        for (int j = 0; j < k; ++j) {
            const auto col = dados.Dados.col(j);
            const double mn = col.minCoeff(), mx = col.maxCoeff();
            // Exact equality is enough, since mn and mx are values of the column itself.
            dois[std::size_t(j)] = ((col.array() == mn) || (col.array() == mx)).all();
        }
        CEquacaoCentrada equacao;
        equacao.Preparar(e.X, e.y, est.Coef.head(k), est.Coef(k));
        const Eigen::VectorXd variacao = VariacaoRelativa(
            equacao, est.Coef.head(k), dados.Dados.leftCols(k).colwise().mean().transpose(),
            dados.Dados.leftCols(k).colwise().minCoeff().transpose(),
            dados.Dados.leftCols(k).colwise().maxCoeff().transpose(), dois, [&](int j) { return codigo(j); },
            [&](int j) { return expoente(j); }, codigo(k), expoente(k));
        for (int j = 0; j < k && j < r.crescEst.rows(); ++j) r.crescEst(j, c) = variacao(j);
    }

    int obs = 0;
    for (const auto& l : dados.Linhas) {
        // Residuals are matched to lines by count: obs advances only on a line that is present and
        // not excluded, and the bound keeps it within the n fitted rows.
        if (!l || l->Excluida || obs >= n) continue;
        if (l->ValoresPorModelo.size() <= c) {
            const Eigen::Index antes = l->ValoresPorModelo.size();
            // Entries added by conservativeResize are uninitialised, so they are zeroed: growing
            // from 2 entries to 5 clears the last 3.
            l->ValoresPorModelo.conservativeResize(c + 1);
            l->ValoresPorModelo.tail(c + 1 - antes).setZero();
        }
        l->ValoresPorModelo(c) = est.ResiduosBrutos(obs++);
    }

    // The Durbin-Watson statistic of the last ordering, when this model has one. The row of that
    // ordering tells: another row may still hold a value carried from before the search.
    const int o = r.Metodo;
    if (r.SeleMod && o >= 0 && o <= k && o < r.DW.rows() && c < r.DW.cols() && r.DW(o, c) != -1) {
        // Column o of e.X already carries the new exponent when o is the chosen variable, so a
        // negative power that reverses the order of its values is taken into account.
        Eigen::VectorXd chaves = o == k ? est.Ajustados : Eigen::VectorXd(e.X.col(o));
        r.DW(o, c) = EstatisticaDurbinWatson(est.Residuos.data(), chaves.data(), n);
    }
    return res;
}
