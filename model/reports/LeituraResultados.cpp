/*
 * Bounds-checked element access to the result matrices. Ler and LerCodigo pass through dentro(),
 * which accepts an index pair or appends a line to a shared list; the mutex guards that list, and
 * a read inside the matrix takes no lock.
 */
#include "LeituraResultados.h"

#include <QMutex>
#include <QMutexLocker>

#include <limits>
#include <utility>

namespace relatorio {

namespace {

QMutex g_mutex;
QStringList g_foraDaMatriz;

template <typename Matriz>
bool dentro(const Matriz& m, int linha, int coluna, const char* nome)
{
    if (linha >= 0 && coluna >= 0 && linha < m.rows() && coluna < m.cols())
        return true;
    QMutexLocker trava(&g_mutex);
    g_foraDaMatriz << QStringLiteral("%1(%2, %3) fora de %4 x %5")
                          .arg(QString::fromUtf8(nome))
                          .arg(linha)
                          .arg(coluna)
                          .arg(m.rows())
                          .arg(m.cols());
    return false;
}

}  // namespace

double Ler(const Eigen::MatrixXd& m, int linha, int coluna, const char* nome)
{
    return dentro(m, linha, coluna, nome) ? m(linha, coluna) : std::numeric_limits<double>::quiet_NaN();
}

int LerCodigo(const Eigen::MatrixXi& m, int linha, int coluna, const char* nome)
{
    return dentro(m, linha, coluna, nome) ? m(linha, coluna) : -1;
}

QStringList TomarLeiturasForaDaMatriz()
{
    QMutexLocker trava(&g_mutex);
    // The list is taken and emptied under one lock, so a read recorded by another thread meanwhile
    // lands in the next call's list.
    return std::exchange(g_foraDaMatriz, QStringList());
}

}  // namespace relatorio
