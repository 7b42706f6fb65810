// The other calculation commands through the document, with stand-ins for the fitting part's
// dialogs: the non-linear fit shows what it found and changes nothing, the pruning copies the
// pruned weights back, Durbin-Watson saves and asks for the model, training saves or says why not.
#include "ModelDocFixture.h"

#include "model/doc/ModelDocStrings.h"

#include "framework/StringTable.h"

#include <QFile>

#include <algorithm>

using namespace modeltest;

namespace {

// Sends calculation commands by number through comando() to a document opened from a fixture file,
// with the dialogs and the non-linear solver replaced by lambdas given to registrar. calculado()
// prepares the state two of the tests start from: a model whose regression search has run and
// filled Resultados. Handlers capture locals by reference, so a test can change an answer between
// two commands or read what a command handed over. Outcomes are read from boxes, notices, the
// model in memory and the file. Boxes and notices pile up, so tests clear them before counting
// again.
class ModelDocMetodos : public ModelDocTest {
protected:
    // A model calculated by the real search.
    CVantroDoc* calculado()
    {
        registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDOK; });
        // This handler writes its own command number into notices, the list that also receives the
        // document's notices, so one vector shows the order of both.
        registrar(modeldoc::Resultados, [this](CVantroDoc*, int) {
            notices.push_back(34216);
            return fw::IDCANCEL;
        });
        CVantroDoc* doc = abrirModelo();
        if (!doc)
            return nullptr;
        comando(doc, 34209);
        flush();
        // An EXPECT, because ASSERT macros return void and cannot be used in a function that
        // returns a pointer. On failure the test is marked failed but still gets doc.
        EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        return doc;
    }
    QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(ModelDocMetodos, NonLinearFitShowsItsOutcomeAndLeavesTheModelAndFileAlone)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    // A copy kept outside the handler, since the checks run after the command has returned.
    modeldoc::CCurvenaEntrada recebida;
    registrar(modeldoc::FitRNLDlg, [](CModelo&) { return fw::IDOK; });
    // The answer is 1% away from the starting point, so a command that wrote it back would break
    // the comparison of Resultados.b below. The 12 and the 0.125 come back in the box as "12
    // iterações" and "0,125000".
    registrar(modeldoc::Curvena, [&recebida](const modeldoc::CCurvenaEntrada& e, modeldoc::CCurvenaSaida& s) {
        recebida = e;
        s.Convergiu = true;
        s.Iteracoes = 12;
        s.Erro = 0.125;
        s.Coeficientes = e.Inicio * 1.01;
        return 0;
    });
    const QByteArray antes = bytes(doc->GetPathName());
    // Copied by value before the command: it is the reference for the comparisons and later
    // supplies the original coefficient when one is put back.
    const CModeloResultados r = doc->m_Modelo.Resultados;
    boxes.clear();
    comando(doc, 34206);

    // What the fit got: the selected model's coefficients and codes, one per enabled variable,
    // the exponents of the codes, wide bounds, and the observed sample.
    const int nvc = r.NvConsid;
    // Stops here on a wrong length, because the loop indexes the received vectors up to nvc - 1.
    ASSERT_EQ(recebida.Inicio.size(), nvc);
    for (int i = 0; i < nvc; ++i) {
        EXPECT_DOUBLE_EQ(recebida.Inicio[i], r.b(i, r.NeSelec));
        const int codigo = r.Transformacoes(i, r.NeSelec);
        EXPECT_EQ(recebida.Codigos[i], codigo);
        // Indexed by the transformation code, 0 to 7. Code 0 takes the model's own exponent from
        // grau and the others are fixed: code 3 gives 0.2, code 6 gives -2.
        const double esperados[] = {r.grau(i, r.NeSelec), 1.0, -1.0, 0.2, 2.0, 0.5, -2.0, -0.5};
        EXPECT_DOUBLE_EQ(recebida.Expoentes[i], esperados[codigo]);
        EXPECT_EQ(recebida.Inferior[i], -1e10);
        EXPECT_EQ(recebida.Superior[i], 1e10);
    }
    EXPECT_EQ(recebida.y.size(), 12);
    EXPECT_EQ(recebida.X.rows(), 12);
    // One column fewer than there are coefficients: the last coefficient, row nvc - 1 of b, is the
    // constant and has no variable behind it.
    EXPECT_EQ(recebida.X.cols(), nvc - 1);
    EXPECT_EQ(recebida.Iteracoes, doc->m_Modelo.RNL.Iteracoes);

    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString texto = boxes.calls()[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("O ajuste não linear convergiu em 12 iterações.\nErro: 0,125000")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Coeficientes:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Quartos = ")));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(bytes(doc->GetPathName()), antes);
    EXPECT_EQ(doc->m_Modelo.Resultados.b, r.b);

    // Refused input: said so.
    registrar(modeldoc::Curvena, [](const modeldoc::CCurvenaEntrada&, modeldoc::CCurvenaSaida&) { return 1; });
    boxes.clear();
    comando(doc, 34206);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(modeldoc::IDS_RNL_RECUSADO));

    // A start beyond the fit's bound (a price over the square of a small area): that coefficient,
    // named, is the cause, not the data; and what to try. The constant likewise.
    const int s = doc->m_Modelo.Resultados.NeSelec;
    // Turns the variable's number into its row in b; a negative result could not be used as a row,
    // hence the ASSERT.
    const int quartos = doc->m_Modelo.VarToIndependentIndex(1);
    ASSERT_GE(quartos, 0);
    // Below the lower bound of -1e10. The refusing solver from the step above is still registered,
    // so a command that got as far as calling it would show IDS_RNL_RECUSADO instead of the text
    // expected here.
    doc->m_Modelo.Resultados.b(quartos, s) = -2.5e11;
    boxes.clear();
    comando(doc, 34206);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("O ajuste não linear não pode começar: o coeficiente de \"Quartos\" no modelo selecionado "
                             "(-250.000.000.000) está além do limite de ±10.000.000.000 que o ajuste aceita para os coeficientes. "
                             "Mude a unidade de \"Quartos\" para que o seu coeficiente fique menor, ou escolha um modelo "
                             "com outra transformação dessa variável."))
        << boxes.calls()[0].text.toStdString();
    // Put back first, so that the constant is the only coefficient out of bounds: 3e10 against a
    // limit of 1e10.
    doc->m_Modelo.Resultados.b(quartos, s) = r.b(quartos, s);
    doc->m_Modelo.Resultados.b(nvc - 1, s) = 3e10;
    boxes.clear();
    comando(doc, 34206);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("a constante do modelo selecionado"))) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("Mude a unidade da variável dependente"))) << boxes.calls()[0].text.toStdString();
}

TEST_F(ModelDocMetodos, PruningCopiesThePrunedWeightsAndClearsTheBagging)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.RNACalculada = 1;
    // The network is filled in by hand, not trained. Two hidden neurons fix the shapes: W1 has 2
    // rows, and W2 has 2 + 1 = 3 columns.
    rna.NEUROh = 2;
    rna.funcao = 1;
    rna.m_bRNA_linear_S = 1;
    rna.k = 33;
    rna.bagging = 1;
    rna.nRNAS = 5;
    rna.W1.resize(2, 3);
    // Eigen's comma initialiser fills row by row, so W1(1, 0) is 4. The dialog's matrices count
    // from 1 and show the same value as W1(2, 1).
    rna.W1 << 1, 2, 3, 4, 5, 6;
    rna.W2.resize(1, 3);
    rna.W2 << 7, 8, 9;
    // Must not be empty beforehand, or the check for zero rows after pruning would prove nothing.
    doc->m_Dados.PesosBagging.ReSize(9, 5);
    doc->m_Dados.PesosBagging = 1.0;

    // Captured by reference, so the one handler can answer OK, then -1 for a dialog that could not
    // be created, then OK again.
    int resposta = fw::IDOK;
    registrar(modeldoc::PruneDlg, [&resposta](modeldoc::CEntradaPoda& e) {
        EXPECT_EQ(e.W1.Nrows(), 2);
        EXPECT_EQ(e.W1.Ncols(), 3);
        EXPECT_EQ(e.W1(1, 2), 2.0);
        EXPECT_EQ(e.W1(2, 1), 4.0);
        EXPECT_EQ(e.W2(1, 3), 9.0);
        // Variables are rows and the 12 sample rows are columns here, the other way round from the
        // X of the non-linear fit.
        EXPECT_EQ(e.Entradas.Nrows(), 2);
        EXPECT_EQ(e.Entradas.Ncols(), 12);
        EXPECT_EQ(e.Saidas.Nrows(), 1);
        EXPECT_EQ(e.Saidas.Ncols(), 12);
        // Activation 1 is a linear hidden layer, as training built it.
        EXPECT_EQ(e.Definicao(1, 1), double('L'));
        EXPECT_EQ(e.Definicao(1, 2), double('L'));
        EXPECT_EQ(e.Definicao(2, 1), double('L'));
        EXPECT_EQ(e.Definicao(2, 2), 0.0);
        EXPECT_EQ(e.Parametros.k, 33);
        EXPECT_EQ(e.Parametros.Repeticoes, 5);
        EXPECT_EQ(e.Iteracoes, 20);
        EXPECT_EQ(e.Percentual, 0.0);
        // Edits the entry handed to the dialog, not the network; the zeros reach rna only if the
        // command copies them back after OK.
        e.W1(1, 1) = 0.0;
        e.W2(1, 2) = 0.0;
        return resposta;
    });
    comando(doc, 34207);
    EXPECT_EQ(rna.W1(0, 0), 0.0);
    EXPECT_EQ(rna.W1(1, 2), 6.0);
    EXPECT_EQ(rna.W2(0, 1), 0.0);
    EXPECT_EQ(rna.bagging, 0);
    EXPECT_EQ(rna.nRNAS, 0);
    EXPECT_EQ(doc->m_Dados.PesosBagging.Nrows(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.calls().empty());

    resposta = -1;
    comando(doc, 34207);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O diálogo não pode ser criado!"));

    // A network trained on the envelope has no rows here to be pruned with.
    boxes.clear();
    rna.m_bRNA_DEA = 1;
    resposta = fw::IDOK;
    // A marker: the handler would set this weight to 0, so finding 5 afterwards shows that no
    // pruned weights were copied.
    rna.W1(0, 0) = 5.0;
    comando(doc, 34207);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(modeldoc::IDS_PODA_ENVOLTORIA));
    EXPECT_EQ(rna.W1(0, 0), 5.0);
}

TEST_F(ModelDocMetodos, DurbinWatsonSavesThenAsksForTheModel)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    registrar(modeldoc::DurbinWatsonDlg, [](CModelo&, int* variavel) {
        *variavel = 0;
        return fw::IDOK;
    });
    // Drops what opening and calculating left behind, so that index 0 is the first notice of this
    // command.
    notices.clear();
    boxes.clear();
    comando(doc, 34220);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Cálculos finalizados!"));
    EXPECT_EQ(doc->m_Modelo.Resultados.Metodo, 0);
    EXPECT_FALSE(doc->IsModified());
    // The notices sent by the save are already in the list; this delivers the posted ones, which
    // therefore come after them.
    flush();
    // The save's notices, then 34102, then the choice of the model.
    ASSERT_GE(notices.size(), 5u);
    EXPECT_EQ(std::vector<int>(notices.begin(), notices.begin() + 3), (std::vector<int>{34100, 34101, 34102}));
    EXPECT_EQ(notices[3], 34102);
    EXPECT_EQ(notices[4], 34216);
}

TEST_F(ModelDocMetodos, TrainingSavesOrSaysItCouldNot)
{
    // Read by the handler on each call: the first training fails, and the second succeeds once
    // this is true.
    bool treina = false;
    registrar(modeldoc::TreinamentoRNADlg, [](CVantroDoc*) { return fw::IDOK; });
    registrar(modeldoc::TreinarRNA, [&treina](CVantroDoc* d, const CModeloRNA&) {
        CModeloRNA& rna = d->m_Modelo.RNA;
        rna.RNACalculada = treina ? 2 : 0;
        if (treina) {
            // The matrices get the shapes that belong to NEUROh and NvConsid, because a successful
            // training is followed by a save that has to write them.
            rna.W1 = Eigen::MatrixXd::Constant(rna.NEUROh, d->m_Modelo.Resultados.NvConsid, 0.5);
            rna.W2 = Eigen::MatrixXd::Constant(1, rna.NEUROh + 1, 0.25);
        }
        return treina;
    });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    comando(doc, 34200);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível concluir o treinamento!"));
    treina = true;
    boxes.clear();
    comando(doc, 34200);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(doc->IsModified());
    // Reads the file into fresh objects, so the 2 can only have come from disk. Modelo is set
    // before LerModelo, which fills the model through it.
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(m.RNA.RNACalculada, 2);
}
