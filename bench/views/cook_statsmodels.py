# The peer of views_bench: statsmodels' leverages and Cook's distances of the same design.
# Reads n, p then the n x (p-1) independents and the n values of y (float64, row major) from
# argv[1]; writes the distances to argv[2]; prints the time in ms and the peak memory in MB.
import resource
import sys
import time

import numpy as np
import statsmodels.api as sm
from statsmodels.stats.outliers_influence import OLSInfluence

raw = np.fromfile(sys.argv[1], dtype=np.float64)
n, p = int(raw[0]), int(raw[1])
X = raw[2:2 + n * (p - 1)].reshape(n, p - 1)
y = raw[2 + n * (p - 1):2 + n * (p - 1) + n]
fit = sm.OLS(y, sm.add_constant(X)).fit()
t = time.perf_counter()
influence = OLSInfluence(fit)
h = influence.hat_matrix_diag
d = influence.cooks_distance[0]
ms = (time.perf_counter() - t) * 1000.0
d.astype(np.float64).tofile(sys.argv[2])
print(f"{ms:.3f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0:.1f}")
