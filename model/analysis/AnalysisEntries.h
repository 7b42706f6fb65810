#pragma once
// The numeric entries of the model document's table that the analysis module fills, and the
// registration of its windows.

#include <Eigen/Core>

class CModelo;
class CDadosModelo;
class CModeloRNA;
class CVantroDoc;

namespace fw {
template <class Tag>
class FactoryTable;
}
namespace modeldoc {
struct CCurvenaEntrada;
struct CCurvenaSaida;
struct WindowsTag;
}

namespace analysis {

// The non-linear fit: 0 when it ran (converged or not), nonzero when the input was refused.
int Curvena(const modeldoc::CCurvenaEntrada& entrada, modeldoc::CCurvenaSaida& saida);
// The network's estimates for rows of numeric values; false when there is no trained network.
bool AvaliarRNA(const CModelo& modelo, CDadosModelo& dados, const Eigen::MatrixXd& valores, Eigen::VectorXd& estimativas);

// Trains the document's network on a worker under its progress window; true when it trained or
// the model keeps `anterior` (its network before its options changed), which a training that
// ends before its epochs replaces only when the user takes the new one.
bool TreinarRNAModelo(CVantroDoc* doc, const CModeloRNA& anterior);
// The same with the network the model holds as the previous one.
bool TreinarRNAModelo(CVantroDoc* doc);

// The dialogs and views of the analysis module.
void RegistrarJanelas(fw::FactoryTable<modeldoc::WindowsTag>& t);
// The principal-components, frequency, correlation and variable-chart views (called by RegistrarJanelas).
void RegistrarVistasEstatisticas(fw::FactoryTable<modeldoc::WindowsTag>& t);

}  // namespace analysis
