// Figures of the analysis-of-variance table of one fitted model.
#pragma once

#include <string>

struct CTabelaAnaliseVariancia
{
    double SQExplicada = 0, SQResidual = 0, SQTotal = 0;
    int GLExplicada = 0, GLResidual = 0, GLTotal = 0;
    double QMExplicada = 0, QMResidual = 0;
    double FCalc = 0;

    // Texts of the table's cells: a sum of squares above 100 without decimals,
    // degrees of freedom as integers, mean squares with 4 decimals, F with 2.
    static std::string FormatarSomaQuadrados(double v);
    static std::string FormatarGrausLiberdade(int v);
    static std::string FormatarQuadradoMedio(double v);
    static std::string FormatarF(double v);
};

// p: enabled numeric variables with the dependent; n: considered rows. The sums of
// squares and F are the stored ones; only the mean squares and degrees of freedom
// are derived (mean squares divide by the integer degrees of freedom).
CTabelaAnaliseVariancia CalcularAnaliseVariancia(double sqTotal, double sqResid, double fCalc, int p,
                                                 int n);
