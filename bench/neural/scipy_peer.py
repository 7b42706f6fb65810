"""scipy peer of neural_bench. Reads the scaled network data and start weights, or the curve-fit
problem, from the files the benchmark wrote, solves with scipy.optimize.least_squares and prints
one line: seconds, final value, evaluations."""
import sys
import time

import numpy as np
from scipy.optimize import least_squares


def network(path):
    d = np.loadtxt(path)
    ni, nh, epochs = int(d[0, 0]), int(d[0, 1]), int(d[0, 2])
    theta0 = d[1, : nh + 1 + nh * (ni + 1)]
    xy = d[2:, : ni + 1]
    x, y = xy[:, :ni].T, xy[:, ni]
    n = y.size
    xa = np.vstack([x, np.ones(n)])

    def split(t):
        w2 = t[: nh + 1]
        w1 = t[nh + 1:].reshape(nh, ni + 1)
        return w1, w2

    def res(t):
        w1, w2 = split(t)
        h = np.tanh(w1 @ xa)
        return y - (w2[:nh] @ h + w2[nh])

    def jac(t):
        w1, w2 = split(t)
        h = np.tanh(w1 @ xa)
        j = np.empty((n, t.size))
        j[:, :nh] = h.T
        j[:, nh] = 1.0
        for k in range(nh):
            c = w2[k] * (1 - h[k] ** 2)
            j[:, nh + 1 + k * (ni + 1): nh + 1 + (k + 1) * (ni + 1)] = (c * xa).T
        return -j

    t0 = time.perf_counter()
    r = least_squares(res, theta0, jac=jac, method="lm", max_nfev=epochs, xtol=1e-15, ftol=1e-15, gtol=1e-15)
    s = time.perf_counter() - t0
    print(s, repr((r.fun ** 2).sum() / (2 * n)), r.nfev, r.njev)


def curve(path):
    d = np.loadtxt(path)
    k, iters = int(d[0, 0]), int(d[0, 1])
    b0 = d[1, : k + 1]
    codes = d[2, : k + 1].astype(int)
    xy = d[3:, : k + 1]
    x, y = xy[:, :k], xy[:, k]
    f = {1: lambda v: v, 2: lambda v: 1 / v, 3: np.log, 4: lambda v: v ** 2, 5: np.sqrt,
         6: lambda v: 1 / v ** 2, 7: lambda v: 1 / np.sqrt(v)}
    inv = {1: lambda v: v, 2: lambda v: 1 / v, 3: np.exp, 4: np.sqrt, 5: lambda v: v ** 2,
           6: lambda v: np.sqrt(1 / v), 7: lambda v: 1 / v ** 2}
    t = np.column_stack([f[codes[j]](x[:, j]) for j in range(k)])
    dep = inv[codes[k]]

    def res(b):
        return y - dep(t @ b[:k] + b[k])

    t0 = time.perf_counter()
    r = least_squares(res, b0, bounds=(-1e10, 1e10), method="trf", max_nfev=iters, xtol=1e-12, ftol=1e-12,
                      gtol=1e-12)
    s = time.perf_counter() - t0
    print(s, repr((r.fun ** 2).sum()), r.nfev, r.njev if r.njev is not None else 0)


if __name__ == "__main__":
    {"network": network, "curve": curve}[sys.argv[1]](sys.argv[2])
