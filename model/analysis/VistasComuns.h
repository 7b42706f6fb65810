#pragma once
// What the statistics views share about a calculated model: its considered variables in
// position order and their values as the selected model transforms them, the text of a
// variable's form, and how a view closes when the model is no longer calculated.

#include <Eigen/Core>

#include <QString>

#include <vector>

class CModelo;
class CDadosModelo;

namespace fw {
class View;
}

namespace analysis {

// The enabled numeric variables (by variable index) in position order: the independents in
// model order, then the dependent (the last variable when none is set).
std::vector<int> VariaveisConsideradas(const CModelo& modelo);

// Considered rows x those variables, each value transformed by its code in the selected model.
Eigen::MatrixXd DadosTransformados(const CModelo& modelo, const CDadosModelo& dados, const std::vector<int>& variaveis);
// The same rows and columns with the values as they were entered.
Eigen::MatrixXd DadosBrutos(const CModelo& modelo, const CDadosModelo& dados, const std::vector<int>& variaveis);

// The variable's form in the selected model (code 1 when the model has none): "x", "1/x" … by
// code 1 to 7 ("y", "1/y" … for the dependent), "x^%3.2f" ("y^%3.2f") with its exponent for 0.
QString FormaVariavel(const CModelo& modelo, int variavel, bool dependente);

// The variable's name, empty for an index out of range.
QString NomeVariavel(const CModelo& modelo, int variavel);

// Asks the view's frame to close once the current notice is over.
void FecharQuadro(fw::View* view);

}  // namespace analysis
