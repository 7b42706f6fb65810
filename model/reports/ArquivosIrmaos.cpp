#include "ArquivosIrmaos.h"

#include "framework/Windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace irmaos {

namespace {

Layout bravel()
{
    Layout l{};
    l.formato = Formato::Bravel;
    l.cabecalho = 144576, l.registro = 1880, l.registroProj = 0, l.variaveis = 30;
    l.nome = 20, l.autor = 71, l.descricao = 102, l.data = 303, l.tipologia = 316;
    l.edicao = -1, l.titulo = -1;
    l.senha = 1048, l.protegido = 1061, l.tipoSenha = 1064;
    l.nomeVar = 1072, l.descricaoVar = 2002, l.crescimento = 20368, l.classificacao = 20488, l.decimais = 20728;
    l.const1134a = -1, l.grupo1 = -1, l.vinculada = 20976, l.unitario = 20980, l.const1134b = -1, l.grupo2 = -1;
    l.calculado = 20984, l.transformacao = 20988;
    l.ne = 32988, l.neSelec = 32992, l.nvNum = 32996, l.nd = 33000, l.ndConsid = -1, l.nProj = -1;
    l.dependente = 33008, l.habilitada = 33012;
    l.distribuicao = 33132, l.outliers = 34332, l.metodo = 34732;
    l.t = 34736, l.coef = 58736, l.correlReg = 82736, l.correlEst = 83536, l.dw = 84336, l.dpReg = 85136;
    l.dpEst = 85936, l.sig = 86736, l.f = 110736, l.sigModelo = 111536, l.elasticidade = 112368;
    l.continua = -1, l.validacao = -1, l.opcoes = 136368;
    l.dwLinhaUnica = true;
    l.rValores = 0, l.rResiduo = 240;
    l.rTexto[0] = {1040, 50}, l.rTexto[1] = {1142, 50}, l.rTexto[2] = {1091, 25}, l.rTexto[3] = {1168, 50};
    l.rTexto[4] = {-1, 0}, l.rTexto[5] = {-1, 0};
    l.rZeroForcado[0] = 1090, l.rZeroForcado[1] = 1192, l.rZeroForcado[2] = 1116, l.rZeroForcado[3] = 1218;
    l.rExcluida = 1230, l.rCorA = -1, l.rCorB = -1, l.rFlags = -1, l.rTipo = -1;
    l.pTexto[0] = l.pTexto[1] = l.pTexto[2] = {-1, 0};
    l.pCorA = -1, l.pCorB = -1;
    return l;
}

Layout melkon()
{
    Layout l{};
    l.formato = Formato::Melkon;
    l.cabecalho = 353072, l.registro = 2056, l.registroProj = 1264, l.variaveis = 40;
    l.nome = 20, l.autor = 101, l.descricao = 152, l.data = 353, l.tipologia = 364;
    l.edicao = 664, l.titulo = 765;
    l.senha = 1096, l.protegido = 1109, l.tipoSenha = 1112;
    l.nomeVar = 1120, l.descricaoVar = 2360, l.crescimento = 27080, l.classificacao = 27240, l.decimais = 27560;
    l.const1134a = 27720, l.grupo1 = 27880, l.vinculada = 27904, l.unitario = 27908, l.const1134b = 27912;
    l.grupo2 = 28080, l.calculado = 28104, l.transformacao = 28108;
    l.ne = 44108, l.neSelec = 44112, l.nvNum = 44116, l.nd = 44120, l.ndConsid = 44124, l.nProj = 44128;
    l.dependente = 44132, l.habilitada = 44136;
    l.distribuicao = 44296, l.outliers = 45496, l.metodo = 45896;
    l.t = 45904, l.coef = 77904, l.correlReg = 109904, l.correlEst = 110704, l.dw = 111504, l.dpReg = 143504;
    l.dpEst = 144304, l.sig = 145104, l.f = 177104, l.sigModelo = 177904, l.elasticidade = 178704;
    l.continua = 210864, l.validacao = 211056, l.opcoes = 274744;
    l.dwLinhaUnica = false;
    l.rValores = 0, l.rResiduo = 320;
    l.rTexto[0] = {1120, 50}, l.rTexto[1] = {1171, 50}, l.rTexto[2] = {1222, 30}, l.rTexto[3] = {1253, 50};
    l.rTexto[4] = {1304, 30}, l.rTexto[5] = {1335, 10};
    l.rZeroForcado[0] = l.rZeroForcado[1] = l.rZeroForcado[2] = l.rZeroForcado[3] = -1;
    l.rExcluida = 1346, l.rCorA = 1452, l.rCorB = 1612, l.rFlags = 1772, l.rTipo = 1892;
    l.pTexto[0] = {344, 50}, l.pTexto[1] = {395, 50}, l.pTexto[2] = {446, 30};
    l.pCorA = 616, l.pCorB = 788;
    return l;
}

Layout tordivex()
{
    Layout l{};
    l.formato = Formato::Tordivex;
    l.cabecalho = 583248, l.registro = 2512, l.registroProj = 1728, l.variaveis = 60;
    l.nome = 20, l.autor = 101, l.descricao = 152, l.data = 353, l.tipologia = 364;
    l.edicao = 664, l.titulo = 765;
    l.senha = 1096, l.protegido = 1109, l.tipoSenha = 1112;
    l.nomeVar = 1120, l.descricaoVar = 2980, l.crescimento = 40060, l.classificacao = 40300, l.decimais = 40780;
    l.const1134a = 41020, l.grupo1 = 41260, l.vinculada = 41284, l.unitario = 41288, l.const1134b = 41292;
    l.grupo2 = 41540, l.calculado = 41560, l.transformacao = 41564;
    l.ne = 65564, l.neSelec = 65568, l.nvNum = 65572, l.nd = 65576, l.ndConsid = 65580, l.nProj = 65584;
    l.dependente = 65588, l.habilitada = 65592;
    l.distribuicao = 65832, l.outliers = 67032, l.metodo = 67432;
    l.t = 67440, l.coef = 115440, l.correlReg = 163440, l.correlEst = 164240, l.dw = 165040, l.dpReg = 213040;
    l.dpEst = 213840, l.sig = 214640, l.f = 262640, l.sigModelo = 263440, l.elasticidade = 264240;
    l.continua = -1, l.validacao = 408240, l.opcoes = 408280;
    l.dwLinhaUnica = false;
    l.rValores = 0, l.rResiduo = 480;
    l.rTexto[0] = {1280, 50}, l.rTexto[1] = {1331, 50}, l.rTexto[2] = {1382, 30}, l.rTexto[3] = {1413, 50};
    l.rTexto[4] = {1464, 30}, l.rTexto[5] = {1495, 10};
    l.rZeroForcado[0] = l.rZeroForcado[1] = l.rZeroForcado[2] = l.rZeroForcado[3] = -1;
    l.rExcluida = 1506, l.rCorA = 1612, l.rCorB = 1852, l.rFlags = 2092, l.rTipo = 2272;
    l.pTexto[0] = {504, 50}, l.pTexto[1] = {555, 50}, l.pTexto[2] = {606, 30};
    l.pCorA = 776, l.pCorB = 1028;
    return l;
}

bool dentro(const QByteArray& b, int off, int n)
{
    return off >= 0 && qint64(off) + n <= b.size();
}

}  // namespace

const Layout& LayoutDe(Formato f)
{
    static const Layout b = bravel(), m = melkon(), t = tordivex();
    return f == Formato::Bravel ? b : f == Formato::Melkon ? m : t;
}

std::int32_t LerI32(const QByteArray& b, int off)
{
    return dentro(b, off, 4) ? qFromLittleEndian<qint32>(b.constData() + off) : 0;
}

double LerF64(const QByteArray& b, int off)
{
    if (!dentro(b, off, 8))
        return 0.0;
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

unsigned char LerByte(const QByteArray& b, int off)
{
    return dentro(b, off, 1) ? static_cast<unsigned char>(b[off]) : 0;
}

void PorI32(QByteArray& b, int off, std::int32_t v)
{
    if (dentro(b, off, 4))
        qToLittleEndian<qint32>(v, b.data() + off);
}

void PorI16(QByteArray& b, int off, std::int16_t v)
{
    if (dentro(b, off, 2))
        qToLittleEndian<qint16>(v, b.data() + off);
}

void PorF64(QByteArray& b, int off, double v)
{
    if (!dentro(b, off, 8))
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
    const QByteArray bytes = fw::toWindows1252(texto).left(limite);
    if (dentro(b, off, int(bytes.size())))
        std::memcpy(b.data() + off, bytes.constData(), size_t(bytes.size()));
}

QString LerTexto(const QByteArray& b, int off, int largura)
{
    if (off < 0 || largura <= 0 || !dentro(b, off, 1))
        return {};
    const int n = int(std::min<qint64>(largura, b.size() - off));
    const char* p = b.constData() + off;
    const void* zero = std::memchr(p, 0, size_t(n));
    const int len = zero ? int(static_cast<const char*>(zero) - p) : n;
    return fw::fromWindows1252(QByteArrayView(p, len));
}

bool ValidarCabecalho(const Layout& l, const QByteArray& c, qint64 tamanhoArquivo)
{
    if (c.size() != l.cabecalho)
        return false;
    const int nvNum = LerI32(c, l.nvNum), ne = LerI32(c, l.ne), neSel = LerI32(c, l.neSelec);
    const int nd = LerI32(c, l.nd), dep = LerI32(c, l.dependente), metodo = LerI32(c, l.metodo);
    const int nProj = l.nProj >= 0 ? LerI32(c, l.nProj) : 0;
    if (nvNum < 1 || nvNum > l.variaveis || ne < 0 || ne > l.modelos || neSel < 0 || neSel >= l.modelos ||
        (ne > 0 && neSel >= ne) || nd < 0 || nProj < 0 || dep < 0 || dep >= nvNum || metodo < -1 || metodo > 40)
        return false;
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
    dados.reserve(size_t(std::max(0, nd)));
    for (int i = 0; i < nd; ++i) {
        QByteArray r = f.read(l.registro);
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
    if ((!dados.empty() && (nd < 0 || size_t(nd) > dados.size())) ||
        (!projecao.empty() && (np < 0 || size_t(np) > projecao.size())))
        return falha(incompleto);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return falha(f.errorString());
    bool ok = f.write(cabecalho) == cabecalho.size();
    if (!dados.empty())
        for (int i = 0; ok && i < nd; ++i)
            ok = dados[size_t(i)].size() == l.registro && f.write(dados[size_t(i)]) == l.registro;
    if (!projecao.empty())
        for (int i = 0; ok && i < np; ++i)
            ok = projecao[size_t(i)].size() == l.registroProj && f.write(projecao[size_t(i)]) == l.registroProj;
    if (!ok) {
        const QString texto = f.error() != QFileDevice::NoError ? f.errorString() : incompleto;
        f.cancelWriting();
        return falha(texto);
    }
    return f.commit() || falha(f.errorString());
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
