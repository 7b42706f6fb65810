#pragma once
// How the report builders read the model's result matrices. An index outside a matrix is a
// mistake of the builder, never a value: the read is recorded (the tests read the record) and
// gives NaN, which the reports show as "Erro" - not a plausible 0 or 1 that nobody would notice.

#include <Eigen/Core>

#include <QStringList>

namespace relatorio {

// The value at (linha, coluna); NaN and a recorded read when outside the matrix. `nome` names
// the matrix in the record.
double Ler(const Eigen::MatrixXd& m, int linha, int coluna, const char* nome);
// A whole-number result (a transformation code); -1 and a recorded read when outside.
int LerCodigo(const Eigen::MatrixXi& m, int linha, int coluna, const char* nome);

// The reads outside their matrix since the last call, oldest first, each as
// "<nome>(linha, coluna) fora de linhas x colunas"; the record is emptied.
QStringList TomarLeiturasForaDaMatriz();

}  // namespace relatorio
