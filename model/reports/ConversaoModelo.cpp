/*
 * Turns a model file of the sibling formats into a saved .vtq model. ConverterModeloExterno
 * recognises the file by its first bytes, asks the user and picks the layout; converter reads and
 * checks the file, fills the caller's model and data through preencher and saves them under the
 * name the user picks. Model and data are touched only once header and records are read, so an
 * earlier refusal leaves them alone. A result of 0 with `cancelado` set means that there is
 * nothing more to tell the user; 0 without it makes ConverterModeloExterno show a refusal.
 */
#include "ConversaoModelo.h"

#include "ArquivosIrmaos.h"

#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/VantroDoc.h"
#include "platform/files/ReadOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace irmaos;

namespace {

DialogoImportacaoIrmao& dialogoImportacao()
{
    // Built on the first call, so the dialog can be set at any point of the start-up. It begins
    // empty, and then converter asks nothing.
    static DialogoImportacaoIrmao d;
    return d;
}

std::wstring w(const QString& s)
{
    return s.toStdWString();
}

// Fills the model and its data from a header and its records.
void preencher(const Layout& L, CModelo& m, CDadosModelo& d, const QByteArray& h, const Registros& dados,
               const Registros& projecao)
{
    const bool bravel = L.formato == Formato::Bravel;
    const int nvNum = LerI32(h, L.nvNum);
    const int nd = LerI32(h, L.nd);
    const int ne = LerI32(h, L.ne);
    // The Bravel layout brings no projection records, so one blank item is made. The model gets at
    // least one item, and below at least one result column, even when the file counts none.
    const int nProj = bravel ? 1 : std::max(1, LerI32(h, L.nProj));
    // The record texts become the first variables, the numeric ones follow.
    const int textos = int(kNomesTextos.size());
    // There are five record texts, so with nvNum = 4 the model has 9 variables, and the file's
    // numeric variable k is the model's 5 + k. Each index taken from the file below is shifted by
    // `textos` for this reason.
    const int nv = nvNum + textos;

    m.Limpar();
    d.LimparLinhas(true, true);
    m.Inicializar(nv, nvNum, nd, nProj, std::max(ne, 1));
    CModeloResultados& r = m.Resultados;
    CModeloVariaveis& v = m.Variaveis;

    CModeloInfo& id = m.Identificacao;
    id.Nome = w(LerTexto(h, L.nome));
    id.Autor = w(LerTexto(h, L.autor));
    id.Descricao = w(LerTexto(h, L.descricao));
    id.DataCriacao = w(LerTexto(h, L.data));
    id.AreaConcentracao = 1;
    // The file's code is one lower than the model's: 0 there is 1 here.
    id.Tipologia = LerI32(h, L.tipologia) + 1;

    m.Pagina.Cabecalho = CModeloPagina::CabecalhoPadrao();
    m.Pagina.Rodape = CModeloPagina::RodapePadrao();
    m.Pagina.m_Esq = 20, m.Pagina.m_Dir = 15, m.Pagina.m_Sup = 10, m.Pagina.m_Inf = 10;
    m.Pagina.m_Cab = 20, m.Pagina.m_Rod = 20;
    m.Pagina.Reserva1 = m.Pagina.Reserva2 = true;
    m.Pagina.DataImpressao = m.Pagina.NumeroPagina = false;

    // The file holds the password as typed; the model file keeps only its hash.
    m.Protegido = LerByte(h, L.protegido) != 0;
    // Without protection the password field is not read, so leftover bytes in it cannot become a
    // password.
    m.Senha = m.Protegido ? w(LerTexto(h, L.senha)) : std::wstring();
    m.TipoSenha = m.Protegido ? LerI32(h, L.tipoSenha) : 0;

    const int larguras[] = {180, 160, 120, 180, 160};
    // Ties the widths to the text names: a name added without its width stops the build instead of
    // reading past the array.
    static_assert(std::size(larguras) == kNomesTextos.size());
    for (int i = 0; i < textos; ++i) {
        v.Nome[size_t(i)] = kNomesTextos[size_t(i)];
        v.Tipo[i] = 2;
        v.Classificacao[i] = 8;
        v.LarguraColuna[i] = larguras[i];
        v.Habilitada[i] = 1;
    }
    for (int k = 0; k < nvNum; ++k) {
        const int i = textos + k;
        v.Nome[size_t(i)] = w(LerTexto(h, Layout::Repetido(L.nomeVar, k)));
        v.Descricao[size_t(i)] = w(LerTexto(h, Layout::Repetido(L.descricaoVar, k)));
        v.Tipo[i] = 1;
        v.Habilitada[i] = LerI32(h, Layout::Inteiro(L.habilitada, k)) != 0 ? 1 : 0;
        v.Crescimento[i] = LerI32(h, Layout::Inteiro(L.crescimento, k));
        v.Decimais[i] = LerI32(h, Layout::Inteiro(L.decimais, k));
        v.Continua[i] = LerI32(h, Layout::Inteiro(L.continua, k));
        // ClassificacaoDeIrmao has no result 7, so the last numeric variable gets it here,
        // whatever its code in the file.
        v.Classificacao[i] = k == nvNum - 1 ? 7 : ClassificacaoDeIrmao(LerI32(h, Layout::Inteiro(L.classificacao, k)));
        v.LarguraColuna[i] = 120;
    }
    // The file's dependent (the header check keeps its position among the numeric variables)
    // takes part in every fit, also when the file left it out.
    m.DefinirDependente(LerI32(h, L.dependente) + textos);
    // From here on r.VarDep is used as an index, so these lines must stay after DefinirDependente.
    // A link outside the numeric variables, such as -1, is ignored.
    const int vinc = LerI32(h, L.vinculada);
    if (vinc >= 0 && vinc < nvNum)
        v.VarVinculada[r.VarDep] = vinc + textos;
    v.Unitario[r.VarDep] = LerByte(h, L.unitario) != 0 ? 1 : 0;

    COpcoesCalculoRL& o = m.OpcoesRL;
    const int modo = LerI32(h, L.opcoes + opcoes::Metodo);
    // The file's method 3 becomes the model's 2; other values pass unchanged.
    o.Metodo = modo == 3 ? 2 : modo;
    o.Reserva2 = LerI32(h, L.opcoes + opcoes::Reserva2);
    o.Reserva1 = LerByte(h, L.opcoes + opcoes::Reserva1) != 0;
    o.Reserva3 = LerByte(h, L.opcoes + opcoes::Reserva3) != 0;
    o.SeleMod = LerByte(h, L.opcoes + opcoes::SeleMod) != 0;
    for (int k = 0; k < opcoes::kTransformacoes; ++k)
        o.Transformacoes[k] = LerByte(h, L.opcoes + opcoes::Transformacoes + k) != 0;
    o.neModelos = 100;

    r.NdValid = LerI32(h, L.validacao);
    const bool calc = LerI32(h, L.calculado) != 0;
    r.Ne = ne;
    r.NeSelec = LerI32(h, L.neSelec);
    r.grau.setOnes();
    // For a file that was not calculated, the result cells stay as Inicializar left them, and the
    // rows below get no values per model.
    if (calc) {
        r.Calculado = 1;
        for (int k = 0; k < ne; ++k) {
            for (int j = 0; j < kNormalidade; ++j)
                r.Normalidade(j, k) = LerI32(h, L.CelulaInteira(L.distribuicao, j, k));
            r.Outliers[k] = LerI32(h, Layout::Inteiro(L.outliers, k));
            r.CorrelacaoReg(k, 0) = LerF64(h, Layout::Real(L.correlReg, k));
            r.CorrelacaoEst(k, 0) = LerF64(h, Layout::Real(L.correlEst, k));
            r.DesvioPadraoReg(k, 0) = LerF64(h, Layout::Real(L.dpReg, k));
            r.DesvioPadraoEst(k, 0) = LerF64(h, Layout::Real(L.dpEst, k));
            r.FCalculado(k, 0) = LerF64(h, Layout::Real(L.f, k));
            r.SignificanciaModelo(k, 0) = LerF64(h, Layout::Real(L.sigModelo, k));
        }
        // Each enabled variable's cells go where the exports take them from: codes by enabled
        // position, the rest by independent position, the dependent's slot holding the intercept.
        for (int k = 0; k < nvNum; ++k) {
            const int i = textos + k;
            // A variable that is not enabled has no place in the result matrices, and its cells in
            // the file are dropped.
            const int e = m.VarToEnabledIndex(i);
            if (e < 0)
                continue;
            // The dependent takes the last of the NvConsid rows: with 4 enabled variables the
            // independents use rows 0 to 2 and the intercept row 3.
            const int p = i == r.VarDep ? r.NvConsid - 1 : m.VarToIndependentIndex(i);
            for (int j = 0; j < ne; ++j) {
                r.Transformacoes(e, j) = LerI32(h, L.CelulaInteira(L.transformacao, k, j));
                // The transformation code goes by enabled position, so it is stored even when the
                // variable has no independent position; the cells after the check need one.
                if (p < 0)
                    continue;
                r.t(p, j) = LerF64(h, L.CelulaReal(L.t, k, j));
                r.b(p, j) = LerF64(h, L.CelulaReal(L.coef, k, j));
                r.stdt(p, j) = LerF64(h, L.CelulaReal(L.sig, k, j));
                // Some layouts keep a single row of this statistic for each model. It is then read
                // from row 0 and repeated for each variable.
                r.DW(e, j) = LerF64(h, L.CelulaReal(L.dw, L.dwLinhaUnica ? 0 : k, j));
                // The file holds a percentage and the model a fraction: 12.5 becomes 0.125.
                r.crescEst(p, j) = LerF64(h, L.CelulaReal(L.elasticidade, k, j)) / 100.0;
                r.crescReg(p, j) = 0.0;
            }
        }
        const int metodo = LerI32(h, L.metodo);
        // The header check lets the method be -1 and does not compare it with the matrix, so both
        // indexes are tested before the cell is used. This comes after the loop, so the cell ends
        // with the value for the method.
        if (metodo >= 0 && metodo < r.Nv && metodo < r.DW.rows() && r.NeSelec < r.DW.cols()) {
            r.Metodo = metodo;
            r.DW(metodo, r.NeSelec) = LerF64(h, L.CelulaReal(L.dw, L.dwLinhaUnica ? 0 : metodo, r.NeSelec));
        }
    }

    d.Modelo = &m;
    // The data takes its shape from the model, so this must follow m.Inicializar and come before
    // the rows in d.Linhas are filled.
    d.Inicializar(&m, true, true);
    int excluidas = 0;
    for (int i = 0; i < nd; ++i) {
        // A copy, because the Bravel branch below writes into the record while the caller's list
        // is const.
        QByteArray rec = dados[size_t(i)];
        CLinhaDados* l = d.Linhas[size_t(i)].get();
        for (int k = 0; k < L.textos; ++k) {
            // LerTexto stops at the first zero byte, so the layout's zero is put in place before
            // the text is read.
            if (bravel)
                PorByte(rec, L.rZeroForcado[k], 0);
            l->Textos[size_t(k)] = w(LerTexto(rec, L.rTexto[k]));
        }
        const bool fora = LerByte(rec, L.rExcluida) != 0;
        // The file has one flag for the row and the model three; all take the same value, so the
        // row is out, or in, under each of them.
        l->Excluida = l->Reserva1 = l->Reserva2 = fora;
        if (fora)
            ++excluidas;
        for (int k = 0; k < nvNum; ++k)
            l->Valores[k] = LerF64(rec, Layout::Real(L.rValores, k));
        if (calc) {
            l->ValoresPorModelo.resize(std::max(0, ne));
            for (int j = 0; j < ne; ++j)
                l->ValoresPorModelo[j] = LerF64(rec, Layout::Real(L.rResiduo, j));
        }
    }
    // Excluded rows stay in the data but do not count: 50 rows with 4 excluded give 46.
    r.NdConsid = nd - excluidas;
    // Bounded by both lists: a Bravel file brings no projection records, so its one item stays as
    // Inicializar made it.
    for (size_t p = 0; p < projecao.size() && p < d.LinhasProjecao.size(); ++p) {
        const QByteArray& rec = projecao[p];
        CLinhaProjecao* l = d.LinhasProjecao[p].get();
        for (int k = 0; k < kTextosProjecao; ++k)
            l->Textos[size_t(k)] = w(LerTexto(rec, L.pTexto[k]));
        // As many slots as the model's item holds values: the variables' and two more.
        for (int k = 0; k < l->Valores.size(); ++k)
            l->Valores[k] = LerF64(rec, Layout::Real(L.pValores, k));
    }

    // None of the network's settings come from the file: they start from the defaults, with zero
    // limits for each numeric variable.
    m.RNA.PadroesArquivo();
    m.RNA.lInf = Eigen::VectorXd::Zero(nvNum);
    m.RNA.lSup = Eigen::VectorXd::Zero(nvNum);
}

int converter(Formato f, CModelo& m, CDadosModelo& d, const QString& path, QString& convertido, int& cancelado)
{
    const Layout& L = LayoutDe(f);
    cancelado = 0;
    QByteArray h;
    // The header is checked before the dialog sees it and before its counts size anything.
    if (!LerCabecalho(L, path, h) || !ValidarCabecalho(L, h, QFileInfo(path).size()))
        return 0;
    // ValidarCabecalho accepts a file without data rows, but there is nothing in it to convert.
    if (LerI32(h, L.nd) <= 0)
        return 0;
    // The dialog gets the header and whether the Bravel layout is in use. Any answer but IDOK ends
    // the import with the model untouched.
    if (const auto& dialogo = dialogoImportacao(); dialogo && dialogo(h, f == Formato::Bravel) != fw::IDOK) {
        cancelado = 1;
        return 0;
    }
    Registros dados, projecao;
    // Both lists are complete before preencher clears the model. A read cut short therefore costs
    // the caller nothing.
    const bool lidos = f == Formato::Bravel ? LerRegistrosBravel(path, h, dados)
                                            : LerRegistrosMelkon(path, h, dados, projecao);
    if (!lidos)
        return 0;
    preencher(L, m, d, h, dados, projecao);

    QString proposto = path;
    if (!proposto.endsWith(QLatin1String(".vtq"), Qt::CaseInsensitive)) {
        const int ponto = proposto.lastIndexOf(u'.');
        // The dot counts as an extension only behind the last slash: /a/casa.abc is proposed as
        // /a/casa.vtq, while /dados.v1/casa stays as it is.
        if (ponto > proposto.lastIndexOf(u'/')) {
            proposto.remove(ponto, 4);
            proposto += QStringLiteral(".vtq");
        }
    }
    const QString destino = fw::GetSaveFileName(fw::LoadString(fw::AFX_IDS_SAVEFILE), proposto,
                                                QStringLiteral("Modelos do Vantro (*.vtq)"), QStringLiteral("vtq"));
    if (destino.isEmpty() || !CVantroDoc::ArquivoLivre(destino))
        return 0;
    if (!CVantroDoc::GravarModelo(d, destino)) {
        // The file was read whole: the save says why the model was not written (nothing after
        // "Cancelar", which left the file as it was), and the caller adds nothing about the
        // file's format.
        if (!d.Erro.Cancelado)
            fw::AfxMessageBox(QString::fromStdWString(d.Erro.Texto), fw::MB_ICONEXCLAMATION);
        cancelado = 1;
        return 0;
    }
    convertido = destino;
    return 1;
}

}  // namespace

void DefinirDialogoImportacaoIrmao(DialogoImportacaoIrmao dialogo)
{
    // Replaces the dialog for both formats; an empty function turns the question off.
    dialogoImportacao() = std::move(dialogo);
}

int ConverterModeloBravel(CModelo& modelo, CDadosModelo& dados, const QString& path, QString& convertido,
                          int& cancelado)
{
    return converter(Formato::Bravel, modelo, dados, path, convertido, cancelado);
}

// Also serves Bravel files that use the Melkon layout. The import dialog is then told false, as
// for a Melkon file.
int ConverterModeloMelkon(CModelo& modelo, CDadosModelo& dados, const QString& path, QString& convertido,
                          int& cancelado)
{
    return converter(Formato::Melkon, modelo, dados, path, convertido, cancelado);
}

// `convertido` is written only when the result is true. On false the user has been shown a message
// or has declined, so a caller need not add one.
bool ConverterModeloExterno(CModelo* modelo, CDadosModelo* dados, const QString& path, QString* convertido)
{
    if (!modelo || !dados || !convertido)
        return false;
    // Each refusal names the file: it may have come by a drop, unseen in any dialog.
    const auto recusar = [&path](int mensagem, unsigned flags = fw::MB_OK) {
        fw::AfxMessageBox(fw::LoadString(mensagem) + QStringLiteral("\n\n") + QDir::toNativeSeparators(path), flags);
        return false;
    };
    const QFileInfo info(path);
    // A file marked read-only is refused even though it can be read.
    if (!info.isReadable() || files::markedReadOnly(QFile::encodeName(path).toStdString()))
        return recusar(6304);
    using namespace assinatura;
    QByteArray b;
    {
        QFile f(path);
        // A file that fails to open leaves b empty and is refused by the size check. The inner
        // block closes the file before the conversion opens it again.
        if (f.open(QIODevice::ReadOnly))
            b = f.read(kBytes);
    }
    // Too short to be a model of either kind (an empty file, any small file dropped).
    if (b.size() < kBytes)
        return recusar(6308);
    auto comeca = [&b](std::string_view s) { return b.startsWith(QByteArrayView(s.data(), qsizetype(s.size()))); };
    // Compares the whole code field, so a code of another length never matches. The size check
    // above guarantees the bytes that these tests index.
    auto codigo = [&b](std::string_view s) {
        return b.mid(kCodigo.offset, kCodigo.limite) == QByteArrayView(s.data(), qsizetype(s.size()));
    };
    // Comes before the prefix tests, so a file with this mark gets its own message whatever they
    // would find.
    if (comeca(kBravelDanificado) && b[qsizetype(kBravelDanificado.size())] == '\0')
        return recusar(6314);
    QString saida;
    int cancelado = 0;
    int resultado = 0;
    if (comeca(kPrefixoMelkon)) {
        // The version digit must be 1. When a dot follows it, the next character may not lie above
        // '9': 1.7 passes and 1.A does not.
        if (b[kVersao] != '1' || (b[kPontoVersao] == '.' && b[kSubversao] > '9') || !codigo(kCodigoMelkon))
            return recusar(6308);
        if (fw::AfxMessageBox(6307, fw::MB_YESNO) != fw::IDYES)
            return false;
        resultado = ConverterModeloMelkon(*modelo, *dados, path, saida, cancelado);
    } else if (comeca(kPrefixoBravel)) {
        // Only version 5 is held to the product code. Version 4 is recognised by its digit alone,
        // and is refused after the question instead of converted.
        if ((b[kVersao] != '4' && b[kVersao] != '5') || (b[kVersao] == '5' && !codigo(kCodigoBravel)))
            return recusar(6308);
        if (fw::AfxMessageBox(6306, fw::MB_YESNO) != fw::IDYES)
            return false;
        if (b[kVersao] == '4')
            return recusar(6308, fw::MB_ICONASTERISK);
        // From version 5.5 on, Bravel writes the Melkon layout.
        resultado = b[kSubversao] < '5' ? ConverterModeloBravel(*modelo, *dados, path, saida, cancelado)
                               : ConverterModeloMelkon(*modelo, *dados, path, saida, cancelado);
    } else {
        return recusar(6308);
    }
    // Silent, since the user gave up or has already been told why the save failed.
    if (cancelado)
        return false;
    if (resultado == 1) {
        *convertido = saida;
        return true;
    }
    // Reached when converter gave 0 without setting `cancelado`, for instance for a header that
    // fails its check or a record cut short.
    return recusar(6308, fw::MB_ICONASTERISK);
}
