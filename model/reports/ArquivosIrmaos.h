#pragma once
// Reading and writing the sibling products' model files, whose fields LayoutIrmaos.h places.

#include "LayoutIrmaos.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace irmaos {

// The record containers: each record one buffer of its exact size.
using Registros = std::vector<QByteArray>;

// Little-endian access into a buffer; out-of-range offsets read 0 and write nothing.
std::int32_t LerI32(const QByteArray& b, int off);
double LerF64(const QByteArray& b, int off);
unsigned char LerByte(const QByteArray& b, int off);
void PorI32(QByteArray& b, int off, std::int32_t v);
void PorI16(QByteArray& b, int off, std::int16_t v);
void PorF64(QByteArray& b, int off, double v);
void PorByte(QByteArray& b, int off, unsigned char v);
// Windows-1252, characters without a code become '?', cut after `limite` bytes.
void PorTexto(QByteArray& b, int off, int limite, const QString& texto);
// The text up to its first zero byte, at most `largura` bytes.
QString LerTexto(const QByteArray& b, int off, int largura);
// The same for a text field: written cut after its limit, read across its width.
void PorTexto(QByteArray& b, const Campo& campo, const QString& texto);
QString LerTexto(const QByteArray& b, const Campo& campo);

// The header's counts against the format's capacities and the file's size; false for a file
// that this format cannot hold (then nothing is allocated for its records).
bool ValidarCabecalho(const Layout& l, const QByteArray& cabecalho, qint64 tamanhoArquivo);

// Reads exactly the header; false when the file cannot be opened or is shorter.
bool LerCabecalho(const Layout& l, const QString& path, QByteArray& cabecalho);
bool LerCabecalhoBravel(const QString& path, QByteArray& cabecalho);
bool LerCabecalhoMelkon(const QString& path, QByteArray& cabecalho);
// Reads the records after the header (their counts from it); false on a short read.
bool LerRegistrosBravel(const QString& path, const QByteArray& cabecalho, Registros& dados);
bool LerRegistrosMelkon(const QString& path, const QByteArray& cabecalho, Registros& dados, Registros& projecao);

// Writes a complete file through a temporary file renamed over the target, aside under a window
// whose "Cancelar" gives it up; false when any part could not be written or the writing was
// cancelled (the old file then stays as it was), with the reason in `motivo` (empty: cancelled).
bool GravarArquivo(const Layout& l, const QString& path, const QByteArray& cabecalho, const Registros& dados,
                   const Registros& projecao, QString* motivo = nullptr);
bool GravarArquivoMelkon(const QString& path, const QByteArray& cabecalho, const Registros& dados,
                         const Registros& projecao);
bool GravarArquivoTordivex(const QString& path, const QByteArray& cabecalho, const Registros& dados,
                           const Registros& projecao);

// Model classification (1..8) to the siblings' code, and back.
int ClassificacaoParaIrmao(int classificacao);
int ClassificacaoDeIrmao(int codigo);

// The two display colours every slot of a written file carries. The sibling products read them
// as the colours of their own grids; a fixed pair (light grey text background, black text) keeps
// written files the same on every desktop.
inline constexpr std::int32_t kCorA = 0x00F0F0F0;
inline constexpr std::int32_t kCorB = 0x00000000;

}  // namespace irmaos
