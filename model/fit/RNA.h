// The program's side of the network library: the matrices and the parameter record built from the
// model, and the routines that train, evaluate and bag the model's network. The library is loaded
// by absolute path from the program folder at each use and freed on every path.
#pragma once

#include "platform/neural/RedeNeural.h"

#include <Eigen/Core>
#include <newmat/newmat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

class CModelo;
class CModeloRNA;
class CDadosModelo;
class CCopiaModelo;

// Outcome of a routine; the caller words the message (6345 for SemBiblioteca with the library's
// file name, "Não foi possível executar a rotina de cálculo !" for SemRotina).
enum class EResultadoRNA
{
    Ok,
    SemBiblioteca,  // the library could not be loaded
    SemRotina,      // the export is missing
    Falhou,         // the export refused or failed; nothing was stored
    SemDados,       // the sample could not be prepared
    Envoltoria,     // training on the data envelope without DEA scores for the considered rows
    SemBagging,     // no bagging networks are stored
    Interrompido,   // stopped by the user before a network was trained (a bagging run, or a training
                    // within its first epoch); nothing was stored
    Divergiu,       // the training's criterion stopped being finite or grew without bound; nothing was stored
};

// How a training ended (TreinarRNA): its exit, the epoch, the criteria of the new network and of
// the network the model held before it (on the same data), to tell the user and let them choose.
struct CSaidaTreinoRNA
{
    int saida = SAIDA_NENHUMA;  // SaidaTreino
    int epoca = 0;              // the last epoch run; for a divergence the epoch that diverged
    int epocasPedidas = 0;
    double criterio = std::numeric_limits<double>::quiet_NaN();          // the new network's
    double criterioAnterior = std::numeric_limits<double>::quiet_NaN();  // not a number without one
    // Ended before its epochs for a reason other than reaching the tolerance the user set. A stop
    // found at the last epoch is none: every epoch asked for ran.
    bool Antecipada() const
    {
        return (saida == SAIDA_CONVERGIU || saida == SAIDA_ESTAGNOU || saida == SAIDA_INTERROMPIDO) &&
               epoca < epocasPedidas;
    }
};

// The library's absolute path: the program folder's libvtqRNA.so.
std::filesystem::path CaminhoBibliotecaRNA();

// 2 x NEUROh codes: row 1 'L' when funcao is 1, else 'H'; row 2 column 1 'L' when the output is
// linear, else 'H'. One builder for training, evaluation and pruning.
NEWMAT::Matrix MontarArquiteturaRNA(const CModeloRNA& rna);

// The record that training passes: k, toler, FatorConv and Momentum_RNA of the model and constants.
ParametrosTreino MontarParametrosTreino(const CModeloRNA& rna);
// The record that the pruning command passes.
ParametrosTreino MontarParametrosPoda(const CModeloRNA& rna);

// The model's stored network in the library's shapes, element (r, c) to (r, c).
void PesosDoModelo(const CModeloRNA& rna, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2);

// Trains the model's network (random start when Aleatoria is set, else from the stored weights).
// On success the model holds the new weights, k = the epochs run, ep = the last criterion,
// RNACalculada = 2 and bagging = 0, and W1, W2 and the criterion hold them too. Any failure leaves
// the model's network as it was. The callback (may be null) gets `contexto` after every epoch.
// `saida` (may be null) is told how the training ended, also when it diverged; its previous
// criterion is that of `anterior` (the model's network when null), with its own settings.
EResultadoRNA TreinarRNA(void* contexto, TrainingProgressFn progresso, CModelo& modelo, CDadosModelo& dados,
                         NEWMAT::Matrix& W1, NEWMAT::Matrix& W2, NEWMAT::ColumnVector& criterio,
                         CSaidaTreinoRNA* saida = nullptr, const CModeloRNA* anterior = nullptr);

// 1 x n estimates, in the dependent's unit, of inputs ((NvConsid - 1) x n, scaled).
EResultadoRNA AvaliarRNA(const CModelo& modelo, const NEWMAT::Matrix& entradas, NEWMAT::Matrix& saida);
// nRNAS x n: row h holds bagging network h's estimates in the dependent's unit.
EResultadoRNA AvaliarRNABagging(const CModelo& modelo, const NEWMAT::Matrix& pesos, const NEWMAT::Matrix& entradas,
                                NEWMAT::Matrix& saida);
// One estimate per item (one row per item, one column per network input, scaled).
EResultadoRNA ProjetarRNA(const CModelo& modelo, const Eigen::MatrixXd& itens, Eigen::VectorXd& estimativas);
EResultadoRNA ProjetarRNABagging(const CModelo& modelo, const NEWMAT::Matrix& pesos, const Eigen::MatrixXd& itens,
                                 Eigen::VectorXd& estimativas);

// The network's estimates for rows of the model's numeric values (NvNum columns in variable order,
// one row per estimate): the enabled independents are scaled with the stored limits lInf and lSup
// and evaluated. SemDados when no network is trained or the limits are missing.
EResultadoRNA AvaliarRNAValores(const CModelo& modelo, const Eigen::MatrixXd& valores, Eigen::VectorXd& estimativas);

// Bagging: n networks of the model's architecture, each from random weights drawn with the seed
// of its index, trained on a copy so that the model's own network is left alone. The
// networks train in parallel; the weights are those of a one-thread run.
struct CParametrosBagging
{
    int redes = 50;
    int epocas = 15;
    double taxa = 0.01;       // learning rate
    double tolerancia = 1e-4;
    int threads = 0;          // 0: every hardware thread
    // Called now and then while the networks train (after each epoch, within long epochs, and on
    // the calling thread while it waits for the others), from any of the run's threads; may be
    // empty. The caller's window lives through it.
    std::function<void()> pulso;
};

struct CResultadoBagging
{
    NEWMAT::Matrix Pesos;                       // (NEUROh + 1 + NEUROh x NvConsid) x redes
    std::vector<std::vector<double>> Criterios;  // per network, one value per epoch
    int Falha = -1;                              // index of the network whose training failed
};

// The run reads only `copia`, the model and sample it was given (it writes the copy's settings
// and scaling limits). `parar` (may be null) is read between epochs; `concluida` (may be null) is
// told each finished network's index, from the thread that trained it: a network that the stop
// cut short is not finished. Each network's training begins as a unit of work (thr::unitStarts).
EResultadoRNA TreinarBagging(CCopiaModelo& copia, const CParametrosBagging& parametros,
                             const std::atomic<bool>* parar, const std::function<void(int)>& concluida,
                             CResultadoBagging& resultado);

// Seed of bagging network i's random start.
std::uint64_t SementeBagging(int i);
