/*
 * Trains a set of networks with the document's model and shows how each one converged and which
 * weights it ended with. OnInitDialog fills the fields from the model, so m_pDoc has to be set
 * before the dialog opens. OnIniciar reads the fields, trains a copy of the model on a worker and,
 * on success, keeps the weights and the settings used in the run members. OnOK writes those
 * members to the document only while m_bExecutado is true, so closing without a successful run
 * leaves the model as it was.
 */
#include "BagginDlg.h"

#include "PainelExecucao.h"
#include "TextosAjuste.h"

#include "framework/Colors.h"
#include "framework/DataExchange.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/doc/AvisoRNA.h"
#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/VantroDoc.h"
#include "model/fit/RNA.h"
#include "platform/charts/Plotvia.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {

// The constructor gives these ids to the controls; item<QLineEdit>() and the data exchange find
// the fields again through them, so two controls must not share one.
constexpr int kTaxa = 6370;
constexpr int kTolerancia = 6371;
constexpr int kEpocas = 6372;
constexpr int kNeuronios = 6373;
constexpr int kRedes = 6374;
constexpr int kIniciar = 6375;

// The rows of a weight matrix, each value "%.5f" followed by a tab.
QString linhas(const NEWMAT::Matrix& m)
{
    // The break opens a row instead of ending it, so a heading put in front of the result keeps
    // its own line. NEWMAT counts rows and columns from 1.
    QString t;
    for (int r = 1; r <= m.Nrows(); ++r) {
        t += QStringLiteral("\n");
        for (int c = 1; c <= m.Ncols(); ++c)
            t += fw::formatNumber(m(r, c), 5) + QLatin1Char('\t');
    }
    return t;
}

}  // namespace

CBagginDlg::CBagginDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Bagging - Redes Neurais Artificiais"));
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;

    auto* funcao = new QGroupBox(QStringLiteral("Função de Ativação"), this);
    auto* vf = new QVBoxLayout(funcao);
    const char* const nomes[] = {"Linear", "Sigmoide", "Tangente Hiperbólico"};
    for (int i = 0; i < 3; ++i) {
        m_funcoes[i] = new QRadioButton(QString::fromUtf8(nomes[i]), funcao);
        // Disabled, like the check box below: they show the model's choice, which OnInitDialog
        // sets, and the user cannot change it here.
        m_funcoes[i]->setEnabled(false);
        vf->addWidget(m_funcoes[i]);
    }
    m_funcoes[1]->setVisible(false);
    m_saidaLinear = new QCheckBox(QStringLiteral("Função de Saída Linear"), funcao);
    m_saidaLinear->setEnabled(false);
    vf->addWidget(m_saidaLinear);
    esquerda->addWidget(funcao);

    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"), this);
    auto* form = new QFormLayout(parametros);
    // Makes a field with its id and its form row in one step, and returns it for the callers that
    // still have to connect it or make it read-only.
    auto campo = [&](int id, const char* rotulo) {
        auto* e = new QLineEdit(parametros);
        setControlId(e, id);
        form->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    QLineEdit* taxa = campo(kTaxa, "Taxa de Aprendizagem");
    QLineEdit* tolerancia = campo(kTolerancia, "Tolerância Máxima");
    campo(kEpocas, "Número de Épocas");
    // Every network takes the model's architecture: the field only shows the last bagging's.
    campo(kNeuronios, "Neurônios na camada escondida")->setReadOnly(true);
    m_redes = new kit::SpinEdit(parametros);
    // OnIniciar counts on at least 1: the bar's upper end is n - 1, and the loops over the results
    // run from 0 to n - 1.
    m_redes->setRange(1, 100);
    setControlId(m_redes, kRedes);
    form->addRow(QStringLiteral("Número de RNA para treinamento"), m_redes);
    esquerda->addWidget(parametros);

    const analysis::CPainelExecucao painel = analysis::MontarPainelExecucao(this, layout, esquerda);
    m_progresso = painel.progresso;
    m_texto = painel.texto;
    m_grafico = painel.grafico;
    m_iniciar = painel.iniciar;
    m_fechar = painel.fechar;
    setControlId(m_iniciar, kIniciar);

    // Leaving a number field reads it and writes it back with nine decimals (more for a smaller value).
    connect(taxa, &QLineEdit::editingFinished, this, [this] { lerNumero(kTaxa, m_dTaxa); });
    connect(tolerancia, &QLineEdit::editingFinished, this, [this] { lerNumero(kTolerancia, m_dTolerancia); });
    connect(m_iniciar, &QPushButton::clicked, this, [this] { OnIniciar(); });
    resize(900, 560);
}

// Puts the field's text into its normal form and reads the value back from that form. A missing
// control leaves `valor` as it was.
void CBagginDlg::lerNumero(int id, double& valor)
{
    auto* e = item<QLineEdit>(id);
    if (!e)
        return;
    QString t;
    FormatDouble(t, fw::leadingNumber(e->text()), 9, fw::Digits::Significant);
    e->setText(t);
    // What the box shows is what is kept: a tolerance of 1e-10 shows its digit, never 0,000000000.
    valor = fw::leadingNumber(t);
}

void CBagginDlg::DoDataExchange(fw::DataExchange& dx)
{
    // Only the epochs go through the exchange. A value outside 1 to 100000 makes UpdateData(true)
    // fail, and OnIniciar then returns before it has dropped an earlier run.
    fw::DDX_Text(dx, kEpocas, m_nEpocas);
    fw::DDV_MinMaxInt(dx, m_nEpocas, 1, 100000);
}

bool CBagginDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_grafico->Title_Header(QStringLiteral("Bagging RNA"), true, 8, true);
    if (m_pDoc) {
        // A stored setting counts only when above 0; with a zero the header's default stays, for
        // example 15 epochs and a rate of 0.01.
        const CModeloRNA& rna = m_pDoc->m_Modelo.RNA;
        if (rna.bag_k > 0)
            m_nEpocas = rna.bag_k;
        if (rna.bag_FatorConv > 0)
            m_dTaxa = rna.bag_FatorConv;
        if (rna.bag_toler > 0)
            m_dTolerancia = rna.bag_toler;
        if (rna.bag_NEUROh > 0)
            m_nNeuronios = rna.bag_NEUROh;
        m_saidaLinear->setChecked(rna.m_bRNA_linear_S != 0);
        // The model's codes 1 to 3 become the indices 0 to 2: 3 checks m_funcoes[2], while 0 or 7
        // falls back to code 1 and checks m_funcoes[0].
        const int f = rna.funcao >= 1 && rna.funcao <= 3 ? rna.funcao : 1;
        m_funcoes[f - 1]->setChecked(true);
    }
    m_redes->setValue(50);
    item<QLineEdit>(kNeuronios)->setText(QString::number(m_nNeuronios));
    QString t;
    FormatDouble(t, m_dTaxa, 9, fw::Digits::Significant);
    item<QLineEdit>(kTaxa)->setText(t);
    FormatDouble(t, m_dTolerancia, 9, fw::Digits::Significant);
    item<QLineEdit>(kTolerancia)->setText(t);
    m_grafico->RemoveAllSeries();
    m_grafico->SetAutoRepaint(false);
    m_grafico->SetAutoRepaint(true);
    // Sends m_nEpocas to its field, so it must follow the reading of bag_k above.
    UpdateData(false);
    // Without a new run in this opening, OnOK has nothing to store.
    m_bExecutado = false;
    return true;
}

// Checks the input, drops the earlier run, trains, and only then shows and keeps the result. Every
// exit before the end returns false, and once the earlier run is dropped such an exit leaves
// m_bExecutado false.
bool CBagginDlg::OnIniciar()
{
    // A count still being typed is judged first; a refusal has said why.
    if (!m_pDoc || !static_cast<kit::SpinEdit*>(m_redes)->Commit() || !UpdateData(true))
        return false;
    // The method is public and may be called while a field still has focus, before editingFinished
    // has read it; both numbers are therefore read again.
    lerNumero(kTaxa, m_dTaxa);
    lerNumero(kTolerancia, m_dTolerancia);
    CModelo& modelo = m_pDoc->m_Modelo;
    const CModeloRNA& rna = modelo.RNA;
    // A run drops the set of an earlier run with its chart and listing; until it succeeds there
    // is nothing to store. The run trains on a copy with its own settings: the model's change
    // only with what "Fechar" stores.
    m_bExecutado = false;
    m_PesosBagging.CleanUp();

    const int n = m_redes->value();
    m_progresso->setRange(0, n - 1);
    m_progresso->setValue(0);
    m_grafico->RemoveAllSeries();
    m_texto->clear();
    // With both buttons off, neither a second run nor "Fechar" can step in while the worker
    // trains.
    m_iniciar->setEnabled(false);
    m_fechar->setEnabled(false);

    CParametrosBagging parametros;
    parametros.redes = n;
    parametros.epocas = m_nEpocas;
    parametros.taxa = m_dTaxa;
    parametros.tolerancia = m_dTolerancia;
    CResultadoBagging resultado;
    // Starting as a failure means that a run which never assigns a result is reported as failed
    // and is not taken for a success.
    EResultadoRNA r = EResultadoRNA::Falhou;
    // Atomic because the training's callback raises it while the timer below reads it for the bar.
    std::atomic<int> feitas{0};
    {
        // The block ends the progress window, the timer and the copy before any message box opens
        // or the buttons come back.
        fw::ProgressDialog progresso(windowTitle(), this);
        progresso.reporter().setRange(0, n);
        QTimer relogio;
        relogio.setInterval(50);
        // The bar runs from 0 to n - 1, so the count is shifted by one and held at 0: with 50
        // networks, counts 0 and 1 both give 0, and 50 gives 49.
        connect(&relogio, &QTimer::timeout, this, [&] { m_progresso->setValue(std::max(0, feitas.load() - 1)); });
        relogio.start();
        m_pDoc->m_Dados.Modelo = &modelo;
        // The run works on its own copy: the document's views may rebuild its data meanwhile.
        CCopiaModelo copia(modelo, m_pDoc->m_Dados);
        // NEWMAT keeps global state: the training and every NEWMAT object of it stay on the worker.
        progresso.run([&](fw::ProgressReporter& rep) {
            // Between and within the networks' epochs the window lives and "Cancelar" is read.
            parametros.pulso = [&rep] { rep.stopRequested(); };
            // `r`, `resultado` and `feitas` are locals captured by reference and read right after
            // run(), so the code depends on run() returning only when the training is over.
            r = TreinarBagging(copia, parametros, &rep.stopFlag(),
                               [&](int) {
                                   // Counts the calls and ignores the index passed in, so the text
                                   // rises steadily whatever order the networks come in.
                                   const int f = ++feitas;
                                   rep.setValue(f);
                                   rep.setText(fw::FormatString(analysis::IDS_BAGGING_PROGRESSO, {QString::number(f), QString::number(n)}));
                               },
                               resultado);
        });
        // Has to happen while the copy still exists. It comes before `r` is examined, so it is
        // done after a failed or stopped run too.
        copia.DevolverDados(m_pDoc->m_Dados);
    }
    m_iniciar->setEnabled(true);
    m_fechar->setEnabled(true);
    if (r != EResultadoRNA::Ok)
        m_progresso->setValue(0);

    switch (r) {
    case EResultadoRNA::Ok:
        break;
    case EResultadoRNA::SemBiblioteca:
    case EResultadoRNA::SemRotina:
        modeldoc::AvisarFalhaRNA(r);
        return false;
    case EResultadoRNA::SemDados:
        fw::AfxMessageBox(6349, fw::MB_ICONERROR);
        return false;
    case EResultadoRNA::Interrompido:
        fw::AfxMessageBox(analysis::IDS_BAGGING_INTERROMPIDO);
        return false;
    default:
        // Falha counts from 0: a failure in the first network is shown as 1.
        fw::AfxMessageBox(fw::FormatString(analysis::IDS_BAGGING_FALHOU, {QString::number(resultado.Falha + 1)}),
                          fw::MB_ICONEXCLAMATION);
        return false;
    }

    // Each network's curve and weights, the output weights first in its column.
    const int nh = rna.NEUROh;
    const int nvc = modelo.Resultados.NvConsid;
    const fw::ColorRef azul = fw::RGBRef(0, 128, 255);
    // Held back until all curves are in: 50 networks of 15 epochs add up to 750 points, which
    // should not cause a repaint one by one.
    m_grafico->SetAutoRepaint(false);
    QString texto;
    // Made only now that the worker has finished, which keeps to the rule about NEWMAT's global
    // state. Both are reused, as every network has the same shape.
    NEWMAT::Matrix W1(nh, nvc), W2(1, nh + 1);
    for (int i = 0; i < n; ++i) {
        const int s = m_grafico->AddSeries(CPlotvia::FastLine);
        m_grafico->Series_SetColor(s, azul);
        const std::vector<double>& criterio = resultado.Criterios[size_t(i)];
        for (size_t e = 0; e < criterio.size(); ++e)
            m_grafico->Series_AddXY(s, double(e + 1), criterio[e], QString(), azul);
        // `k` walks down the network's column. With nh = 5 and nvc = 4, rows 1 to 6 fill W2 and
        // rows 7 to 26 fill W1 row by row, so W1(1, 1) is row 7. Swapping the two loops would mix
        // up the weights.
        int k = 1;
        for (int c = 1; c <= nh + 1; ++c)
            W2(1, c) = resultado.Pesos(k++, i + 1);
        for (int a = 1; a <= nh; ++a)
            for (int c = 1; c <= nvc; ++c)
                W1(a, c) = resultado.Pesos(k++, i + 1);
        texto += QStringLiteral("W1 - Rede %1").arg(i + 1) + linhas(W1) + QStringLiteral("\n\n");
        texto += QStringLiteral("W2 - rede %1").arg(i + 1) + linhas(W2) + QStringLiteral("\n\n");
    }
    m_grafico->SetAutoRepaint(true);
    m_texto->setPlainText(texto);
    // The timer may have stopped before it showed the last count, so the bar is filled by hand.
    m_progresso->setValue(n - 1);
    // What "Fechar" stores: this run's networks with this run's settings.
    m_PesosBagging = resultado.Pesos;
    m_nRedes = n;
    // Taken from `parametros` and not from the field members: edits made after the run must not be
    // stored as the settings these networks were trained with.
    m_nEpocasExecucao = parametros.epocas;
    m_dToleranciaExecucao = parametros.tolerancia;
    m_dTaxaExecucao = parametros.taxa;
    m_bExecutado = true;
    return true;
}

void CBagginDlg::OnOK()
{
    if (m_bExecutado && m_pDoc) {
        CModeloRNA& rna = m_pDoc->m_Modelo.RNA;
        m_pDoc->m_Dados.PesosBagging = m_PesosBagging;
        rna.bagging = 1;
        rna.nRNAS = m_nRedes;
        // The networks' settings go with them; the close box stores neither.
        rna.bag_FatorConv = rna.FatorConv = m_dTaxaExecucao;
        // Both fields are written: the bag_ one is what the next opening of this dialog reads, and
        // the model's plain setting follows it.
        rna.bag_toler = rna.toler = m_dToleranciaExecucao;
        rna.bag_k = rna.k = m_nEpocasExecucao;
        // The flag and the save come after all fields are set, and the views are told last, when
        // the model and its data already agree on the new set.
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->SalvarDocumento();
        m_pDoc->UpdateAllViews(nullptr);
    }
    EndDialog(fw::IDOK);
}
