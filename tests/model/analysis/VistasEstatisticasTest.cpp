// The statistics views of a calculated model: principal components, frequency distribution and
// the variable chart, opened through the model document's commands.
#include "AnalysisFixture.h"

#include "charts/Plotvia.h"
#include "framework/PrintInfo.h"
#include "model/analysis/CorrelacoesView.h"
#include "model/analysis/DistFrequencia.h"
#include "model/analysis/GraficoVariaveis.h"
#include "model/analysis/PCAView.h"
#include "model/doc/GridCtrlEx.h"
#include "widgets/ReportColumn.h"
#include "widgets/SheetTabs.h"
#include "widgets/StepButtons.h"

#include <Eigen/QR>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

using namespace modeltest;

// The selected model of a calculated model: every variable as it is, unless codes are given
// (one per enabled position, with its exponent).
void calcular(CModelo& m, const std::vector<int>& codigos = {}, const std::vector<double>& graus = {})
{
    CModeloResultados& r = m.Resultados;
    r.Calculado = 1;
    r.NeSelec = 0;
    r.Transformacoes.setOnes(r.NvNum, r.Ne);
    r.grau.setOnes(r.NvNum, r.Ne);
    r.b.setZero(r.NvNum, r.Ne);
    for (size_t k = 0; k < codigos.size(); ++k)
        r.Transformacoes(Eigen::Index(k), 0) = codigos[k];
    for (size_t k = 0; k < graus.size(); ++k)
        r.grau(Eigen::Index(k), 0) = graus[k];
}

double pearson(const Eigen::VectorXd& a, const Eigen::VectorXd& b)
{
    const Eigen::VectorXd x = a.array() - a.mean();
    const Eigen::VectorXd y = b.array() - b.mean();
    return x.dot(y) / std::sqrt(x.squaredNorm() * y.squaredNorm());
}

// Whether the part of the picture holds anything but white.
bool pintado(const QImage& img, const QRect& parte)
{
    for (int y = parte.top(); y <= parte.bottom(); y += 2)
        for (int x = parte.left(); x <= parte.right(); x += 2)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

// Runs a view's print steps onto A4-sized pictures at 96 dpi, one per page.
template <class View>
std::vector<QImage> imprimir(View* v)
{
    std::vector<QImage> paginas;
    fw::PrintInfo info;
    QImage folha(794, 1123, QImage::Format_RGB32);
    info.m_rectDraw = QRectF(folha.rect());
    {
        QPainter p(&folha);
        v->OnBeginPrinting(p, info);
    }
    for (int pagina = 1; pagina <= info.GetMaxPage() && pagina < 50; ++pagina) {
        folha.fill(Qt::white);
        info.m_nCurPage = pagina;
        QPainter p(&folha);
        v->OnPrint(p, info);
        p.end();
        paginas.push_back(folha.copy());
    }
    QPainter p(&folha);
    v->OnEndPrinting(p, info);
    return paginas;
}

class ModelFitVistas : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        RegisterAnalysis();
    }

    // The twelve sales, calculated, with the window of the command open.
    template <class View>
    View* abrirVista(int comando, QPointer<fw::ChildFrame> CVantroDoc::*quadro, const std::vector<int>& codigos = {},
                     const std::vector<double>& graus = {},
                     const std::function<void(CModelo&, CDadosModelo&)>& ajustar = {})
    {
        doc = abrirModelo();
        if (!doc)
            return nullptr;
        calcular(doc->m_Modelo, codigos, graus);
        if (ajustar)
            ajustar(doc->m_Modelo, doc->m_Dados);
        modeltest::ModelDocTest::comando(doc, comando);
        flush();
        frame = doc->*quadro;
        return frame ? frame->template findChild<View*>() : nullptr;
    }

    // The pages a view's direct print command writes into a PDF file.
    int paginasPdf(fw::View* v)
    {
        const QString pdf = dir.filePath(QStringLiteral("vista.pdf"));
        QFile::remove(pdf);
        app->printer()->setOutputFormat(QPrinter::PdfFormat);
        app->printer()->setOutputFileName(pdf);
        v->SendCommand(fw::ID_FILE_PRINT_DIRECT);
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?!s)"));
        return int(QString::fromLatin1(f.readAll()).count(pagina));
    }

    // A column of the considered values of a variable, as the fixture stores them.
    Eigen::VectorXd coluna(int numerica) const
    {
        Eigen::VectorXd v(12);
        for (int i = 0; i < 12; ++i)
            v[i] = doc->m_Dados.Linhas[size_t(i)]->Valores[numerica];
        return v;
    }

    CVantroDoc* doc = nullptr;
    QPointer<fw::ChildFrame> frame;
};

// ---- Principal components

TEST_F(ModelFitVistas, PCAShowsTheCorrelationsAndComponentsOfTheTransformedVariables)
{
    // Area under ln, rooms under x^0.5, price as it is.
    auto* v = abrirVista<CPCAView>(34219, &CVantroDoc::m_pFramePCA, {3, 0, 1}, {1.0, 0.5, 1.0});
    ASSERT_NE(v, nullptr);
    quoraltest::screenshot(frame, QStringLiteral("PCAView"), QSize(1000, 650));
    CGridCtrlEx* cor = v->GetGradeCorrelacao();
    CGridCtrlEx* comp = v->GetGradeComponentes();
    ASSERT_EQ(cor->GetRowCount(), 4);
    ASSERT_EQ(cor->GetColumnCount(), 6);
    ASSERT_EQ(comp->GetColumnCount(), 8);
    EXPECT_EQ(v->GetAbas()->GetItemText(0), QStringLiteral("Correlação"));
    EXPECT_EQ(v->GetAbas()->GetItemText(1), QStringLiteral("AutoVetores"));

    struct Linha {
        int row;
        const char* forma;
        const char* nome;
    };
    for (const Linha& l : {Linha{1, "ln(x)", "Área"}, Linha{2, "x^0,50", "Quartos"}, Linha{3, "x", "Preço"}}) {
        EXPECT_EQ(cor->GetItemText(l.row, 0), QString::number(l.row));
        EXPECT_EQ(cor->GetItemText(l.row, 1), QString::fromUtf8(l.forma));
        EXPECT_EQ(cor->GetItemText(l.row, 2), QString::fromUtf8(l.nome));
        EXPECT_EQ(comp->GetItemText(l.row, 1), QString::fromUtf8(l.forma));
        EXPECT_EQ(cor->GetColumnHeading(l.row + 2), QString::fromUtf8(l.nome));
        EXPECT_EQ(comp->GetColumnHeading(l.row + 4), QStringLiteral("PCA%1").arg(l.row));
    }
    EXPECT_EQ(cor->GetColumnHeading(1), QStringLiteral("Forma"));
    EXPECT_EQ(cor->GetColumnHeading(2), QStringLiteral("Variável"));
    EXPECT_EQ(comp->GetColumnHeading(3), QStringLiteral("PCA"));
    EXPECT_EQ(comp->GetColumnHeading(4), QStringLiteral("AutoValores"));

    // The correlations are those of the transformed values.
    const Eigen::VectorXd area = coluna(0).array().log();
    const Eigen::VectorXd quartos = coluna(1).array().sqrt();
    const Eigen::VectorXd preco = coluna(2);
    EXPECT_EQ(cor->GetItemText(1, 3), QStringLiteral("1,0000"));
    EXPECT_EQ(cor->GetItemText(1, 5), QString::asprintf("%2.4f", pearson(area, preco)).replace('.', ','));
    EXPECT_EQ(cor->GetItemText(3, 4), QString::asprintf("%2.4f", pearson(preco, quartos)).replace('.', ','));

    // Components: R v = lambda v for every column, and the shares add up to 100 %.
    ASSERT_TRUE(v->m_bConvergiu);
    double soma = 0;
    for (int j = 0; j < 3; ++j) {
        EXPECT_LT((v->m_mR * v->m_mV.col(j) - v->m_vAutovalores[j] * v->m_mV.col(j)).norm(), 1e-9);
        const QString parte = comp->GetItemText(j + 1, 3);
        ASSERT_TRUE(parte.endsWith('%')) << parte.toStdString();
        soma += QString(parte).remove('%').replace(',', '.').toDouble();
        EXPECT_EQ(parte, QString::asprintf("%2.4f%%", v->m_vAutovalores[j] / 3.0 * 100.0).replace('.', ','));
        EXPECT_EQ(comp->GetItemText(j + 1, 4), QString::asprintf("%2.4f", v->m_vAutovalores[j]).replace('.', ','));
    }
    EXPECT_NEAR(soma, 100.0, 1e-3);
    v->GetAbas()->SetCurSel(1);
    quoraltest::screenshot(frame, QStringLiteral("PCAView_AutoVetores"), QSize(1000, 650));
}

TEST_F(ModelFitVistas, PCAChartsFollowTheSpinsAndStopAtTheEnds)
{
    auto* v = abrirVista<CPCAView>(34219, &CVantroDoc::m_pFramePCA);
    ASSERT_NE(v, nullptr);
    CPlotvia* barras = v->GetGraficoBarras();
    const charts::Series* s = barras->series(0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->count(), 3);
    // A bar per variable at 100 x the correlation, rounded up; its colour marks the grid rows.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->points[i].y(), std::ceil(100.0 * v->m_mR(0, i)));
        EXPECT_EQ(v->GetGradeCorrelacao()->GetItemBackColor(i + 1, 0), fw::fromColorRef(barras->Series_GetPointColor(0, i)));
        EXPECT_EQ(v->GetGradeComponentes()->GetItemBackColor(i + 1, 0), fw::fromColorRef(barras->Series_GetPointColor(0, i)));
    }
    EXPECT_EQ(barras->Get_Title_Header(), QStringLiteral("Correlações Isoladas p/Área"));
    // Scatter: price against area, one point per considered row.
    CPlotvia* dispersao = v->GetGraficoDispersao();
    ASSERT_EQ(dispersao->series(0)->count(), 12);
    EXPECT_EQ(dispersao->state().left.title, QStringLiteral("Preço"));
    EXPECT_EQ(dispersao->state().bottom.title, QStringLiteral("Área"));
    EXPECT_EQ(v->GetSpin(CPCAView::SpinBarras)->toolTip(), QStringLiteral("Variável a exibir"));

    EXPECT_FALSE(v->MoverVariavel(CPCAView::SpinBarras, -1));
    EXPECT_EQ(v->m_nVarBarras, 0);
    EXPECT_TRUE(v->MoverVariavel(CPCAView::SpinBarras, 1));
    EXPECT_EQ(barras->Get_Title_Header(), QStringLiteral("Correlações Isoladas p/Quartos"));
    EXPECT_EQ(s->points[0].y(), std::ceil(100.0 * v->m_mR(1, 0)));
    EXPECT_FALSE(v->MoverVariavel(CPCAView::SpinY, 1));
    EXPECT_EQ(v->m_nVarY, 2);
    EXPECT_TRUE(v->MoverVariavel(CPCAView::SpinY, 0));
    EXPECT_EQ(dispersao->state().left.title, QStringLiteral("Quartos"));
    EXPECT_DOUBLE_EQ(dispersao->series(0)->points[0].y(), coluna(1)[0]);

    // The choices survive a notice of the document.
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_EQ(v->m_nVarBarras, 1);
    EXPECT_EQ(v->m_nVarY, 1);
}

TEST_F(ModelFitVistas, PCAOfValuesThatAreNoNumbersSaysSoInsteadOfShowingThem)
{
    // ln of a room count of 0 is no number: no correlation and no component can be had.
    auto* v = abrirVista<CPCAView>(34219, &CVantroDoc::m_pFramePCA, {1, 3, 1}, {},
                                   [](CModelo&, CDadosModelo& d) { d.Linhas[0]->Valores[1] = 0.0; });
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->m_bConvergiu);
    EXPECT_EQ(v->GetGradeCorrelacao()->GetItemText(2, 3), QStringLiteral("Erro"));
    CGridCtrlEx* comp = v->GetGradeComponentes();
    EXPECT_EQ(comp->GetItemText(1, 3), QStringLiteral("O cálculo dos componentes principais não convergiu."));
    EXPECT_EQ(comp->GetMergedRange(3, 7), kit::CellRange(1, 3, 3, 7));
    EXPECT_TRUE(comp->GetItemText(2, 4).isEmpty());

    // Once the values are numbers again the components come back.
    doc->m_Dados.Linhas[0]->Valores[1] = 1.0;
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_TRUE(v->m_bConvergiu);
    EXPECT_FALSE(comp->GetMergedRange(3, 7).isValid());
    EXPECT_FALSE(comp->GetItemText(2, 4).isEmpty());
}

TEST_F(ModelFitVistas, PCAPrintsBothGridsThenTheChartsAndClosesWithTheResults)
{
    auto* v = abrirVista<CPCAView>(34219, &CVantroDoc::m_pFramePCA);
    ASSERT_NE(v, nullptr);
    const std::vector<QImage> paginas = imprimir(v);
    ASSERT_EQ(paginas.size(), 3u);
    for (const QImage& p : paginas)
        EXPECT_TRUE(pintado(p, p.rect()));
    // The chart page has a chart in each half.
    const QImage& graficos = paginas.back();
    EXPECT_TRUE(pintado(graficos, QRect(100, 150, 600, 300)));
    EXPECT_TRUE(pintado(graficos, QRect(100, 650, 600, 300)));
    // The same pages through the print command onto a PDF file.
    EXPECT_EQ(paginasPdf(v), 3);

    // A model no longer calculated closes the window.
    doc->m_Modelo.Resultados.Calculado = 0;
    doc->UpdateAllViews(nullptr, 2);
    flush();
    EXPECT_FALSE(doc->m_pFramePCA);
}

// ---- Frequency distribution

TEST_F(ModelFitVistas, FrequencyClassesCountEveryRowOnce)
{
    // Areas 1 to 5 (the last two again), rooms of two values, price as it is.
    auto* v = abrirVista<CDistFrequencia>(34090, &CVantroDoc::m_pFrameDistribuicao, {}, {},
                                          [](CModelo&, CDadosModelo& d) {
                                              const double area[] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1.5, 5};
                                              for (int i = 0; i < 12; ++i) {
                                                  d.Linhas[size_t(i)]->Valores[0] = area[i];
                                                  d.Linhas[size_t(i)]->Valores[1] = i % 2 ? 2 : 4;
                                              }
                                          });
    ASSERT_NE(v, nullptr);
    quoraltest::screenshot(frame, QStringLiteral("DistFrequencia"), QSize(1300, 650));
    QTreeWidget* l = v->GetLista();
    EXPECT_EQ(l->headerItem()->text(1), QStringLiteral("Intervalo de Classe"));
    EXPECT_EQ(l->headerItem()->text(4), QStringLiteral("Freq. Acumulada"));
    auto linha = [l](int i) {
        QStringList r;
        for (int c = 0; c < 5; ++c)
            r << l->topLevelItem(i)->text(c);
        return r;
    };
    // w = 1; 1.5 lies on a boundary and falls in the class above it.
    ASSERT_EQ(l->topLevelItemCount(), 5);
    EXPECT_EQ(linha(0), (QStringList{"1", "0,50 - 1,50", "2", "17%", "17%"}));
    EXPECT_EQ(linha(1), (QStringList{"2", "1,50 - 2,50", "3", "25%", "42%"}));
    EXPECT_EQ(linha(4), (QStringList{"5", "4,50 - 5,50", "3", "25%", "100%"}));
    EXPECT_EQ(v->GetGrafico()->Get_Title_Header(), QStringLiteral("Dist. Freqüências - Área"));
    const charts::Series* s = v->GetGrafico()->series(0);
    ASSERT_EQ(s->count(), 5);
    EXPECT_DOUBLE_EQ(s->points[0].x(), 1.0);
    EXPECT_DOUBLE_EQ(s->points[4].y(), 0.25);
    EXPECT_DOUBLE_EQ(v->GetGrafico()->leftRange().max, 0.25);

    // Two values: three classes, the middle one empty, and no choice of the count. A step below
    // zero goes to the next variable.
    v->MoverVariavel(-1);
    ASSERT_EQ(v->m_nVariavel, 1);
    ASSERT_EQ(l->topLevelItemCount(), 3);
    EXPECT_EQ(linha(0), (QStringList{"1", "1,50 - 2,50", "6", "50%", "50%"}));
    EXPECT_EQ(linha(1), (QStringList{"2", "2,50 - 3,50", "0", "0%", "50%"}));
    EXPECT_EQ(linha(2), (QStringList{"3", "3,50 - 4,50", "6", "50%", "100%"}));
    EXPECT_TRUE(v->GetSpinClasses()->isHidden());

    // A constant variable: one class of every row.
    for (const auto& d : doc->m_Dados.Linhas)
        d->Valores[2] = 250;
    v->MoverVariavel(-1);
    ASSERT_EQ(l->topLevelItemCount(), 1);
    EXPECT_EQ(linha(0), (QStringList{"1", "250,00 - 250,00", "12", "100%", "100%"}));
    // The last variable stays the last.
    v->MoverVariavel(-1);
    EXPECT_EQ(v->m_nVariavel, 2);
}

TEST_F(ModelFitVistas, FrequencyClassCountStaysBetweenTwoAnd64UntilTheNextNotice)
{
    auto* v = abrirVista<CDistFrequencia>(34090, &CVantroDoc::m_pFrameDistribuicao);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSpinVariavel()->toolTip(), QStringLiteral("Altera a Variável"));
    EXPECT_EQ(v->GetSpinClasses()->toolTip(), QStringLiteral("Quant. de Classes"));
    EXPECT_EQ(v->m_nClasses, 5);
    for (int i = 0; i < 5; ++i)
        v->MoverClasses(0);
    EXPECT_EQ(v->m_nClasses, 2);
    for (int i = 0; i < 70; ++i)
        v->MoverClasses(1);
    EXPECT_EQ(v->m_nClasses, 64);
    EXPECT_EQ(v->GetLista()->topLevelItemCount(), 64);
    EXPECT_EQ(v->GetLista()->topLevelItem(63)->text(4), QStringLiteral("100%"));
    EXPECT_EQ(doc->m_Modelo.ClassesFrequencia[0], 64);

    // The other variable keeps its own count; coming back finds 64 again. The left arrow of the
    // spin asks for a step below zero: the next variable.
    auto seta = [v](Qt::ArrowType a) {
        for (QToolButton* b : v->GetSpinVariavel()->findChildren<QToolButton*>())
            if (b->arrowType() == a)
                return b->isEnabled();
        return false;
    };
    EXPECT_TRUE(seta(Qt::LeftArrow));
    EXPECT_FALSE(seta(Qt::RightArrow));
    v->GetSpinVariavel()->setFocus();
    QTest::keyClick(v->GetSpinVariavel(), Qt::Key_Left);
    EXPECT_EQ(v->m_nVariavel, 1);
    EXPECT_EQ(v->m_nClasses, 5);
    v->MoverVariavel(1);
    EXPECT_EQ(v->m_nClasses, 64);
    v->MoverVariavel(1);
    EXPECT_EQ(v->m_nVariavel, 0);

    // A long list prints over several pages, every row once, the chart on a page of its own.
    const std::vector<QImage> paginas = imprimir(v);
    ASSERT_GE(paginas.size(), 2u);
    for (const QImage& p : paginas)
        EXPECT_TRUE(pintado(p, p.rect()));

    // A notice starts again from five classes and the first variable.
    v->MoverVariavel(-1);
    doc->UpdateAllViews(nullptr, 1);
    EXPECT_EQ(v->m_nVariavel, 0);
    EXPECT_EQ(v->m_nClasses, 5);
    EXPECT_EQ(doc->m_Modelo.ClassesFrequencia, Eigen::VectorXi::Constant(3, 5));
}

TEST_F(ModelFitVistas, FrequencyPrintsListAndChartOnOnePageAndNumbersItsColumns)
{
    auto* v = abrirVista<CDistFrequencia>(34090, &CVantroDoc::m_pFrameDistribuicao);
    ASSERT_NE(v, nullptr);
    const std::vector<QImage> paginas = imprimir(v);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginasPdf(v), 1);
    // The list at the top, the chart under it.
    EXPECT_TRUE(pintado(paginas[0], QRect(60, 60, 670, 100)));
    EXPECT_TRUE(pintado(paginas[0], QRect(60, 500, 670, 400)));

    fw::CmdUI ui(CDistFrequencia::ID_NUMERAR);
    v->UpdateCommand(ui);
    EXPECT_TRUE(ui.enabled());
    EXPECT_EQ(ui.check(), 0);
    v->SendCommand(CDistFrequencia::ID_NUMERAR);
    EXPECT_TRUE(v->GetGrafico()->series(0)->marks.visible);
    fw::CmdUI ui2(CDistFrequencia::ID_NUMERAR);
    v->UpdateCommand(ui2);
    EXPECT_EQ(ui2.check(), 1);
    v->SendCommand(CDistFrequencia::ID_NUMERAR);
    EXPECT_FALSE(v->GetGrafico()->series(0)->marks.visible);
}

// ---- Variable chart

TEST_F(ModelFitVistas, VariableChartListsAndPlotsTheConsideredRows)
{
    Forma f;
    f.excluidas = 2;
    doc = abrirModelo(QStringLiteral("excluidas.vtq"), f);
    ASSERT_NE(doc, nullptr);
    calcular(doc->m_Modelo);
    // A disabled numeric variable can still be put on an axis.
    doc->m_Modelo.Variaveis.Habilitada[1] = 0;
    comando(doc, 34063);
    flush();
    ASSERT_TRUE(doc->m_pFrameGrafico);
    auto* v = doc->m_pFrameGrafico->findChild<CGraficoVariaveis*>();
    ASSERT_NE(v, nullptr);
    quoraltest::screenshot(doc->m_pFrameGrafico, QStringLiteral("GraficoVariaveis"), QSize(1000, 600));

    // X the first numeric variable, Y the last, Z the second.
    EXPECT_EQ(v->m_nVarX, 0);
    EXPECT_EQ(v->m_nVarY, 2);
    EXPECT_EQ(v->m_nVarZ, 1);
    kit::ReportControl& lista = v->GetReportCtrl();
    kit::ReportColumns* cols = lista.GetColumns();
    EXPECT_EQ(cols->GetAt(0)->GetCaption(), QStringLiteral("Dados"));
    EXPECT_EQ(cols->GetAt(1)->GetCaption(), QStringLiteral("Área"));
    EXPECT_EQ(cols->GetAt(2)->GetCaption(), QStringLiteral("Preço"));
    EXPECT_EQ(cols->GetAt(3)->GetCaption(), QStringLiteral("Quartos"));

    // The two rows left out are neither listed nor drawn; the list counts, the chart names rows.
    ASSERT_EQ(lista.GetRecords()->GetCount(), 10);
    kit::ReportRecord* primeira = lista.GetRecords()->GetAt(0);
    EXPECT_EQ(primeira->GetItem(0)->GetCaption(), QStringLiteral("1"));
    EXPECT_EQ(primeira->GetItem(1)->GetCaption(), QStringLiteral("2.100,00"));
    EXPECT_EQ(primeira->GetItem(2)->GetCaption(), QStringLiteral("545,00"));
    EXPECT_EQ(primeira->GetItem(3)->GetCaption(), QStringLiteral("4"));
    const charts::Series* s = v->GetGrafico()->series(0);
    ASSERT_EQ(s->count(), 10);
    EXPECT_EQ(s->label(0), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(s->z[0], 4.0);
    EXPECT_EQ(v->GetGrafico()->state().depth.title, QStringLiteral("Quartos"));

    // A step rewrites the rows in place; the ends hold.
    v->MoverVariavel(CGraficoVariaveis::EixoX, 1);
    EXPECT_EQ(v->m_nVarX, 1);
    EXPECT_EQ(lista.GetRecords()->GetAt(0), primeira);
    EXPECT_EQ(primeira->GetItem(1)->GetCaption(), QStringLiteral("4"));
    EXPECT_EQ(cols->GetAt(1)->GetCaption(), QStringLiteral("Quartos"));
    EXPECT_DOUBLE_EQ(s->points[0].x(), 4.0);
    v->MoverVariavel(CGraficoVariaveis::EixoY, 1);
    EXPECT_EQ(v->m_nVarY, 2);
    v->MoverVariavel(CGraficoVariaveis::EixoZ, 0);
    v->MoverVariavel(CGraficoVariaveis::EixoZ, 0);
    EXPECT_EQ(v->m_nVarZ, 0);

    // Numbering twice leaves the labels as they were.
    v->SendCommand(CGraficoVariaveis::ID_NUMERAR);
    EXPECT_TRUE(s->marks.visible);
    v->SendCommand(CGraficoVariaveis::ID_NUMERAR);
    EXPECT_FALSE(s->marks.visible);

    // The choices survive a notice; a model no longer calculated closes the window.
    doc->UpdateAllViews(nullptr, 1);
    EXPECT_EQ(v->m_nVarX, 1);
    EXPECT_EQ(lista.GetRecords()->GetCount(), 10);
    doc->m_Modelo.Resultados.Calculado = 0;
    doc->UpdateAllViews(nullptr, 2);
    flush();
    EXPECT_FALSE(doc->m_pFrameGrafico);
}

}  // namespace

// ---- Correlations

namespace {

// Rooms that follow the area only loosely, and the model's slopes set to the least-squares fit
// of the price on area and rooms as the model transforms them (the partial correlations read
// them).
void quartosSoltos(CModelo& m, CDadosModelo& d)
{
    Eigen::MatrixXd x(12, 3);
    Eigen::VectorXd y(12);
    for (int i = 0; i < 12; ++i) {
        d.Linhas[size_t(i)]->Valores[1] = 1 + i % 3;
        x.row(i) << ValorTransformado(&m, &d, 0, i), ValorTransformado(&m, &d, 1, i), 1.0;
        y[i] = ValorTransformado(&m, &d, 3, i);
    }
    const Eigen::VectorXd b = x.colPivHouseholderQr().solve(y);
    m.Resultados.b(0, 0) = b[0];
    m.Resultados.b(1, 0) = b[1];
    m.Resultados.b(2, 0) = b[2];
}

kit::ReportRecordItem* celula(CCorrelacoesView* v, int linha, int coluna)
{
    return v->GetReportCtrl().GetRecords()->GetAt(linha)->GetItem(coluna);
}

}  // namespace

TEST_F(ModelFitVistas, CorrelationsTableShowsSimpleThenPartialCorrelationsInTheSameRows)
{
    // The price under y^0.5.
    auto* v = abrirVista<CCorrelacoesView>(34214, &CVantroDoc::m_pFrameCorrelacoes, {1, 1, 0}, {1, 1, 0.5},
                                           quartosSoltos);
    ASSERT_NE(v, nullptr);
    quoraltest::screenshot(frame, QStringLiteral("CorrelacoesView"), QSize(1000, 650));
    kit::ReportControl& lista = v->GetReportCtrl();
    kit::ReportColumns* cols = lista.GetColumns();
    ASSERT_EQ(cols->GetCount(), 7);
    QStringList titulos;
    for (int c = 0; c < 7; ++c)
        titulos << cols->GetAt(c)->GetCaption();
    EXPECT_EQ(titulos, (QStringList{"Id", "Variável", "Transf.", "Alias", "x1", "x2", "y"}));
    ASSERT_EQ(lista.GetRecords()->GetCount(), 3);
    struct Linha {
        const char* nome;
        const char* transf;
        const char* alias;
    };
    const Linha linhas[] = {{"Área", "x", "x1"}, {"Quartos", "x", "x2"}, {"Preço", "y^0,50", "y"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(celula(v, i, 1)->GetCaption(), QString::fromUtf8(linhas[i].nome));
        EXPECT_EQ(celula(v, i, 2)->GetCaption(), QString::fromUtf8(linhas[i].transf));
        EXPECT_EQ(celula(v, i, 3)->GetCaption(), QString::fromUtf8(linhas[i].alias));
        EXPECT_EQ(celula(v, i, 4 + i)->GetCaption(), QStringLiteral("1"));
        // The legend cell takes the colour of the variable's bar.
        EXPECT_EQ(celula(v, i, 0)->GetBackgroundColor(),
                  fw::fromColorRef(v->GetGraficoIsoladas()->Series_GetPointColor(0, i)));
    }

    const Eigen::VectorXd area = coluna(0), quartos = coluna(1);
    const Eigen::VectorXd preco = coluna(2).array().sqrt();
    const double r01 = pearson(area, quartos), r02 = pearson(area, preco), r12 = pearson(quartos, preco);
    ASSERT_LT(std::abs(r01), 0.8);
    ASSERT_GT(std::abs(r02), 0.8);
    EXPECT_EQ(celula(v, 0, 5)->GetCaption(), QString::asprintf("%.2f", r01).replace('.', ','));
    EXPECT_FALSE(celula(v, 0, 5)->GetTextColor().isValid());
    EXPECT_EQ(celula(v, 2, 4)->GetTextColor(), QColor(255, 0, 0));
    kit::ReportRecord* primeira = lista.GetRecords()->GetAt(0);

    // "Influência": the sizes of the partial correlations, in the same rows.
    v->GetAbas()->setCurrentIndex(1);
    EXPECT_FALSE(v->m_bIsoladas);
    EXPECT_EQ(lista.GetRecords()->GetAt(0), primeira);
    auto valor = [v](int l, int c) { return dynamic_cast<kit::ReportRecordItemDouble*>(celula(v, l, c))->GetDoubleValue(); };
    EXPECT_NEAR(valor(0, 5), std::fabs(r01 - r02 * r12) / std::sqrt((1 - r02 * r02) * (1 - r12 * r12)), 1e-9);
    EXPECT_NEAR(valor(0, 6), std::fabs(r02 - r01 * r12) / std::sqrt((1 - r01 * r01) * (1 - r12 * r12)), 1e-9);
    EXPECT_EQ(celula(v, 1, 5)->GetCaption(), QStringLiteral("1"));
    // Command 6220 switches back.
    v->SendCommand(CCorrelacoesView::ID_ALTERNAR);
    EXPECT_TRUE(v->m_bIsoladas);
    EXPECT_EQ(v->GetAbas()->currentIndex(), 0);
    EXPECT_NEAR(valor(0, 5), r01, 1e-12);
}

TEST_F(ModelFitVistas, CorrelationChartsFollowTheSpinAndPrintOnePagePerVariable)
{
    auto* v = abrirVista<CCorrelacoesView>(34214, &CVantroDoc::m_pFrameCorrelacoes, {}, {}, quartosSoltos);
    ASSERT_NE(v, nullptr);
    const charts::Series* isoladas = v->GetGraficoIsoladas()->series(0);
    const charts::Series* influencia = v->GetGraficoInfluencia()->series(0);
    ASSERT_EQ(isoladas->count(), 3);
    ASSERT_EQ(influencia->count(), 3);
    EXPECT_DOUBLE_EQ(isoladas->points[2].y(), v->m_rIsoladas(0, 2));
    EXPECT_DOUBLE_EQ(influencia->points[2].y(), v->m_rInfluencia(0, 2));
    EXPECT_EQ(influencia->pointColor(1), isoladas->pointColor(1));
    EXPECT_EQ(v->GetGraficoIsoladas()->Get_Title_Header(), QStringLiteral("Correlações isoladas p/Área"));
    EXPECT_EQ(v->GetGraficoInfluencia()->Get_Title_Header(), QStringLiteral("Correlações com influência p/Área"));
    EXPECT_EQ(v->GetSpin()->toolTip(), QStringLiteral("Variável a exibir"));

    v->MoverVariavel(0);
    EXPECT_EQ(v->m_nVarGrafico, 0);
    v->MoverVariavel(1);
    v->MoverVariavel(1);
    v->MoverVariavel(1);
    EXPECT_EQ(v->m_nVarGrafico, 2);
    EXPECT_EQ(v->GetGraficoIsoladas()->Get_Title_Header(), QStringLiteral("Correlações isoladas p/Preço"));

    // The report's page, then a chart page per variable; each page draws its variable.
    const std::vector<QImage> paginas = imprimir(v);
    ASSERT_EQ(paginas.size(), 4u);
    EXPECT_TRUE(pintado(paginas[0], QRect(0, 0, 794, 300)));
    for (size_t p = 1; p < paginas.size(); ++p)
        EXPECT_TRUE(pintado(paginas[p], QRect(200, 400, 400, 300))) << p;
    EXPECT_EQ(v->m_nVarGrafico, 2);
    CPlotvia* grafico = nullptr;
    QString titulo, subtitulo = QStringLiteral("x");
    v->GetChartPage(2, grafico, titulo, subtitulo);
    EXPECT_EQ(grafico, v->GetGraficoIsoladas());
    EXPECT_EQ(titulo, QStringLiteral("Correlações parciais isoladas"));
    EXPECT_TRUE(subtitulo.isEmpty());
    EXPECT_EQ(v->GetGraficoIsoladas()->Get_Title_Header(), QStringLiteral("Correlações isoladas p/Quartos"));
    v->Alternar();
    v->GetChartPage(1, grafico, titulo, subtitulo);
    EXPECT_EQ(grafico, v->GetGraficoInfluencia());
    EXPECT_EQ(titulo, QStringLiteral("Correlações parciais com influência"));

    // A model no longer calculated closes the window.
    doc->m_Modelo.Resultados.Calculado = 0;
    doc->UpdateAllViews(nullptr, 2);
    flush();
    EXPECT_FALSE(doc->m_pFrameCorrelacoes);
}

TEST_F(ModelFitVistas, CorrelationsOfTwoVariablesAndOfASingularSet)
{
    // Rooms disabled: area and price are x1 and y; the one partial correlation is the simple one.
    auto* v = abrirVista<CCorrelacoesView>(34214, &CVantroDoc::m_pFrameCorrelacoes, {}, {},
                                           [](CModelo& m, CDadosModelo& d) {
                                               m.Variaveis.Habilitada[1] = 0;
                                               m.Resultados.NvConsid = 2;
                                               Eigen::MatrixXd x(12, 2);
                                               Eigen::VectorXd y(12);
                                               for (int i = 0; i < 12; ++i) {
                                                   x.row(i) << d.Linhas[size_t(i)]->Valores[0], 1.0;
                                                   y[i] = d.Linhas[size_t(i)]->Valores[2];
                                               }
                                               m.Resultados.b(0, 0) = x.colPivHouseholderQr().solve(y)[0];
                                           });
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetReportCtrl().GetRecords()->GetCount(), 2);
    EXPECT_EQ(celula(v, 0, 3)->GetCaption(), QStringLiteral("x1"));
    EXPECT_EQ(celula(v, 1, 3)->GetCaption(), QStringLiteral("y"));
    EXPECT_EQ(celula(v, 1, 1)->GetCaption(), QStringLiteral("Preço"));
    EXPECT_TRUE(v->m_bInfluenciaValida);
    EXPECT_NEAR(v->m_rInfluencia(0, 1), v->m_rIsoladas(0, 1), 1e-12);
    doc->OnCloseDocument();
    flush();

    // The price an exact image of the area: the rooms' regression on both has a zero pivot, so
    // the partial correlations are said to be undetermined, not shown as numbers, and the
    // chart of them stays empty.
    v = abrirVista<CCorrelacoesView>(34214, &CVantroDoc::m_pFrameCorrelacoes, {}, {}, [](CModelo&, CDadosModelo& d) {
        for (const auto& l : d.Linhas)
            l->Valores[2] = 2.0 * l->Valores[0] + 1.0;
    });
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->m_bInfluenciaValida);
    EXPECT_EQ(celula(v, 0, 6)->GetCaption(), QStringLiteral("1,00"));
    EXPECT_EQ(celula(v, 0, 6)->GetTextColor(), QColor(255, 0, 0));
    v->Alternar();
    EXPECT_EQ(celula(v, 0, 6)->GetCaption(), QStringLiteral("Indeterminada"));
    EXPECT_EQ(celula(v, 1, 5)->GetCaption(), QStringLiteral("1"));
    EXPECT_FALSE(celula(v, 0, 6)->GetTextColor().isValid());
    EXPECT_EQ(v->GetGraficoInfluencia()->series(0)->count(), 0);
    v->Alternar();
    EXPECT_EQ(celula(v, 0, 6)->GetCaption(), QStringLiteral("1,00"));
}
