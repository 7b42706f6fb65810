// The found-models window after a search of awkward samples through "Calcular": a coordinate in
// metres that barely varies beside its mean, columns a million times larger or smaller than
// others, a column that nearly is the sum of two others and a nearly constant one. For the first,
// a middle and the last model found, every figure the window shows in the regression's scale
// equals a fit by an SVD of the centred, scaled design in long double.

#include "ProgramFixture.h"

#include "model/analysis/FitRLDlg.h"
#include "model/analysis/Resultados.h"
#include "widgets/MarkupLabel.h"

#include "support/ReferenciaSvd.h"

#include <QTreeWidget>

#include <cmath>

namespace {

using svdref::MatrizL;
using svdref::VetorL;

// The number a window's text shows, and half a unit of its last digit.
std::pair<double, double> lido(QString texto)
{
    texto = texto.trimmed();
    int expoente = 0;
    if (const int e = int(texto.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive)); e >= 0) {
        expoente = texto.mid(e + 1).toInt();
        texto = texto.left(e);
    }
    texto.remove(QLatin1Char('.'));
    const int virgula = int(texto.indexOf(QLatin1Char(',')));
    const int casas = virgula < 0 ? 0 : int(texto.size()) - virgula - 1;
    bool ok = false;
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return {std::nan(""), 0};
    return {v * std::pow(10.0, expoente), 0.5 * std::pow(10.0, expoente - casas)};
}

// The text shows `valor` to its last digit.
::testing::AssertionResult mostra(const QString& texto, long double valor)
{
    const auto [v, meia] = lido(texto);
    const double folga = meia * 1.0001 + 1e-12 * std::fabs(double(valor));
    if (std::fabs(v - double(valor)) <= folga)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << texto.toStdString() << "\" for " << double(valor);
}

// A small generator of its own: the samples are the same on every machine.
struct Sorteio {
    std::uint64_t semente = 12345;
    double operator()()
    {
        semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(semente >> 11) / double(1ULL << 53);
    }
};

class ModelosDificeis : public programtest::ProgramFixture {
protected:
    // `dados` holds the independents, then the price. Searches it through "Calcular" with x and
    // x² as the transformations, and checks the found-models window.
    void conferir(const Eigen::MatrixXd& dados)
    {
        const int n = int(dados.rows()), k = int(dados.cols()) - 1;
        std::vector<std::wstring> nomes;
        for (int j = 0; j < k; ++j)
            nomes.push_back(L"X" + std::to_wstring(j + 1));
        nomes.push_back(L"Preço");

        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        m.Inicializar(k + 1, k + 1, n, 1, 50);
        CModeloVariaveis& v = m.Variaveis;
        v.Nome = nomes;
        for (int j = 0; j <= k; ++j) {
            v.Tipo[j] = 1;
            v.Classificacao[j] = j == k ? 7 : 1;
            v.Decimais[j] = 2;
        }
        m.Resultados.VarDep = k;
        m.Identificacao.Nome = L"Difíceis";
        m.OpcoesRL.Metodo = 1;
        m.OpcoesRL.SeleMod = false;
        m.OpcoesRL.neModelos = 50;
        // x and x² only: every model is checked here with transformations of its own.
        for (bool& t : m.OpcoesRL.Transformacoes)
            t = false;
        m.OpcoesRL.Transformacoes[0] = m.OpcoesRL.Transformacoes[1] = m.OpcoesRL.Transformacoes[4] = true;
        d.Modelo = &m;
        d.Inicializar(&m, true, true);
        for (int r = 0; r < n; ++r)
            d.Linhas[size_t(r)]->Valores = dados.row(r).transpose();
        d.LinhasProjecao[0]->Valores.head(k) = dados.row(0).head(k).transpose();
        CVantroDoc* doc = openSaved(d);
        ASSERT_NE(doc, nullptr);

        int verificados = 0;
        onDialog = [&](QDialog* dlg) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(dlg)) {
                fit->OnOK();
                EXPECT_FALSE(fit->isVisible()) << fit->Aviso()->GetMarkupText().toStdString();
                return;
            }
            auto* janela = qobject_cast<CResultados*>(dlg);
            if (!janela)
                return;
            const CModeloResultados& res = doc->m_Modelo.Resultados;
            ASSERT_GT(res.Ne, 2);
            for (const int a : {0, res.Ne / 2, res.Ne - 1}) {
                SCOPED_TRACE(a);
                janela->MostrarModelo(a);
                MatrizL X(n, k);
                VetorL y(n);
                for (int j = 0; j <= k; ++j) {
                    const int codigo = res.Transformacoes(j, a);
                    ASSERT_TRUE(codigo == 1 || codigo == 4) << j << " " << codigo;
                    for (int r = 0; r < n; ++r) {
                        const long double x = dados(r, j);
                        (j == k ? y(r) : X(r, j)) = codigo == 4 ? x * x : x;
                    }
                }
                const svdref::Ajuste aj(X, y);
                const long double r2 = 1 - aj.sse / aj.sst;
                const VetorL t = aj.T();
                const QStringList determinacao = janela->Texto(6208).split(QLatin1Char('/'));
                ASSERT_EQ(determinacao.size(), 2) << janela->Texto(6208).toStdString();
                EXPECT_TRUE(mostra(determinacao[0].section(QLatin1Char('-'), 1), r2));
                const QStringList f = janela->Texto(6225).split(QLatin1Char('\n'));
                EXPECT_TRUE(mostra(f.value(0), aj.F()));
                const QStringList dp = janela->Texto(6210).split(QLatin1Char('\n'));
                EXPECT_TRUE(mostra(dp.value(0), aj.S()));
                if (res.Transformacoes(k, a) == 1) {
                    EXPECT_TRUE(mostra(determinacao[1], r2));
                    EXPECT_TRUE(mostra(dp.value(1), aj.S()));
                }
                QTreeWidget* coef = janela->Coeficientes();
                ASSERT_EQ(coef->topLevelItemCount(), k + 1);
                for (int j = 0; j <= k; ++j)
                    EXPECT_TRUE(mostra(coef->topLevelItem(j)->text(3), t(j))) << j;
                ++verificados;
            }
        };
        click(34209);
        onDialog = nullptr;
        EXPECT_EQ(verificados, 3);
        doc->OnCloseDocument();
        settle();

    }
};

} // namespace

// A coordinate in metres, columns a million times larger or smaller than others, a column nearly
// the sum of two others and a nearly constant one.
TEST_F(ModelosDificeis, ScalesAndANearSumOfSevenColumns)
{
    const int n = 40, k = 7;
    Sorteio sorteio;
    Eigen::MatrixXd dados(n, k + 1);
    for (int r = 0; r < n; ++r) {
        const double b = 1 + sorteio(), c = 1 + sorteio();
        dados(r, 0) = 7.4e6 + 2000 * sorteio();          // northing in metres
        dados(r, 1) = b;
        dados(r, 2) = c;
        dados(r, 3) = b + c + 1e-6 * (sorteio() - 0.5);   // nearly the sum of the two before
        dados(r, 4) = 1e-4 * (1 + sorteio());             // tiny
        dados(r, 5) = 1e5 * (1 + sorteio());              // huge
        dados(r, 6) = 100 + 1e-5 * sorteio();             // nearly constant
        dados(r, 7) = 1e5 + 30 * (dados(r, 0) - 7.4e6) + 4e4 * b - 2e4 * c + 1e8 * dados(r, 4) + 0.2 * dados(r, 5) +
                      2e4 * sorteio();
    }

    conferir(dados);
}

// Sixteen columns: ten independent ones and six each nearly a signed sum of three of them, the
// nearness from a millionth to a ten-billionth of their spread. The price follows the ten closely,
// so that the best models keep a near sum untransformed (condition near 5e7 after scaling).
TEST_F(ModelosDificeis, SixteenColumnsWithSixNearSums)
{
    const int n = 60, k = 16;
    Sorteio sorteio;
    Eigen::MatrixXd dados(n, k + 1);
    const double perto[] = {1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-8};
    for (int r = 0; r < n; ++r) {
        for (int j = 0; j < 10; ++j)
            dados(r, j) = 1 + sorteio();
        for (int s = 0; s < 6; ++s) {
            const int a = s, b = (s + 3) % 10, c = (s + 7) % 10;
            dados(r, 10 + s) = dados(r, a) + dados(r, b) - dados(r, c) + 3 + perto[s] * (sorteio() - 0.5);
        }
        double preco = 1e5 + 1e2 * sorteio();
        for (int j = 0; j < 10; ++j)
            preco += (j % 3 - 1) * 1e4 * dados(r, j);
        dados(r, k) = preco;
    }
    conferir(dados);
}
