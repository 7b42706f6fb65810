#include "model/fit/Linearizacao.h"

#include <cmath>
#include <limits>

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
    const double nReal = std::trunc(incremento / passo);
    // No step to make (increment below the step, zero, or of the other sign).
    if (!(nReal >= 1)) return res;
    const long long n = static_cast<long long>(std::min(nReal, 1e9));
    double s = inicio.descendo ? -passo : passo;
    auto quaseZero = [](double v) { return v >= -1e-10 && v <= 1e-10; };

    double p = inicio.p0;
    long long f = n;
    double melhor = r2Ref;
    while (true) {
        if (progresso) progresso(static_cast<int>(n - f + 1));
        p += s;
        if (quaseZero(p)) p += s;
        const double novo = ensaio(p);
        ++res.ensaios;
        const double anterior = melhor;
        melhor = novo;
        if (!res.invertida && f == n && novo < anterior) {
            s = -s;
            p = inicio.p0;
            melhor = anterior;
            res.invertida = true;
            continue;
        }
        if (novo < anterior) {
            p -= s;
            if (quaseZero(p)) p -= s;
            break;
        }
        if (--f == 0) break;
    }
    res.p = p;
    return res;
}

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
    if (!estimativa) return (e.SQTotal - e.SQResid) / e.SQTotal;
    const double media = yBruto.mean();
    const double sst = (yBruto.array() - media).square().sum();
    const double sse = e.ResiduosBrutos.squaredNorm();
    return (sst - sse) / sst;
}

CEstatisticasRL CEnsaioLinearizacao::Ajustar(double p)
{
    AplicarExpoente(p);
    return AjustarMQO(X, y, yBruto, [&](double v) { return inversa(v, p); });
}
