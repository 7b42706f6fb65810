/*
 * Runs the neural library's pruning routine on a worker and writes the network the user picks back
 * into m_Entrada. The library reports through ObsPruneProgress to MostrarPrune, which queues steps
 * under m_mutex; a timer in the window's thread drains the queue into the chart and the listing.
 * The last report leaves the complete records, and SelecionarRede searches them for the weight
 * column to keep. OnIniciar has to set the weight counts before a column can be split into W1 and
 * W2.
 */
#include "PruneDlg.h"

#include "PainelExecucao.h"
#include "TextosAjuste.h"

#include "framework/Colors.h"
#include "framework/DataExchange.h"
#include "framework/Numbers.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/doc/AvisoRNA.h"
#include "model/fit/RNA.h"
#include "platform/charts/Plotvia.h"
#include "platform/neural/NeuralLoader.h"
#include "widgets/SpinEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int kIteracoes = 6380;
constexpr int kPercentual = 6381;

// Copies the first row, so the dialog keeps no pointer into the library's matrix; a null or empty
// matrix gives an empty vector.
std::vector<double> linha0(const MatrizLinhas* m)
{
    std::vector<double> v;
    if (m && m->rows > 0 && m->mat)
        v.assign(m->mat[0], m->mat[0] + m->cols);
    return v;
}

// Each row begins with the line break, so the text can follow a heading directly.
QString linhas(const Eigen::MatrixXd& m)
{
    QString t;
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        t += QStringLiteral("\n");
        for (Eigen::Index c = 0; c < m.cols(); ++c)
            t += fw::formatNumber(m(r, c), 5) + QLatin1Char('\t');
    }
    return t;
}

}  // namespace

// Turns the library's matrices into vectors and passes its answer back: 0 stops the run, 1 goes
// on. Only the low byte of the two flags counts. The weights are stored by row but wanted by step,
// so a matrix of 16 rows and 5 columns becomes 5 vectors of 16 weights.
extern "C" int ObsPruneProgress(void* contexto, int primeira, int passo, int validacao, MatrizLinhas* treino,
                                MatrizLinhas* validacaoErros, MatrizLinhas* fpe, MatrizLinhas* pesos)
{
    auto* dlg = static_cast<CPruneDlg*>(contexto);
    if (!dlg)
        return 1;
    std::vector<std::vector<double>> colunas;
    if (pesos && pesos->mat)
        for (int c = 0; c < pesos->cols; ++c) {
            std::vector<double> col(size_t(pesos->rows));
            for (int r = 0; r < pesos->rows; ++r)
                col[size_t(r)] = pesos->mat[r][c];
            colunas.push_back(std::move(col));
        }
    return dlg->MostrarPrune(primeira & 0xFF, passo, validacao & 0xFF, linha0(treino), linha0(validacaoErros),
                             linha0(fpe), colunas);
}

CPruneDlg::CPruneDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Prune OBS - Redes Neurais Artificiais"));
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;

    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"), this);
    auto* form = new QFormLayout(parametros);
    // A spin box is the edit and its spin control in one; the range is checked on "Iniciar".
    auto* iteracoes = new kit::SpinEdit(parametros);
    // Wider than the 1 to 10000 that DoDataExchange accepts, as the percentage box is wider than
    // its 0 to 20; a typed 25 percent is therefore turned down by the check, not by the box.
    iteracoes->setRange(0, 100000);
    setControlId(iteracoes, kIteracoes);
    auto* percentual = new kit::SpinEdit(parametros);
    percentual->setRange(0, 100);
    setControlId(percentual, kPercentual);
    form->addRow(QStringLiteral("Iterações"), iteracoes);
    form->addRow(QStringLiteral("Percentual"), percentual);
    esquerda->addWidget(parametros);

    auto* selecionar = new QGroupBox(QStringLiteral("Selecionar"), this);
    auto* vs = new QVBoxLayout(selecionar);
    const char* const nomes[] = {"Rede s/prune", "Treinamento", "FPE", "Validação"};
    for (int i = 0; i < 4; ++i) {
        m_escolhas[i] = new QRadioButton(QString::fromUtf8(nomes[i]), selecionar);
        vs->addWidget(m_escolhas[i]);
        // The clicked signal comes from the user and not from setChecked, so code that checks a
        // button has to call SelecionarRede itself when the network should change.
        connect(m_escolhas[i], &QRadioButton::clicked, this, [this, i] { SelecionarRede(i); });
    }
    esquerda->addWidget(selecionar);

    const analysis::CPainelExecucao painel = analysis::MontarPainelExecucao(this, layout, esquerda);
    m_progresso = painel.progresso;
    m_texto = painel.texto;
    m_grafico = painel.grafico;
    m_iniciar = painel.iniciar;
    m_fechar = painel.fechar;
    m_texto->setMinimumWidth(260);
    connect(m_iniciar, &QPushButton::clicked, this, [this] { OnIniciar(); });
    resize(900, 560);
}

// Each range check directly follows the exchange of its own value, so it tests what was just read.
void CPruneDlg::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Value(dx, kPercentual, m_nPercentual);
    fw::DDV_MinMaxInt(dx, m_nPercentual, 0, 20);
    fw::DDX_Value(dx, kIteracoes, m_nIteracoes);
    fw::DDV_MinMaxInt(dx, m_nIteracoes, 1, 10000);
}

bool CPruneDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_nIteracoes = m_Entrada.Iteracoes;
    // The cast drops any fraction: 12.7 would become 12.
    m_nPercentual = int(m_Entrada.Percentual);
    UpdateData(false);
    m_progresso->reset();
    m_grafico->RemoveAllSeries();
    m_grafico->SetAutoRepaint(false);
    // The series order is fixed for the whole dialog: 0 training error, 1 FPE, 2 validation error.
    for (int i = 0; i < 3; ++i)
        m_grafico->AddSeries(CPlotvia::Points);
    m_grafico->SetAutoRepaint(true);
    m_grafico->Title_Header(QStringLiteral("Prune RNA"), true, 8, true);
    m_escolhas[0]->setChecked(true);
    // There are no records to choose from until a run succeeds; OnIniciar opens the choices then.
    for (QRadioButton* r : m_escolhas)
        r->setEnabled(false);
    return true;
}

// Needs m_nPesosW2 from OnIniciar. With a W1 of 3 x 4 and a W2 of 1 x 4, entries 0 to 3 of the
// column go to W2 and 4 to 15 to W1. A column that is too short leaves zeros in the remaining
// places.
void CPruneDlg::dividir(const std::vector<double>& coluna, Eigen::MatrixXd& W1, Eigen::MatrixXd& W2) const
{
    // A weight column holds W2's weights first, then W1's row by row.
    W1.resize(m_Entrada.W1.Nrows(), m_Entrada.W1.Ncols());
    W2.resize(m_Entrada.W2.Nrows(), m_Entrada.W2.Ncols());
    size_t k = 0;
    for (Eigen::Index r = 0; r < W2.rows(); ++r)
        for (Eigen::Index c = 0; c < W2.cols(); ++c)
            W2(r, c) = k < coluna.size() ? coluna[k++] : 0.0;
    k = size_t(m_nPesosW2);
    for (Eigen::Index r = 0; r < W1.rows(); ++r)
        for (Eigen::Index c = 0; c < W1.cols(); ++c)
            W1(r, c) = k < coluna.size() ? coluna[k++] : 0.0;
}

// Runs on the worker, so it touches no widget: it queues data under the lock and speaks to the
// progress window through the reporter. The call with the complete records replaces the old ones
// and goes on without asking for a stop.
int CPruneDlg::MostrarPrune(int primeira, int passo, int validacao, const std::vector<double>& treino,
                            const std::vector<double>& validacaoErros, const std::vector<double>& fpe,
                            const std::vector<std::vector<double>>& pesos)
{
    fw::ProgressReporter* progresso = m_pProgresso;
    if (primeira == 2)
        return progresso && progresso->stopRequested() ? 0 : 1;
    {
        QMutexLocker lock(&m_mutex);
        if (primeira) {
            // The complete records, kept for the choice of the network.
            m_Treino = treino;
            m_FPE = fpe;
            m_bValidacao = validacao != 0;
            m_Validacao = m_bValidacao ? validacaoErros : std::vector<double>();
            m_Pesos = pesos;
            return 1;
        }
        Passo p;
        p.passo = passo;
        // Steps count from 1 and records from 0: step 5 reads index 4. A step below 1 reads index
        // 0, and a record too short for the index counts as 0.
        const size_t i = passo >= 1 ? size_t(passo - 1) : 0;
        p.treino = i < treino.size() ? treino[i] : 0.0;
        p.fpe = i < fpe.size() ? fpe[i] : 0.0;
        // Step 1 gets no validation point even when there is validation data.
        p.comValidacao = validacao != 0 && passo != 1;
        p.validacao = i < validacaoErros.size() ? validacaoErros[i] : 0.0;
        if (i < pesos.size())
            p.pesos = pesos[i];
        m_pendentes.push_back(std::move(p));
    }
    // Without the lock: the window's timer takes the steps while this thread waits here.
    if (!progresso)
        return 1;
    progresso->setValue(passo);
    progresso->setText(fw::FormatString(analysis::IDS_PODA_PROGRESSO, {QString::number(passo)}));
    return progresso->stopRequested() ? 0 : 1;
}

// Runs in the window's thread, on each timer tick and once after the run. Swapping the queue out
// holds the lock only for a moment, so the worker is not kept waiting while the chart and the
// listing are filled.
void CPruneDlg::mostrarPendentes()
{
    std::vector<Passo> passos;
    {
        QMutexLocker lock(&m_mutex);
        passos.swap(m_pendentes);
    }
    if (passos.empty())
        return;
    m_grafico->SetAutoRepaint(false);
    QString texto;
    for (const Passo& p : passos) {
        m_progresso->setValue(p.passo);
        // A zero training error or FPE counts as no figure and is not drawn; the validation error
        // goes by its own flag instead.
        if (p.treino != 0)
            m_grafico->Series_AddXY(0, p.passo, p.treino, QString(), fw::RGBRef(0, 128, 255));
        if (p.fpe != 0)
            m_grafico->Series_AddXY(1, p.passo, p.fpe, QString(), fw::RGBRef(255, 255, 0));
        if (p.comValidacao)
            m_grafico->Series_AddXY(2, p.passo, p.validacao, QString(), fw::RGBRef(255, 0, 0));
        Eigen::MatrixXd W1, W2;
        dividir(p.pesos, W1, W2);
        texto += QStringLiteral("W1 - %1 Conexões").arg(p.passo) + linhas(W1) + QStringLiteral("\n\n");
        texto += QStringLiteral("W2 - %1 Conexões").arg(p.passo) + linhas(W2) + QStringLiteral("\n\n");
    }
    m_grafico->SetAutoRepaint(true);
    // The user may have clicked elsewhere in the listing, and the text is inserted at the cursor.
    m_texto->moveCursor(QTextCursor::End);
    m_texto->insertPlainText(texto);
}

// Reads and checks the fields, loads the library, clears the last run's data, prunes behind a
// modal progress window and then opens the choices. Each early return leaves m_Entrada's weights
// unselected and the choices as they were.
bool CPruneDlg::OnIniciar()
{
    if (!UpdateData(true))
        return false;
    for (int s = 0; s < 3; ++s)
        m_grafico->Series_Clear(s);
    m_grafico->Series_Point_Pointer(0, 5, 4, 4, true, false, fw::RGBRef(0, 0, 255), 2);
    m_grafico->Series_Point_Pointer(1, 0, 4, 4, true, true, fw::RGBRef(255, 255, 255), 2);
    m_grafico->Series_Point_Pointer(2, 1, 4, 4, true, true, fw::RGBRef(255, 0, 0), 2);
    m_grafico->Series_SetColor(0, fw::RGBRef(0, 128, 255));
    m_grafico->Series_SetColor(1, fw::RGBRef(255, 0, 0));
    m_grafico->Series_SetColor(2, fw::RGBRef(255, 255, 128));
    m_texto->clear();

    nn::Library lib;
    if (!lib.Load(CaminhoBibliotecaRNA().string())) {
        modeldoc::AvisarFalhaRNA(EResultadoRNA::SemBiblioteca);
        return false;
    }
    // The routine belongs to the loaded library, so lib has to stay in scope until the run is
    // over.
    const ObsPruneFn obsprune = lib.ObsPrune();
    if (!obsprune) {
        modeldoc::AvisarFalhaRNA(EResultadoRNA::SemRotina);
        return false;
    }

    m_nPesosW1 = m_Entrada.W1.Nrows() * m_Entrada.W1.Ncols();
    // W2's share is counted from W1's rows plus one. A W1 of 3 x 4 with one row in W2 gives 12 + 4
    // = 16 weights, so the bar runs from 1 to 16 and the axis from 0 to 18.
    m_nPesosW2 = (m_Entrada.W1.Nrows() + 1) * m_Entrada.W2.Nrows();
    const int total = m_nPesosW1 + m_nPesosW2;
    m_progresso->setRange(1, std::max(1, total));
    m_grafico->Axis_Bottom_SetAutomatic(false);
    m_grafico->Axis_Bottom_SetMinMax(0, total + 2);
    {
        QMutexLocker lock(&m_mutex);
        m_pendentes.clear();
        m_Treino.clear();
        m_FPE.clear();
        m_Validacao.clear();
        m_Pesos.clear();
    }

    // The parameters are copied byte by byte, so both structs must keep the same field order and
    // types; the assertion compares only their sizes.
    static_assert(sizeof(modeldoc::CParametrosPoda) == sizeof(ParametrosTreino));
    ParametrosTreino treino;
    std::memcpy(&treino, &m_Entrada.Parametros, sizeof treino);
    ParametrosPrune prune{m_nIteracoes, 0, double(m_nPercentual)};
    // Validation takes part only when its first matrix has rows; otherwise the library gets null
    // for both.
    const bool comValidacao = m_Entrada.Vazia1.Nrows() > 0;
    // Stays a failure unless the library itself answers 0.
    int resultado = -1;
    bool interrompida = false;
    {
        fw::ProgressDialog progresso(windowTitle(), this);
        // One step per weight at most: each takes one away.
        progresso.reporter().setRange(0, std::max(1, total));
        // Points into the local progress window, so it is set before the worker starts and cleared
        // before that window goes out of scope.
        m_pProgresso = &progresso.reporter();
        QTimer relogio;
        relogio.setInterval(50);
        connect(&relogio, &QTimer::timeout, this, [this] { mostrarPendentes(); });
        relogio.start();
        modeldoc::CEntradaPoda& e = m_Entrada;
        // NEWMAT keeps global state: the library's NEWMAT work stays on the worker, and this
        // thread touches no NEWMAT object until it ends.
        progresso.run([&](fw::ProgressReporter&) {
            resultado = obsprune(e.Definicao, e.W1, e.W2, e.Entradas, e.Saidas, &treino, &prune,
                                 comValidacao ? &e.Vazia1 : nullptr, comValidacao ? &e.Vazia2 : nullptr, e.Vetor,
                                 this, &ObsPruneProgress);
        });
        m_pProgresso = nullptr;
        interrompida = progresso.stopRequested();
    }
    // Takes the steps queued after the last tick, which no timer would show any more.
    mostrarPendentes();
    // A stopped run offers nothing to choose: the network stays as it was.
    if (interrompida) {
        QMutexLocker lock(&m_mutex);
        m_Treino.clear();
        m_FPE.clear();
        m_Validacao.clear();
        m_Pesos.clear();
    }
    if (interrompida || resultado != 0 || m_Pesos.empty()) {
        m_progresso->reset();
        return false;
    }

    for (int i = 0; i < 3; ++i)
        m_escolhas[i]->setEnabled(true);
    m_escolhas[3]->setEnabled(m_bValidacao);
    // Choosing a network overwrites m_Entrada's W1 and W2, so another run would start from that
    // choice and not from the network as given.
    m_iniciar->setEnabled(false);
    m_fechar->setText(QStringLiteral("&Aplicar"));
    m_escolhas[0]->setChecked(true);
    SelecionarRede(0);
    return true;
}

// Can be called again and again, since it reads the kept columns and changes only m_Entrada.
// Errors of 0, 0.5, 0.3 and 0.3 select column 2: the zero is skipped, 0.3 beats 0.5, and the
// second 0.3 is not smaller. With no usable figure column 0 stays.
void CPruneDlg::SelecionarRede(int escolha)
{
    if (m_Pesos.empty())
        return;
    // Column 0 is the network as given; the others the smallest nonzero figure, the first of equals.
    size_t coluna = 0;
    const std::vector<double>* valores = escolha == 1 ? &m_Treino : escolha == 2 ? &m_FPE
                                                                 : escolha == 3 ? &m_Validacao
                                                                                : nullptr;
    if (valores) {
        double menor = 1.7e308;
        // Bounded by both sizes, so the index found is valid in m_Pesos too.
        for (size_t i = 0; i < valores->size() && i < m_Pesos.size(); ++i) {
            const double v = (*valores)[i];
            if (v != 0 && v < menor) {
                menor = v;
                coluna = i;
            }
        }
    }
    Eigen::MatrixXd W1, W2;
    dividir(m_Pesos[coluna], W1, W2);
    // NEWMAT matrices are indexed from 1, Eigen's from 0.
    for (int r = 0; r < W1.rows(); ++r)
        for (int c = 0; c < W1.cols(); ++c)
            m_Entrada.W1(r + 1, c + 1) = W1(r, c);
    for (int r = 0; r < W2.rows(); ++r)
        for (int c = 0; c < W2.cols(); ++c)
            m_Entrada.W2(r + 1, c + 1) = W2(r, c);
}
