// The outliers of the selected model and the mapping of text variables for a sibling product's
// file; and the network's options through the model file.
#include "AnalysisFixture.h"

#include "model/analysis/ExportarDlg.h"
#include "model/analysis/Outliers.h"
#include "framework/Numbers.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

namespace {

using namespace modeltest;

// Each window is built after NeSelec is set, and its list is compared with residuals worked out
// here from the prices, so the expected rows follow from the data and not from the window's own
// figures.
TEST(ModelFitOutliers, ListsTheRowsBeyondTwoDeviations)
{
    CModelo m;
    CDadosModelo d;
    Forma f;
    f.excluidas = 1;
    montarModelo(m, d, f);
    // Price = 0.25 area + 10 rooms exactly, but for row 6 (50 above) and row 10 (30 below).
    for (size_t r = 0; r < d.Linhas.size(); ++r) {
        Eigen::VectorXd& v = d.Linhas[r]->Valores;
        // The loop index is zero-based and the window's row number starts at 1: indices 5 and 9
        // are listed as rows 6 and 10. With the deviation of 12 set below, they stand at 50 / 12 =
        // 4.17 and -30 / 12 = -2.50.
        v[2] = 0.25 * v[0] + 10 * v[1] + (r == 5 ? 50.0 : r == 9 ? -30.0 : 0.0);
    }
    CModeloResultados& r = m.Resultados;
    r.Calculado = 1;
    r.NdConsid = 11;
    // Zero-based: model 1 takes its codes, powers and coefficients from column 1, and its
    // deviation from row 1 of DesvioPadraoReg.
    r.NeSelec = 1;
    r.Transformacoes.setOnes(3, r.Ne);
    r.grau.setOnes(3, r.Ne);
    // Coefficients of area and rooms, then the constant.
    r.b.col(1).head(3) << 0.25, 10.0, 0.0;
    r.DesvioPadraoReg(1, 0) = 12.0;
    r.Outliers[1] = 2;
    // Model 2 fits ln(price), model 3 1/price: their outliers are told, and shown, on that scale.
    r.Transformacoes(2, 2) = 3;
    // With both slopes zero the model estimates ln(300) for every row, so a residual depends on
    // the price alone.
    r.b.col(2).head(3) << 0.0, 0.0, std::log(300.0);
    r.DesvioPadraoReg(2, 0) = 0.05;
    r.Transformacoes(2, 3) = 2;
    r.b.col(3).head(3) << 0.0, 0.0, 1.0 / 300.0;
    // Two deviations are 0.0001 around 1/300, so prices between about 291.3 and 309.3 stay off the
    // list. A price of 320 gives 1/320 - 1/300 = -0.000208, or -4.17 deviations: a dearer row has
    // a negative residual here.
    r.DesvioPadraoReg(3, 0) = 0.00005;

    COutliers dlg(m, d);
    dlg.Create();
    quoraltest::screenshot(&dlg, QStringLiteral("Outliers"));
    EXPECT_EQ(dlg.Total()->text(), QStringLiteral("2"));
    QTreeWidget* l = dlg.Lista();
    // Must stop the test on a mismatch, since topLevelItem returns null beyond the last item and
    // the lines below dereference it.
    ASSERT_EQ(l->topLevelItemCount(), 2);
    const QStringList primeira = {l->topLevelItem(0)->text(0), l->topLevelItem(0)->text(1),
                                  l->topLevelItem(0)->text(2), l->topLevelItem(0)->text(3)};
    EXPECT_EQ(primeira, (QStringList{"6", "Rua 6", "50,00000000", "4,17"}));
    EXPECT_EQ(l->topLevelItem(1)->text(0), QStringLiteral("10"));
    EXPECT_EQ(l->topLevelItem(1)->text(3), QStringLiteral("-2,50"));

    // Only the rows whose transformed price lies beyond two deviations of the transformed 300;
    // the residual beside its standardised value on that scale, so that both have one sign (1/y
    // turns the order of the prices round).
    const struct {
        int modelo;
        double (*t)(double);
        // Must equal the DesvioPadraoReg set above for the same model, or the expected count and
        // the last column no longer match.
        double dp;
    } escalas[] = {{2, [](double y) { return std::log(y); }, 0.05}, {3, [](double y) { return 1.0 / y; }, 0.00005}};
    for (const auto& e : escalas) {
        SCOPED_TRACE(e.modelo);
        r.NeSelec = e.modelo;
        COutliers dlg(m, d);
        dlg.Create();
        int esperadas = 0;
        for (size_t i = 0; i < d.Linhas.size(); ++i)
            esperadas += !d.Linhas[i]->Excluida && std::fabs(e.t(d.Linhas[i]->Valores[2]) - e.t(300.0)) / e.dp > 2.0;
        ASSERT_EQ(dlg.Lista()->topLevelItemCount(), esperadas);
        // Without this, an empty list would equal an expected count of zero and the loop below
        // would check nothing.
        EXPECT_GT(esperadas, 0);
        for (int i = 0; i < esperadas; ++i) {
            QTreeWidgetItem* it = dlg.Lista()->topLevelItem(i);
            // The first column holds the row number from 1, hence the minus one to get back to the
            // row's data.
            const double residuo = e.t(d.Linhas[size_t(it->text(0).toInt() - 1)]->Valores[2]) - e.t(300.0);
            // asprintf writes a decimal point whatever the locale; the window shows a comma.
            EXPECT_EQ(it->text(2), QString::asprintf("%.8f", residuo).replace(u'.', u','));
            EXPECT_EQ(it->text(3), QString::asprintf("%.2f", residuo / e.dp).replace(u'.', u','));
        }
        if (e.modelo == 3)
            quoraltest::screenshot(&dlg, QStringLiteral("Outliers_inversa"));
    }

    // A power of the price small as a 1/y² model's (y^-4, about 1e-10): every residual listed shows
    // its digits, the column in one notation, never 0,00000000.
    r.NeSelec = 4;
    // Code 0 raises the price to the power in grau, so this pair means y^-4.
    r.Transformacoes(2, 4) = 0;
    r.grau(2, 4) = -4.0;
    r.b.col(4).head(3) << 0.0, 0.0, std::pow(300.0, -4.0);
    // The estimate is 300^-4, about 1.23e-10. As y^-4 is positive, no residual can fall below
    // -1.23 deviations, so the rows listed are the cheap ones, under about 236.
    r.DesvioPadraoReg(4, 0) = 1e-10;
    {
        COutliers pequenos(m, d);
        pequenos.Create();
        QTreeWidget* lista = pequenos.Lista();
        ASSERT_GT(lista->topLevelItemCount(), 0);
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lista->topLevelItem(i);
            const double residuo = std::pow(d.Linhas[size_t(it->text(0).toInt() - 1)]->Valores[2], -4.0) - std::pow(300.0, -4.0);
            EXPECT_EQ(it->text(2), fw::formatExponent(residuo, 4));
            // The tolerance is relative, because a fixed one would swamp values near 1e-10. Text
            // that can't be parsed counts as 0 and fails, being off by the whole residual.
            EXPECT_NEAR(fw::parseNumber(it->text(2)).value_or(0), residuo, 1e-3 * std::fabs(residuo));
        }
        quoraltest::screenshot(&pequenos, QStringLiteral("Outliers_pequenos"));
    }

    // An exact fit has no residual variance: no row is an outlier.
    r.NeSelec = 1;
    // Rows 6 and 10 still miss the estimate by 50 and -30, but with a deviation of zero there is
    // nothing to divide by.
    r.DesvioPadraoReg(1, 0) = 0.0;
    COutliers exato(m, d);
    exato.Create();
    EXPECT_EQ(exato.Lista()->topLevelItemCount(), 0);
}

TEST(ModelFitExportar, FieldsNamedAsTextVariablesAreMappedAtOnce)
{
    CModelo m;
    m.Variaveis.Nome = {L"Área", L"Bairro", L"Preço", L"Telefone", L"Obs"};
    m.Variaveis.Tipo.resize(5);
    m.Variaveis.Tipo << 1, 2, 1, 2, 2;
    // One entry for each field of the file: -1 for unmapped, otherwise the position among the text
    // variables alone, counted from zero.
    std::vector<int> mapa(6, -1);
    {
        CExportarDlg dlg;
        dlg.m_pModelo = &m;
        dlg.m_pMapeamento = &mapa;
        dlg.Create();
        quoraltest::screenshot(&dlg, QStringLiteral("ExportarDlg"));
        // Bairro, Telefone and Obs, the variables of type 2, are the choices.
        EXPECT_EQ(dlg.Campo(0)->GetConstraintCount(), 3);
        EXPECT_EQ(dlg.Campo(2)->GetValue(), QStringLiteral("Bairro"));
        EXPECT_EQ(dlg.Campo(4)->GetValue(), QStringLiteral("Telefone"));
        EXPECT_TRUE(dlg.Campo(0)->GetValue().isEmpty());
        dlg.OnOK();
    }
    // Bairro is variable 1 of the model but text variable 0, so field 2 gets 0; Telefone likewise
    // gets 1.
    EXPECT_EQ(mapa, (std::vector<int>{-1, -1, 0, -1, 1, -1}));

    // A choice made in the grid, then Cancel: the mapping stays as it was.
    std::vector<int> outro(6, -1);
    {
        CExportarDlg dlg;
        dlg.m_pModelo = &m;
        dlg.m_pMapeamento = &outro;
        dlg.Create();
        dlg.Campo(1)->SetCurrentIndex(2);
        dlg.OnCancel();
    }
    // The matches by name, proposed on opening, are not written on Cancel either.
    EXPECT_EQ(outro, std::vector<int>(6, -1));
    {
        CExportarDlg dlg;
        dlg.m_pModelo = &m;
        dlg.m_pMapeamento = &outro;
        dlg.Create();
        dlg.Campo(1)->SetCurrentIndex(2);
        dlg.OnOK();
    }
    // Choice 2 is Obs. OK stores it together with the two matches by name.
    EXPECT_EQ(outro, (std::vector<int>{-1, 2, 0, -1, 1, -1}));
}

// Every field of the network block, in the file's order, with a value of its own.
struct CamposRede {
    // Pointers into the network passed in, which must outlive this object. The order matters: the
    // test below picks out positions 2, 9 and 10.
    std::vector<int*> inteiros;
    std::vector<double*> reais;
    explicit CamposRede(CModeloRNA& n)
        : inteiros{&n.nvEntrada, &n.nvSaida, &n.NEUROh, &n.funcao, &n.OUTh, &n.k, &n.k_total, &n.sw,
                   &n.Aleatoria, &n.bagging, &n.nRNAS, &n.bag_k, &n.bag_OUTh, &n.bag_NEUROh,
                   &n.m_bRNA_linear_S, &n.m_bCalculadoDEA, &n.m_bRNA_DEA, &n.infolevel, &n.maxiter, &n.skip,
                   &n.repeat, &n.metodo},
          reais{&n.bag_toler, &n.bag_ep, &n.bag_FatorConv, &n.r2, &n.toler, &n.ep, &n.FatorConv,
                &n.Momentum_RNA, &n.epVal, &n.DPRNA, &n.R2RNA, &n.fRNA, &n.critmin, &n.critterm, &n.gradterm,
                &n.paramterm, &n.D, &n.lambda, &n.eta, &n.alph, &n.fflambda, &n.p0, &n.alpha_min,
                &n.alpha_max, &n.eflambda, &n.alpha, &n.beta, &n.delta}
    {
    }
};

TEST(ModelFitArquivoRNA, EveryNetworkOptionSurvivesTheModelFile)
{
    SpreadsheetEnginePtr motor = motorTeste();
    ASSERT_TRUE(motor);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("rede.vtq")).toStdString();
    {
        CModelo m;
        CDadosModelo d(motor.get());
        montarModelo(m, d);
        CModeloRNA& n = m.RNA;
        CamposRede campos(n);
        // Distinct consecutive values, so that two fields swapped in the file are noticed.
        int v = 2;
        for (int* i : campos.inteiros)
            *i = v++;
        double x = 0.125;
        for (double* r : campos.reais)
            *r = (x += 1.0 / 64);
        n.RNACalculada = 2;
        // These come after the loop, which would overwrite them. The sizes have to agree with the
        // matrices below: two hidden neurons for W1's two rows, two networks for the two columns
        // of PesosBagging.
        n.NEUROh = 2;
        n.nRNAS = 2;
        n.bagging = 1;
        n.lInf = Eigen::Vector3d(-1, -2, -3);
        n.lSup = Eigen::Vector3d(1, 2, 3);
        n.W1 = Eigen::MatrixXd::Constant(2, 3, 0.5);
        n.W2 = Eigen::MatrixXd::Constant(1, 3, -0.25);
        // Nine rows, as many as the weights of W1 (2 * 3) and W2 (2 + 1) together.
        d.PesosBagging.ReSize(2 + 1 + 2 * 3, 2);
        d.PesosBagging = 0.75;
        ASSERT_TRUE(d.SalvarModelo(path, true)) << QString::fromStdWString(d.Erro.Texto).toStdString();
    }
    // Reading starts from a fresh model, attached before LerModelo, so the values checked come
    // from the file.
    CModelo lido;
    CDadosModelo d(motor.get());
    d.Modelo = &lido;
    ASSERT_TRUE(d.LerModelo(path)) << QString::fromStdWString(d.Erro.Texto).toStdString();
    CModeloRNA& n = lido.RNA;
    CamposRede campos(n);
    int v = 2;
    for (size_t i = 0; i < campos.inteiros.size(); ++i, ++v) {
        // v advances over the three overridden fields too, which keeps the others in step:
        // position 3 still expects 5.
        const int esperado = i == 2 || i == 10 ? 2 : i == 9 ? 1 : v;  // NEUROh, nRNAS, bagging
        EXPECT_EQ(*campos.inteiros[i], esperado) << "integer " << i;
    }
    double x = 0.125;
    for (size_t i = 0; i < campos.reais.size(); ++i)
        EXPECT_DOUBLE_EQ(*campos.reais[i], x += 1.0 / 64) << "real " << i;
    EXPECT_EQ(n.RNACalculada, 2);
    EXPECT_EQ(n.W1, Eigen::MatrixXd::Constant(2, 3, 0.5));
    EXPECT_EQ(n.W2, Eigen::MatrixXd::Constant(1, 3, -0.25));
    EXPECT_EQ(n.lSup, Eigen::Vector3d(1, 2, 3));
    ASSERT_EQ(d.PesosBagging.Ncols(), 2);
    // This matrix is indexed from 1, so (9, 2) is its last element.
    EXPECT_EQ(d.PesosBagging(9, 2), 0.75);
}

}  // namespace
