/*
 * Creates, copies, cuts and frees matrices of doubles behind a C interface. A matrix is one zeroed
 * block of elements in row order plus a table of pointers to its rows, made by mmake and released
 * by mfree. The copying functions write into a destination the caller has already made; they test
 * shapes and bounds before touching it, and on misuse print a message and return a code. A counter
 * follows how many matrices are alive.
 */
#include "platform/neural/RedeNeural.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Raised once a matrix is complete, so a failed mmake leaves it unchanged.
std::atomic<long> g_vivas{0};

// Misuse is told on the standard output and the program goes on.
int erro(int codigo, const char* mensagem)
{
    std::printf("--- Runtime error in matrix library:\n--- %s\n\n", mensagem);
    std::fflush(stdout);
    return codigo;
}

}  // namespace

extern "C" {

MatrizLinhas* mmake(int rows, int cols)
{
    if (rows < 1 || cols < 1) {
        erro(MATRIZ_DIMENSAO, "Invalid dimension error in mmake!");
        return nullptr;
    }
    auto* m = new (std::nothrow) MatrizLinhas{rows, cols, nullptr};
    if (!m) {
        erro(MATRIZ_MEMORIA, "Memory allocation error in mmmake!");
        return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    double* bloco = new (std::nothrow) double[n]();
    // The table is tried only once the block exists, so a null mat stands for either failure;
    // delete[] of a null block does nothing.
    m->mat = bloco ? new (std::nothrow) double*[static_cast<std::size_t>(rows)] : nullptr;
    if (!m->mat) {
        delete[] bloco;
        delete m;
        erro(MATRIZ_MEMORIA, "Memory allocation error in mmmake!");
        return nullptr;
    }
    // With 4 columns, row 2 starts at element 8 of the block. mcopy and mfree rely on mat[0] being
    // the block's start.
    for (int i = 0; i < rows; ++i)
        m->mat[i] = bloco + static_cast<std::size_t>(i) * static_cast<std::size_t>(cols);
    ++g_vivas;
    return m;
}

void mfree(MatrizLinhas* m)
{
    if (!m)
        return;
    // The block goes first, since its address is read from the table.
    if (m->mat)
        delete[] m->mat[0];
    delete[] m->mat;
    delete m;
    --g_vivas;
}

int mcopy(const MatrizLinhas* source, MatrizLinhas* destination)
{
    if (!source || !destination)
        return erro(MATRIZ_NULA, "Null matrix error in mcopy!");
    if (source == destination)
        return erro(MATRIZ_CONFLITO, "Memory conflict error in mcopy!");
    if (destination->rows != source->rows || destination->cols != source->cols)
        return erro(MATRIZ_DIMENSAO, "Dimension mismatch error in function mcopy!");
    std::memcpy(destination->mat[0], source->mat[0],
                sizeof(double) * static_cast<std::size_t>(source->rows) * static_cast<std::size_t>(source->cols));
    return MATRIZ_OK;
}

int submat(MatrizLinhas* destination, const MatrizLinhas* source, int r1, int r2, int c1, int c2)
{
    if (!source || !destination)
        return erro(MATRIZ_NULA, "Null matrix error in function submat!");
    if (source == destination)
        return erro(MATRIZ_CONFLITO, "Memory conflict error in submat!");
    if (r1 < 0 || c1 < 0 || r2 < r1 || c2 < c1 || r2 >= source->rows || c2 >= source->cols)
        return erro(MATRIZ_FORA, "Argument out of range in function submat!");
    // Both ends count: r1 = 2 and r2 = 4 need 3 destination rows.
    if (destination->rows != r2 - r1 + 1 || destination->cols != c2 - c1 + 1)
        return erro(MATRIZ_DIMENSAO, "Dimension mismatch error in function submat!");
    for (int i = r1; i <= r2; ++i)
        for (int j = c1; j <= c2; ++j)
            destination->mat[i - r1][j - c1] = source->mat[i][j];
    return MATRIZ_OK;
}

int getrows(const MatrizLinhas* m) { return m ? m->rows : 0; }
int getcols(const MatrizLinhas* m) { return m ? m->cols : 0; }

int vec2mat(MatrizLinhas* destination, const MatrizLinhas* source, int start)
{
    if (!source || !destination)
        return erro(MATRIZ_NULA, "Null matrix error in function vec2mat!");
    if (source == destination)
        return erro(MATRIZ_CONFLITO, "Memory conflict error in vec2mat!");
    if (source->cols != 1)
        return erro(MATRIZ_DIMENSAO, "Dimension mismatch error in function vec2mat!");
    // One past the last element read: start 2 and a 2 x 3 destination give 8, so the source needs
    // at least 8 rows.
    const long fim = static_cast<long>(start) + static_cast<long>(destination->rows) * destination->cols;
    if (start < 0 || fim > source->rows)
        return erro(MATRIZ_FORA, "Argument out of range in function vec2mat!");
    int k = start;
    for (int i = 0; i < destination->rows; ++i)
        for (int j = 0; j < destination->cols; ++j)
            destination->mat[i][j] = source->mat[k++][0];
    return MATRIZ_OK;
}

long mlive() { return g_vivas.load(); }

}  // extern "C"
