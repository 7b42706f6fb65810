// The valuation of new items on models calculated by the real regression search: estimates and
// intervals against an independent least-squares package, the log-normal estimates, a
// decreasing code, the curve and the failures that leave the intervals empty.
#include "ProjecaoFixture.h"

#include "model/views/ProjecaoRL.h"
#include "model/fit/Linearizacao.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <vector>

using namespace viewstest;

namespace {

// Three items (area, rooms): inside the sample, near its top, and beyond its area range.
Eigen::MatrixXd itens()
{
    Eigen::MatrixXd x(3, 2);
    x << 1000, 3, 2100, 4, 3000, 2;
    return x;
}

// statsmodels 0.13.5, OLS(price ~ 1 + area + rooms) on the twelve sales (for the ln case, of
// ln(price)), get_prediction(items).summary_frame(alpha): mean, mean_ci_lower, mean_ci_upper,
// obs_ci_lower, obs_ci_upper. Nine degrees of freedom: an exact row of the Student table.
struct Figura {
    int nivel;  // the Student table's column: 4 "80%", 2 "95%"
    double valores[3][5];
};
const Figura kLinear[] = {
    {4, {{262.0536119121461, 255.13746717594728, 268.9697566483449, 251.5984442158523, 272.5087796084399},
         {548.0214284418811, 543.8877096234452, 552.155147260317, 539.1577325527237, 556.8851243310385},
         {722.8756098445691, 696.0919046253249, 749.6593150638133, 694.9678270803124, 750.7833926088258}}},
    {2, {{262.0536119121461, 250.74118873597615, 273.36603508831604, 244.95256994880202, 279.15465387549017},
         {548.0214284418811, 541.2600927051242, 554.782764178638, 533.5234844821172, 562.519372401645},
         {722.8756098445691, 679.0667222022889, 766.6844974868493, 677.2281197211325, 768.5230999680057}}},
};
const Figura kLn[] = {
    {4, {{5.609300067645228, 5.5223506448020085, 5.696249490488448, 5.477858226620158, 5.740741908670299},
         {6.305615436647601, 6.2536465321251224, 6.35758434117008, 6.194181498924135, 6.417049374371067},
         {6.557003806974033, 6.220280415656435, 6.893727198291631, 6.206148569447621, 6.907859044500445}}},
    {2, {{5.609300067645228, 5.467080853958437, 5.75151928133202, 5.394306630485369, 5.8242935048050875},
         {6.305615436647601, 6.220612264738367, 6.390618608556835, 6.1233480163148615, 6.487882856980341},
         {6.557003806974033, 6.006240680811742, 7.1077669331363245, 5.983125863139126, 7.130881750808941}}},
};
const double kSLn = 0.0712737208088961;

// The table holds three decimals of t: the half-widths agree to about 1e-4 of themselves.
void compararIntervalos(const CProjecaoRL::Resultado& r, const double (&f)[3][5], double tol,
                        const std::function<double(double)>& escala)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.icMin[i], escala(f[i][1]), tol);
        EXPECT_NEAR(r.icMax[i], escala(f[i][2]), tol);
        EXPECT_NEAR(r.ipMin[i], escala(f[i][3]), tol);
        EXPECT_NEAR(r.ipMax[i], escala(f[i][4]), tol);
    }
}

}  // namespace

TEST_F(ModelViewsTest, ValuationMatchesTheReferenceIntervalsAtEightyAndNinetyFivePercent)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    EXPECT_FALSE(p.Decrescente());
    for (const Figura& f : kLinear) {
        SCOPED_TRACE(f.nivel);
        const CProjecaoRL::Resultado r = p.Projetar(itens(), f.nivel, 0);
        ASSERT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r.yHat[i], f.valores[i][0], 1e-6);
        compararIntervalos(r, f.valores, 0.01, [](double v) { return v; });
        // Wider at 95 % than at 80 %, prediction wider than confidence.
        EXPECT_LT(r.ipMin[0], r.icMin[0]);
        EXPECT_GT(r.ipMax[0], r.icMax[0]);
    }
}

// The sample's areas and the items' in another unit (the area multiplied by 10^k): the same
// estimates, leverages and intervals, on a model the search calculated again.
TEST_F(ModelViewsTest, ValuationIsTheSameInAnyUnitOfAnIndependent)
{
    auto projetar = [&](double c) {
        CVantroDoc* doc = calculado(3, Forma(), [c](CModelo&, CDadosModelo& d) {
            for (const auto& l : d.Linhas)
                l->Valores[0] *= c;
        });
        CProjecaoRL p;
        EXPECT_TRUE(doc && p.Preparar(doc->m_Modelo, doc->m_Dados));
        Eigen::MatrixXd x = itens();
        x.col(0) *= c;
        return p.Projetar(x, 4, 2);
    };
    const CProjecaoRL::Resultado base = projetar(1.0);
    ASSERT_EQ(base.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
    for (const double c : {1e-8, 1e12}) {
        SCOPED_TRACE(c);
        const CProjecaoRL::Resultado r = projetar(c);
        ASSERT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
        for (int i = 0; i < 3; ++i) {
            for (const auto& [a, b] : {std::pair{r.yHat[i], base.yHat[i]}, {r.h[i], base.h[i]},
                                       {r.icMin[i], base.icMin[i]}, {r.icMax[i], base.icMax[i]},
                                       {r.ipMin[i], base.ipMin[i]}, {r.ipMax[i], base.ipMax[i]}})
                EXPECT_NEAR(a, b, 1e-9 * std::fabs(b)) << i;
        }
    }
}

TEST_F(ModelViewsTest, ValuationOfALogDependentShiftsByTheChosenEstimate)
{
    CVantroDoc* doc = calculado(3);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_EQ(p.CodigoDependente(), 3);
    // "Moda" moves the regression-scale values down by s², "Mediana" keeps them, "Média"
    // moves them up by s²/2; every bound moves with the estimate.
    const struct {
        int estimativa;
        double shift;
    } casos[] = {{0, -kSLn * kSLn}, {1, 0.0}, {2, kSLn * kSLn / 2}};
    for (const auto& c : casos)
        for (const Figura& f : kLn) {
            SCOPED_TRACE(c.estimativa);
            const CProjecaoRL::Resultado r = p.Projetar(itens(), f.nivel, c.estimativa);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(r.yHat[i], std::exp(f.valores[i][0] + c.shift), 1e-6);
            compararIntervalos(r, f.valores, 0.01, [&](double v) { return std::exp(v + c.shift); });
        }
}

TEST_F(ModelViewsTest, ValuationUnderADecreasingCodeGivesTheBoundsReversed)
{
    CVantroDoc* doc = calculado(2);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_TRUE(p.Decrescente());
    const CProjecaoRL::Resultado r = p.Projetar(itens(), 4, 0);
    for (int i = 0; i < 2; ++i) {
        // 1/x turns the lower regression-scale bound into the larger value.
        EXPECT_GT(r.icMin[i], r.yHat[i]);
        EXPECT_LT(r.icMax[i], r.yHat[i]);
        EXPECT_GT(r.ipMin[i], r.icMin[i]);
    }
    const Eigen::MatrixXd c = p.Curva(itens().row(0).transpose(), 0, 4, 0);
    ASSERT_EQ(c.rows(), 21);
    for (int k = 0; k < 21; ++k) {
        EXPECT_GT(c(k, 1), c(k, 2));
        EXPECT_GT(c(k, 3), c(k, 4));
    }
}

TEST_F(ModelViewsTest, CurveRunsOverTheSampleRangeWidenedToTheItem)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    const Eigen::MatrixXd x = itens();
    const CProjecaoRL::Resultado r = p.Projetar(x, 4, 0);
    // An item inside: exactly from the sample's minimum to its maximum area.
    Eigen::MatrixXd c = p.Curva(x.row(0).transpose(), 0, 4, 0);
    ASSERT_EQ(c.rows(), 21);
    EXPECT_EQ(c(0, 5), 850.0);
    EXPECT_EQ(c(20, 5), 2400.0);
    EXPECT_NEAR(c(10, 5), 1625.0, 1e-9);
    // The point at the item's own area gives the item's figures.
    Eigen::MatrixXd um(1, 2);
    um << c(10, 5), 3;
    const CProjecaoRL::Resultado m = p.Projetar(um, 4, 0);
    EXPECT_NEAR(c(10, 0), m.yHat[0], 1e-9);
    EXPECT_NEAR(c(10, 3), m.ipMin[0], 1e-9);
    // An item beyond: the range reaches it.
    c = p.Curva(x.row(2).transpose(), 0, 4, 0);
    EXPECT_EQ(c(20, 5), 3000.0);
    EXPECT_NEAR(c(20, 0), r.yHat[2], 1e-9);
    EXPECT_NEAR(c(20, 2), r.icMax[2], 1e-9);
    // Not an independent: no curve.
    EXPECT_EQ(p.Curva(x.row(0).transpose(), 2, 4, 0).rows(), 0);
}

TEST_F(ModelViewsTest, ValuationWithoutTheStudentTableOrDegreesOfFreedomLeavesTheIntervalsEmpty)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    QTemporaryDir vazio;
    DefinirPastaPrograma(vazio.path().toStdString());
    CProjecaoRL::Resultado r = p.Projetar(itens(), 4, 0);
    EXPECT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::SemTabela);
    EXPECT_FALSE(CProjecaoRL::Mensagem(r.falha).isEmpty());
    EXPECT_NEAR(r.yHat[0], kLinear[0].valores[0][0], 1e-6);
    EXPECT_TRUE(std::isnan(r.icMin[0]) && std::isnan(r.ipMax[2]));
    DefinirPastaPrograma(QUORAL_BIN_DIR);

    // A model file whose considered rows fell to the number of coefficients: no degree of
    // freedom is left (the search itself refuses such a sample).
    for (int i = 0; i < 9; ++i)
        doc->m_Dados.ExcluirLinha(i);
    doc->m_Modelo.Resultados.NdConsid = 3;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    r = p.Projetar(itens(), 4, 0);
    EXPECT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::GrausLiberdade);
    EXPECT_TRUE(std::isnan(r.ipMin[1]));
}

// An item that cannot be valued is left without any value, with why: one nobody filled in (every
// value at the 0 of a new item, where the sample never reaches 0), one lacking a value, one outside
// its transformation's domain. Filled items beside them are valued as ever, and a model whose
// variables all take 0 values the all-zero item.
TEST_F(ModelViewsTest, ItemsThatCannotBeValuedAreLeftBlankWithWhy)
{
    CVantroDoc* doc = calculado(1, Forma(), [](CModelo& m, CDadosModelo&) { m.Variaveis.TransformacaoRL[0] = 3; });
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_EQ(doc->m_Modelo.Resultados.Transformacoes(0, doc->m_Modelo.Resultados.NeSelec), 3);
    const double nan = std::nan("");
    struct Caso {
        double area, quartos;
        QString motivo;
        bool erro;  // outside the model's transformations: shown as "Erro"
    };
    const Caso casos[] = {
        {1000, 3, QString(), false},
        {0, 0, CProjecaoRL::NaoPreenchido(), false},
        {0, 3, QStringLiteral("O valor 0,00 de \"Área\" está fora do domínio da transformação ln(x) do modelo."), true},
        {-5, 3, QStringLiteral("O valor -5,00 de \"Área\" está fora do domínio da transformação ln(x) do modelo."), true},
        {nan, 3, QStringLiteral("O item não tem valor para \"Área\"."), false},
        {2100, 0, QString(), false},  // no room is a value, not an item left unfilled
    };
    Eigen::MatrixXd x(std::size(casos), 2);
    for (size_t i = 0; i < std::size(casos); ++i)
        x.row(Eigen::Index(i)) << casos[i].area, casos[i].quartos;
    const CProjecaoRL::Resultado r = p.Projetar(x, 4, 0);
    ASSERT_EQ(r.motivos.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(i);
        const Eigen::Index k = Eigen::Index(i);
        EXPECT_EQ(r.motivos[i], casos[i].motivo);
        EXPECT_EQ(r.Avaliado(k), casos[i].motivo.isEmpty());
        EXPECT_EQ(r.Erro(k), casos[i].erro);
        for (const Eigen::VectorXd* v : {&r.yHat, &r.yHatT, &r.icMin, &r.icMax, &r.ipMin, &r.ipMax})
            EXPECT_EQ(std::isfinite((*v)[k]), r.Avaliado(k));
    }
    // The first item is valued as it is alone.
    EXPECT_DOUBLE_EQ(r.yHat[0], p.Projetar(x.topRows(1), 4, 0).yHat[0]);

    // Rooms that may be 0 and an area in x that may be 0 as well: the all-zero item is a value.
    CVantroDoc* zeros = calculado(1, Forma(), [](CModelo&, CDadosModelo& d) {
        d.Linhas[0]->Valores[0] = 0;
        d.Linhas[1]->Valores[1] = 0;
    });
    ASSERT_NE(zeros, nullptr);
    ASSERT_TRUE(p.Preparar(zeros->m_Modelo, zeros->m_Dados));
    const CProjecaoRL::Resultado z = p.Projetar(Eigen::MatrixXd::Zero(1, 2), 4, 0);
    EXPECT_TRUE(z.Avaliado(0)) << z.motivos[0].toStdString();
    EXPECT_TRUE(std::isfinite(z.yHat[0]));
}

namespace {

// A figure of the bounds table: a price, or the side of the price's interval left open ("+" above,
// "-" below), or "erro" for an estimate that is no price.
struct Preco {
    Preco(double v) : valor(v) {}
    Preco(const char* l) : lado(l) {}
    double valor = std::nan("");
    const char* lado = nullptr;
};
struct Limites {
    int codigo;
    double expoente;  // of the power, code 0
    std::vector<std::vector<Preco>> itens;  // estimate, icMin, icMax, ipMin, ipMax (unswapped)
};

// "python3 limites_statsmodels.py -2.2000000000000002" (statsmodels 0.13.5, OLS(transformed price ~ 1 + area + rooms) on the twelve
// sales, get_prediction(items).summary_frame(alpha=0.2) brought back to the price by the inverse,
// the exponent of the power as the linearisation finds it): the items (1000, 3), (2100, 4),
// (3000, 2), (5000, 6), (400, 1), (800, 2).
const Limites kLimites[] = {
    {0, -2.2000000000000002, {{282.21747665860704, 358.3032811342332, 241.52549238542375, 436.85399506109803, 226.80120626638089},
        {551.74918769572923, "+", 396.63000480127846, "+", 321.18254104798382},
        {302.48054705982622, "+", 188.12588672465466, "+", 185.84451720200843},
        {"erro"},
        {202.69037103966039, 219.86294494399547, 189.18406810847881, 234.91603011557604, 181.35744244682039},
        {234.27411057860331, 256.82997988678682, 217.03709943153069, 286.52890982961088, 203.86101894618309}}},
    {1, 1, {{262.0536119121461, 255.13746717594728, 268.96975664834491, 251.59844421585231, 272.50877960843991},
        {548.02142844188108, 543.88770962344518, 552.15514726031699, 539.1577325527237, 556.88512433103847},
        {722.87560984456911, 696.0919046253249, 749.65931506381332, 694.96782708031242, 750.78339260882581},
        {1288.5870196057092, 1256.9660728795564, 1320.2079663318621, 1256.0084722869019, 1321.1655669245165},
        {75.557883091209263, 69.813198947242313, 81.302567235176213, 65.837858942086996, 85.27790724033153},
        {192.89574151658601, 188.22697618644784, 197.56450684672419, 183.77023642078584, 202.02124661238619}}},
    {2, 1, {{278.59872733872868, 321.98168241093862, 245.51825147612308, 349.85909607694566, 231.45522128191493},
        {549.02103850306639, 652.5858831302628, 473.82534475790328, 832.21514721389929, 409.62868288425705},
        {529.81055196694149, 68664.614128876216, 265.93122779555819, "+", 260.48626147290923},
        {"erro"},
        {187.46196265356252, 202.7284369549003, 174.33375145433411, 214.83552831401491, 166.27571295777074},
        {229.88655565516257, 248.53989046247733, 213.83767984251315, 269.40724597193935, 200.47751132209424}}},
    {3, 1, {{272.95312240685536, 250.22253071604717, 297.74859529415573, 239.33355980022415, 311.29527799545144},
        {547.63852130939995, 519.9052233240003, 576.85119627091365, 489.89030511190896, 612.19409098825929},
        {704.15873526728296, 502.84421764340232, 986.06985435169076, 495.78807607729681, 1000.1037709021359},
        {3195.4279320559526, 2147.2416593265193, 4755.2913406896032, 2121.5462010150159, 4812.8858396193391},
        {158.41138012723081, 147.37398058491902, 170.27541262179852, 140.18958254754335, 179.00164119044774},
        {219.26489581409359, 206.76545568070571, 232.5199554156068, 195.49898330718577, 245.91992103008647}}},
    {4, 1, {{238.64800085030348, 183.98476150425802, 282.94053112609055, 148.42085329025286, 303.11216888849276},
        {549.8466430027637, 537.14354171467437, 562.26281865070291, 522.22917897846878, 576.14177618559461},
        {699.34176782137513, 632.14828021267272, 760.62235587919224, 629.17137119477445, 763.08662818053597},
        {972.66291359753166, 916.75924408317201, 1025.5236590952593, 915.01299019573764, 1027.0820389575185},
        {"erro"},
        {90.935478994368054, "-", 154.48191015539129, "-", 196.85480983842805}}},
    {5, 1, {{268.43241949084376, 253.57888386936685, 283.70868963005262, 246.14176394629493, 291.68912940786004},
        {547.62131370491443, 534.83608366077362, 560.55755921543505, 520.39193986002203, 575.54502287092214},
        {724.66261698237747, 631.97565897740844, 823.68945264582624, 628.22432864320126, 827.98410283476903},
        {1713.9358520160997, 1544.3110456890074, 1892.3973418633054, 1539.3120278217136, 1897.9396795853349},
        {130.15940400545892, 121.59181107121475, 139.01865358399809, 115.83375531113575, 145.3200291988127},
        {209.16542259563792, 200.28473068185289, 218.23875326082734, 191.98705795666899, 227.07974584074685}}},
    {6, 1, {{281.74756799877173, 350.51419440727227, 242.14144105869693, 413.16185506858824, 227.41026799548732},
        {551.44116492922933, 1265.9212467525249, 409.85484442931471, "+", 333.29781553443263},
        {326.15692198314878, "+", 193.65617455872828, "+", 191.07749810153567},
        {"erro"},
        {200.96521455935141, 217.91972557855647, 187.43769068438564, 232.52627717232508, 179.53062002908226},
        {233.91902420144481, 255.93888369819555, 216.75257527170047, 284.05723728478353, 203.45708369855498}}},
    {7, 1, {{276.21339003858395, 310.08812596453987, 247.60082377022039, 329.8853516887919, 234.6489263380268},
        {548.10947009213953, 603.90898537116436, 499.70083455741775, 678.88145011452343, 451.78171412946404},
        {640.91048041967144, 1434.2765501259646, 361.48957685697945, 1495.901277643743, 354.05156762798327},
        {"erro"},
        {175.87702740607611, 189.75002964086889, 163.47164181734149, 200.3340223829745, 155.63983044521879},
        {225.74155509471206, 242.0609160491725, 211.01857341192388, 259.34794307677038, 198.26791292986027}}},
};

}  // namespace

// Every transformation of the dependent: the estimate and both intervals at 80 % as the reference
// gives them, a bound past the inverse's domain leaving its side open (never a negative price or a
// maximum below the minimum), an estimate past it no price at all.
TEST_F(ModelViewsTest, BoundsOfEveryTransformationOfTheDependentAsTheReferenceGivesThem)
{
    Eigen::MatrixXd x(6, 2);
    x << 1000, 3, 2100, 4, 3000, 2, 5000, 6, 400, 1, 800, 2;
    for (const Limites& caso : kLimites) {
        SCOPED_TRACE(caso.codigo);
        CVantroDoc* doc = calculado(caso.codigo == 0 ? 6 : caso.codigo);
        ASSERT_NE(doc, nullptr);
        if (caso.codigo == 0) {
            // The dependent raised to the power the linearisation finds from 1/y² in three steps.
            const CResultadoLinearizacao l = LinearizarVariavel(doc->m_Modelo, doc->m_Dados, 2, 0.3, 0.1);
            ASSERT_TRUE(l.alterado);
            ASSERT_EQ(doc->m_Modelo.Resultados.Transformacoes(2, doc->m_Modelo.Resultados.NeSelec), 0);
            ASSERT_NEAR(doc->m_Modelo.Resultados.grau(2, doc->m_Modelo.Resultados.NeSelec), caso.expoente, 1e-12)
                << std::setprecision(17) << doc->m_Modelo.Resultados.grau(2, doc->m_Modelo.Resultados.NeSelec);
        }
        CProjecaoRL p;
        ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
        ASSERT_EQ(p.CodigoDependente(), caso.codigo);
        const CProjecaoRL::Resultado r = p.Projetar(x, 4, 1);
        ASSERT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
        ASSERT_EQ(r.abertos.rows(), x.rows());
        for (Eigen::Index i = 0; i < x.rows(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<Preco>& ref = caso.itens[size_t(i)];
            if (ref[0].lado) {
                EXPECT_TRUE(r.Erro(i));
                EXPECT_FALSE(r.Avaliado(i));
                EXPECT_TRUE(std::isnan(r.yHat[i]));
                continue;
            }
            ASSERT_TRUE(r.Avaliado(i)) << r.motivos[size_t(i)].toStdString();
            EXPECT_NEAR(r.yHat[i], ref[0].valor, 1e-9 * ref[0].valor);
            const double limites[4] = {r.icMin[i], r.icMax[i], r.ipMin[i], r.ipMax[i]};
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(k);
                const Preco& esperado = ref[size_t(k) + 1];
                if (esperado.lado) {
                    EXPECT_TRUE(std::isnan(limites[k]));
                    EXPECT_EQ(r.abertos(i, k), std::strcmp(esperado.lado, "+") == 0 ? 1 : -1);
                } else {
                    // The Student table holds three decimals of t (1,383 for 1,3830287): a bound
                    // near the edge of the domain moves by some thousandths of itself.
                    EXPECT_NEAR(limites[k], esperado.valor, 5e-3 * esperado.valor);
                    EXPECT_EQ(r.abertos(i, k), 0);
                    EXPECT_GT(limites[k], 0.0);
                }
            }
            // The smaller price bound never lies above the larger one, nor the estimate outside.
            const double lo = p.Decrescente() ? r.icMax[i] : r.icMin[i], hi = p.Decrescente() ? r.icMin[i] : r.icMax[i];
            if (!std::isnan(lo)) {
                EXPECT_LT(lo, r.yHat[i]);
            }
            if (!std::isnan(hi)) {
                EXPECT_GT(hi, r.yHat[i]);
            }
        }
        doc->OnCloseDocument();
        flush();
    }
}
