// Leverages and Cook's distances against statsmodels, a design with dependent columns refused,
// and the Cook view on the calculated model.
#include "ViewsFixture.h"

#include "support/AmostraEscalas.h"

#include "model/data/OperarVarDlg.h"
#include "model/views/CopyVectorValues.h"
#include "model/views/DCookView.h"
#include "model/fit/Alavancagem.h"

#include "framework/MessageBox.h"

using namespace viewstest;
using modeltest::kArea;
using modeltest::kPreco;
using modeltest::kQuartos;

namespace {

// statsmodels 0.13.5, OLSInfluence(OLS(log(price), [1, log(area), rooms]).fit()) on the twelve
// sales: hat_matrix_diag and cooks_distance[0].
const double kAlavanca[] = {0.2397741131364326,  0.44785385736966765, 0.24635217423003797, 0.11512590439807324,
                            0.1855279948820849,  0.18238931458537366, 0.1059620832231683,  0.3780545575152823,
                            0.16956003146470194, 0.26260268293775624, 0.48913582076633205, 0.17766146549108985};
const double kCook[] = {0.04884304903643135, 0.03261225196276626,  0.010163721446488227, 0.09179419205966301,
                        0.03670825220932757, 0.021244824226377433, 0.004434369796929997, 0.6256587672331636,
                        0.008789553533654312, 0.26207940327665186, 1.3388238367941634,  0.00967697924265854};
const double kResiduos[] = {0.017007244494557483, -0.007385286399002489, -0.007587657030671657,
                            0.039164593226035826, 0.017957437095354578,  0.013831347683869843,
                            -0.00906541545693429, -0.039658372023092525, -0.009371755963591966,
                            0.036514006093934626, -0.041893196615414574, -0.009512945105084825};
constexpr double kDP = 0.02861741733646098;

Eigen::MatrixXd desenho()
{
    Eigen::MatrixXd X(12, 2);
    for (int i = 0; i < 12; ++i)
        X(i, 0) = std::log(kArea[i]), X(i, 1) = kQuartos[i];
    return X;
}

class ModelViewsCook : public ModelViewsTest {};

} // namespace

TEST(ModelViewsDistanciaCook, MatchesStatsmodelsAndRefusesDependentColumns)
{
    const Eigen::Map<const Eigen::VectorXd> e(kResiduos, 12);
    const CDistanciaCook c = CalcularDistanciaCook(desenho(), e, kDP);
    ASSERT_TRUE(c.posto);
    ASSERT_EQ(c.alavanca.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(c.alavanca[i], kAlavanca[i], 1e-12) << i;
        EXPECT_NEAR(c.distancia[i], kCook[i], 1e-9 * std::max(1.0, kCook[i])) << i;
    }
    // The leverages of a design with a constant sum to its p.
    EXPECT_NEAR(c.alavanca.sum(), 3.0, 1e-10);

    // A column that is another's double, and one that is constant like the intercept.
    for (const int caso : {0, 1}) {
        Eigen::MatrixXd X(12, 3);
        X.leftCols(2) = desenho();
        X.col(2) = caso == 0 ? Eigen::VectorXd(2.0 * X.col(0)) : Eigen::VectorXd::Constant(12, 7.0);
        EXPECT_FALSE(CalcularDistanciaCook(X, e, kDP).posto) << caso;
    }
    // Fewer rows than parameters.
    EXPECT_FALSE(CalcularDistanciaCook(desenho().topRows(2), e.head(2), kDP).posto);
}

// A squared coordinate in metres (about 5e10) beside areas, rooms and ages is no dependence: the
// distances equal a reference on the standardised design, and stay the same when any column is in
// another unit. A column that another one gives in feet is still dependent.
TEST(ModelViewsDistanciaCook, LargeRegressorsAreNotDependentInAnyUnit)
{
    using namespace escalas;
    const Eigen::MatrixXd amostra = Amostra(25357);
    const Eigen::MatrixXd X = amostra.leftCols(Preco);
    const Eigen::VectorXd y = amostra.col(Preco).array().log();
    const Referencia ref(X, y);
    const double p = double(X.cols() + 1);
    auto comparar = [&](const CDistanciaCook& c) {
        ASSERT_TRUE(c.posto);
        for (Eigen::Index i = 0; i < X.rows(); ++i) {
            const double h = ref.h[i], w = h / (p * (1 - h) * (1 - h));
            ASSERT_PRED4(Perto, c.alavanca[i], h, 1e-9, 0.0) << i;
            ASSERT_PRED4(Perto, c.distancia[i], ref.e[i] * ref.e[i] / (ref.s * ref.s) * w, 1e-9, w) << i;
        }
    };
    comparar(CalcularDistanciaCook(X, ref.e, ref.s));
    for (Eigen::Index j = 0; j < X.cols(); ++j)
        for (const double c : {1e-8, 1e12}) {
            SCOPED_TRACE(testing::Message() << "column " << j << " times " << c);
            Eigen::MatrixXd Xc = X;
            Xc.col(j) *= c;
            comparar(CalcularDistanciaCook(Xc, ref.e, ref.s));
        }
    Eigen::MatrixXd pes(X.rows(), X.cols() + 1);
    pes << X, X.col(Este) / 0.3048;
    EXPECT_FALSE(CalcularDistanciaCook(pes, ref.e, ref.s).posto);
}

TEST(ModelViewsCopyVectorValues, CopiesAsManyAsTheDestinationHolds)
{
    const Eigen::VectorXd origem = Eigen::VectorXd::LinSpaced(5, 1, 5);
    Eigen::VectorXd curto = Eigen::VectorXd::Zero(3);
    CopyVectorValues(curto, origem);
    EXPECT_EQ(curto, Eigen::Vector3d(1, 2, 3));
    Eigen::VectorXd longo = Eigen::VectorXd::Constant(7, -1);
    CopyVectorValues(longo, origem);
    EXPECT_EQ(longo.head(5), origem);
    EXPECT_EQ(longo[6], -1);
}

// The view on the calculated log model shows statsmodels' distances, the row past 1 in red,
// the reference line at 1 across the rows, and an empty footer row.
TEST_F(ModelViewsCook, ViewShowsTheDistances)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CDCookView>(doc);
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(valor(c, i, 6), kCook[i], 1e-6) << i;
    EXPECT_EQ(c.GetRecords()->GetAt(10)->GetItem(6)->GetCaption(), QStringLiteral("1,3388"));
    EXPECT_EQ(c.GetFooterRecords()->GetCount(), 1);
    const charts::Series* pontos = v->GetChart().series(1);
    ASSERT_NE(pontos, nullptr);
    ASSERT_EQ(pontos->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v->GetChart().Series_GetPointColor(1, i), kCook[i] < 1.0 ? 0x00FFFFu : 0x0000FFu) << i;
    const charts::Series* linha = v->GetChart().series(0);
    ASSERT_EQ(linha->count(), 2);
    EXPECT_EQ(linha->points[1], QPointF(13, 1));
    EXPECT_TRUE(boxes.calls().empty());
    quoraltest::screenshot(v, QStringLiteral("cook-view"));
    v->close();
}

// Two variables that always move together: the view says why it shows no distances.
TEST_F(ModelViewsCook, DependentColumnsAreReported)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    // The rooms made a copy of the (log) area after the fit: the design no longer has full rank.
    for (const auto& l : doc->m_Dados.Linhas)
        l->Valores[1] = std::log(l->Valores[0]);
    auto* v = vista<CDCookView>(doc);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text.left(40), QStringLiteral("As variáveis do modelo são linearmente d"));
    EXPECT_EQ(v->GetReportCtrl().GetRecords()->GetAt(0)->GetItem(6)->GetCaption(), QStringLiteral("Erro"));
    v->close();
}

// A model of two thousand sales with the square of a coordinate in metres among its regressors:
// the view shows every distance, as the reference gives it, and says nothing of dependence.
TEST_F(ModelViewsCook, SquaredCoordinatesAreNoDependence)
{
    using namespace escalas;
    const Eigen::MatrixXd amostra = Amostra(2000);
    const int colunas[] = {Area, Idade, Este2, Preco};
    CVantroDoc* doc = calculado(QStringLiteral("coordenadas.vtq"), Forma(), [&](CModelo& m, CDadosModelo& d) {
        m.Inicializar(4, 4, int(amostra.rows()), 1, 50);
        m.Variaveis.Nome = {L"Área", L"Idade", L"Leste²", L"Preço"};
        m.Variaveis.Tipo << 1, 1, 1, 1;
        m.Variaveis.Classificacao << 1, 2, 2, 7;
        m.Variaveis.Decimais << 2, 0, 0, 2;
        m.Variaveis.TransformacaoRL.resize(4);
        m.Variaveis.TransformacaoRL << 1, 1, 1, 3;
        m.Resultados.VarDep = 3;
        m.OpcoesRL.Metodo = 1;
        m.OpcoesRL.SeleMod = true;
        d.Modelo = &m;
        d.Inicializar(&m, true, true);
        for (Eigen::Index r = 0; r < amostra.rows(); ++r)
            for (int j = 0; j < 4; ++j)
                d.Linhas[std::size_t(r)]->Valores[j] = amostra(r, colunas[j]);
    });
    ASSERT_NE(doc, nullptr);
    Eigen::MatrixXd X(amostra.rows(), 3);
    X << amostra.col(Area), amostra.col(Idade), amostra.col(Este2);
    const Referencia ref(X, amostra.col(Preco).array().log().matrix());
    auto* v = vista<CDCookView>(doc);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), int(amostra.rows()));
    for (int i = 0; i < int(amostra.rows()); ++i) {
        const double h = ref.h[i], w = h / (4.0 * (1 - h) * (1 - h));
        ASSERT_PRED4(Perto, valor(c, i, 6), ref.e[i] * ref.e[i] / (ref.s * ref.s) * w, 1e-9, w) << i;
    }
    v->close();
}

// Derived variables left out of the regression (unticked) take no part in its distances, also
// once the DEA has run and its residuals open the window.
TEST_F(ModelViewsCook, VariablesLeftOutOfTheRegressionDoNotCount)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    for (const auto& [nome, fator] : {std::pair{L"Área dobrada", 2.0}, {L"Área triplicada", 3.0}}) {
        std::vector<double> valores;
        for (const auto& l : doc->m_Dados.Linhas)
            valores.push_back(fator * l->Valores[0]);
        modeldata::AnexarVariavel(doc->m_Modelo, doc->m_Dados, nome, std::wstring(), valores);
    }
    doc->m_Dados.Modelo = &doc->m_Modelo;
    ASSERT_EQ(doc->m_Modelo.Resultados.Nv, 5);
    registrar(modeldoc::CalcularDEA, [](CVantroDoc*) { return fw::IDOK; });
    ASSERT_TRUE(comando(doc, 34209));
    flush();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    ASSERT_TRUE(comando(doc, 34205));
    flush();
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    // Saved and opened again, the window the DEA group opens.
    const QString path = doc->GetPathName();
    doc->OnCloseDocument();
    flush();
    doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    boxes.clear();
    ASSERT_TRUE(comando(doc, 34210));
    flush();
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    boxes.clear();
    auto* v = vista<CDCookView>(doc);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(valor(c, i, 6), kCook[i], 1e-6) << i;
    v->close();
}
