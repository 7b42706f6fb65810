/*
 * Ranks the models kept by the search and copies them between records and the results block. The
 * two copying functions mirror each other, so a field added to one needs its counterpart in the
 * other. In the block a model is a column of the per-variable matrices but a row of the
 * single-column statistics. The key, m_nId and m_nOrdem are copied in neither direction.
 */
#include "libs/regression/ModeloPesquisado.h"

#include "model/Modelo.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Testing `a` first makes two non-finite keys equivalent, which sorting needs, since a plain
// comparison with NaN is false both ways. Keys 0.7, NaN and 0.9 rank as 0.9, 0.7, NaN.
bool CompararModelosPesquisados(const CModeloPesquisado& a, const CModeloPesquisado& b)
{
    const bool fa = std::isfinite(a.m_dChave), fb = std::isfinite(b.m_dChave);
    if (!fa) return false;
    if (!fb) return true;
    return a.m_dChave > b.m_dChave;
}

// Asks the comparison both ways; when neither record wins, the walk position decides. Two records
// with key 0.8 at positions 12 and 5 put 5 first, and so do two with NaN keys. Distinct positions
// are what makes the order total.
bool PrecedeModelo(const CModeloPesquisado& a, const CModeloPesquisado& b)
{
    if (CompararModelosPesquisados(a, b)) return true;
    if (CompararModelosPesquisados(b, a)) return false;
    return a.m_nOrdem < b.m_nOrdem;
}

namespace {

// Gives 0 beyond the last row or column, so matrices that the block leaves unsized or shorter than
// h can be read. Negative indices are not caught.
double Ler(const Eigen::MatrixXd& m, int linha, int coluna)
{
    return (linha < m.rows() && coluna < m.cols()) ? m(linha, coluna) : 0.0;
}

// Per-variable matrices keep at least NvNum rows, as the records of the model do;
// rows from h on stay 0.
void Zerar(Eigen::MatrixXd& m, int linhas, int colunas) { m.setZero(linhas, colunas); }

}  // namespace

// The list entry must already hold a record, as it is dereferenced and not created here. With Ne =
// 3, columns 0 to 2 are copied and any other leaves the record unchanged.
void PreencherModeloPesquisado(ListaModelos& lista, int indice, const CModeloResultados& r, int coluna)
{
    if (indice < 0 || indice >= static_cast<int>(lista.size()))
        throw std::out_of_range("PreencherModeloPesquisado");
    if (r.Ne < 0 || coluna >= r.Ne || coluna < 0) return;
    CModeloPesquisado& m = *lista[indice];
    const int h = r.NvConsid;
    m.m_vCodigos.resize(h);
    m.m_vT.resize(h);
    m.m_vCoeficientes.resize(h);
    m.m_vSignificancia.resize(h);
    m.m_vExpoentes.resize(h);
    m.m_vDW.resize(h, 1);
    for (int j = 0; j < h; ++j) {
        m.m_vCodigos(j) = (j < r.Transformacoes.rows() && coluna < r.Transformacoes.cols())
                              ? r.Transformacoes(j, coluna)
                              : 0;
        m.m_vT(j) = Ler(r.t, j, coluna);
        m.m_vCoeficientes(j) = Ler(r.b, j, coluna);
        m.m_vSignificancia(j) = Ler(r.stdt, j, coluna);
        m.m_vExpoentes(j) = Ler(r.grau, j, coluna);
        m.m_vDW(j, 0) = Ler(r.DW, j, coluna);
    }
    // These two hold one value fewer than the variables: 3 when h is 4. The max keeps the size at
    // 0 instead of -1 when h is 0.
    m.m_vSegundoBloco.resize(std::max(h - 1, 0));
    m.m_vVariacao.resize(std::max(h - 1, 0), 1);
    for (int j = 0; j + 1 < h; ++j) {
        m.m_vSegundoBloco(j) = Ler(r.crescReg, j, coluna);
        m.m_vVariacao(j, 0) = Ler(r.crescEst, j, coluna);
    }
    m.m_vFaixas.resize(3, 1);
    for (int k = 0; k < 3; ++k) m.m_vFaixas(k, 0) = Ler(r.Normalidade, k, coluna);
    m.m_nOutliers = coluna < r.Outliers.size() ? r.Outliers(coluna) : 0;
    // Statistics have the model as the row: model 2 has its SQTotal at (2, 0) but its coefficients
    // at b(j, 2).
    auto est = [&](const Eigen::MatrixXd& v) { return Ler(v, coluna, 0); };
    m.m_dSQResid = est(r.SQResiduos);
    m.m_dSQTotal = est(r.SQTotal);
    m.m_dS1 = est(r.ReservaM1);
    m.m_dS2 = est(r.ReservaM2);
    m.m_dFCalc = est(r.FCalculado);
    m.m_dCorrelReg = est(r.CorrelacaoReg);
    m.m_dS3 = est(r.ReservaM3);
    m.m_dS4 = est(r.ReservaM4);
    m.m_dS5 = est(r.ReservaM5);
    m.m_dS6 = est(r.ReservaM6);
    m.m_dS7 = est(r.ReservaM7);
    m.m_dS8 = est(r.ReservaM8);
    m.m_dCorrelEst = est(r.CorrelacaoEst);
    m.m_dS9 = est(r.ReservaM9);
    m.m_dDPReg = est(r.DesvioPadraoReg);
    m.m_dDPEst = est(r.DesvioPadraoEst);
    m.m_dSignifModelo = est(r.SignificanciaModelo);
}

// An empty list returns before anything is reset, so the block keeps its old models. The first
// record sets h for the whole list, so the others must have vectors of that same length.
void GravarModelosPesquisados(CModeloResultados& r, const ListaModelos& lista)
{
    const int m = static_cast<int>(lista.size());
    if (m == 0) return;
    const int h = static_cast<int>(lista.front()->m_vCodigos.size());
    // With h = 4 and NvNum = 6 the matrices get six rows, and rows 4 and 5 stay 0.
    const int linhas = std::max(h, r.NvNum);
    r.NeSelec = 0;
    r.Ne = m;
    // Left at -1 for the caller to fill in afterwards, as CCalculoRL::Executar does for VarDep.
    r.VarDep = -1;
    r.Metodo = -1;
    // setZero also resizes. Everything must have its final size before the loop below, because
    // writing an element does not grow an Eigen matrix.
    for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k) r.Estatistica(k)->setZero(m, 1);
    r.Outliers.setZero(m);
    r.Normalidade.setZero(3, m);
    r.Transformacoes.setZero(linhas, m);
    for (Eigen::MatrixXd* x : {&r.b, &r.stdt, &r.t, &r.grau, &r.crescReg, &r.crescEst, &r.DW})
        Zerar(*x, linhas, m);
    for (int i = 0; i < m; ++i) {
        const CModeloPesquisado& p = *lista[i];
        r.SQResiduos(i, 0) = p.m_dSQResid;
        r.SQTotal(i, 0) = p.m_dSQTotal;
        r.ReservaM1(i, 0) = p.m_dS1;
        r.ReservaM2(i, 0) = p.m_dS2;
        r.FCalculado(i, 0) = p.m_dFCalc;
        r.CorrelacaoReg(i, 0) = p.m_dCorrelReg;
        r.ReservaM3(i, 0) = p.m_dS3;
        r.ReservaM4(i, 0) = p.m_dS4;
        r.ReservaM5(i, 0) = p.m_dS5;
        r.ReservaM6(i, 0) = p.m_dS6;
        r.ReservaM7(i, 0) = p.m_dS7;
        r.ReservaM8(i, 0) = p.m_dS8;
        r.CorrelacaoEst(i, 0) = p.m_dCorrelEst;
        r.ReservaM9(i, 0) = p.m_dS9;
        r.DesvioPadraoReg(i, 0) = p.m_dDPReg;
        r.DesvioPadraoEst(i, 0) = p.m_dDPEst;
        r.SignificanciaModelo(i, 0) = p.m_dSignifModelo;
        r.Outliers(i) = p.m_nOutliers;
        for (int k = 0; k < 3; ++k) r.Normalidade(k, i) = p.m_vFaixas(k, 0);
        for (int j = 0; j < h; ++j) {
            r.Transformacoes(j, i) = p.m_vCodigos(j);
            r.b(j, i) = p.m_vCoeficientes(j);
            r.stdt(j, i) = p.m_vSignificancia(j);
            r.t(j, i) = p.m_vT(j);
            r.grau(j, i) = p.m_vExpoentes(j);
            r.DW(j, i) = p.m_vDW(j, 0);
        }
        // Row h - 1 of crescReg and crescEst is not written and keeps the 0 set above.
        for (int j = 0; j + 1 < h; ++j) {
            r.crescReg(j, i) = p.m_vSegundoBloco(j);
            r.crescEst(j, i) = p.m_vVariacao(j, 0);
        }
    }
}
