/*
 * Gives byte-level access to model files held as little-endian buffers, and moves whole files
 * between disk and memory. A Layout supplies the offsets and sizes, so one reader and one writer
 * serve the formats, and the functions named after a format only pick its Layout. A caller reads
 * the header first, checks it with ValidarCabecalho and passes it on to the record readers, which
 * take their counts from it. Writing joins header and records in one buffer before the disk is
 * touched.
 */
#include "ArquivosIrmaos.h"

#include "framework/ProgressDialog.h"
#include "framework/Windows1252.h"
#include "platform/files/Reason.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace irmaos {

namespace {

bool dentro(const QByteArray& b, int off, int n)
{
    // The sum is made in 64 bits: off = 2147483640 with n = 8 passes the largest int and would
    // overflow in 32.
    return off >= 0 && qint64(off) + n <= b.size();
}

}  // namespace

std::int32_t LerI32(const QByteArray& b, int off)
{
    return dentro(b, off, kInteiro) ? qFromLittleEndian<qint32>(b.constData() + off) : 0;
}

double LerF64(const QByteArray& b, int off)
{
    if (!dentro(b, off, kReal))
        return 0.0;
    // The bytes are put in the machine's order as an integer and then copied into the double.
    // Reading through a cast pointer would break the aliasing rules and could meet an unaligned
    // offset.
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

unsigned char LerByte(const QByteArray& b, int off)
{
    // The cast makes a byte 0xF0 read as 240, not as -16 where char is signed.
    return dentro(b, off, 1) ? static_cast<unsigned char>(b[off]) : 0;
}

void PorI32(QByteArray& b, int off, std::int32_t v)
{
    if (dentro(b, off, kInteiro))
        qToLittleEndian<qint32>(v, b.data() + off);
}

void PorI16(QByteArray& b, int off, std::int16_t v)
{
    if (dentro(b, off, 2))
        qToLittleEndian<qint16>(v, b.data() + off);
}

void PorF64(QByteArray& b, int off, double v)
{
    if (!dentro(b, off, kReal))
        return;
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}

void PorByte(QByteArray& b, int off, unsigned char v)
{
    if (dentro(b, off, 1))
        b[off] = static_cast<char>(v);
}

void PorTexto(QByteArray& b, int off, int limite, const QString& texto)
{
    if (off < 0 || limite <= 0)
        return;
    // The cut comes after the conversion, so `limite` counts stored bytes. No zero byte is added:
    // what lies behind the text stays, and LerTexto reads on into it unless a zero follows. A text
    // that would pass the buffer's end is not written at all.
    const QByteArray bytes = fw::toWindows1252(texto).left(limite);
    if (dentro(b, off, int(bytes.size())))
        std::memcpy(b.data() + off, bytes.constData(), size_t(bytes.size()));
}

QString LerTexto(const QByteArray& b, int off, int largura)
{
    if (off < 0 || largura <= 0 || !dentro(b, off, 1))
        return {};
    // A field that runs past the buffer is read up to its end: width 20 at offset 90 of 100 bytes
    // gives 10. The search for the zero byte keeps to the same bound.
    const int n = int(std::min<qint64>(largura, b.size() - off));
    const char* p = b.constData() + off;
    const void* zero = std::memchr(p, 0, size_t(n));
    const int len = zero ? int(static_cast<const char*>(zero) - p) : n;
    return fw::fromWindows1252(QByteArrayView(p, len));
}

void PorTexto(QByteArray& b, const Campo& campo, const QString& texto)
{
    PorTexto(b, campo.offset, campo.limite, texto);
}

QString LerTexto(const QByteArray& b, const Campo& campo)
{
    return LerTexto(b, campo.offset, campo.largura);
}

bool ValidarCabecalho(const Layout& l, const QByteArray& c, qint64 tamanhoArquivo)
{
    // Needed before the fields are read: in a short header LerI32 would give 0 for the missing
    // ones, and most checks below accept 0.
    if (c.size() != l.cabecalho)
        return false;
    const int nvNum = LerI32(c, l.nvNum), ne = LerI32(c, l.ne), neSel = LerI32(c, l.neSelec);
    const int nd = LerI32(c, l.nd), dep = LerI32(c, l.dependente), metodo = LerI32(c, l.metodo);
    // A negative offset marks a format without a projection count, which then counts as 0.
    const int nProj = l.nProj >= 0 ? LerI32(c, l.nProj) : 0;
    // neSel counts from 0: with ne = 3 it may be 0 to 2, and with ne = 0 only the capacity bounds
    // it. dep is a position among the numeric variables, and metodo may be -1.
    if (nvNum < 1 || nvNum > l.variaveis || ne < 0 || ne > l.modelos || neSel < 0 || neSel >= l.modelos ||
        (ne > 0 && neSel >= ne) || nd < 0 || nProj < 0 || dep < 0 || dep >= nvNum || metodo < -1 ||
        metodo > kMetodoMaximo)
        return false;
    // In 64 bits, since a damaged count times the record size can pass an int. A header of 1000
    // bytes with 3 records of 200 and no projection needs 1600; a longer file is accepted.
    const qint64 esperado = qint64(l.cabecalho) + qint64(nd) * l.registro + qint64(nProj) * l.registroProj;
    return tamanhoArquivo >= esperado;
}

bool LerCabecalho(const Layout& l, const QString& path, QByteArray& cabecalho)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    cabecalho = f.read(l.cabecalho);
    return cabecalho.size() == l.cabecalho;
}

bool LerCabecalhoBravel(const QString& path, QByteArray& cabecalho)
{
    return LerCabecalho(LayoutDe(Formato::Bravel), path, cabecalho);
}

bool LerCabecalhoMelkon(const QString& path, QByteArray& cabecalho)
{
    return LerCabecalho(LayoutDe(Formato::Melkon), path, cabecalho);
}

namespace {

bool lerRegistros(const Layout& l, const QString& path, const QByteArray& cabecalho, Registros& dados,
                  Registros* projecao)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(l.cabecalho))
        return false;
    const int nd = LerI32(cabecalho, l.nd);
    dados.clear();
    // The header must have passed ValidarCabecalho, which ties nd to the file's size. Otherwise a
    // damaged count could ask for a huge block here. The max keeps a negative count from turning
    // into an enormous size_t.
    dados.reserve(size_t(std::max(0, nd)));
    for (int i = 0; i < nd; ++i) {
        QByteArray r = f.read(l.registro);
        // On a short read the records already taken stay in `dados`, so its content counts only
        // when the result is true.
        if (r.size() != l.registro)
            return false;
        dados.push_back(std::move(r));
    }
    if (!projecao)
        return true;
    const int np = LerI32(cabecalho, l.nProj);
    projecao->clear();
    projecao->reserve(size_t(std::max(0, np)));
    for (int i = 0; i < np; ++i) {
        QByteArray r = f.read(l.registroProj);
        if (r.size() != l.registroProj)
            return false;
        projecao->push_back(std::move(r));
    }
    return true;
}

}  // namespace

bool LerRegistrosBravel(const QString& path, const QByteArray& cabecalho, Registros& dados)
{
    return lerRegistros(LayoutDe(Formato::Bravel), path, cabecalho, dados, nullptr);
}

bool LerRegistrosMelkon(const QString& path, const QByteArray& cabecalho, Registros& dados, Registros& projecao)
{
    return lerRegistros(LayoutDe(Formato::Melkon), path, cabecalho, dados, &projecao);
}

bool GravarArquivo(const Layout& l, const QString& path, const QByteArray& cabecalho, const Registros& dados,
                   const Registros& projecao, QString* motivo)
{
    auto falha = [motivo](const QString& texto) {
        if (motivo)
            *motivo = texto;
        return false;
    };
    const QString incompleto = QStringLiteral("Os dados do modelo estão incompletos para este formato.");
    if (cabecalho.size() != l.cabecalho)
        return falha(incompleto);
    const int nd = LerI32(cabecalho, l.nd);
    const int np = LerI32(cabecalho, l.nProj);
    // A list may hold more records than the header counts, and then only the first ones are
    // written. It may not hold fewer, or the loops below would index past its end.
    if ((!dados.empty() && (nd < 0 || size_t(nd) > dados.size())) ||
        (!projecao.empty() && (np < 0 || size_t(np) > projecao.size())))
        return falha(incompleto);
    QByteArray bytes = cabecalho;
    bool ok = true;
    // The append runs only when the size matches; the comma then yields true. A record of another
    // size would shift the ones after it.
    if (!dados.empty())
        for (int i = 0; ok && i < nd; ++i)
            ok = dados[size_t(i)].size() == l.registro && (bytes += dados[size_t(i)], true);
    if (!projecao.empty())
        for (int i = 0; ok && i < np; ++i)
            ok = projecao[size_t(i)].size() == l.registroProj && (bytes += projecao[size_t(i)], true);
    if (!ok)
        return falha(incompleto);
    // Written aside, the window answering: "Cancelar" leaves the old file.
    const int e = fw::writeBytesShown(QStringLiteral("Exportar modelo"), path, bytes);
    // The empty reason is how a caller tells a cancelled write from a failed one.
    if (e == ECANCELED)
        return falha(QString());
    if (e)
        return falha(QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2.")
                         .arg(QDir::toNativeSeparators(path), QString::fromStdString(files::reasonOf(e))));
    return true;
}

bool GravarArquivoMelkon(const QString& path, const QByteArray& cabecalho, const Registros& dados,
                         const Registros& projecao)
{
    return GravarArquivo(LayoutDe(Formato::Melkon), path, cabecalho, dados, projecao);
}

bool GravarArquivoTordivex(const QString& path, const QByteArray& cabecalho, const Registros& dados,
                           const Registros& projecao)
{
    return GravarArquivo(LayoutDe(Formato::Tordivex), path, cabecalho, dados, projecao);
}

// Several model codes share one sibling code, so the way back is not exact: 2 gives 3 and returns
// as 2, but 5 gives 1 and returns as 4, and 7 gives 5 and returns as 1.
int ClassificacaoParaIrmao(int classificacao)
{
    switch (classificacao) {
    case 2: return 3;
    case 3: return 4;
    case 4:
    case 5: return 1;
    case 6: return 6;
    default: return 5;  // quantitative, dependent, text and unknown codes
    }
}

// Never gives 7 or 8: a caller that needs those codes sets them itself, as the import does for the
// last numeric variable and the text variables.
int ClassificacaoDeIrmao(int codigo)
{
    switch (codigo) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    case 4: return 3;
    case 6: return 6;
    default: return 1;
    }
}

}  // namespace irmaos
