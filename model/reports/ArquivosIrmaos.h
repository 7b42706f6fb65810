#pragma once
// The model files of the three sibling products (Bravel "*.bvr", read; Melkon "*.mlk", read and
// written; Tordivex "*.tdx", written): a fixed header followed by fixed-size data-row records and
// then projection records, the counts in the header. Numbers are little-endian; texts are
// Windows-1252 in fixed-width fields, ended by a zero byte when shorter than the field.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace irmaos {

enum class Formato { Bravel, Melkon, Tordivex };

// A text field: its offset and the most bytes written into it.
struct Campo {
    int offset = -1;
    int limite = 0;
};

// Offsets of one format; -1 where the format has no such field.
struct Layout {
    Formato formato;
    int cabecalho, registro, registroProj;
    int variaveis;  // capacity of the per-variable arrays
    int modelos = 100;
    int nome, autor, descricao, data, tipologia;
    int edicao, titulo;  // texts written by the exports
    int senha, protegido, tipoSenha;
    int nomeVar, descricaoVar, crescimento, classificacao, decimais;
    int const1134a, grupo1, vinculada, unitario, const1134b, grupo2;
    int calculado, transformacao;
    int ne, neSelec, nvNum, nd, ndConsid, nProj, dependente, habilitada;
    int distribuicao, outliers, metodo;
    int t, coef, correlReg, correlEst, dw, dpReg, dpEst, sig, f, sigModelo, elasticidade;
    int continua, validacao, opcoes;
    bool dwLinhaUnica;  // Bravel keeps one row of the selected-model statistic
    // Data-row record.
    int rValores, rResiduo;
    Campo rTexto[6];
    int rZeroForcado[4];  // Bravel: the byte set to 0 before each text is taken
    int rExcluida, rCorA, rCorB, rFlags, rTipo;
    // Projection record.
    Campo pTexto[3];
    int pCorA, pCorB;
};

const Layout& LayoutDe(Formato f);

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

// Writes a complete file through a temporary file renamed over the target; false when any part
// could not be written (the old file then stays as it was), with the reason in `motivo`.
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
