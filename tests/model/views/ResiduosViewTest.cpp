// The residual views on a model calculated by the real search: values in both scales, the
// colours at ±2 standard deviations, the axis floor, and leaving selected rows out.
#include "ViewsFixture.h"

#include "model/views/AderenciaView.h"
#include "model/views/ResiduosView.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/XTPPropertyGridNew.h"
#include "model/Transformacoes.h"

#include "framework/MessageBox.h"
#include "widgets/PropertyGridItem.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QPrintPreviewWidget>

#include "framework/Dialog.h"
#include "framework/Ids.h"

using namespace viewstest;
using modeltest::kArea;
using modeltest::kPreco;
using modeltest::kQuartos;

namespace {

// The residuals of ln(price) on ln(area) and rooms and their standard deviation, from
// statsmodels 0.13.5 (OLS(...).fit().resid and sqrt(scale)) on the twelve sales.
const double kResiduosLog[] = {0.017007244494557483, -0.007385286399002489, -0.007587657030671657,
                               0.039164593226035826, 0.017957437095354578,  0.013831347683869843,
                               -0.00906541545693429, -0.039658372023092525, -0.009371755963591966,
                               0.036514006093934626, -0.041893196615414574, -0.009512945105084825};
constexpr double kDPLog = 0.02861741733646098;

class ModelViewsResiduos : public ModelViewsTest {};

} // namespace

// The regression scale shows the fitted log model's figures; the estimate scale brings the
// estimate back to prices; the chart's points carry the row numbers and the standardised
// residuals, and its left axis never spans less than ±2.5.
TEST_F(ModelViewsResiduos, ValuesInBothScales)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CResiduosView>(doc);
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);
    EXPECT_EQ(coluna(c, 0).first(), QStringLiteral("1"));
    EXPECT_EQ(coluna(c, 0).last(), QStringLiteral("12"));
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(valor(c, i, 1), std::log(kPreco[i]), 1e-12) << i;
        EXPECT_NEAR(valor(c, i, 3), kResiduosLog[i], 1e-9) << i;
        EXPECT_NEAR(valor(c, i, 6), kResiduosLog[i] / kDPLog, 1e-6) << i;
        const double estimado = std::exp(std::log(kPreco[i]) - kResiduosLog[i]);
        EXPECT_NEAR(valor(c, i, 5), (kPreco[i] - estimado) / doc->m_Modelo.Resultados.DesvioPadraoEst(0, 0), 1e-6) << i;
    }
    // Eight decimals in the regression scale.
    EXPECT_EQ(c.GetRecords()->GetAt(0)->GetItem(1)->GetCaption(), QStringLiteral("5,73657230"));
    // The shares of the variations add up to 100 %.
    double inicial = 0, residual = 0;
    for (int i = 0; i < 12; ++i)
        inicial += valor(c, i, 7), residual += valor(c, i, 8);
    EXPECT_NEAR(inicial, 100.0, 1e-9);
    EXPECT_NEAR(residual, 100.0, 1e-9);

    const charts::Series* pontos = v->GetChart().series(3);
    ASSERT_NE(pontos, nullptr);
    ASSERT_EQ(pontos->count(), 12);
    EXPECT_EQ(pontos->label(10), QStringLiteral("11"));
    EXPECT_NEAR(pontos->points[10].y(), kResiduosLog[10] / kDPLog, 1e-6);
    EXPECT_EQ(v->GetChart().leftRange().min, -2.5);
    EXPECT_EQ(v->GetChart().leftRange().max, 2.5);
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Resíduos Regressão"));
    // The row numbers show on the points at the user's asking.
    EXPECT_FALSE(pontos->marks.visible);
    v->SendCommand(CResiduosView::ID_NUMERAR);
    EXPECT_TRUE(v->GetChart().series(3)->marks.visible);

    // The other scale: same rows, prices with two decimals, another title.
    v->SendCommand(CResiduosView::ID_REGRESSAO_ESTIMATIVA);
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);
    EXPECT_EQ(valor(c, 0, 1), kPreco[0]);
    EXPECT_EQ(c.GetRecords()->GetAt(0)->GetItem(1)->GetCaption(), QStringLiteral("310,00"));
    EXPECT_NEAR(valor(c, 0, 3) + valor(c, 0, 2), kPreco[0], 1e-9);
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Residuos Estimativa"));

    quoraltest::screenshot(v, QStringLiteral("residuos-view"));
    v->close();
}

// A residual exactly two standard deviations away is red, one just inside is yellow; the axis
// widens past ±2.5 to hold the largest.
TEST_F(ModelViewsResiduos, ColoursAtTwoStandardDeviations)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CResiduosView>(doc);
    // The deviation that puts row 11's residual at exactly -2 and row 4's just inside +2.
    doc->m_Modelo.Resultados.DesvioPadraoReg(0, 0) = std::abs(valor(v->GetReportCtrl(), 10, 3)) / 2.0;
    doc->UpdateAllViews(nullptr, 2, nullptr);
    const charts::Series* pontos = v->GetChart().series(3);
    ASSERT_NE(pontos, nullptr);
    ASSERT_EQ(pontos->count(), 12);
    for (int i = 0; i < 12; ++i) {
        const double z = pontos->points[i].y();
        EXPECT_EQ(v->GetChart().Series_GetPointColor(3, i), std::abs(z) < 2.0 ? 0x00FFFFu : 0x0000FFu) << i << " " << z;
    }
    EXPECT_EQ(pontos->points[10].y(), -2.0);
    EXPECT_EQ(v->GetChart().Series_GetPointColor(3, 10), 0x0000FFu);
    EXPECT_LT(std::abs(pontos->points[3].y()), 2.0);
    EXPECT_EQ(v->GetChart().Series_GetPointColor(3, 3), 0x00FFFFu);
    EXPECT_NEAR(v->GetChart().leftRange().max, 2.5, 1e-12);
    v->close();
}

// Leaving rows out: the data windows close first, the rows are excluded, the results cleared
// and the file saved; a locked model only says so.
TEST_F(ModelViewsResiduos, ExcludesSelectedRows)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    int fechadas = 0;
    auto* dados = new fw::ChildFrame;
    QObject::connect(dados, &QObject::destroyed, [&] { ++fechadas; });
    dados->setAttribute(Qt::WA_DeleteOnClose);
    doc->m_pFrameDados = dados;
    auto* v = vista<CResiduosView>(doc);
    kit::ReportControl& c = v->GetReportCtrl();
    c.GetRows()->GetAt(1)->SetSelected(true);
    c.GetRows()->GetAt(4)->SetSelected(true);

    // A password-protected, locked model: the message and nothing else.
    doc->m_Modelo.Protegido = true;
    doc->m_Modelo.Senha = L"segredo";
    doc->m_Modelo.Desbloqueado = false;
    v->SendCommand(CResiduosView::ID_DESABILITAR_DADOS);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 12);
    EXPECT_EQ(fechadas, 0);
    doc->m_Modelo.Protegido = false;
    doc->m_Modelo.Senha.clear();
    boxes.clear();

    // "No" leaves everything as it was.
    boxes.answer(fw::IDNO);
    v->SendCommand(CResiduosView::ID_DESABILITAR_DADOS);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja desabilitar os dados selecionados?"));
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 12);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);

    boxes.answer(fw::IDYES);
    v->SendCommand(CResiduosView::ID_DESABILITAR_DADOS);
    flush();
    EXPECT_EQ(fechadas, 1);
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 10);
    EXPECT_FALSE(doc->m_Dados.IsRowConsidered(1));
    EXPECT_FALSE(doc->m_Dados.IsRowConsidered(4));
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    EXPECT_FALSE(doc->IsModified());
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(m.Resultados.NdConsid, 10);
    EXPECT_EQ(m.Resultados.Calculado, 0);
    EXPECT_TRUE(d.Linhas[4]->Excluida);
}

// The preview shows the report's page, then the chart's page under its title.
TEST_F(ModelViewsResiduos, PreviewEndsWithTheChartPage)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Pagina.Cabecalho = L"Vendas&b&b&d";
    doc->m_Modelo.Pagina.Rodape = L"&bPágina &p de &P";
    auto* v = vista<CResiduosView>(doc);
    int paginas = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        paginas = preview->pageCount();
        d->resize(1000, 760);
        preview->setCurrentPage(paginas);
        preview->fitInView();
        quoraltest::screenshot(d, QStringLiteral("residuos-preview"));
        d->reject();
    });
    v->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(paginas, 2);
    v->close();
}

namespace {

// The tick labels of each of a chart's axes, as drawn.
QList<QStringList> rotulosEixos(CPlotvia& grafico)
{
    QList<QStringList> r;
    for (QGraphicsItem* item : grafico.scene()->items())
        if (auto* chart = dynamic_cast<QChart*>(item))
            for (QAbstractAxis* eixo : chart->axes())
                if (auto* categorias = qobject_cast<QCategoryAxis*>(eixo))
                    r << categorias->categoriesLabels();
    return r;
}

}  // namespace

// A 1/y² model of prices in the hundreds of thousands: the regression scale's figures are some
// 1e-11 and smaller. Every one shows its digits (a fixed number of decimals showed 0 or cut them):
// the statistics panel, each column of the list in one notation and within its width, the chart's
// axis labels.
TEST_F(ModelViewsResiduos, TheTinyFiguresOfAnInverseSquareModelShowTheirDigits)
{
    CVantroDoc* doc = calculado(QStringLiteral("inverso.vtq"), Forma(), [](CModelo& m, CDadosModelo& d) {
        m.Variaveis.TransformacaoRL.resize(m.Variaveis.Nome.size());
        m.Variaveis.TransformacaoRL << 1, 1, 6;
        for (const auto& l : d.Linhas)
            l->Valores[2] *= 1000.0;
    });
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_Modelo.Resultados.Transformacoes(2, 0), 6);
    const double dp = doc->m_Modelo.Resultados.DesvioPadraoReg(0, 0);
    ASSERT_LT(dp, 1e-10);
    auto* v = vista<CResiduosView>(doc, QSize(1366, 700));
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);

    // "DP Regressão" and "Var. total regressão" read their values, never 0,0000.
    QStringList estatisticas;
    for (const char* nome : {"DP Regressão", "Var. total regressão", "Média regressão"}) {
        kit::PropertyGridItem* item = v->GetGrid()->FindItem(QString::fromUtf8(nome));
        ASSERT_NE(item, nullptr) << nome;
        estatisticas << item->GetValue();
    }
    EXPECT_NEAR(fw::parseNumber(estatisticas[0]).value_or(0), dp, 1e-3 * dp) << estatisticas[0].toStdString();
    for (const QString& t : estatisticas)
        EXPECT_NE(fw::parseNumber(t).value_or(0), 0.0) << t.toStdString();

    // Observed, estimate and residual: each column in exponent notation for all its rows, each
    // text within its column.
    const QFontMetrics metricas(c.font());
    for (int col = 1; col <= 3; ++col) {
        SCOPED_TRACE(col);
        for (const QString& t : coluna(c, col)) {
            EXPECT_TRUE(t.contains(QStringLiteral("E-"))) << t.toStdString();
            EXPECT_LT(metricas.horizontalAdvance(t), c.header()->sectionSize(col) - 4) << t.toStdString();
        }
        for (int r = 0; r < 12; ++r) {
            const double v2 = valor(c, r, col);
            EXPECT_NEAR(fw::parseNumber(coluna(c, col)[r]).value_or(0), v2, 1e-3 * std::fabs(v2));
        }
    }
    // The axis labels tell their ticks apart and none is a row of zeros.
    const QList<QStringList> eixos = rotulosEixos(v->GetChart());
    ASSERT_EQ(eixos.size(), 2);
    for (const QStringList& rotulos : eixos) {
        ASSERT_GE(rotulos.size(), 2);
        for (const QString& t : rotulos)
            EXPECT_FALSE(t.startsWith(QStringLiteral("0,000"))) << rotulos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(QSet<QString>(rotulos.begin(), rotulos.end()).size(), rotulos.size())
            << rotulos.join(QStringLiteral(" | ")).toStdString();
    }
    quoraltest::screenshot(v, QStringLiteral("residuos-inverso-quadrado"));
    v->close();
}

// 1/y² of the twelve sales on area and rooms: the fit of the largest sale is below 0 in 1/y², so no
// price: the search stores the estimate's deviation as no number. It is blank with the reason, as
// is every residual over it and the estimate scale's chart, never "Erro".
TEST_F(ModelViewsResiduos, TheEstimateDeviationOfAFitOutsideTheDomainIsBlankWithItsReason)
{
    CVantroDoc* doc = calculado(QStringLiteral("fora.vtq"), Forma(), [](CModelo& m, CDadosModelo&) {
        m.Variaveis.TransformacaoRL.resize(m.Variaveis.Nome.size());
        m.Variaveis.TransformacaoRL << 1, 1, 6;
    });
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(std::isnan(doc->m_Modelo.Resultados.DesvioPadraoEst(0, 0)));
    const QString motivo = QString::fromUtf8(TextoIndefinicao(Indefinicao::ForaDoDominio));
    auto* v = vista<CResiduosView>(doc);
    kit::PropertyGridItem* dp = v->GetGrid()->FindItem(QStringLiteral("DP Estimativa"));
    ASSERT_NE(dp, nullptr);
    EXPECT_TRUE(dp->GetValue().isEmpty()) << dp->GetValue().toStdString();
    EXPECT_EQ(dp->GetTooltip(), motivo);
    EXPECT_FALSE(v->GetGrid()->FindItem(QStringLiteral("DP Regressão"))->GetValue().isEmpty());
    const kit::ReportControl& c = v->GetReportCtrl();
    for (int r = 0; r < c.GetRecords()->GetCount(); ++r) {
        auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(c.GetRecords()->GetAt(r)->GetItem(5));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->GetCaption().isEmpty()) << r;
        EXPECT_EQ(item->GetMotivo(), motivo) << r;
        EXPECT_FALSE(coluna(c, 6)[r].isEmpty()) << r;
    }
    v->SendCommand(CResiduosView::ID_REGRESSAO_ESTIMATIVA);
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Residuos Estimativa (%1)").arg(motivo));

    // On the price scale the row fitted below 0 has no estimate, residual or share of the residual
    // sum (never a negative price); the other rows keep their estimates.
    int semPreco = 0;
    for (int r = 0; r < c.GetRecords()->GetCount(); ++r) {
        SCOPED_TRACE(r);
        const QString estimado = coluna(c, 2)[r];
        if (estimado.isEmpty()) {
            ++semPreco;
            for (int col : {2, 3, 4}) {
                auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(c.GetRecords()->GetAt(r)->GetItem(col));
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->GetMotivo(), motivo) << col;
            }
        } else {
            EXPECT_GT(fw::parseNumber(estimado).value_or(-1), 0.0) << estimado.toStdString();
        }
        for (int col : {8, 9}) {
            EXPECT_TRUE(coluna(c, col)[r].isEmpty()) << col;
        }
    }
    EXPECT_EQ(semPreco, 1);
    kit::PropertyGridItem* var = v->GetGrid()->FindItem(QStringLiteral("Var. total estimativa"));
    EXPECT_TRUE(var->GetValue().isEmpty()) << var->GetValue().toStdString();
    EXPECT_EQ(var->GetTooltip(), motivo);
    v->close();

    // The adherence page draws no point for it and blanks its cells with the same reason.
    auto* a = vista<CAderenciaView>(doc);
    const kit::ReportControl& ca = a->GetReportCtrl();
    int semPrecoAderencia = 0;
    for (int r = 0; r < ca.GetRecords()->GetCount(); ++r) {
        auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(ca.GetRecords()->GetAt(r)->GetItem(2));
        ASSERT_NE(item, nullptr);
        if (item->GetCaption().isEmpty()) {
            ++semPrecoAderencia;
            EXPECT_EQ(item->GetMotivo(), motivo);
        } else {
            EXPECT_GT(fw::parseNumber(item->GetCaption()).value_or(-1), 0.0) << item->GetCaption().toStdString();
        }
    }
    EXPECT_EQ(semPrecoAderencia, 1);
    a->close();
}
