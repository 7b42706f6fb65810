// The found-models dialog: the valuation of an item against statsmodels, the ranking and the
// Durbin-Watson verdict of the model shown, and "Aplicar".
#include "AnalysisFixture.h"

#include "framework/Numbers.h"
#include "framework/ProgramFolder.h"
#include "model/Estatistica.h"
#include "model/analysis/ListaColunas.h"
#include "model/fit/ModeloLinear.h"
#include "model/analysis/Resultados.h"
#include "widgets/MarkupComboBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTreeWidget>

#include <cmath>

namespace {

using namespace modeltest;

class ModelFitResultados : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        Forma f;
        f.texto = false;
        montarModelo(m, d, f);
        for (int r = 0; r < 12; ++r)
            d.Linhas[size_t(r)]->Valores[0] = kArea[r] + ((r % 3) - 1) * 300.0;
        for (int v = 0; v < 3; ++v)
            m.Variaveis.Habilitada[v] = 1;
        CModeloResultados& r = m.Resultados;
        const int ne = 3, nv = 3;
        r.Calculado = 1;
        r.Ne = ne;
        r.NeSelec = 0;
        r.NvConsid = nv;
        r.NdConsid = 12;
        r.NdProj = 1;
        r.SeleMod = false;
        m.OpcoesRL.SeleMod = false;  // the search ranked by the regression correlation
        r.Metodo = -1;
        r.Transformacoes.setOnes(nv, ne);
        r.grau.setOnes(nv, ne);
        r.b.setZero(nv, ne);
        r.t.setConstant(nv, ne, 3.0);
        r.crescEst.setConstant(nv, ne, 0.1);
        r.DW.setConstant(nv, ne, 2.0);
        r.Normalidade.setConstant(3, ne, 68);
        r.Outliers.setZero(ne);
        for (Eigen::MatrixXd* e : {&r.FCalculado, &r.CorrelacaoReg, &r.CorrelacaoEst, &r.DesvioPadraoReg,
                                   &r.DesvioPadraoEst, &r.SQResiduos, &r.SQTotal})
            e->setZero(ne, 1);
        // Model 0: price on area and rooms; model 1: ln(price) on them (statsmodels OLS, the
        // twelve sales of the fixture with the areas above). Model 2 only ranks.
        r.b.col(0) << 8.33321642e-02, 8.38100666e+01, 2.52986087e+00;
        r.DesvioPadraoReg(0, 0) = 34.15162108759613;
        r.b.col(1) << 1.44191406e-04, 2.69503425e-01, 4.84097897e+00;
        r.DesvioPadraoReg(1, 0) = 0.11133630030190009;
        r.Transformacoes(2, 1) = 3;
        r.b.col(2) << 0.08, 80.0, 5.0;
        r.DesvioPadraoReg(2, 0) = 40.0;
        r.CorrelacaoReg.col(0) << 0.90, 0.95, 0.90;
        r.CorrelacaoEst.col(0) << 0.97, 0.96, 0.98;
        r.FCalculado.col(0) << 93.85, 150.0, 120.0;
        r.stdt.resize(nv, ne);
        r.stdt.col(0) << 99.9, 99.5, 90.0;  // worst p 10 %
        r.stdt.col(1) << 99.0, 98.0, 97.0;  // 3 %
        r.stdt.col(2) << 99.9, 99.9, 98.0;  // 2 %
        r.Outliers[1] = 9;
        r.NdConsid = 12;
    }
    void TearDown() override { fw::setProgramFolder(QString()); }

    std::unique_ptr<CResultados> abrir()
    {
        auto dlg = std::make_unique<CResultados>(m, d);
        dlg->Create();
        analysistest::flush();
        return dlg;
    }

    static double numero(const QString& texto) { return fw::parseNumber(texto).value_or(std::nan("")); }

    CModelo m;
    CDadosModelo d;
};

// statsmodels 0.13 OLS(...).get_prediction([1, 1000, 3]).summary_frame(alpha=0.2): the mean's
// interval at 80 % with 9 degrees of freedom, the table's row 9.
TEST_F(ModelFitResultados, ValuationMatchesStatsmodelsAt80Percent)
{
    struct Caso {
        int modelo;
        double valor, superior, inferior;
    } casos[] = {
        {0, 337.292225, 361.490634, 313.093815},
        // ln(price): every figure is e raised to (its log-scale value - s²).
        {1, std::exp(5.793681 - 0.11133630030190009 * 0.11133630030190009),
         std::exp(5.872569 - 0.11133630030190009 * 0.11133630030190009),
         std::exp(5.714792 - 0.11133630030190009 * 0.11133630030190009)},
    };
    auto dlg = abrir();
    EXPECT_NEAR(dlg->ValorT(), 1.383, 1e-3);
    for (const Caso& c : casos) {
        dlg->MostrarModelo(c.modelo);
        QTreeWidgetItem* item = dlg->Itens()->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QStringLiteral("1"));
        const double valor = numero(item->text(1)), maximo = numero(item->text(2)), minimo = numero(item->text(3));
        EXPECT_NEAR(valor, c.valor, 0.01) << c.modelo;
        EXPECT_NEAR(maximo, c.superior, 0.02) << c.modelo;
        EXPECT_NEAR(minimo, c.inferior, 0.02) << c.modelo;
        EXPECT_NEAR(numero(item->text(5)), (c.superior - c.valor) / c.valor * 100, 0.01) << c.modelo;
        EXPECT_NEAR(numero(item->text(4)), (c.superior - c.inferior) / c.valor * 100, 0.02) << c.modelo;
    }
    dlg->MostrarModelo(1);
    quoraltest::screenshot(dlg.get(), QStringLiteral("Resultados"));
    // Each list fills its width, and no caption (bold in the coefficients) is cut.
    for (QTreeWidget* lista : {dlg->Coeficientes(), dlg->Itens()}) {
        int soma = 0;
        for (int c = 0; c < lista->columnCount(); ++c) {
            EXPECT_GE(lista->columnWidth(c), analysis::LarguraTitulo(lista, c)) << c;
            soma += lista->columnWidth(c);
        }
        EXPECT_EQ(soma, lista->viewport()->width());
    }
    EXPECT_TRUE(dlg->Coeficientes()->header()->font().bold());
    EXPECT_EQ(dlg->Texto(6244), QStringLiteral("9   (75,00%)"));
    EXPECT_EQ(dlg->Coeficientes()->topLevelItem(2)->text(1), QStringLiteral("ln(y)"));
    EXPECT_EQ(dlg->Coeficientes()->topLevelItem(0)->text(1), QStringLiteral("x"));
    EXPECT_EQ(dlg->Coeficientes()->topLevelItem(2)->text(2), QString());
}

TEST_F(ModelFitResultados, RankingIsStableAndAplicarTakesTheShownModel)
{
    auto dlg = abrir();
    // Right after a search: the search's criterion (regression here), model 1 first, no verdict.
    EXPECT_EQ(g_nOrdemResultados, 0);
    EXPECT_EQ(dlg->ModeloMostrado(), 0);
    EXPECT_EQ(dlg->Texto(6211), QString());
    struct Caso {
        int modo;
        std::vector<int> ordem;
    } casos[] = {
        {0, {1, 0, 2}},  // the tie of 0 and 2 keeps the search's order
        {1, {2, 0, 1}},
        {2, {1, 2, 0}},
        {3, {2, 1, 0}},  // the smallest worst p-value first
    };
    // The list is filled again at once for each ranking (9 999 entries one by one took minutes),
    // in the ranking's order.
    auto* lista = dlg->findChild<kit::MarkupComboBox*>();
    ASSERT_NE(lista, nullptr);
    QSignalSpy refeita(lista->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserida(lista->model(), &QAbstractItemModel::rowsInserted);
    for (const Caso& c : casos) {
        g_nOrdemResultados = c.modo;
        dlg->OrdenarModelos(-1);
        std::vector<int> ordem, listados;
        for (const LinhaResultado& l : dlg->Linhas())
            ordem.push_back(l.Modelo);
        for (int i = 0; i < lista->GetCount(); ++i)
            listados.push_back(int(lista->GetItemData(i)));
        EXPECT_EQ(ordem, c.ordem) << c.modo;
        EXPECT_EQ(listados, c.ordem) << c.modo;
        EXPECT_EQ(dlg->ModeloMostrado(), c.ordem.front()) << c.modo;
    }
    EXPECT_EQ(refeita.count(), 4);
    EXPECT_EQ(inserida.count(), 0);
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), fw::IDOK);
    EXPECT_EQ(m.Resultados.NeSelec, 2);
}

TEST_F(ModelFitResultados, DurbinWatsonVerdictIsTheShownModels)
{
    m.Resultados.SeleMod = true;
    m.Resultados.Metodo = 0;
    m.Resultados.DW(0, 1) = 0.5;
    auto dlg = abrir();
    EXPECT_TRUE(dlg->Texto(6211).contains(QStringLiteral("Não auto-regressão"))) << dlg->Texto(6211).toStdString();
    dlg->MostrarModelo(1);  // the selected model is still 0
    EXPECT_TRUE(dlg->Texto(6211).startsWith(QStringLiteral("0,50\nAuto-regressão positiva")))
        << dlg->Texto(6211).toStdString();
}

// A figure that is not a number shows "Erro"; the figures over a residual variance without
// value (no degrees of freedom left) or of 0 (an exact fit) are blank, and the dialog says why.
TEST_F(ModelFitResultados, NonFiniteFiguresShowErroAndUndefinedOnesTheirReason)
{
    m.Resultados.FCalculado(0, 0) = std::nan("");
    auto dlg = abrir();
    EXPECT_EQ(dlg->Texto(6225), QStringLiteral("Erro\nErro")) << dlg->Texto(6225).toStdString();
    QLabel* nota = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->wordWrap())
            nota = l;
    ASSERT_NE(nota, nullptr);
    EXPECT_TRUE(nota->isHidden());

    const struct {
        int nd;
        double dp;
        const char* motivo;
    } casos[] = {{3, 0.5, "Dados insuficientes: o número de dados deve ser maior que o de variáveis."},
                 {12, 0.0, "Ajuste exato: a variância residual é nula."}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        m.Resultados.NdConsid = caso.nd;
        m.Resultados.DesvioPadraoReg(0, 0) = caso.dp;
        dlg->MostrarModelo(0);
        for (const int id : {6225, 6244, 6258}) {
            EXPECT_TRUE(dlg->Texto(id).isEmpty()) << id << " " << dlg->Texto(id).toStdString();
            EXPECT_EQ(dlg->findChild<QPlainTextEdit*>(QString::number(id))->toolTip(), QString::fromUtf8(caso.motivo));
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(dlg->Coeficientes()->topLevelItem(k)->text(3).isEmpty());
            EXPECT_EQ(dlg->Coeficientes()->topLevelItem(k)->toolTip(4), QString::fromUtf8(caso.motivo));
        }
        EXPECT_FALSE(nota->isHidden());
        EXPECT_EQ(nota->text(), QStringLiteral("Em branco: ") + QString::fromUtf8(caso.motivo));
    }
}

// On the estimate's scale: a model whose fitted value left the inverse's domain (the search stores
// its correlation and deviation there as no number) shows them blank with the reason, never
// "Erro"; a model worse than the mean keeps the sign of its determination with its correlation's;
// d not computed yet says so in its empty box.
TEST_F(ModelFitResultados, EstimateFiguresWithoutValueSayWhyAndKeepTheirSign)
{
    CModeloResultados& r = m.Resultados;
    r.Transformacoes(2, 1) = 6;
    r.CorrelacaoEst(1, 0) = std::nan("");
    r.DesvioPadraoEst(1, 0) = std::nan("");
    r.DesvioPadraoEst(0, 0) = 40.0;
    r.CorrelacaoEst(2, 0) = -0.4394;
    auto dlg = abrir();
    auto* dw = dlg->findChild<QPlainTextEdit*>(QStringLiteral("6211"));
    ASSERT_NE(dw, nullptr);
    EXPECT_TRUE(dw->toPlainText().isEmpty());
    EXPECT_TRUE(dw->placeholderText().contains(QStringLiteral("Estatística Durbin Watson"))) << dw->placeholderText().toStdString();
    EXPECT_EQ(dw->toolTip(), dw->placeholderText());
    QLabel* nota = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->wordWrap())
            nota = l;
    ASSERT_NE(nota, nullptr);
    EXPECT_TRUE(nota->isHidden());
    EXPECT_EQ(dlg->Texto(6210).split(u'\n').value(1).trimmed(), QStringLiteral("40"));

    const QString motivo = QString::fromUtf8(TextoIndefinicao(Indefinicao::ForaDoDominio));
    dlg->MostrarModelo(1);
    EXPECT_FALSE(dlg->Texto(6208).contains(QStringLiteral("Erro"))) << dlg->Texto(6208).toStdString();
    EXPECT_TRUE(dlg->Texto(6208).endsWith(QStringLiteral("/  "))) << dlg->Texto(6208).toStdString();
    EXPECT_TRUE(dlg->Texto(6210).split(u'\n').value(1).isEmpty()) << dlg->Texto(6210).toStdString();
    for (const int id : {6208, 6210})
        EXPECT_EQ(dlg->findChild<QPlainTextEdit*>(QString::number(id))->toolTip(), motivo) << id;
    EXPECT_FALSE(nota->isHidden());
    EXPECT_EQ(nota->text(), QStringLiteral("Em branco: ") + motivo);

    // r = -0,4394 beside a determination of -0,1930724: worse than the mean, as its correlation.
    dlg->MostrarModelo(2);
    EXPECT_TRUE(dlg->Texto(6208).endsWith(QStringLiteral("-0,1930724"))) << dlg->Texto(6208).toStdString();
    EXPECT_TRUE(nota->isHidden());
    quoraltest::screenshot(dlg.get(), QStringLiteral("Resultados_sem_estimativa"));
}

// A 1/y² model whose interval reaches below 0 on its own scale: the price has no upper bound there.
// The open side and the shares left blank for want of it say so in their tips, in full.
TEST_F(ModelFitResultados, AnOpenSideAndTheSharesItLeavesBlankSayWhy)
{
    CModeloResultados& r = m.Resultados;
    r.Transformacoes(2, 2) = 6;
    r.b.col(2) << 0.0, 0.0, 1e-6;  // 1/price² = 1e-6: a price of 1.000
    r.DesvioPadraoReg(2, 0) = 1e-5;
    auto dlg = abrir();
    dlg->MostrarModelo(2);
    QTreeWidgetItem* item = dlg->Itens()->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    const QString aberto = QStringLiteral("sem limite superior nesta transformação");
    EXPECT_NEAR(numero(item->text(1)), 1000.0, 0.01);
    EXPECT_EQ(item->text(2), aberto);
    EXPECT_GT(numero(item->text(3)), 0.0);
    EXPECT_LT(numero(item->text(3)), 1000.0);
    EXPECT_EQ(item->toolTip(2), aberto);
    EXPECT_TRUE(item->toolTip(3).isEmpty());
    // %Amp. and the share of the open side are blank with the reason; the other share has a value.
    for (int c : {4, 6}) {
        EXPECT_TRUE(item->text(c).isEmpty()) << c;
        EXPECT_EQ(item->toolTip(c), aberto) << c;
    }
    EXPECT_GT(numero(item->text(5)), 0.0);
    EXPECT_TRUE(item->toolTip(5).isEmpty());
}

// An item nobody filled in shows blank; an item whose value the model cannot give (ln(y) of a
// huge area overflows) shows "Erro"; a filled item beside them keeps its value.
TEST_F(ModelFitResultados, AnEmptyItemIsBlankAndAValueThatIsNoNumberIsErro)
{
    m.Resultados.NdProj = 3;
    d.Inicializar(&m, false, true);
    d.LinhasProjecao[0]->Valores.head(3) << 1000, 3, 0;
    d.LinhasProjecao[2]->Valores.head(3) << 1e7, 3, 0;
    auto dlg = abrir();
    dlg->MostrarModelo(1);
    const auto textos = [&](int i) {
        QStringList t;
        for (int c = 0; c < 7; ++c)
            t << dlg->Itens()->topLevelItem(i)->text(c);
        return t;
    };
    EXPECT_NEAR(numero(textos(0)[1]), std::exp(5.793681 - 0.11133630030190009 * 0.11133630030190009), 0.01);
    EXPECT_EQ(textos(1), (QStringList{"2", "", "", "", "", "", ""}));
    EXPECT_EQ(textos(2), (QStringList{"3", "Erro", "Erro", "Erro", "Erro", "Erro", "Erro"}));
}

// One format per column: the significance of every coefficient with the column's two decimals,
// a small one too ("0,09" beside "0,01" and "9,25", never "0,08831").
TEST_F(ModelFitResultados, EachCoefficientColumnKeepsItsOneFormat)
{
    m.Resultados.stdt.col(0) << 99.91169, 99.99, 90.75;
    auto dlg = abrir();
    dlg->MostrarModelo(0);
    QStringList significancias;
    for (int k = 0; k < 3; ++k)
        significancias << dlg->Coeficientes()->topLevelItem(k)->text(4);
    EXPECT_EQ(significancias, (QStringList{"0,09", "0,01", "9,25"}));
}

}  // namespace
