// Durbin-Watson orderings and the linearisation of a found model, through the program's windows
// as a user goes through them: "Durbin Watson" on a variable, the found-models window it opens,
// "Linearizar" there with "Ajustar" once or twice, and "Aplicar" or "Cancelar" on either window.
// Whatever the order of the steps, the two windows show the same d and verdict for a model, and
// the d shown is the one a new ordering by the same variable computes.

#include "ProgramFixture.h"

#include "framework/Dialog.h"
#include "model/analysis/DurbinWatsonDlg.h"
#include "model/analysis/FitRLDlg.h"
#include "model/analysis/Resultados.h"
#include "model/analysis/ResultadosLinear.h"

#include "support/Prazo.h"

#include <QFile>
#include <QTest>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// What a window shows of Durbin-Watson: d and its verdict, both empty when it shows none.
struct DW {
    QString d;
    QString veredito;
    bool operator==(const DW&) const = default;
};

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

std::ostream& operator<<(std::ostream& os, const DW& dw)
{
    return os << '"' << dw.d.toStdString() << "\" \"" << dw.veredito.toStdString() << '"';
}

DW mostrado(const CResultados* r)
{
    const QStringList linhas = r->Texto(6211).split(QLatin1Char('\n'));
    return {linhas.value(0), linhas.value(1)};
}

DW mostrado(const CResultadosLinear* l)
{
    return {l->Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")),
            l->Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson"))};
}

class OrdenacaoLinearizacao : public programtest::ProgramFixture {
protected:
    // The twelve sales with each price a tenth up or down, so that "Calcular" takes them.

    // The command `id`; the found-models window it may open gets `emResultados`, then closes with
    // "Aplicar" when `aplicar`, else with "Cancelar".
    void comando(int id, const std::function<void(CResultados*)>& emResultados, bool aplicar = true,
                 int ordem = -1)
    {
        onDialog = [&](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                fit->OnOK();
            } else if (auto* dw = qobject_cast<CDurbinWatsonDlg*>(d)) {
                dw->Lista()->setCurrentRow(ordem);
                dw->OnOK();
            } else if (auto* r = qobject_cast<CResultados*>(d)) {
                ++resultados;
                if (emResultados)
                    emResultados(r);
                if (aplicar)
                    r->OnOK();
            } else if (auto* l = qobject_cast<CResultadosLinear*>(d)) {
                if (emLinearizacao)
                    emLinearizacao(l);
            }
        };
        resultados = 0;
        click(id);
        onDialog = nullptr;
    }

    void calcular(const std::function<void(CResultados*)>& emResultados = {}) { comando(34209, emResultados); }
    void ordenar(int variavel, const std::function<void(CResultados*)>& emResultados = {}, bool aplicar = true)
    {
        comando(34220, emResultados, aplicar, variavel);
        EXPECT_EQ(resultados, 1) << "the ordering opens the found-models window";
    }

    // "Linearizar" on the model shown; the dialog gets `passos` and closes with "Aplicar" when
    // `aplicar`, else with "Cancelar".
    void linearizar(CResultados* r, const std::function<void(CResultadosLinear*)>& passos, bool aplicar = true)
    {
        emLinearizacao = [&](CResultadosLinear* l) {
            passos(l);
            if (aplicar)
                l->item<QPushButton>(fw::IDOK)->click();
            else
                l->item<QPushButton>(fw::IDCANCEL)->click();
        };
        r->item<QPushButton>(34114)->click();
        emLinearizacao = nullptr;
    }

    // Ticks the variable at `linha` and presses "Ajustar" with an increment of 1 in steps of 0.1.
    static void ajustar(CResultadosLinear* l, int linha)
    {
        l->Variaveis()->topLevelItem(linha)->setCheckState(0, Qt::Checked);
        l->item<QLineEdit>(6358)->setText(QStringLiteral("1,00"));
        l->item<QLineEdit>(6359)->setText(QStringLiteral("0,10"));
        l->item<QPushButton>(6175)->click();
    }

    // The user clicks the box "Habilitar" of the numeric variable at `linha` in the model's list.
    void marcar(CVantroDoc* doc, int linha)
    {
        auto* lista = doc->findView<CVantroView>();
        ASSERT_NE(lista, nullptr);
        lista->GetParentFrame()->ActivateFrame();
        settle();
        clickEnabledBox(lista, linha);
    }

    int resultados = 0;
    std::function<void(CResultadosLinear*)> emLinearizacao;
};

} // namespace

// Ordered by the fitted values, then by an independent, then by the fitted values again: after
// "Ajustar", once and twice, the linearisation dialog and the found-models window show the same
// d and verdict, and a new ordering by the same variable finds that d.
// The found-models window shows before the search's results are written (a large search's save
// would hold it back): the model is modified and its file untouched until the window has painted;
// then the results are saved while the window stays open, and the file holds them.
TEST_F(OrdenacaoLinearizacao, TheFoundModelsShowFirstAndAreSavedOnceTheirWindowHasPainted)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->IsModified());
    QFile arquivo(doc->GetPathName());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray antes = arquivo.readAll();
    arquivo.close();
    const auto lido = [&] {
        QFile f(doc->GetPathName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    bool mostrada = false;
    calcular([&](CResultados* r) {
        mostrada = true;
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(lido(), antes) << "saved before the window showed";
        const auto fim = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(10));
        while (doc->IsModified() && std::chrono::steady_clock::now() < fim)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(doc->IsModified()) << "not saved once the window painted";
        EXPECT_TRUE(r->isVisible());
    });
    ASSERT_TRUE(mostrada);
    EXPECT_NE(lido(), antes);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    doc->OnCloseDocument();
    settle();
}

// Escape pressed while a job of the list runs (the save that follows its first paint) is not lost:
// the list closes once the job has ended, and keeps the model selected before.
TEST_F(OrdenacaoLinearizacao, EscapeDuringTheListsJobClosesItOnceTheJobEnds)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    bool fechada = false;
    comando(
        34209,
        [&](CResultados* r) {
            r->beginJob();
            QTest::keyClick(r, Qt::Key_Escape);
            EXPECT_TRUE(r->isVisible()) << "closed under its job";
            r->endJob();
            r->AposTarefa();
            fechada = !r->isVisible();
        },
        false);
    EXPECT_TRUE(fechada);
    EXPECT_EQ(doc->m_Modelo.Resultados.NeSelec, 0);
    doc->OnCloseDocument();
    settle();
}

TEST_F(OrdenacaoLinearizacao, BothWindowsShowTheDOfTheLastOrderingAfterEveryAdjustment)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    const int dep = doc->m_Modelo.Resultados.NvConsid - 1;
    ASSERT_EQ(dep, 2);

    for (const int ordem : {dep, 0, 1, dep}) {
        SCOPED_TRACE(ordem);
        DW antes, umaVez, duasVezes, lista;
        int modelo = -1;
        ordenar(ordem, [&](CResultados* r) {
            modelo = r->ModeloMostrado();
            antes = mostrado(r);
            linearizar(r, [&](CResultadosLinear* l) {
                EXPECT_EQ(mostrado(l), antes) << "on opening";
                ajustar(l, 0);
                umaVez = mostrado(l);
                ajustar(l, 0);
                duasVezes = mostrado(l);
            });
            lista = mostrado(r);
        });
        EXPECT_FALSE(antes.d.isEmpty());
        EXPECT_FALSE(umaVez.d.isEmpty());
        EXPECT_EQ(lista, duasVezes) << "the found-models window after \"Aplicar\"";
        // A new ordering by the same variable recomputes d from the stored model.
        DW novo;
        ordenar(ordem, [&](CResultados* r) {
            EXPECT_EQ(r->ModeloMostrado(), modelo);
            novo = mostrado(r);
        });
        EXPECT_EQ(novo, duasVezes);
    }
    doc->OnCloseDocument();
    settle();
}

// "Cancelar" on the linearisation keeps what "Ajustar" wrote in the model: the found-models window
// shows that model's figures, not those from before.
TEST_F(OrdenacaoLinearizacao, AfterCancelTheFoundModelsWindowShowsWhatTheModelHolds)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    const int dep = doc->m_Modelo.Resultados.NvConsid - 1;
    DW dialogo, lista;
    QString determinacao, determinacaoModelo;
    ordenar(dep, [&](CResultados* r) {
        const int a = r->ModeloMostrado();
        linearizar(
            r,
            [&](CResultadosLinear* l) {
                ajustar(l, 0);
                dialogo = mostrado(l);
            },
            false);
        lista = mostrado(r);
        determinacao = r->Texto(6208);
        // What the model holds now, shown afresh.
        r->MostrarModelo(a);
        determinacaoModelo = r->Texto(6208);
    });
    EXPECT_EQ(lista, dialogo);
    EXPECT_EQ(determinacao, determinacaoModelo);
    doc->OnCloseDocument();
    settle();
}

// A new search after an ordering shows no d in either window, before and after "Ajustar": the
// d the search carried over belongs to the models before it.
TEST_F(OrdenacaoLinearizacao, ANewSearchAfterAnOrderingShowsNoD)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    ordenar(0);
    DW lista, aberto, ajustado;
    calcular([&](CResultados* r) {
        lista = mostrado(r);
        linearizar(r, [&](CResultadosLinear* l) {
            aberto = mostrado(l);
            ajustar(l, 0);
            ajustado = mostrado(l);
        });
    });
    EXPECT_EQ(lista, DW());
    EXPECT_EQ(aberto, DW());
    EXPECT_EQ(ajustado, DW());
    doc->OnCloseDocument();
    settle();
}

// Ordered, saved, closed and opened again: the found-models window and the linearisation show
// the d of that ordering, and the refit recomputes it.
TEST_F(OrdenacaoLinearizacao, AnOrderingSurvivesTheFileAndTheRefitStillRecomputesIt)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    DW antes;
    ordenar(1, [&](CResultados* r) { antes = mostrado(r); });
    ASSERT_FALSE(antes.d.isEmpty());
    const QString arquivo = doc->GetPathName();
    doc->OnCloseDocument();
    settle();
    doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(arquivo));
    settle();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_Modelo.Resultados.Metodo, 1);
    DW reaberto, dialogo, ajustado, lista;
    comando(34216, [&](CResultados* r) {
        reaberto = mostrado(r);
        linearizar(r, [&](CResultadosLinear* l) {
            dialogo = mostrado(l);
            ajustar(l, 0);
            ajustado = mostrado(l);
        });
        lista = mostrado(r);
    });
    EXPECT_EQ(reaberto, antes);
    EXPECT_EQ(dialogo, antes);
    EXPECT_EQ(lista, ajustado);
    DW novo;
    ordenar(1, [&](CResultados* r) { novo = mostrado(r); });
    EXPECT_EQ(novo, ajustado);
    doc->OnCloseDocument();
    settle();
}

// "Linearizar" on another model than the selected one, "Aplicar" there, then "Cancelar" on the
// found-models window: the selected equation stays the one the user had, and what the
// linearisation wrote into the model is not dropped without a word when the document closes.
TEST_F(OrdenacaoLinearizacao, CancelOnTheFoundModelsWindowKeepsTheSelectedModelAndTheLinearisation)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_GT(doc->m_Modelo.Resultados.Ne, 2);
    const int selecionado = doc->m_Modelo.Resultados.NeSelec;
    ASSERT_FALSE(doc->IsModified());
    int linearizado = -1;
    comando(
        34216,
        [&](CResultados* r) {
            // The keyboard moves to the next model in the list.
            QWidget* combo = r->GetDlgItem(6204);
            combo->setFocus();
            QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(combo, &baixo);
            settle();
            linearizado = r->ModeloMostrado();
            linearizar(r, [&](CResultadosLinear* l) { ajustar(l, 0); });
        },
        false);
    ASSERT_NE(linearizado, selecionado);
    EXPECT_EQ(doc->m_Modelo.Resultados.NeSelec, selecionado);
    // The model holds the linearisation: the document says it changed, or it was saved.
    const bool linearizadoNoModelo = doc->m_Modelo.Resultados.Transformacoes(0, linearizado) == 0;
    ASSERT_TRUE(linearizadoNoModelo);
    EXPECT_TRUE(doc->IsModified());
    doc->OnCloseDocument();
    settle();
}

// A variable unticked in the model's list, a search and an ordering on what is left, the variable
// ticked again and a new search: no window shows a d from before, and the next ordering is
// shown alike in both windows, with the figures of the model it belongs to.
TEST_F(OrdenacaoLinearizacao, AVariableTickedOffAndOnAgainLeavesNoDFromBefore)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calcular();
    click(34210);
    ordenar(1);
    const CModelo& m = doc->m_Modelo;
    ASSERT_TRUE(m.IsEnabled(1));
    marcar(doc, 1);
    ASSERT_FALSE(m.IsEnabled(1));
    EXPECT_EQ(m.Resultados.Calculado, 0);
    calcular();
    ASSERT_EQ(m.Resultados.Calculado, 1);
    ASSERT_EQ(m.Resultados.NvConsid, 2);
    // Position 1 is the price now: the ordering by the fitted values.
    DW lista, dialogo;
    ordenar(1, [&](CResultados* r) {
        linearizar(r, [&](CResultadosLinear* l) {
            ajustar(l, 0);
            dialogo = mostrado(l);
        });
        lista = mostrado(r);
    });
    EXPECT_FALSE(dialogo.d.isEmpty());
    EXPECT_EQ(lista, dialogo);

    marcar(doc, 1);
    ASSERT_TRUE(m.IsEnabled(1));
    EXPECT_EQ(m.Resultados.Calculado, 0);
    DW depois, aberto;
    calcular([&](CResultados* r) {
        depois = mostrado(r);
        linearizar(r, [&](CResultadosLinear* l) { aberto = mostrado(l); });
    });
    ASSERT_EQ(m.Resultados.NvConsid, 3);
    EXPECT_EQ(depois, DW());
    EXPECT_EQ(aberto, DW());
    DW novo, novoDialogo, novaLista;
    ordenar(2, [&](CResultados* r) {
        novo = mostrado(r);
        linearizar(r, [&](CResultadosLinear* l) {
            EXPECT_EQ(mostrado(l), novo);
            ajustar(l, 1);
            novoDialogo = mostrado(l);
        });
        novaLista = mostrado(r);
    });
    EXPECT_FALSE(novo.d.isEmpty());
    EXPECT_EQ(novaLista, novoDialogo);
    DW recalculado;
    ordenar(2, [&](CResultados* r) { recalculado = mostrado(r); });
    EXPECT_EQ(recalculado, novoDialogo);
    doc->OnCloseDocument();
    settle();
}

// An exact fit ordered by its fitted values has no d: blank in the found-models window, also once
// the model was saved and opened again, and in the linearisation.
TEST_F(OrdenacaoLinearizacao, AnExactFitsDStaysBlankThroughTheFile)
{
    // Prices that the area and rooms give exactly.
    CVantroDoc* doc = openSearchable([](CModelo&, CDadosModelo& d) {
        for (auto& l : d.Linhas)
            l->Valores(2) = 5000 + l->Valores(0) - 300 * l->Valores(1);
    });
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    const int dep = doc->m_Modelo.Resultados.NvConsid - 1;
    DW antes;
    QString motivo;
    ordenar(dep, [&](CResultados* r) {
        antes = mostrado(r);
        motivo = r->GetDlgItem(6211)->toolTip();
    });
    ASSERT_FALSE(motivo.isEmpty()) << "the selected model fits exactly";
    EXPECT_EQ(antes, DW());
    const QString arquivo = doc->GetPathName();
    doc->OnCloseDocument();
    settle();
    doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(arquivo));
    settle();
    ASSERT_NE(doc, nullptr);
    DW reaberto, dialogo;
    QString motivoReaberto;
    comando(34216, [&](CResultados* r) {
        reaberto = mostrado(r);
        motivoReaberto = r->GetDlgItem(6211)->toolTip();
        linearizar(r, [&](CResultadosLinear* l) { dialogo = mostrado(l); });
    });
    EXPECT_EQ(reaberto, DW());
    EXPECT_EQ(motivoReaberto, motivo);
    EXPECT_EQ(dialogo, DW());
    doc->OnCloseDocument();
    settle();
}
