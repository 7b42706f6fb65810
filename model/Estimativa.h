// The estimate of the dependent variable that a fitted regression model gives for one row of
// values: shared by the windows that compare or value rows with the model.
#pragma once

#include "Modelo.h"

// Row values are one per numeric variable, in variable order (a data row's or an item's
// Valores). The model column is -1 for the selected model. NaN when the model is not
// calculated, the column or the values do not fit the model, or a value has no transform.

// In the regression's scale: the intercept plus every independent's coefficient times its
// transformed value.
double EstimativaTransformada(const CModelo& modelo, const Eigen::VectorXd& valores, int coluna = -1);
// Brought back to the dependent variable's own scale by the inverse of its transformation.
double EstimarValor(const CModelo& modelo, const Eigen::VectorXd& valores, int coluna = -1);

// The DEA estimate of an observed value y from its two scores (the first and second DEA result
// rows of the data object): the mean of y over the first score and y times the second.
double EstimativaDEA(double y, double c, double v);
