/*
 * Refits the coefficients of a linear model by iterative least squares, with the errors measured
 * in the units of the untransformed dependent. The independents are transformed once; each
 * evaluation of the model then forms the linear value from the trial coefficients and
 * back-transforms it for cf::fit. Input is refused through the same status codes that the fit
 * itself returns, and out is filled only when that status is not negative.
 */
#include "model/fit/Curvena.h"

#include "model/Transformacoes.h"
#include "platform/curvefit/CurveFit.h"

double ExpoenteCurvena(int codigo)
{
    switch (codigo) {
    case 2: return -1.0;
    case 3: return 0.2;
    case 4: return 2.0;
    case 5: return 0.5;
    case 6: return -2.0;
    case 7: return -0.5;
    default: return 1.0;
    }
}

int fnCurvena(const Eigen::VectorXd& y, const Eigen::MatrixXd& X, const Eigen::VectorXd& inicio,
              const Eigen::VectorXd& inferior, const Eigen::VectorXd& superior, const Eigen::VectorXi& codigos,
              const Eigen::VectorXd& expoentes, Eigen::VectorXd& Opcoes, int Iteracoes, Eigen::VectorXd& out,
              const std::function<bool(int)>& progresso)
{
    out.resize(0);
    const Eigen::Index k = X.cols(), n = X.rows();
    if (y.size() != n || n < 1 || inicio.size() != k + 1 || codigos.size() != k + 1 || expoentes.size() != k + 1)
        return static_cast<int>(cf::Status::BadShape);
    if (!X.allFinite() || !expoentes.allFinite())
        return static_cast<int>(cf::Status::NotFinite);

    // The transformed independents stay fixed during the fit.
    Eigen::MatrixXd T(n, k);
    for (Eigen::Index j = 0; j < k; ++j)
        for (Eigen::Index i = 0; i < n; ++i)
            T(i, j) = TransformarValor(X(i, j), codigos[j], expoentes[j]);
    // Finite X and exponents do not ensure finite transformed values, so the result gets its own
    // test.
    if (!T.allFinite())
        return static_cast<int>(cf::Status::NotFinite);
    const int codDep = codigos[k];
    const double expDep = expoentes[k];
    const cf::ModelFunction modelo = [&](const Eigen::VectorXd& b, Eigen::VectorXd& f) {
        f = T * b.head(k);
        f.array() += b[k];
        for (Eigen::Index i = 0; i < n; ++i)
            f[i] = DestransformarValor(f[i], codDep, expDep);
        return true;
    };

    // The size test comes first, so Opcoes may be shorter than five entries; a NaN entry also
    // fails the comparison and takes the default.
    auto opcao = [&](Eigen::Index i, double padrao) {
        return (i < Opcoes.size() && Opcoes[i] > 0) ? Opcoes[i] : padrao;
    };
    cf::Options o;
    o.relativeDecrease = opcao(0, 1e-3);
    o.gradient = opcao(1, 1e-10);
    o.step = opcao(2, 1e-10);
    o.sse = opcao(3, 0.0);
    o.jacobianStep = opcao(4, 1e-7);
    o.maxIterations = Iteracoes;
    if (progresso)
        o.progress = [&progresso](int iteracoes, double) { return progresso(iteracoes); };
    const cf::Result r = cf::fit(modelo, y, inicio, inferior, superior, o);
    const int status = static_cast<int>(r.status);
    if (status < 0)
        return status;
    // With k = 2 out has 3 + 9 = 12 entries, the figures starting at index 3. A figure added to
    // the list below needs kInfoCurvena raised with it.
    out.resize(k + 1 + kInfoCurvena);
    out.head(k + 1) = r.parameters;
    out.tail(kInfoCurvena) << r.initialNorm, r.finalNorm, r.gradientNorm, r.stepNorm, r.damping, r.iterations,
        status, r.functionEvaluations, r.jacobianEvaluations;
    return status;
}
