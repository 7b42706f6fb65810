// Statistical tables and tests of the regression model.
#pragma once

#include <filesystem>

class CModelo;

// Folder of the data files "stdt.dat" and "durbwat.dat": the program's folder
// unless set (tests and the program set it at start).
void DefinirPastaPrograma(const std::filesystem::path& pasta);
std::filesystem::path PastaPrograma();

// Critical value of the Student-t table: columns 0..9 are the two-sided levels
// 99, 98, 95, 90, 80, 60, 50, 40, 20 and 10 %; a column outside becomes 2.
// Degrees of freedom n - k. 0 when the table cannot be read.
double LerTabelaStudent(int column, int n, int k);
double ConsultarTabelaStudent(int column, int n, int k);

// P(|T| <= |t|) for Student's distribution with df degrees of freedom, at most 0.9999.
double ProbabilidadeStudent(double df, double t);

// Durbin-Watson verdict of the selected model: 1 autocorrelation, 2 inconclusive
// or error, 3 no autocorrelation. The texts are constants.
int AvaliarDurbinWatson(const CModelo& model, const wchar_t** veredito, const wchar_t** nivel);
// The same verdict for any d, with n observations and k independents (a model shows the verdict of
// the d it shows, whatever model is selected).
int VereditoDurbinWatson(double d, int n, int k, const wchar_t** veredito, const wchar_t** nivel);

// Cumulative probability of the selected model's F statistic; 0 when it cannot be computed.
double SignificanciaF(const CModelo& model);
// Cumulative probability of F with dfn and dfd degrees of freedom (cdff with which 1): 0 when the
// arguments are out of range (degrees of freedom of 0 or less, a negative F).
double SignificanciaF(double f, double dfn, double dfd);

// Regularised incomplete beta I_x(a, b), a, b > 0, x in [0, 1].
double BetaIncompletaRegularizada(double x, double a, double b);

