// The model's neural networks as the user meets them in the program: a training that stops before
// its epochs says why and asks before it replaces the network; after every change of the network
// (training, bagging, pruning) the open windows show the figures of the network the model holds,
// the same as a window opened afresh; the bagging dialog refuses a typed count before anything
// runs; a tiny tolerance is kept as typed in both network dialogs; and the DEA residuals of an
// exact fit make up no figure.

#include "ProgramFixture.h"

#include "framework/ChildFrame.h"
#include "framework/Numbers.h"
#include "framework/ProgressDialog.h"
#include "model/analysis/BagginDlg.h"
#include "model/analysis/PruneDlg.h"
#include "model/analysis/TreinamentoRNADlg.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/XTPPropertyGridNew.h"
#include "model/fit/ModeloLinear.h"
#include "model/views/ProjetarFrame.h"
#include "model/views/ResiduosView.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace {

class RedesPrograma : public programtest::ProgramFixture {
protected:
    // "Treinamento RNA" by the algorithm of that row of the dialog, for that many epochs at that
    // rate, with that tolerance; tanh hidden units (or those of that row) and a linear output, from
    // random weights unless told.
    void treinar(int metodo, const QString& epocas, const QString& taxa, const QString& tolerancia = QStringLiteral("0"),
                 int funcao = 2, bool aleatoria = true)
    {
        int vistos = 0;
        onDialog = [&](QDialog* d) {
            auto* t = qobject_cast<CTreinamentoRNADlg*>(d);
            if (!t)
                return;
            ++vistos;
            t->m_radioMetodo[metodo]->setChecked(true);
            t->m_radioFuncao[funcao]->setChecked(true);
            t->m_checkSaidaLinear->setChecked(true);
            if (t->m_checkAleatoria->isEnabled())
                t->m_checkAleatoria->setChecked(aleatoria);
            t->m_editEpocas->setText(epocas);
            t->m_editTaxa->setText(taxa);
            t->m_editToler->setText(tolerancia);
            t->m_editMomentum->setText(QStringLiteral("0"));
            t->OnOK();
        };
        click(34200);
        onDialog = nullptr;
        EXPECT_EQ(vistos, 1);
    }

    // The network pane of the projection window: every figure, by its caption.
    static QStringList figurasProjecao(CVantroDoc* doc)
    {
        auto* f = qobject_cast<CProjetarFrame*>(doc->m_pFrameProjecao.data());
        if (!f)
            return {};
        QStringList r;
        for (kit::PropertyGridItem* i : {f->m_pRNAUnitario, f->m_pRNATotal, f->m_pRNAMinimo, f->m_pRNAMaximo,
                                         f->m_pBagUnitario, f->m_pBagTotal, f->m_pBagMinimo, f->m_pBagMaximo})
            r << i->GetValue();
        return r;
    }

    // The statistics of the network's residual page.
    QStringList estatisticasRede(CVantroDoc* doc)
    {
        auto* v = residualPage<CResiduosViewRNA>(doc, QStringLiteral("Resíduos RNA"));
        if (!v)
            return {};
        QStringList r;
        for (const char* nome : {"DP Estimativa", "Var. total estimativa", "Média estimativa"})
            if (kit::PropertyGridItem* i = v->GetGrid()->FindItem(QString::fromUtf8(nome)))
                r << i->GetValue();
        return r;
    }

    // What each window shows now, and what the same windows show opened afresh.
    struct Vistas {
        QStringList projecao, residuos;
        bool operator==(const Vistas& o) const { return projecao == o.projecao && residuos == o.residuos; }
    };
    Vistas abertas(CVantroDoc* doc) { return {figurasProjecao(doc), estatisticasRede(doc)}; }
    Vistas reabertas(CVantroDoc* doc)
    {
        for (QPointer<fw::ChildFrame>* f : {&doc->m_pFrameProjecao, &doc->m_pFrameResiduos})
            if (*f)
                (*f)->Close();
        settle();
        click(34211);
        return abertas(doc);
    }
};

std::string texto(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }

} // namespace

// A network trained, the projection and the residual window open: bagging, two retrainings that
// stall (the first kept back by "Não", the second taken by "Sim") and a pruning. After each, the
// open windows show what windows opened afresh show; "RNA Bag Mínimo/Máximo" stays only while
// the model has its bagging networks.
TEST_F(RedesPrograma, EveryWindowShowsTheNetworkTheModelHoldsAfterEachChange)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    boxes.clear();
    treinar(0, QStringLiteral("20"), QStringLiteral("0,01"));
    CModeloRNA& rna = doc->m_Modelo.RNA;
    ASSERT_EQ(rna.RNACalculada, 2);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    click(34211);
    const Vistas primeira = abertas(doc);
    ASSERT_FALSE(primeira.projecao[1].isEmpty()) << texto(primeira.projecao);  // the price is a total
    ASSERT_EQ(primeira.residuos.size(), 3);
    EXPECT_TRUE(primeira.projecao[6].isEmpty());  // no bagging yet

    // Bagging: three networks of five epochs, stored by "Fechar".
    onDialog = [](QDialog* d) {
        if (auto* b = qobject_cast<CBagginDlg*>(d)) {
            b->Redes()->setValue(3);
            static_cast<QLineEdit*>(b->GetDlgItem(6372))->setText(QStringLiteral("5"));
            ASSERT_TRUE(b->OnIniciar());
            b->OnOK();
        }
    };
    click(34208);
    onDialog = nullptr;
    ASSERT_EQ(rna.bagging, 1);
    const Vistas comBagging = abertas(doc);
    for (int i : {5, 6, 7})
        EXPECT_FALSE(comBagging.projecao[i].isEmpty()) << i << " " << texto(comBagging.projecao);
    EXPECT_TRUE(comBagging == reabertas(doc)) << texto(comBagging.projecao);

    // Back-propagation at the smallest rate from random weights, with linear units: the error
    // stops falling (by more than the tolerance's share) within a few of its 50 000 epochs. "Não"
    // keeps the network the model had, with its tanh units, and its bagging.
    const Eigen::MatrixXd W1 = rna.W1, W2 = rna.W2;
    const int funcao = rna.funcao;
    boxes.clear();
    boxes.answer(fw::IDNO);
    treinar(1, QStringLiteral("50000"), QStringLiteral("0,00000001"), QStringLiteral("0,0001"), 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString pergunta = boxes.calls()[0].text;
    EXPECT_TRUE(pergunta.startsWith(QStringLiteral("O treinamento parou na época "))) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral(" de 50.000: o erro quadrático deixou de diminuir."))) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("da rede anterior, nos mesmos dados: "))) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral("Com \"Não\", a rede anterior é mantida."))) << pergunta.toStdString();
    EXPECT_EQ(boxes.calls()[0].flags & fw::MB_DEFBUTTON2, fw::MB_DEFBUTTON2);
    EXPECT_EQ(rna.W1, W1);
    EXPECT_EQ(rna.W2, W2);
    EXPECT_EQ(rna.funcao, funcao);
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.bagging, 1);
    EXPECT_TRUE(abertas(doc) == comBagging) << texto(abertas(doc).projecao);

    // "Sim" takes the new network, which has no bagging networks: their figures go blank.
    boxes.clear();
    boxes.answer(fw::IDYES);
    treinar(1, QStringLiteral("50000"), QStringLiteral("0,00000001"), QStringLiteral("0,0001"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_NE(rna.W1, W1);
    EXPECT_LT(rna.k, 50000);
    EXPECT_EQ(rna.bagging, 0);
    const Vistas nova = abertas(doc);
    quoraltest::screenshot(frame(), QStringLiteral("program_redes_nova"), QSize(1366, 768));
    EXPECT_NE(nova.projecao[1], comBagging.projecao[1]);
    EXPECT_NE(nova.residuos, comBagging.residuos) << texto(nova.residuos);
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(nova.projecao[i].isEmpty()) << i << " " << texto(nova.projecao);
    EXPECT_TRUE(nova == reabertas(doc)) << texto(nova.projecao) << " / " << texto(nova.residuos);

    // Pruning, the step of the smallest FPE applied: the windows follow.
    int podas = 0;
    onDialog = [&](QDialog* d) {
        if (auto* p = qobject_cast<CPruneDlg*>(d)) {
            static_cast<QSpinBox*>(p->GetDlgItem(6380))->setValue(3);
            podas += p->OnIniciar();
            p->Escolha(2)->click();  // "FPE"
            p->accept();
        }
    };
    const Eigen::MatrixXd antesDaPoda = rna.W1;
    click(34207);
    onDialog = nullptr;
    ASSERT_EQ(podas, 1);
    ASSERT_NE(rna.W1, antesDaPoda);
    const Vistas podada = abertas(doc);
    EXPECT_NE(podada.residuos, nova.residuos) << texto(podada.residuos);
    EXPECT_TRUE(podada == reabertas(doc)) << texto(podada.projecao) << " / " << texto(podada.residuos);
    doc->OnCloseDocument();
    settle();
}

// A training that ends first time before its epochs: told why and at which epoch; the network is
// the model's, there being no other.
TEST_F(RedesPrograma, AFirstTrainingThatStallsTellsWhyAndKeepsItsNetwork)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    boxes.clear();
    treinar(1, QStringLiteral("50000"), QStringLiteral("0,00000001"), QStringLiteral("0,0001"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString aviso = boxes.calls()[0].text;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("O treinamento parou na época "))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Erro quadrático da rede: "))) << aviso.toStdString();
    EXPECT_EQ(boxes.calls()[0].flags & fw::MB_ICONMASK, fw::MB_ICONINFORMATION);
    EXPECT_EQ(doc->m_Modelo.RNA.RNACalculada, 2);
    EXPECT_TRUE(aviso.contains(QStringLiteral("época %1 de").arg(doc->m_Modelo.RNA.k))) << aviso.toStdString();

    // The epochs box holds the epochs run. Trained again from the same random start for as many,
    // the training runs every one of them (and stalls at the last): nothing is asked.
    const int epocas = doc->m_Modelo.RNA.k;
    QString caixa;
    onDialog = [&](QDialog* d) {
        if (auto* t = qobject_cast<CTreinamentoRNADlg*>(d)) {
            caixa = t->m_editEpocas->text();
            t->reject();
        }
    };
    click(34200);
    onDialog = nullptr;
    EXPECT_EQ(fw::parseNumber(caixa).value_or(-1), epocas) << caixa.toStdString();
    boxes.clear();
    treinar(1, caixa, QStringLiteral("0,00000001"), QStringLiteral("0,0001"));
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(doc->m_Modelo.RNA.k, epocas);
    EXPECT_EQ(doc->m_Modelo.RNA.RNACalculada, 2);
    doc->OnCloseDocument();
    settle();
}

// A training that diverges: told at which epoch and what to try; the network the model had
// stays.
TEST_F(RedesPrograma, ADivergedTrainingKeepsThePreviousNetwork)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    treinar(0, QStringLiteral("10"), QStringLiteral("0,01"));
    CModeloRNA& rna = doc->m_Modelo.RNA;
    ASSERT_EQ(rna.RNACalculada, 2);
    const Eigen::MatrixXd W1 = rna.W1;
    const int funcao = rna.funcao;
    boxes.clear();
    // Back-propagation with linear hidden units at the largest rate, on from the network: the
    // error grows without bound.
    treinar(1, QStringLiteral("200"), QStringLiteral("100"), QStringLiteral("0"), 0, false);
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString aviso = boxes.calls()[0].text;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("O treinamento divergiu na época "))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral(" de 200: "))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("A rede anterior foi mantida. Reduza a taxa de aprendizagem"))) << aviso.toStdString();
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.W1, W1);
    EXPECT_EQ(rna.funcao, funcao);
    app->updateCommandUI();
    EXPECT_TRUE(app->action(34207)->isEnabled());
    doc->OnCloseDocument();
    settle();
}

// "900" typed over the count of networks and "Iniciar" clicked: the count is refused, naming the
// field and its limits, and no run starts with the count that came back; a count within the
// limits, typed and clicked alike, runs.
TEST_F(RedesPrograma, BaggingRefusesATypedCountBeforeAnyRunStarts)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    treinar(0, QStringLiteral("10"), QStringLiteral("0,01"));
    int trabalhos = 0;
    fw::ProgressHook gancho({}, [&](int) { ++trabalhos; });
    bool executado = true, depois = false;
    onDialog = [&](QDialog* d) {
        auto* b = qobject_cast<CBagginDlg*>(d);
        if (!b)
            return;
        static_cast<QLineEdit*>(b->GetDlgItem(6372))->setText(QStringLiteral("3"));
        QApplication::setActiveWindow(b);
        b->Redes()->setFocus();
        settle();
        QTest::keyClick(b->Redes(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b->Redes(), QStringLiteral("900"));
        QTest::mouseClick(b->Iniciar(), Qt::LeftButton);
        settle();
        executado = b->m_bExecutado;
        EXPECT_EQ(b->Redes()->value(), 50);
        // Typed alike within the limits, it runs.
        b->Redes()->setFocus();
        settle();
        QTest::keyClick(b->Redes(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b->Redes(), QStringLiteral("2"));
        QTest::mouseClick(b->Iniciar(), Qt::LeftButton);
        settle();
        depois = b->m_bExecutado && b->m_nRedes == 2;
        b->reject();
    };
    boxes.clear();
    click(34208);
    onDialog = nullptr;
    EXPECT_FALSE(executado);
    ASSERT_GE(boxes.calls().size(), 1u);
    const QString recusa = boxes.calls()[0].text;
    EXPECT_TRUE(recusa.contains(QStringLiteral("900"))) << recusa.toStdString();
    EXPECT_TRUE(recusa.contains(QStringLiteral("Número de RNA para treinamento"))) << recusa.toStdString();
    EXPECT_EQ(boxes.calls().size(), 1u) << boxes.calls().back().text.toStdString();
    EXPECT_EQ(trabalhos, 1);
    EXPECT_TRUE(depois);
    doc->OnCloseDocument();
    settle();
}

// A tolerance of 1e-10, typed in either network dialog, is what the model keeps, and each box shows
// the kept value so that reading it back keeps it again (nine decimals alone show 0,000000000).
TEST_F(RedesPrograma, ATinyToleranceIsKeptAndShownAsKeptInBothNetworkDialogs)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    const CModeloRNA& rna = doc->m_Modelo.RNA;
    const auto lido = [](const QString& t) { return fw::parseNumber(t).value_or(-1.0); };

    // "Treinamento RNA": typed, then opened again and started as it shows.
    treinar(0, QStringLiteral("10"), QStringLiteral("0,01"), QStringLiteral("1e-10"));
    ASSERT_EQ(rna.RNACalculada, 2);
    EXPECT_DOUBLE_EQ(rna.toler, 1e-10);
    QString mostrado;
    onDialog = [&](QDialog* d) {
        if (auto* t = qobject_cast<CTreinamentoRNADlg*>(d)) {
            mostrado = t->m_editToler->text();
            t->OnOK();
        }
    };
    click(34200);
    EXPECT_DOUBLE_EQ(lido(mostrado), 1e-10) << mostrado.toStdString();
    EXPECT_DOUBLE_EQ(rna.toler, 1e-10);

    // Bagging: typed into the box and left with Tab, run and stored by "Fechar", then opened again.
    QString digitado;
    bool executado = false;
    onDialog = [&](QDialog* d) {
        auto* b = qobject_cast<CBagginDlg*>(d);
        if (!b)
            return;
        auto* tolerancia = static_cast<QLineEdit*>(b->GetDlgItem(6371));
        static_cast<QLineEdit*>(b->GetDlgItem(6372))->setText(QStringLiteral("3"));
        b->Redes()->setValue(2);
        QApplication::setActiveWindow(b);
        tolerancia->setFocus();
        settle();
        QTest::keyClick(tolerancia, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tolerancia, QStringLiteral("1e-10"));
        QTest::keyClick(tolerancia, Qt::Key_Tab);
        settle();
        digitado = tolerancia->text();
        QTest::mouseClick(b->Iniciar(), Qt::LeftButton);
        settle();
        executado = b->m_bExecutado;
        b->OnOK();
    };
    click(34208);
    EXPECT_DOUBLE_EQ(lido(digitado), 1e-10) << digitado.toStdString();
    ASSERT_TRUE(executado);
    EXPECT_DOUBLE_EQ(rna.bag_toler, 1e-10);
    onDialog = [&](QDialog* d) {
        if (auto* b = qobject_cast<CBagginDlg*>(d)) {
            mostrado = static_cast<QLineEdit*>(b->GetDlgItem(6371))->text();
            b->reject();
        }
    };
    click(34208);
    onDialog = nullptr;
    EXPECT_DOUBLE_EQ(lido(mostrado), 1e-10) << mostrado.toStdString();
    doc->OnCloseDocument();
    settle();
}

// Prices the area and a third variable give exactly: the DEA residual page shows the regression's
// deviation of the estimate as it is, 0, and leaves blank, with the reason, what would divide by
// it and the shares of a residual variation there is none of.
TEST_F(RedesPrograma, TheDeaResidualsOfAnExactFitMakeUpNoFigure)
{
    const auto terceira = [](int r) { return 5.0 + (r * 7) % 11; };
    CVantroDoc* doc = openThreeVariables(
        terceira, [&](int r) { return 20000.0 + 800.0 * modeltest::kArea[r] + 30000.0 * terceira(r); }, {1});
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.DesvioPadraoEst(0, 0), 0.0);
    calculateDea();
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    auto* v = residualPage<CResiduosViewDEA>(doc, QStringLiteral("Resíduos DEA"));
    ASSERT_NE(v, nullptr);
    quoraltest::screenshot(frame(), QStringLiteral("program_residuos_dea_exato"), QSize(1366, 768));
    EXPECT_EQ(v->GetGrid()->FindItem(QStringLiteral("DP Estimativa"))->GetValue(), QStringLiteral("0,0000"));
    kit::ReportRecords* linhas = v->GetReportCtrl().GetRecords();
    ASSERT_EQ(linhas->GetCount(), 12);
    const QString exato = QStringLiteral("Ajuste exato: a variância residual é nula.");
    // The blanks name the regression's exact fit: DEA's own residuals are not all 0.
    const QString regressao = QStringLiteral("Ajuste exato da regressão: o desvio padrão da estimativa é nulo.");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto* padronizado = dynamic_cast<CXTPReportRecordItemDouble*>(linhas->GetAt(i)->GetItem(7));
        ASSERT_NE(padronizado, nullptr);
        EXPECT_EQ(padronizado->GetCaption().trimmed(), QString());
        EXPECT_EQ(padronizado->GetMotivo(), regressao);
        // A share of the residual variation is a figure, or blank for want of any variation.
        auto* residual = dynamic_cast<CXTPReportRecordItemDouble*>(linhas->GetAt(i)->GetItem(9));
        ASSERT_NE(residual, nullptr);
        EXPECT_NE(residual->GetCaption().trimmed(), QStringLiteral("Erro"));
        EXPECT_EQ(residual->GetCaption().trimmed().isEmpty(), residual->GetMotivo() == exato);
    }
    EXPECT_TRUE(v->GetChart().Get_Title_Header().contains(regressao)) << v->GetChart().Get_Title_Header().toStdString();
    EXPECT_FALSE(v->GetChart().Get_Title_Header().contains(exato)) << v->GetChart().Get_Title_Header().toStdString();
    doc->OnCloseDocument();
    settle();
}
