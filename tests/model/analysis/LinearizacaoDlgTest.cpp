// The linearisation dialog over models the real search found: the single tick, the texts of the
// model shown, and "Ajustar" storing a refit whose sums of squares and relative changes agree with
// its F and coefficients.
#include "AnalysisFixture.h"

#include "model/analysis/Resultados.h"
#include "model/analysis/ResultadosLinear.h"
#include "model/analysis/TextosAjuste.h"
#include "model/Transformacoes.h"
#include "model/fit/DurbinWatson.h"
#include "model/fit/Linearizacao.h"
#include "widgets/PropertyGrid.h"

#include <QLocale>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cmath>

namespace {

using namespace modeltest;

class ModelFitLinearizacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        analysis::RegistrarTextosAjuste();
        montarModelo(m, d);
        ASSERT_NE(busca.calcula, nullptr) << dlerror();
        ASSERT_TRUE(busca.calcula(&m, &d, nullptr, nullptr));
        d.Modelo = &m;
        ASSERT_TRUE(d.CalcularEstatisticasVariaveis());
    }
    // The column of the model with these transformation codes (area, rooms, price).
    int coluna(int a, int q, int p) const
    {
        const Eigen::MatrixXi& t = m.Resultados.Transformacoes;
        for (int i = 0; i < m.Resultados.Ne; ++i)
            if (t(0, i) == a && t(1, i) == q && t(2, i) == p)
                return i;
        return -1;
    }
    // The relative changes of model c as the linearisation computes them: its equation over the
    // sample transformed by its codes.
    Eigen::VectorXd variacao(int c) const
    {
        const CModeloResultados& r = m.Resultados;
        Eigen::MatrixXd t = d.Dados;
        for (int j = 0; j < 3; ++j)
            for (Eigen::Index i = 0; i < t.rows(); ++i)
                t(i, j) = TransformarValor(t(i, j), r.Transformacoes(j, c), r.grau(j, c));
        CEquacaoCentrada equacao;
        equacao.Preparar(t.leftCols(2), t.col(2), r.b.col(c).head(2), r.b(2, c));
        std::vector<char> dois(2);
        for (int j = 0; j < 2; ++j)
            dois[size_t(j)] = ((d.Dados.col(j).array() == d.Minimo(j)) || (d.Dados.col(j).array() == d.Maximo(j))).all();
        return VariacaoRelativa(equacao, r.b.col(c).head(2), d.Media.head(2), d.Minimo.head(2), d.Maximo.head(2), dois,
                                [&](int j) { return r.Transformacoes(j, c); }, [&](int j) { return r.grau(j, c); },
                                r.Transformacoes(2, c), r.grau(2, c));
    }

    analysistest::BibliotecaBusca busca;
    CModelo m;
    CDadosModelo d;
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitLinearizacao, RelativeChangeMatchesTheSearchLibrary)
{
    // The search computes the relative changes on its own; ours must agree on every model kept.
    const CModeloResultados& r = m.Resultados;
    ASSERT_EQ(r.NvConsid, 3);
    for (int c = 0; c < r.Ne; ++c) {
        const Eigen::VectorXd v = variacao(c);
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(v(j), r.crescEst(j, c), 1e-9 * (1 + std::fabs(r.crescEst(j, c)))) << c << " " << j;
    }
}

TEST_F(ModelFitLinearizacao, AjustarStoresAConsistentRefit)
{
    CModeloResultados& r = m.Resultados;
    const int c = coluna(1, 1, 1);
    ASSERT_GE(c, 0);
    r.NeSelec = c;
    const Eigen::VectorXd antes = r.crescEst.col(c).head(2);
    const double sqAntes = r.SQResiduos(c, 0);

    CResultadosLinear dlg(m, d);
    dlg.Create();
    QTreeWidget* lista = dlg.Variaveis();
    ASSERT_EQ(lista->topLevelItemCount(), 3);  // the text variable has no row
    EXPECT_EQ(lista->topLevelItem(2)->text(0), QStringLiteral("Preço"));
    EXPECT_EQ(lista->topLevelItem(0)->text(1), QStringLiteral("x"));
    EXPECT_TRUE(lista->topLevelItem(2)->text(3).isEmpty());
    EXPECT_EQ(dlg.m_strIncremento, QStringLiteral("1,00"));
    EXPECT_EQ(dlg.m_strPasso, QStringLiteral("0,10"));

    lista->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dlg.OnAjustar();
    EXPECT_TRUE(caixas.calls().empty());
    ASSERT_EQ(r.Transformacoes(0, c), 0);
    const double p = r.grau(0, c);
    EXPECT_NE(p, 1.0);
    quoraltest::screenshot(&dlg, QStringLiteral("ResultadosLinear"));

    // The variance analysis reads these sums beside the new F and correlation.
    const double sqr = r.SQResiduos(c, 0), sqt = r.SQTotal(c, 0);
    const int n = r.NdConsid, k = 2;
    EXPECT_LT(sqr, sqAntes);
    EXPECT_NEAR(r.FCalculado(c, 0), ((sqt - sqr) / k) / (sqr / (n - k - 1)), 1e-9 * r.FCalculado(c, 0));
    EXPECT_NEAR(r.CorrelacaoReg(c, 0) * r.CorrelacaoReg(c, 0), 1 - sqr / sqt, 1e-12);
    // "Relac." follows the new coefficients, as the search would compute them.
    const Eigen::VectorXd depois = variacao(c);
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(r.crescEst(j, c), depois(j), 1e-12);
    EXPECT_NE(r.crescEst(0, c), antes(0));
    EXPECT_EQ(lista->topLevelItem(0)->text(1), QString::asprintf("x^%3.2f", p).replace(u'.', u','));
    EXPECT_EQ(lista->topLevelItem(0)->text(2), QString::asprintf("%5.2f", 100 * r.crescEst(0, c)).trimmed().replace(u'.', u','));
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Fisher")),
              QLocale(QLocale::Portuguese, QLocale::Brazil).toString(r.FCalculado(c, 0), 'f', 2));
}

// The estimate's figures of a model whose fitted value left the inverse's domain (stored as no
// number) are blank with the reason, never "Erro"; a determination keeps its correlation's sign.
TEST_F(ModelFitLinearizacao, EstimateFiguresWithoutValueSayWhyAndKeepTheirSign)
{
    CModeloResultados& r = m.Resultados;
    r.NeSelec = 0;
    r.CorrelacaoEst(0, 0) = std::nan("");
    r.DesvioPadraoEst(0, 0) = std::nan("");
    const QString motivo = QString::fromUtf8(TextoIndefinicao(Indefinicao::ForaDoDominio));
    {
        CResultadosLinear dlg(m, d);
        dlg.Create();
        for (const auto& [categoria, item] : {std::pair{"Coef. Estimativa", "Correlação"}, {"Coef. Estimativa", "Determinação"},
                                              {"Resultados", "DP Estimativa"}}) {
            SCOPED_TRACE(item);
            EXPECT_TRUE(dlg.Valor(QString::fromUtf8(categoria), QString::fromUtf8(item)).isEmpty());
        }
        EXPECT_FALSE(dlg.Valor(QStringLiteral("Coef. Regressão"), QStringLiteral("Correlação")).isEmpty());
        bool nota = false;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            nota = nota || (l->isVisibleTo(&dlg) && l->text() == QStringLiteral("Em branco: ") + motivo);
        EXPECT_TRUE(nota);
    }
    r.CorrelacaoEst(0, 0) = -0.4394;
    CResultadosLinear dlg(m, d);
    dlg.Create();
    EXPECT_EQ(dlg.Valor(QStringLiteral("Coef. Estimativa"), QStringLiteral("Determinação")), QStringLiteral("-0,1930724"));
}

TEST_F(ModelFitLinearizacao, DurbinWatsonOfTheOrderingComputedAsTheListShowsIt)
{
    CModeloResultados& r = m.Resultados;
    const int c = coluna(1, 1, 1);
    ASSERT_GE(c, 0);
    r.NeSelec = c;
    // A d by the fitted values carried from before the search, then the residuals ordered by area.
    r.DW.setConstant(r.NvConsid, r.Ne, -1.0);
    r.DW.row(r.NvConsid - 1).setConstant(0.5);
    CalcularDurbinWatson(&m, &d, 0);
    const double antes = r.DW(0, c);
    ASSERT_TRUE(std::isfinite(antes));
    const QString dAntes = QString::asprintf("%-9.2f", antes).trimmed().replace(u'.', u',');

    CResultados resultados(m, d);
    resultados.Create();
    resultados.MostrarModelo(c);
    CResultadosLinear dlg(m, d);
    dlg.Create();
    const QString veredito = dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson"));
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")), dAntes);
    EXPECT_FALSE(veredito.isEmpty());
    // The same d and verdict as the found-models list.
    EXPECT_EQ(resultados.Texto(6211), dAntes + QLatin1Char('\n') + veredito);

    // A refit recomputes the d of that ordering, and the dialog shows the new one.
    dlg.Variaveis()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dlg.OnAjustar();
    ASSERT_EQ(r.Transformacoes(0, c), 0);
    EXPECT_NE(r.DW(0, c), antes);
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")),
              QString::asprintf("%-9.2f", r.DW(0, c)).trimmed().replace(u'.', u','));
    EXPECT_EQ(r.DW(r.NvConsid - 1, c), 0.5);
}

TEST_F(ModelFitLinearizacao, OneTickAtATimeAndRefusals)
{
    CModeloResultados& r = m.Resultados;
    r.NeSelec = 0;
    CResultadosLinear dlg(m, d);
    dlg.Create();
    QTreeWidget* lista = dlg.Variaveis();

    // Nothing ticked: the message, and the model untouched.
    const Eigen::MatrixXd b = r.b;
    dlg.OnAjustar();
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_EQ(caixas.calls()[0].text, QStringLiteral("Selecione a variável a ser ajustada!"));

    lista->topLevelItem(0)->setCheckState(0, Qt::Checked);
    lista->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(lista->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg.VariavelMarcada(), 1);
    // Unticking by hand keeps the remembered row; ticking it again is no change.
    lista->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    lista->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg.VariavelMarcada(), 1);

    // An increment below the step makes no step: refused before anything changes.
    const int codigo = r.Transformacoes(1, 0);
    static_cast<QLineEdit*>(dlg.GetDlgItem(6358))->setText(QStringLiteral("0,05"));
    caixas.clear();
    dlg.OnAjustar();
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_TRUE(caixas.calls()[0].text.contains(QStringLiteral("passo")));
    EXPECT_EQ(r.Transformacoes(1, 0), codigo);
    EXPECT_EQ(r.b, b);
}

TEST_F(ModelFitLinearizacao, TextsOfTheModelShown)
{
    CModeloResultados& r = m.Resultados;
    r.NeSelec = 1;
    r.NdConsid = 40;
    r.Outliers[1] = 4;
    r.Normalidade.col(1) << 68, 90, 95;
    r.Transformacoes(0, 1) = 0;
    r.grau(0, 1) = 0.35;
    r.DW(2, 1) = -1;
    CResultadosLinear dlg(m, d);
    dlg.Create();
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Outliers")), QStringLiteral("4   (10,00%)"));
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Dist. Residuos")),
              QStringLiteral("068 - 090 - 095"));
    EXPECT_EQ(dlg.Variaveis()->topLevelItem(0)->text(1), QStringLiteral("x^0,35"));
    // No Durbin-Watson for this model: both items keep their empty texts.
    EXPECT_TRUE(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")).isEmpty());
    EXPECT_TRUE(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson")).isEmpty());
    const double creg = r.CorrelacaoReg(1, 0);
    EXPECT_EQ(dlg.Valor(QStringLiteral("Coef. Regressão"), QStringLiteral("Determinação")),
              QString::asprintf("%8.7G", creg * creg).trimmed().replace(u'.', u','));
}

}  // namespace

namespace {

TEST_F(ModelFitLinearizacao, FoundModelsOpenItOnTheBrowsedModel)
{
    CModeloResultados& r = m.Resultados;
    const int c = coluna(1, 1, 1);
    ASSERT_GE(c, 0);
    r.NeSelec = c;
    CResultados resultados(m, d);
    resultados.Create();
    int aberto = -1;
    fw::ModalDialogHook gancho([&](QDialog* janela) {
        auto* dlg = qobject_cast<CResultadosLinear*>(janela);
        ASSERT_NE(dlg, nullptr);
        aberto = m.Resultados.NeSelec;
        dlg->Variaveis()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dlg->OnAjustar();
        dlg->accept();
    });
    resultados.OnLinearizar();
    ASSERT_EQ(gancho.count(), 1);
    EXPECT_EQ(aberto, c);
    // The list shows the refitted model again, its new exponent in the coefficients.
    EXPECT_EQ(resultados.ModeloMostrado(), c);
    EXPECT_TRUE(resultados.Coeficientes()->topLevelItem(0)->text(1).startsWith(QStringLiteral("x^")));
}

}  // namespace

namespace {

TEST_F(ModelFitLinearizacao, LinearisedWithOkTheListReturnsToModelOrderWithTheModelSelected)
{
    CResultados resultados(m, d);
    resultados.Create();
    // Ranked by F, the model browsed is one that the ranking moved.
    static_cast<QRadioButton*>(resultados.GetDlgItem(6251))->click();
    const std::vector<LinhaResultado> ranking = resultados.Linhas();
    int posicao = -1;
    for (size_t i = 0; i < ranking.size() && posicao < 0; ++i)
        if (ranking[i].Modelo != int(i))
            posicao = int(i);
    ASSERT_GE(posicao, 0) << "the ranking by F kept the search's order";
    const int escolhido = ranking[size_t(posicao)].Modelo;
    auto* combo = static_cast<QComboBox*>(resultados.GetDlgItem(6204));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(posicao);
    resultados.MostrarModelo(escolhido);

    fw::ModalDialogHook gancho([](QDialog* janela) { janela->accept(); });
    resultados.OnLinearizar();
    ASSERT_EQ(gancho.count(), 1);
    for (size_t i = 0; i < resultados.Linhas().size(); ++i)
        EXPECT_EQ(resultados.Linhas()[i].Modelo, int(i));
    EXPECT_EQ(combo->currentIndex(), escolhido);
    EXPECT_EQ(resultados.ModeloMostrado(), escolhido);
    quoraltest::screenshot(&resultados, QStringLiteral("Resultados_linearizado"));
    // "Aplicar" applies the model the combo shows.
    resultados.OnOK();
    EXPECT_EQ(m.Resultados.NeSelec, escolhido);
}

}  // namespace
