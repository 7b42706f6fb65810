#pragma once
// The statistical report of a model's selected linear regression: its figures, texts and charts,
// composed into a rich-text document, and the two commands of the model document that open the
// statistical report and the projection summary in a new report window.

#include <Eigen/Core>

#include <QString>

#include <array>
#include <utility>
#include <vector>

class CDadosModelo;
class CModelo;
class CPlotvia;
class CVantroDoc;
class QTextDocument;

namespace fw {
class Document;
}

namespace relatorio {

// A number by a printf format, with the display decimal mark; blank when it is not finite.
QString Numero(const char* formato, double valor);
QString Inteiro(const char* formato, int valor);

// A creation date "dd/mm/yyyy" in the long date format; any other text as it is stored.
QString DataPorExtenso(const QString& data);

// The grade of each of the six items of the grading table: " ", "I", "II" or "III".
std::array<QString, 6> Graus(const CModelo& modelo);

// The regression equation of the selected model, and its estimate functions (mode, median and
// mean) when the dependent is in logarithms. A figure that is not a number is left blank, and
// `emBranco` then gets the reason, as the report's tables give it (one per function; empty for a
// text with no blank).
QString Equacao(const CModelo& modelo, QString* emBranco = nullptr);
std::vector<QString> FuncoesEstimativa(const CModelo& modelo, std::vector<QString>* emBranco = nullptr);

// Composes the report (header, ten sections, grading table), without the chart pages.
void ComporRelatorio(QTextDocument& doc, CModelo& modelo, CDadosModelo& dados);

// What the charts show, one entry per considered row in row order.
struct DadosGraficos {
    std::vector<int> linhas;     // row number from 1, counting every row
    Eigen::VectorXd observado;   // the dependent as stored
    Eigen::VectorXd estimadoT;   // in the model's scale
    Eigen::VectorXd residuoT;    // in the model's scale
    Eigen::VectorXd estimado;    // back in the dependent's scale
    double desvio = 0;           // the regression's standard deviation
    QString motivo;              // why the standardised residuals have no value, empty when they have
};
DadosGraficos CalcularDadosGraficos(CModelo& modelo, CDadosModelo& dados);
// The adherence chart (observed against estimated) and the residual chart (standardised
// residuals against the estimates in the model's scale).
void DesenharAderencia(CPlotvia& grafico, const DadosGraficos& d);
void DesenharResiduos(CPlotvia& grafico, const DadosGraficos& d);
// Both chart pages, appended to a report being composed.
void ComporGraficos(QTextDocument& doc, CModelo& modelo, CDadosModelo& dados);

// The projection summary; nothing when there is not one item per independent.
using Itens = std::vector<std::pair<QString, QString>>;
void ComporResumoProjecao(QTextDocument& doc, const CModelo& modelo, const Itens& independentes,
                          const Itens& textos, const Itens& resultados);

// The model document's entries: a new report window with the statistical report, or with the
// projection summary; null when no report window could be made.
fw::Document* AbrirRelatorioEstatistico(CVantroDoc* doc);
fw::Document* AbrirResumoProjecao(CVantroDoc* doc, const Itens& independentes, const Itens& textos,
                                  const Itens& resultados);

}  // namespace relatorio
