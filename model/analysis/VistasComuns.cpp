/*
 * Turns a calculated model and its data into what a view can show: an ordered list of variables, a
 * matrix of their values, and texts for names and forms. VariaveisConsideradas gives the order,
 * and the two matrix functions keep it as their column order, both using one row filter so that
 * their rows match.
 */
#include "VistasComuns.h"

#include "framework/ChildFrame.h"
#include "framework/View.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroView.h"

#include <QPointer>
#include <QTimer>

namespace analysis {

// With 4 enabled variables and VarDep 1 the result is 0, 2, 3, 1. A disabled dependent is left
// out, so the last entry is then an independent.
std::vector<int> VariaveisConsideradas(const CModelo& modelo)
{
    const CModeloResultados& r = modelo.Resultados;
    const int dep = r.VarDep >= 0 && r.VarDep < r.Nv ? r.VarDep : r.Nv - 1;
    std::vector<int> vars;
    for (int v = 0; v < r.Nv; ++v)
        if (v != dep && modelo.IsEnabled(v))
            vars.push_back(v);
    if (dep >= 0 && modelo.IsEnabled(dep))
        vars.push_back(dep);
    return vars;
}

namespace {

// Considered rows x the variables, column c holding valor(row index, variaveis[c]).
template <class Valor>
Eigen::MatrixXd considerados(const CDadosModelo& dados, const std::vector<int>& variaveis, Valor valor)
{
    // Counts first because the matrix is sized once; both loops must skip the same rows.
    int n = 0;
    for (const auto& l : dados.Linhas)
        if (l && !l->Excluida)
            ++n;
    Eigen::MatrixXd x(n, Eigen::Index(variaveis.size()));
    int r = 0;
    for (size_t i = 0; i < dados.Linhas.size(); ++i) {
        const CLinhaDados* l = dados.Linhas[i].get();
        if (!l || l->Excluida)
            continue;
        for (size_t c = 0; c < variaveis.size(); ++c)
            x(r, Eigen::Index(c)) = valor(*l, int(i), variaveis[c]);
        ++r;
    }
    return x;
}

}  // namespace

Eigen::MatrixXd DadosTransformados(const CModelo& modelo, const CDadosModelo& dados, const std::vector<int>& variaveis)
{
    return considerados(dados, variaveis, [&](const CLinhaDados&, int linha, int v) {
        return ValorTransformado(&modelo, &dados, v, linha);
    });
}

Eigen::MatrixXd DadosBrutos(const CModelo& modelo, const CDadosModelo& dados, const std::vector<int>& variaveis)
{
    return considerados(dados, variaveis, [&](const CLinhaDados& l, int, int v) {
        // Valores is indexed by numeric variable, not by variable; a value that is missing reads
        // as 0.
        const int k = modelo.VarToNumericIndex(v);
        return k >= 0 && k < l.Valores.size() ? l.Valores[k] : 0.0;
    });
}

QString FormaVariavel(const CModelo& modelo, int variavel, bool dependente)
{
    const CModeloResultados& r = modelo.Resultados;
    // The result matrices have rows for enabled variables only, so the variable index must be
    // converted first.
    const int e = modelo.VarToEnabledIndex(variavel);
    const int m = r.NeSelec;
    int codigo = 1;
    double grau = 1.0;
    if (e >= 0 && m >= 0 && e < r.Transformacoes.rows() && m < r.Transformacoes.cols())
        codigo = r.Transformacoes(e, m);
    if (e >= 0 && m >= 0 && e < r.grau.rows() && m < r.grau.cols())
        grau = r.grau(e, m);
    return LegendaTransformacao(codigo, grau, dependente);
}

QString NomeVariavel(const CModelo& modelo, int variavel)
{
    if (variavel < 0 || size_t(variavel) >= modelo.Variaveis.Nome.size())
        return QString();
    return QString::fromStdWString(modelo.Variaveis.Nome[size_t(variavel)]);
}

void FecharQuadro(fw::View* view)
{
    if (!view)
        return;
    // The frame may be destroyed before the timer fires; the QPointer then turns null, and the
    // callback tests it again.
    QPointer<fw::ChildFrame> quadro = view->GetParentFrame();
    if (!quadro)
        return;
    // Closing inside the notice would delete the view under its caller.
    QTimer::singleShot(0, quadro.data(), [quadro] {
        if (quadro && !quadro->isClosing())
            quadro->Close();
    });
}

}  // namespace analysis
