#pragma once
// The grading of a regression model by the table of degrees of foundation of NBR 14653-2: the
// three items the program can judge from the model itself. Shared by the report workbook and
// the statistical report, so both always give the same points.

class CModelo;

// Points 0 to 3 (3 = degree III); all 0 for a model that is not calculated.
struct CPontuacaoNBR {
    int Amostra = 0;      // item 2: considered observations against the variables
    int Regressores = 0;  // item 5: the largest significance among the coefficients
    int Modelo = 0;       // item 6: the significance of the model by the F test
};

// n considered rows, m considered variables (the dependent included).
int PontosAmostra(int n, int m);
// s: the largest two-tailed significance of a coefficient, in percent.
int PontosRegressores(double s);
// f: the significance of the model, in percent: 100 x (1 - P), P the F statistic's probability.
int PontosSignificanciaModelo(double f);

CPontuacaoNBR PontuarModeloNBR(const CModelo& modelo);
