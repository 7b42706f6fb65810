#pragma once
// The models of the report and exchange tests: a calculated model with a text variable, a
// disabled variable, left-out rows and an ln dependent (results from a least-squares fit made
// here), and the python helpers that read what the program wrote.

#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "support/Prazo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace reportstest {

inline SpreadsheetEnginePtr motor()
{
    static SpreadsheetLibrary lib;
    static const bool ok = lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName);
    EXPECT_TRUE(ok) << lib.Error();
    return lib.CreateEngine();
}

inline const double kArea[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
inline const double kQuartos[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
inline const double kPreco[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};

// Área (x^0,50), Quartos (x), Endereço (text), Idade (disabled), Preço (ln, the dependent); the
// first `excluidas` rows left out; one item to value. Calculated with one model unless told.
inline void montar(CModelo& m, CDadosModelo& d, bool calcular = true, int excluidas = 2)
{
    const int nd = 12;
    m.Inicializar(5, 4, nd, 1, 1);
    CModeloVariaveis& v = m.Variaveis;
    v.Nome = {L"Área", L"Quartos", L"Endereço", L"Idade", L"Preço"};
    v.Descricao = {L"Área privativa", L"", L"", L"Idade aparente", L"Preço total"};
    v.Tipo << 1, 1, 2, 1, 1;
    v.Classificacao << 1, 2, 8, 1, 7;
    v.Habilitada << 1, 1, 1, 0, 1;
    v.Crescimento << 1, 1, 0, -1, 0;
    v.Decimais << 2, 0, 0, 0, 2;
    v.Continua << 1, 0, 0, 1, 1;
    m.Resultados.VarDep = 4;
    m.Resultados.NvConsid = 3;
    m.Identificacao.Nome = L"Vendas";
    m.Identificacao.Autor = L"Avaliador";
    m.Identificacao.Descricao = L"Doze vendas de apartamentos";
    m.Identificacao.DataCriacao = L"01/02/2020";
    m.Identificacao.Tipologia = 3;
    m.Identificacao.AreaConcentracao = 99;  // not in the catalogue
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < nd; ++r) {
        d.Linhas[size_t(r)]->Valores << kArea[r], kQuartos[r], 5 + r, kPreco[r];
        d.Linhas[size_t(r)]->Textos[0] = L"Rua " + std::to_wstring(r + 1);
    }
    d.LinhasProjecao[0]->Valores.head(4) << 1000, 3, 10, 0;
    d.LinhasProjecao[0]->Textos[0] = L"Rua Nova";
    for (int r = 0; r < excluidas; ++r)
        d.ExcluirLinha(r);
    if (!calcular)
        return;

    CModeloResultados& res = m.Resultados;
    res.Calculado = 1;
    res.NeSelec = 0;
    // Codes and exponents by enabled position (Área, Quartos, Preço).
    res.Transformacoes(0, 0) = 0;
    res.grau(0, 0) = 0.5;
    res.Transformacoes(1, 0) = 1;
    res.Transformacoes(2, 0) = 3;
    res.grau(1, 0) = res.grau(2, 0) = 1.0;
    d.MontarMatrizModelo(0);
    const Eigen::Index n = d.XTransf.rows();
    Eigen::MatrixXd Z(n, 3);
    Z.col(0) = d.XTransf.col(0);
    Z.col(1) = d.XTransf.col(1);
    Z.col(2).setOnes();
    const Eigen::VectorXd y = d.YTransf.col(0);
    const Eigen::VectorXd b = Z.colPivHouseholderQr().solve(y);
    const Eigen::VectorXd e = y - Z * b;
    const double sqr = e.squaredNorm();
    const double sqt = (y.array() - y.mean()).square().sum();
    for (int k = 0; k < 3; ++k)
        res.b(k, 0) = b(k);
    res.t.col(0).head(3) << 4.0, 1.5, 3.0;
    // 100 minus each coefficient's significance: 2 %, 15 % and 5 %.
    res.stdt.col(0).head(3) << 98.0, 85.0, 95.0;
    res.crescEst.col(0).head(3) << 0.4, 0.1, 0.0;
    res.SQResiduos(0, 0) = sqr;
    res.SQTotal(0, 0) = sqt;
    res.FCalculado(0, 0) = ((sqt - sqr) / 2) / (sqr / double(n - 3));
    res.SignificanciaModelo(0, 0) = 0.995;
    res.CorrelacaoReg(0, 0) = std::sqrt(1 - sqr / sqt);
    res.CorrelacaoEst(0, 0) = 0.97;
    res.DesvioPadraoReg(0, 0) = std::sqrt(sqr / double(n - 3));
    res.DesvioPadraoEst(0, 0) = 20.0;
    res.Normalidade.col(0) << 70, 90, 100;
    res.Outliers(0) = 1;
    d.MontarMatrizModelo(-1);
}

// Runs a python helper of this folder; its standard output, or fails the test.
inline QString python(const QStringList& args, int* codigo = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(quoraltest::limiteMs(15000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (codigo)
        *codigo = p.exitCode();
    else
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    if (codigo && *codigo != 0)
        ADD_FAILURE() << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString script(const char* nome)
{
    return QStringLiteral(QUORAL_REPORTS_TEST_DIR "/") + QLatin1String(nome);
}

// The fields of an exported sibling file, as the independent reader sees them.
inline QJsonObject lerIrmao(const QString& path, const char* formato)
{
    const QString saida = python({script("irmaos.py"), QStringLiteral("ler"), path, QLatin1String(formato)});
    return QJsonDocument::fromJson(saida.toUtf8()).object();
}

}  // namespace reportstest
