/*
 * Writes a regression model into a sibling product's fixed-offset binary file. The two public
 * functions differ only in the layout table they pass to one shared routine, which fills a zeroed
 * header, then one record per data row and per projection row, and hands all three to
 * GravarArquivo. The password is asked for first, so a cancelled dialog stops the export before
 * anything is built. Residuals are worked out model by model before the data records, which pick
 * them up by row. Failures are reported through the data object's Erro.
 */
#include "ExportarIrmaos.h"

#include "ArquivosIrmaos.h"

#include "framework/Windows1252.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/InputSenha.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

using namespace irmaos;

namespace {

QString q(const std::wstring& w)
{
    return QString::fromStdWString(w);
}

// A cell outside the matrix reads as 0, so an index of -1 or a table smaller than the layout's
// leaves a zero in the file instead of reading past the matrix.
double em(const Eigen::MatrixXd& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : 0.0;
}

int emI(const Eigen::MatrixXi& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : 0;
}

// The password a protected model's file carries: asked of the user (the model keeps only its
// hash). False when cancelled or longer than the file's field (12 bytes).
bool senhaDoModelo(CModelo& m, int limite, QByteArray& senha, CErroArquivoModelo& erro)
{
    // An unprotected model asks nothing and leaves the password empty.
    if (!m.Protegido)
        return true;
    CInputSenha dlg(&m, QApplication::activeWindow());
    if (dlg.DoModal() != 1) {
        erro.Cancelado = true;
        return false;
    }
    // The length is checked after conversion, when each character takes one byte: twelve accented
    // letters fit here, though they would take 24 bytes in UTF-8.
    senha = fw::toWindows1252(dlg.m_strSenha);
    if (senha.size() > limite) {
        erro.Texto = L"A senha tem mais de 12 caracteres e não cabe no arquivo.";
        return false;
    }
    return true;
}

// The value is held as a double and narrowed to the field's own width, because neighbouring fields
// touch: the I16 257 at 1092 fills bytes 1092 and 1093 with 1, and the Byte entry at 1094 follows
// directly.
void porFixo(QByteArray& h, const Fixo& f)
{
    switch (f.tipo) {
    case Fixo::Byte: PorByte(h, f.offset, static_cast<unsigned char>(f.valor)); break;
    case Fixo::I16: PorI16(h, f.offset, static_cast<std::int16_t>(f.valor)); break;
    case Fixo::I32: PorI32(h, f.offset, static_cast<std::int32_t>(f.valor)); break;
    case Fixo::F64: PorF64(h, f.offset, f.valor); break;
    }
}

QString u8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Returns false with the reason in d.Erro, or with Cancelado set when the user backed out. The
// data object is not const here: its matrices are rebuilt for each model while the residuals are
// computed.
bool exportar(const Layout& L, CModelo& m, CDadosModelo& d, const QString& path, const std::vector<int>& mapa)
{
    d.Erro = {};
    QByteArray senha;
    if (!senhaDoModelo(m, L.senha.limite, senha, d.Erro))
        return false;

    const CModeloResultados& r = m.Resultados;
    const CModeloVariaveis& v = m.Variaveis;
    const bool melkon = L.formato == Formato::Melkon;
    // Starting from zeros ends the short texts and gives a defined value to every field that is
    // skipped below.
    QByteArray h(L.cabecalho, '\0');

    // Constant fields.
    PorTexto(h, assinatura::kTag, u8(L.tag));
    PorTexto(h, L.campoEdicao, u8(L.edicao));
    PorTexto(h, L.campoTitulo, u8(L.titulo));
    PorTexto(h, assinatura::kCodigo, u8(L.codigo));
    for (const Fixo& f : kFixosComuns)
        porFixo(h, f);
    // In Melkon these six int32 run from 27880 to 27904, exactly where the dependent's link
    // begins, so the array's length is part of the format.
    for (int k = 0; k < int(std::size(kGrupo1)); ++k)
        PorI32(h, Layout::Inteiro(L.grupo1, k), kGrupo1[k]);
    for (int k = 0; k < int(std::size(kGrupo2)); ++k)
        PorI32(h, Layout::Inteiro(L.grupo2, k), kGrupo2[k]);
    for (const Fixo& f : L.fixos)
        porFixo(h, f);

    // Identification and protection.
    const CModeloInfo& id = m.Identificacao;
    PorTexto(h, L.nome, q(id.Nome));
    PorTexto(h, L.autor, q(id.Autor));
    PorTexto(h, L.descricao, q(id.Descricao));
    PorTexto(h, L.data, q(id.DataCriacao));
    // Melkon counts typologies from 0: its files convert back with 1 added, so the export takes
    // it off, or a model would come back from its own file one typology on. Nothing here reads a
    // Tordivex file, and it takes the value as it is.
    PorI32(h, L.tipologia, melkon ? id.Tipologia - 1 : id.Tipologia);
    // The raw copy relies on senhaDoModelo having limited the length to the field; a longer
    // password would run into the protection fields after it.
    if (m.Protegido) {
        std::memcpy(h.data() + L.senha.offset, senha.constData(), size_t(senha.size()));
        PorByte(h, L.protegido, 1);
        PorI32(h, L.tipoSenha, m.TipoSenha);
    }

    // Counts.
    const int nvNum = std::min(r.NvNum, L.variaveis);
    const bool calc = r.Calculado != 0;
    // Models lie along a row of 100 cells, so a model index of 100 would land on the next row's
    // first cell.
    const int M = std::min(r.Ne, L.modelos);
    // The table holds a cell per listed model; a larger selection (a model that is not calculated)
    // takes the last.
    const int S = std::clamp(r.NeSelec, 0, L.modelos - 1);
    PorI32(h, L.calculado, r.Calculado);
    PorI32(h, L.ne, r.Ne);
    PorI32(h, L.neSelec, r.NeSelec);
    PorI32(h, L.nvNum, r.NvNum);
    PorI32(h, L.nd, int(d.Linhas.size()));
    PorI32(h, L.ndConsid, r.NdConsid);
    PorI32(h, L.nProj, int(d.LinhasProjecao.size()));
    PorI32(h, L.validacao, r.NdValid);
    // The file numbers only numeric variables, so the model's own index, which counts text
    // variables too, has to be converted.
    PorI32(h, L.dependente, m.VarToNumericIndex(r.VarDep));

    // The Durbin-Watson cell, read only inside the model's matrix.
    const int metodo = r.Metodo;
    // The statistic sits in the row of the last numeric variable. In Melkon, with 5 numeric
    // variables and model 2 selected: 111504 + 8 x (100 x 4 + 2) = 114720.
    const int celulaDW = L.CelulaReal(L.dw, std::max(0, r.NvNum - 1), S);
    if (metodo >= 0 && metodo <= kMetodoMaximo) {
        PorI32(h, L.metodo, metodo);
        const bool existe = metodo < r.DW.rows() && r.NeSelec >= 0 && r.NeSelec < r.DW.cols();
        PorF64(h, celulaDW, existe ? r.DW(metodo, r.NeSelec) : -1.0);
    } else {
        PorI32(h, L.metodo, -1);
        PorF64(h, celulaDW, -1.0);
    }

    if (r.VarDep >= 0 && r.VarDep < v.VarVinculada.size()) {
        const int vinc = v.VarVinculada[r.VarDep];
        if (vinc >= 0)
            PorI32(h, L.vinculada, m.VarToNumericIndex(vinc));
        PorByte(h, L.unitario, r.VarDep < v.Unitario.size() && v.Unitario[r.VarDep] != 0 ? 1 : 0);
    }

    const COpcoesCalculoRL& o = m.OpcoesRL;
    PorI32(h, L.opcoes + opcoes::Metodo, o.Metodo);
    PorI32(h, L.opcoes + opcoes::Reserva2, o.Reserva2);
    PorByte(h, L.opcoes + opcoes::Reserva1, o.Reserva1 ? 1 : 0);
    PorByte(h, L.opcoes + opcoes::Reserva3, 0);
    PorByte(h, L.opcoes + opcoes::SeleMod, o.SeleMod ? 1 : 0);
    for (int k = 0; k < opcoes::kTransformacoes; ++k)
        PorByte(h, L.opcoes + opcoes::Transformacoes + k, o.Transformacoes[k] ? 1 : 0);
    PorByte(h, L.opcoes + opcoes::MQ_MV, o.MQ_MV ? 1 : 0);

    // Residuals of every listed model over the considered rows.
    int considerados = 0;
    for (const auto& l : d.Linhas)
        if (!l->Excluida)
            ++considerados;
    // One row per non-excluded data row, in the order of d.Linhas; the record loop below counts
    // the same way to find its row again.
    Eigen::MatrixXd R = Eigen::MatrixXd::Zero(considerados, calc ? M : 0);
    if (calc) {
        for (int k = 0; k < M; ++k) {
            for (int j = 0; j < kNormalidade; ++j)
                PorI32(h, L.CelulaInteira(L.distribuicao, j, k), int(em(r.Normalidade, j, k)));
            PorI32(h, Layout::Inteiro(L.outliers, k), k < r.Outliers.size() ? r.Outliers[k] : 0);
            PorF64(h, Layout::Real(L.correlReg, k), em(r.CorrelacaoReg, k, 0));
            PorF64(h, Layout::Real(L.correlEst, k), em(r.CorrelacaoEst, k, 0));
            PorF64(h, Layout::Real(L.dpReg, k), em(r.DesvioPadraoReg, k, 0));
            PorF64(h, Layout::Real(L.dpEst, k), em(r.DesvioPadraoEst, k, 0));
            PorF64(h, Layout::Real(L.f, k), em(r.FCalculado, k, 0));
            PorF64(h, Layout::Real(L.sigModelo, k), em(r.SignificanciaModelo, k, 0));
            // Rebuilds XTransf and YTransf for model k. When that fails, or the sizes disagree
            // below, the model's residual column stays at zero.
            if (!d.MontarMatrizModelo(k))
                continue;
            const Eigen::VectorXd b = m.ObterCoeficientes(k);
            const double b0 = m.GetModelResult(k);
            if (d.XTransf.cols() != b.size() || d.YTransf.cols() < 1)
                continue;
            // Observed minus fitted, in the transformed scale: with y = 10, a product of 7 and a
            // constant of 2, the residual is 1.
            const Eigen::VectorXd res =
                d.YTransf.col(0) - (d.XTransf * b + Eigen::VectorXd::Constant(d.XTransf.rows(), b0));
            const Eigen::Index n = std::min<Eigen::Index>(res.size(), R.rows());
            R.col(k).head(n) = res.head(n);
        }
        // The views show the selected model again.
        d.MontarMatrizModelo(-1);
    }

    // Variables: each numeric variable takes the next slot.
    int n = 0;
    // Text variables (Tipo 2) take no slot, so n falls behind i: numeric, text, numeric fill slots
    // 0 and 1. Disabled variables still take one, with their per-model cells left at zero.
    for (int i = 0; i < r.Nv && n < nvNum; ++i) {
        if (v.Tipo[i] == 2)
            continue;
        PorTexto(h, Layout::Repetido(L.nomeVar, n), q(v.Nome[size_t(i)]));
        PorTexto(h, Layout::Repetido(L.descricaoVar, n), q(v.Descricao[size_t(i)]));
        PorI32(h, Layout::Inteiro(L.crescimento, n), v.Crescimento[i]);
        PorI32(h, Layout::Inteiro(L.classificacao, n), ClassificacaoParaIrmao(v.Classificacao[i]));
        PorI32(h, Layout::Inteiro(L.decimais, n), v.Decimais[i]);
        PorI32(h, Layout::Inteiro(L.continua, n), v.Continua[i]);
        PorI32(h, Layout::Inteiro(L.habilitada, n), v.Habilitada[i]);
        PorI32(h, Layout::Inteiro(L.constanteA, n), kConstanteVariavel);
        PorI32(h, Layout::Inteiro(L.constanteB, n), kConstanteVariavel);
        if (calc && v.Habilitada[i] != 0) {
            const int e = m.VarToEnabledIndex(i);
            const bool dep = i == r.VarDep;
            // Codes by enabled position; coefficients, t and significance by independent position,
            // the dependent's slot carrying the intercept.
            const int k = dep ? r.NvConsid - 1 : m.VarToIndependentIndex(i);
            // With NvConsid = 4, the independents read rows 0 to 2 and the dependent reads row 3.
            for (int c = 0; c < M; ++c) {
                PorI32(h, L.CelulaInteira(L.transformacao, n, c), emI(r.Transformacoes, e, c));
                PorF64(h, L.CelulaReal(L.t, n, c), em(r.t, k, c));
                PorF64(h, L.CelulaReal(L.coef, n, c), em(r.b, k, c));
                PorF64(h, L.CelulaReal(L.sig, n, c), em(r.stdt, k, c));
                PorF64(h, L.CelulaReal(L.elasticidade, n, c), dep ? 0.0 : 100.0 * em(r.crescEst, k, c));
            }
        }
        ++n;
    }

    // An unmapped field (-1) or an ordinal past the row's texts gives an empty text.
    auto texto = [](const TextList& textos, int entrada) {
        return entrada >= 0 && size_t(entrada) < textos.size() ? q(textos[size_t(entrada)]) : QString();
    };
    auto entrada = [&](int k) { return size_t(k) < mapa.size() ? mapa[size_t(k)] : -1; };

    Registros dados;
    dados.reserve(d.Linhas.size());
    int c = 0;
    for (const auto& l : d.Linhas) {
        QByteArray rec(L.registro, '\0');
        for (int k = 0; k < L.textos; ++k)
            PorTexto(rec, L.rTexto[k], texto(l->Textos, entrada(k)));
        PorByte(rec, L.rExcluida, l->Excluida ? 1 : 0);
        PorI32(rec, L.rTipo, l->Tipo);
        for (int s = 0; s < nvNum; ++s) {
            PorF64(rec, Layout::Real(L.rValores, s), s < l->Valores.size() ? l->Valores[s] : 0.0);
            PorI32(rec, Layout::Inteiro(L.rCorA, s), kCorA);
            PorI32(rec, Layout::Inteiro(L.rCorB, s), kCorB);
        }
        // An excluded row has no row in R, so its residuals stay zero.
        if (calc && !l->Excluida) {
            for (int k = 0; k < M && c < R.rows(); ++k)
                PorF64(rec, Layout::Real(L.rResiduo, k), R(c, k));
        }
        // Advances only after the residuals are written, since c is the current row's index in R:
        // for rows kept, excluded, kept, the third record reads row 1.
        if (!l->Excluida)
            ++c;
        dados.push_back(std::move(rec));
    }
    // Tordivex replaces the count written earlier with the rows just counted; Melkon keeps the
    // model's own NdConsid.
    if (!melkon)
        PorI32(h, L.ndConsid, c);

    Registros projecao;
    projecao.reserve(d.LinhasProjecao.size());
    for (const auto& p : d.LinhasProjecao) {
        QByteArray rec(L.registroProj, '\0');
        for (int k = 0; k < kTextosProjecao; ++k)
            PorTexto(rec, L.pTexto[k], texto(p->Textos, entrada(k)));
        // The three slots after the variables hold 0 but still get their colours. A full Melkon
        // record has 40 + 3 = 43 doubles, ending at byte 344, where its first text starts.
        for (int s = 0; s < nvNum + kSlotsExtraProjecao; ++s) {
            PorF64(rec, Layout::Real(L.pValores, s), s < nvNum && s < p->Valores.size() ? p->Valores[s] : 0.0);
            PorI32(rec, Layout::Inteiro(L.pCorA, s), kCorA);
            PorI32(rec, Layout::Inteiro(L.pCorB, s), kCorB);
        }
        projecao.push_back(std::move(rec));
    }
    QString motivo;
    if (GravarArquivo(L, path, h, dados, projecao, &motivo))
        return true;
    d.Erro.Texto = motivo.toStdWString();
    // "Cancelar": the file was left as it was, which needs no word.
    d.Erro.Cancelado = motivo.isEmpty();
    return false;
}

}  // namespace

// Melkon's layout has room for 40 numeric variables, and its typology is written one lower than
// the model's.
bool ExportarModeloMelkon(CModelo& modelo, CDadosModelo& dados, const QString& path,
                          const std::vector<int>& mapeamento)
{
    return exportar(LayoutDe(Formato::Melkon), modelo, dados, path, mapeamento);
}

// Tordivex's layout has room for 60 numeric variables, and its typology is written unchanged.
bool ExportarModeloTordivex(CModelo& modelo, CDadosModelo& dados, const QString& path,
                            const std::vector<int>& mapeamento)
{
    return exportar(LayoutDe(Formato::Tordivex), modelo, dados, path, mapeamento);
}
