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

double em(const Eigen::MatrixXd& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : 0.0;
}

int emI(const Eigen::MatrixXi& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : 0;
}

// The password a protected model's file carries: asked of the user (the model keeps only its
// hash). False when cancelled or longer than the file's 12 bytes.
bool senhaDoModelo(CModelo& m, QByteArray& senha, CErroArquivoModelo& erro)
{
    if (!m.Protegido)
        return true;
    CInputSenha dlg(&m, QApplication::activeWindow());
    if (dlg.DoModal() != 1) {
        erro.Cancelado = true;
        return false;
    }
    senha = fw::toWindows1252(dlg.m_strSenha);
    if (senha.size() > 12) {
        erro.Texto = L"A senha tem mais de 12 caracteres e não cabe no arquivo.";
        return false;
    }
    return true;
}

bool exportar(const Layout& L, CModelo& m, CDadosModelo& d, const QString& path, const std::vector<int>& mapa)
{
    d.Erro = {};
    QByteArray senha;
    if (!senhaDoModelo(m, senha, d.Erro))
        return false;

    const CModeloResultados& r = m.Resultados;
    const CModeloVariaveis& v = m.Variaveis;
    const bool melkon = L.formato == Formato::Melkon;
    QByteArray h(L.cabecalho, '\0');

    // Constant fields.
    if (melkon) {
        PorTexto(h, 0, 12, QStringLiteral("Melkon 1.92"));
        PorTexto(h, L.edicao, 100, QStringLiteral("Melkon Windows 1.92"));
        PorTexto(h, L.titulo, 100, QStringLiteral("Regressão Linear e Redes Neurais"));
    } else {
        PorTexto(h, 0, 12, QStringLiteral("Tordivex 155"));
        PorTexto(h, L.edicao, 100, QStringLiteral("Tordivex Windows 1.60"));
        PorTexto(h, L.titulo, 100, QStringLiteral("Quinderasto"));
    }
    PorTexto(h, 12, 5, QStringLiteral("09664"));
    PorI32(h, 1068, 1700);
    PorI32(h, 1072, 1440);
    PorI32(h, 1076, 1700);
    PorI32(h, 1080, 1440);
    PorI16(h, 1092, 257);
    PorByte(h, 1094, 0);
    for (int k = 0; k < 6; ++k)
        PorI32(h, L.grupo1 + 4 * k, k == 0 ? 2552 : (k == 1 || k == 5) ? 1985 : 1134);
    for (int k = 0; k < 5; ++k)
        PorI32(h, L.grupo2 + 4 * k, k == 0 ? 2552 : k == 1 ? 1985 : 1134);
    if (melkon) {
        PorI32(h, 275088, 0);
        PorI32(h, 275104, 2);
        PorI32(h, 275112, 300);
        PorI32(h, 275120, 1);
        PorF64(h, 275128, 0.001);
        PorF64(h, 275144, 0.01);
    } else {
        PorI32(h, 408728, 500);
        PorI32(h, 408732, 1);
        PorI16(h, 408736, 257);
        PorF64(h, 409256, 0.5);
        PorF64(h, 409264, 0.0001);
        PorF64(h, 410288, -1.0);
        PorF64(h, 410296, 1.0);
        PorI32(h, 410416, 30);
        PorF64(h, 410424, -1.0);
    }

    // Identification and protection.
    const CModeloInfo& id = m.Identificacao;
    PorTexto(h, L.nome, 80, q(id.Nome));
    PorTexto(h, L.autor, 50, q(id.Autor));
    PorTexto(h, L.descricao, 200, q(id.Descricao));
    PorTexto(h, L.data, 11, q(id.DataCriacao));
    // The siblings count typologies from 0; the conversion adds the 1 back.
    PorI32(h, L.tipologia, id.Tipologia - 1);
    if (m.Protegido) {
        std::memcpy(h.data() + L.senha, senha.constData(), size_t(senha.size()));
        PorByte(h, L.protegido, 1);
        PorI32(h, L.tipoSenha, m.TipoSenha);
    }

    // Counts.
    const int nvNum = std::min(r.NvNum, L.variaveis);
    const bool calc = r.Calculado != 0;
    const int M = std::min(r.Ne, L.modelos);
    // The table holds 100 cells; a larger selection (a model that is not calculated) takes the last.
    const int S = std::clamp(r.NeSelec, 0, L.modelos - 1);
    PorI32(h, L.calculado, r.Calculado);
    PorI32(h, L.ne, r.Ne);
    PorI32(h, L.neSelec, r.NeSelec);
    PorI32(h, L.nvNum, r.NvNum);
    PorI32(h, L.nd, int(d.Linhas.size()));
    PorI32(h, L.ndConsid, r.NdConsid);
    PorI32(h, L.nProj, int(d.LinhasProjecao.size()));
    PorI32(h, L.validacao, r.NdValid);
    PorI32(h, L.dependente, m.VarToNumericIndex(r.VarDep));

    // The Durbin-Watson cell, read only inside the model's matrix.
    const int metodo = r.Metodo;
    const int linhaDW = std::max(0, r.NvNum - 1);
    if (metodo >= 0 && metodo <= 40) {
        PorI32(h, L.metodo, metodo);
        const bool existe = metodo < r.DW.rows() && r.NeSelec >= 0 && r.NeSelec < r.DW.cols();
        PorF64(h, L.dw + 800 * linhaDW + 8 * S, existe ? r.DW(metodo, r.NeSelec) : -1.0);
    } else {
        PorI32(h, L.metodo, -1);
        PorF64(h, L.dw + 800 * linhaDW + 8 * S, -1.0);
    }

    if (r.VarDep >= 0 && r.VarDep < v.VarVinculada.size()) {
        const int vinc = v.VarVinculada[r.VarDep];
        if (vinc >= 0)
            PorI32(h, L.vinculada, m.VarToNumericIndex(vinc));
        PorByte(h, L.unitario, r.VarDep < v.Unitario.size() && v.Unitario[r.VarDep] != 0 ? 1 : 0);
    }

    const COpcoesCalculoRL& o = m.OpcoesRL;
    PorI32(h, L.opcoes, o.Metodo);
    PorI32(h, L.opcoes + 4, o.Reserva2);
    PorByte(h, L.opcoes + 9, o.Reserva1 ? 1 : 0);
    PorByte(h, L.opcoes + 10, 0);
    PorByte(h, L.opcoes + 11, o.SeleMod ? 1 : 0);
    for (int k = 0; k < 10; ++k)
        PorByte(h, L.opcoes + 12 + k, o.Transformacoes[k] ? 1 : 0);
    PorByte(h, L.opcoes + 22, o.MQ_MV ? 1 : 0);

    // Residuals of every listed model over the considered rows.
    int considerados = 0;
    for (const CLinhaDados* l : d.Linhas)
        if (!l->Excluida)
            ++considerados;
    Eigen::MatrixXd R = Eigen::MatrixXd::Zero(considerados, calc ? M : 0);
    if (calc) {
        for (int k = 0; k < M; ++k) {
            for (int j = 0; j < 3; ++j)
                PorI32(h, L.distribuicao + 400 * j + 4 * k, int(em(r.Normalidade, j, k)));
            PorI32(h, L.outliers + 4 * k, k < r.Outliers.size() ? r.Outliers[k] : 0);
            PorF64(h, L.correlReg + 8 * k, em(r.CorrelacaoReg, k, 0));
            PorF64(h, L.correlEst + 8 * k, em(r.CorrelacaoEst, k, 0));
            PorF64(h, L.dpReg + 8 * k, em(r.DesvioPadraoReg, k, 0));
            PorF64(h, L.dpEst + 8 * k, em(r.DesvioPadraoEst, k, 0));
            PorF64(h, L.f + 8 * k, em(r.FCalculado, k, 0));
            PorF64(h, L.sigModelo + 8 * k, em(r.SignificanciaModelo, k, 0));
            if (!d.MontarMatrizModelo(k))
                continue;
            const Eigen::VectorXd b = m.ObterCoeficientes(k);
            const double b0 = m.GetModelResult(k);
            if (d.XTransf.cols() != b.size() || d.YTransf.cols() < 1)
                continue;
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
    for (int i = 0; i < r.Nv && n < nvNum; ++i) {
        if (v.Tipo[i] == 2)
            continue;
        PorTexto(h, L.nomeVar + 31 * n, 30, q(v.Nome[size_t(i)]));
        PorTexto(h, L.descricaoVar + 601 * n, 600, q(v.Descricao[size_t(i)]));
        PorI32(h, L.crescimento + 4 * n, v.Crescimento[i]);
        PorI32(h, L.classificacao + 4 * n, ClassificacaoParaIrmao(v.Classificacao[i]));
        PorI32(h, L.decimais + 4 * n, v.Decimais[i]);
        if (L.continua >= 0)
            PorI32(h, L.continua + 4 * n, v.Continua[i]);
        PorI32(h, L.habilitada + 4 * n, v.Habilitada[i]);
        PorI32(h, L.const1134a + 4 * n, 1134);
        PorI32(h, L.const1134b + 4 * n, 1134);
        if (calc && v.Habilitada[i] != 0) {
            const int e = m.VarToEnabledIndex(i);
            const bool dep = i == r.VarDep;
            // Codes by enabled position; coefficients, t and significance by independent position,
            // the dependent's slot carrying the intercept.
            const int k = dep ? r.NvConsid - 1 : m.VarToIndependentIndex(i);
            for (int c = 0; c < M; ++c) {
                PorI32(h, L.transformacao + 400 * n + 4 * c, emI(r.Transformacoes, e, c));
                PorF64(h, L.t + 800 * n + 8 * c, em(r.t, k, c));
                PorF64(h, L.coef + 800 * n + 8 * c, em(r.b, k, c));
                PorF64(h, L.sig + 800 * n + 8 * c, em(r.stdt, k, c));
                PorF64(h, L.elasticidade + 800 * n + 8 * c, dep ? 0.0 : 100.0 * em(r.crescEst, k, c));
            }
        }
        ++n;
    }

    auto texto = [](const TextList& textos, int entrada) {
        return entrada >= 0 && size_t(entrada) < textos.size() ? q(textos[size_t(entrada)]) : QString();
    };
    auto entrada = [&](int k) { return size_t(k) < mapa.size() ? mapa[size_t(k)] : -1; };

    Registros dados;
    dados.reserve(d.Linhas.size());
    int c = 0;
    for (const CLinhaDados* l : d.Linhas) {
        QByteArray rec(L.registro, '\0');
        for (int k = 0; k < 5; ++k)
            PorTexto(rec, L.rTexto[k].offset, L.rTexto[k].limite, texto(l->Textos, entrada(k)));
        PorByte(rec, L.rExcluida, l->Excluida ? 1 : 0);
        PorI32(rec, L.rTipo, l->Tipo);
        for (int s = 0; s < nvNum; ++s) {
            PorF64(rec, L.rValores + 8 * s, s < l->Valores.size() ? l->Valores[s] : 0.0);
            PorI32(rec, L.rCorA + 4 * s, kCorA);
            PorI32(rec, L.rCorB + 4 * s, kCorB);
        }
        if (calc && !l->Excluida) {
            for (int k = 0; k < M && c < R.rows(); ++k)
                PorF64(rec, L.rResiduo + 8 * k, R(c, k));
        }
        if (!l->Excluida)
            ++c;
        dados.push_back(std::move(rec));
    }
    if (!melkon)
        PorI32(h, L.ndConsid, c);

    Registros projecao;
    projecao.reserve(d.LinhasProjecao.size());
    for (const CLinhaProjecao* p : d.LinhasProjecao) {
        QByteArray rec(L.registroProj, '\0');
        for (int k = 0; k < 3; ++k)
            PorTexto(rec, L.pTexto[k].offset, L.pTexto[k].limite, texto(p->Textos, entrada(k)));
        for (int s = 0; s < nvNum + 3; ++s) {
            PorF64(rec, 8 * s, s < nvNum && s < p->Valores.size() ? p->Valores[s] : 0.0);
            PorI32(rec, L.pCorA + 4 * s, kCorA);
            PorI32(rec, L.pCorB + 4 * s, kCorB);
        }
        projecao.push_back(std::move(rec));
    }
    QString motivo;
    if (GravarArquivo(L, path, h, dados, projecao, &motivo))
        return true;
    d.Erro.Texto = motivo.toStdWString();
    return false;
}

}  // namespace

bool ExportarModeloMelkon(CModelo& modelo, CDadosModelo& dados, const QString& path,
                          const std::vector<int>& mapeamento)
{
    return exportar(LayoutDe(Formato::Melkon), modelo, dados, path, mapeamento);
}

bool ExportarModeloTordivex(CModelo& modelo, CDadosModelo& dados, const QString& path,
                            const std::vector<int>& mapeamento)
{
    return exportar(LayoutDe(Formato::Tordivex), modelo, dados, path, mapeamento);
}
