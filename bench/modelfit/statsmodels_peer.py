# The peer of modelfit_bench: statsmodels' OLS and OLSInfluence on the same sample, with every
# column centred and divided by its deviation (the raw design, a column of ones beside values of
# 5e10, is too badly scaled for its pseudo-inverse), the coefficients brought back to the columns'
# units. Reads n, p, the n x p design and the n values of y (float64, row major) from argv[1];
# writes the p + 1 coefficients (intercept last), the p t values of the slopes, R, F, s, then the
# n leverages and the n Cook's distances to argv[2]; prints the time in ms.
import sys
import time

import numpy as np
import statsmodels.api as sm
from statsmodels.stats.outliers_influence import OLSInfluence

raw = np.fromfile(sys.argv[1], dtype=np.float64)
n, p = int(raw[0]), int(raw[1])
X = raw[2:2 + n * p].reshape(n, p)
y = raw[2 + n * p:2 + n * p + n]
t = time.perf_counter()
media = X.mean(axis=0)
dp = X.std(axis=0)
fit = sm.OLS(y, sm.add_constant((X - media) / dp)).fit()
influencia = OLSInfluence(fit)
h = influencia.hat_matrix_diag
cook = influencia.cooks_distance[0]
ms = (time.perf_counter() - t) * 1000.0
inclinacoes = fit.params[1:] / dp
intercepto = fit.params[0] - media.dot(inclinacoes)
saida = np.concatenate([inclinacoes, [intercepto], fit.tvalues[1:],
                        [np.sqrt(fit.rsquared), fit.fvalue, np.sqrt(fit.scale)], h, cook])
saida.astype(np.float64).tofile(sys.argv[2])
print(f"{ms:.3f}")
