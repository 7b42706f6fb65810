// What the model windows show of a fit, over the designs of DesenhosDificeis.h the regression search
// accepts, calculated by the real search and opened as the user opens them: every figure equals the
// long-double SVD of the centred, scaled design, or is blank with the reason as its tooltip (and
// the reason written in the window); the charts draw exactly the figures listed, with their signs,
// and no point for a figure without value.
#include "ViewsFixture.h"

#include "support/DesenhosDificeis.h"

#include "model/analysis/AnaliseVarianciaDlg.h"
#include "model/analysis/CorrelacoesView.h"
#include "model/analysis/Resultados.h"
#include "model/analysis/ResultadosLinear.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/VantroView.h"
#include "model/views/AderenciaView.h"
#include "model/views/DCookView.h"
#include "model/views/ProjecaoRL.h"
#include "model/views/EquacaoView.h"
#include "model/views/ResiduosView.h"

#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QTreeWidget>

using namespace viewstest;
using namespace desenhos;

namespace {

// A design as a model: x1 ... xp and y, every code fixed at x, so that the search fits it alone.
void montarDesenho(CModelo& m, CDadosModelo& d, const Desenho& des)
{
    const int n = int(des.X.rows()), p = int(des.X.cols()), h = p + 1;
    m.Inicializar(h, h, n, 1, 50);
    m.Variaveis.Nome.clear();
    for (int j = 0; j < p; ++j)
        m.Variaveis.Nome.push_back(L"x" + std::to_wstring(j + 1));
    m.Variaveis.Nome.push_back(L"y");
    m.Variaveis.Tipo.setOnes(h);
    m.Variaveis.Classificacao.setOnes(h);
    m.Variaveis.Classificacao[p] = 7;
    m.Variaveis.Decimais.setConstant(h, 2);
    m.Variaveis.TransformacaoRL.setOnes(h);
    m.Resultados.VarDep = p;
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.SeleMod = true;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < n; ++r) {
        d.Linhas[size_t(r)]->Valores.head(p) = des.X.row(r).transpose();
        d.Linhas[size_t(r)]->Valores[p] = des.y[r];
    }
}

// A number as a window shows it ("1.234,5678"), and the half unit of its last digit.
bool lerNumero(const QString& texto, double& valor, double& meiaUnidade)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    valor = t.toDouble(&ok);
    const int virgula = t.indexOf(QLatin1Char('.'));
    const int e = t.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    const int decimais = virgula < 0 ? 0 : (e < 0 ? int(t.size()) : e) - virgula - 1;
    meiaUnidade = 0.5 * std::pow(10.0, -decimais) * (e < 0 ? 1.0 : std::pow(10.0, t.mid(e + 1).toInt()));
    return ok;
}

// A figure a dialog shows as text: blank, with the reason as its tooltip, where the reference has no
// value; else the reference to the digits shown.
void Texto(const std::string& nome, const QString& texto, const QString& dica, double referencia, double tol,
           const QString& motivo)
{
    if (std::isnan(referencia)) {
        EXPECT_TRUE(texto.trimmed().isEmpty()) << nome << " shows " << texto.toStdString();
        EXPECT_EQ(dica, motivo) << nome;
        return;
    }
    double v = 0, meia = 0;
    ASSERT_TRUE(lerNumero(texto, v, meia)) << nome << ": " << texto.toStdString();
    EXPECT_LE(std::fabs(v - referencia), meia * (1 + 1e-9) + tol * std::fabs(referencia)) << nome << " shows " << texto.toStdString();
}

// A figure of a list: its value equals the reference, or its cell is blank with the reason.
void Item(const std::string& nome, kit::ReportRecordItem* item, double referencia, double tol, double unidade,
          Indefinicao motivo)
{
    auto* d = dynamic_cast<CXTPReportRecordItemDouble*>(item);
    ASSERT_NE(d, nullptr) << nome;
    if (motivo != Indefinicao::Nenhuma) {
        EXPECT_TRUE(d->GetCaption().isEmpty()) << nome << " shows " << d->GetCaption().toStdString();
        EXPECT_EQ(d->GetTooltip(), QString::fromUtf8(TextoIndefinicao(motivo))) << nome;
        return;
    }
    EXPECT_FALSE(d->GetCaption().isEmpty()) << nome;
    EXPECT_PRED4(Perto, d->GetDoubleValue(), referencia, tol, unidade) << nome;
}

class ModelViewsPropriedade : public ModelViewsTest {};

}  // namespace

TEST_F(ModelViewsPropriedade, EveryWindowShowsTheReferenceOrABlankWithItsReason)
{
    int janelas = 0;
    for (const Desenho& des : Tabela()) {
        {
            const Referencia ref(des.X, des.y, des.novos);
            // The search refuses these (a column out of the range of the fit too): no window opens on them.
            if (ref.singular || ref.n < ref.p + 2)
                continue;
        }
        SCOPED_TRACE(des.nome);
        CVantroDoc* doc = calculado(QStringLiteral("desenho%1.vtq").arg(++janelas), Forma(),
                                    [&](CModelo& m, CDadosModelo& d) { montarDesenho(m, d, des); });
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_Modelo.Resultados.Ne, 1);
        // The reference of the sample as the model holds it.
        doc->m_Dados.Modelo = &doc->m_Modelo;
        ASSERT_TRUE(doc->m_Dados.CalcularEstatisticasVariaveis());
        const Eigen::MatrixXd dados = doc->m_Dados.Dados;
        const int n = int(dados.rows()), p = int(dados.cols()) - 1;
        const Referencia ref(dados.leftCols(p), dados.col(p), des.novos);
        const double tol = ref.Tolerancia();
        const double raiz = std::sqrt(ref.sst);
        const QString motivo = QString::fromUtf8(TextoIndefinicao(ref.motivo));

        // Cook's distances: listed, drawn, or blank with the row's reason.
        {
            auto* v = vista<CDCookView>(doc);
            const kit::ReportControl& c = v->GetReportCtrl();
            ASSERT_EQ(c.GetRecords()->GetCount(), n);
            std::vector<QPointF> esperados;
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(testing::Message() << "row " << i);
                kit::ReportRecord* r = c.GetRecords()->GetAt(i);
                Item("residual", r->GetItem(3), ref.e[i], tol, raiz, Indefinicao::Nenhuma);
                Item("standardised residual", r->GetItem(5), ref.e[i] / ref.s, tol, raiz / ref.s, ref.motivo);
                const double um = 1.0 - ref.h[i], w = ref.h[i] / ((p + 1) * um * um);
                Item("Cook's distance", r->GetItem(6), ref.cook[i], tol, w * (1.0 + ref.sst / (ref.s * ref.s)) + ref.cook[i] / um,
                     ref.motivoLinha[size_t(i)]);
                if (ref.motivoLinha[size_t(i)] == Indefinicao::Nenhuma)
                    esperados.emplace_back(i + 1, valor(c, i, 6));
            }
            const charts::Series* pontos = v->GetChart().series(1);
            ASSERT_NE(pontos, nullptr);
            ASSERT_EQ(pontos->count(), int(esperados.size()));
            for (int k = 0; k < pontos->count(); ++k)
                EXPECT_EQ(pontos->points[k], esperados[size_t(k)]);
            const bool semValor = esperados.size() < size_t(n);
            EXPECT_EQ(v->GetChart().Get_Title_Header() != QStringLiteral("Distância de Cook"), semValor)
                << v->GetChart().Get_Title_Header().toStdString();
            if (des.nome == "indicadora") {
                EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Distância de Cook: sem valor no dado 8 (alavancagem 1)"));
            }
            if (des.nome == "indicadora")
                quoraltest::screenshot(v, QStringLiteral("cook-alavancagem-um"));
            v->close();
        }

        // The residuals on the regression scale and their chart of standardised residuals.
        {
            auto* v = vista<CResiduosView>(doc);
            const kit::ReportControl& c = v->GetReportCtrl();
            ASSERT_EQ(c.GetRecords()->GetCount(), n);
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(testing::Message() << "row " << i);
                kit::ReportRecord* r = c.GetRecords()->GetAt(i);
                Item("estimate", r->GetItem(2), ref.ajustados[i], tol, std::fabs(dados.col(p).mean()) + raiz, Indefinicao::Nenhuma);
                Item("residual", r->GetItem(3), ref.e[i], tol, raiz, Indefinicao::Nenhuma);
                Item("standardised residual", r->GetItem(6), ref.e[i] / ref.s, tol, raiz / ref.s, ref.motivo);
            }
            const charts::Series* pontos = v->GetChart().series(3);
            ASSERT_NE(pontos, nullptr);
            ASSERT_EQ(pontos->count(), ref.motivo == Indefinicao::Nenhuma ? n : 0);
            for (int i = 0; i < pontos->count(); ++i) {
                EXPECT_PRED4(Perto, pontos->points[i].x(), ref.ajustados[i], tol, std::fabs(dados.col(p).mean()) + raiz);
                EXPECT_PRED4(Perto, pontos->points[i].y(), ref.e[i] / ref.s, tol, raiz / ref.s);
            }
            EXPECT_EQ(v->GetChart().Get_Title_Header(),
                      motivo.isEmpty() ? QStringLiteral("Resíduos Regressão") : QStringLiteral("Resíduos Regressão (%1)").arg(motivo));
            if (des.nome == "exato")
                quoraltest::screenshot(v, QStringLiteral("residuos-ajuste-exato"));
            v->close();
        }

        // The partial correlations in the table and as bars, each with its sign.
        {
            auto* v = vista<CCorrelacoesView>(doc);
            v->GetAbas()->setCurrentIndex(1);
            const kit::ReportControl& c = v->GetReportCtrl();
            ASSERT_EQ(c.GetRecords()->GetCount(), p + 1);
            const double tolTodas = Referencia::Tolerancia(ref.condicaoTodas);
            for (int a = 0; a <= p; ++a)
                for (int b = 0; b <= p; ++b) {
                    if (a == b)
                        continue;
                    kit::ReportRecordItem* item = c.GetRecords()->GetAt(a)->GetItem(4 + b);
                    if (!ref.parciaisDefinidas) {
                        EXPECT_EQ(item->GetCaption(), QStringLiteral("Indeterminada"));
                        continue;
                    }
                    EXPECT_PRED4(Perto, valor(c, a, 4 + b), ref.parciais(a, b), tolTodas, 1.0) << a << " " << b;
                }
            const charts::Series* barras = v->GetGraficoInfluencia()->series(0);
            ASSERT_NE(barras, nullptr);
            ASSERT_EQ(barras->count(), ref.parciaisDefinidas ? p + 1 : 0);
            for (int i = 0; i < barras->count(); ++i)
                EXPECT_EQ(barras->points[i].y(), valor(c, 0, 4 + i) * (i != 0)) << "bar " << i;
            v->close();
        }

        // The linearisation dialog and the found-models dialog: the model's figures as text.
        {
            CResultadosLinear dlg(doc->m_Modelo, doc->m_Dados);
            dlg.Create();
            const QString cat = QStringLiteral("Resultados");
            auto item = [&](const QString& nome) {
                for (int k = 0; k < dlg.Grade()->GetCategoryCount(); ++k)
                    if (dlg.Grade()->GetCategory(k)->GetCaption() == cat)
                        return dlg.Grade()->GetCategory(k)->FindItem(nome);
                return static_cast<kit::PropertyGridItem*>(nullptr);
            };
            Texto("Fisher", dlg.Valor(cat, QStringLiteral("Fisher")), item(QStringLiteral("Fisher"))->GetTooltip(), ref.f, tol, motivo);
            Texto("DP Regressão", dlg.Valor(cat, QStringLiteral("DP Regressão")), QString(), ref.s, tol, motivo);
            Texto("Correlação", dlg.Valor(QStringLiteral("Coef. Regressão"), QStringLiteral("Correlação")), QString(), ref.r,
                  tol, motivo);
            for (int j = 0; j < p; ++j) {
                QTreeWidgetItem* linha = dlg.Variaveis()->topLevelItem(j);
                Texto("t " + std::to_string(j), linha->text(3), linha->toolTip(3), ref.t[j], tol, motivo);
            }
            const bool exato = ref.motivo == Indefinicao::AjusteExato;
            if (des.nome == "exato") {
                dlg.show();
                flush();
                quoraltest::screenshot(&dlg, QStringLiteral("linearizar-ajuste-exato"));
            }

            CResultados res(doc->m_Modelo, doc->m_Dados);
            res.Create();
            const QString f = res.Texto(6225).section(QLatin1Char('\n'), 0, 0);
            Texto("F. Calculado", f, res.findChild<QPlainTextEdit*>(QStringLiteral("6225")) ?
                  res.findChild<QPlainTextEdit*>(QStringLiteral("6225"))->toolTip() : motivo, ref.f, tol, motivo);
            for (int j = 0; j < p; ++j) {
                QTreeWidgetItem* linha = res.Coeficientes()->topLevelItem(j);
                Texto("t " + std::to_string(j), linha->text(3), linha->toolTip(3), ref.t[j], tol, motivo);
            }
            // d is shown only once an ordering was chosen; an exact fit never shows one.
            if (exato) {
                EXPECT_TRUE(res.Texto(6211).isEmpty()) << res.Texto(6211).toStdString();
            }
        }

        // The variance analysis, which reads its verdict from the stored sums: F, or a blank with
        // the reason.
        {
            CAnaliseVarianciaDlg anova(doc->m_Modelo);
            anova.Create();
            QTreeWidgetItem* explicada = anova.Lista()->topLevelItem(0);
            ASSERT_EQ(explicada->text(0), QStringLiteral("Explicada"));
            Texto("ANOVA F", explicada->text(4), explicada->toolTip(4), ref.f, tol, motivo);
        }

        // The goodness-of-fit view: its standardised residuals, and their distribution only when
        // they have values.
        {
            auto* v = vista<CAderenciaView>(doc);
            const kit::ReportControl& c = v->GetReportCtrl();
            ASSERT_EQ(c.GetRecords()->GetCount(), n);
            for (int i = 0; i < n; ++i)
                Item("standardised residual", c.GetRecords()->GetAt(i)->GetItem(6), ref.e[i] / ref.s, tol, raiz / ref.s,
                     ref.motivo);
            EXPECT_EQ(v->GetChartFrequencia().series(0)->count() > 0, ref.motivo == Indefinicao::Nenhuma);
            v->close();
        }

        // The model's window: the t of each variable, blank with the reason when it has none.
        {
            CVantroView* lista = ModelViewsTest::lista(doc);
            ASSERT_NE(lista, nullptr);
            for (int j = 0; j < p; ++j) {
                kit::ReportRecordItem* item = lista->GetReportCtrl().GetRecords()->GetAt(j)->GetItem(CVantroView::ColT);
                Texto("t " + std::to_string(j), item->GetCaption(), item->GetTooltip(), ref.t[j], tol, motivo);
            }
        }

        // Items to value: the estimate of the equation and the leverage behind the intervals.
        {
            CProjecaoRL projecao;
            ASSERT_TRUE(projecao.Preparar(doc->m_Modelo, doc->m_Dados));
            const CProjecaoRL::Resultado r = projecao.Projetar(des.novos, 4, 0);
            const Eigen::RowVectorXd media = dados.leftCols(p).colwise().mean();
            const Eigen::VectorXd norma = (dados.leftCols(p).rowwise() - media).colwise().norm().transpose();
            const double tamanhoB = ref.b.head(p).cwiseProduct(norma).norm();
            for (Eigen::Index i = 0; i < des.novos.rows(); ++i) {
                SCOPED_TRACE(testing::Message() << "item " << i);
                const Eigen::VectorXd x = des.novos.row(i).transpose();
                if (!r.Avaliado(i))
                    continue;  // a value outside the sample's domain (an item the user did not fill in)
                // A point given by its values carries their rounding near a mean far from zero.
                EXPECT_PRED4(Perto, r.yHatT[i], ref.estimativaNovos[i], ref.ToleranciaPontos(),
                             std::fabs(dados.col(p).mean()) + tamanhoB * (x - media.transpose()).cwiseQuotient(norma).norm());
                EXPECT_PRED4(Perto, r.h[i], ref.hNovos[i], ref.ToleranciaPontos(), ref.hNovos[i]);
            }
        }

        // The equation view: t values and coefficients.
        {
            auto* v = vista<CEquacaoView>(doc);
            const kit::ReportControl& c = v->GetReportCtrl();
            ASSERT_EQ(c.GetRecords()->GetCount(), p + 1);
            const Eigen::RowVectorXd media = dados.leftCols(p).colwise().mean();
            const Eigen::VectorXd norma = (dados.leftCols(p).rowwise() - media).colwise().norm().transpose();
            const double tamanhoB = ref.b.head(p).cwiseProduct(norma).norm();
            for (int j = 0; j < p; ++j) {
                Item("t", c.GetRecords()->GetAt(j)->GetItem(3), ref.t[j], tol, tamanhoB / ref.s, ref.motivo);
                Item("coefficient", c.GetRecords()->GetAt(j)->GetItem(4), ref.b[j], tol, tamanhoB / norma[j], Indefinicao::Nenhuma);
            }
            v->close();
        }
        doc->OnCloseDocument();
        flush();
        if (testing::Test::HasFailure())
            return;
    }
    EXPECT_GE(janelas, 6);
}
