"""numpy peer of the full regression walk: the same combinations of transformation
codes, in the same order, each fitted by numpy.linalg.lstsq, keeping the best by
the correlation of the estimate. Prints one line: models seconds best-key codes
cpu-seconds (the process's processor time, which a loaded machine does not
inflate as it does the wall clock)."""
import itertools
import sys
import time

import numpy as np


def transformar(x, c):
    return {1: x, 2: 1.0 / x, 3: np.log(x), 4: x ** 2, 5: np.sqrt(x),
            6: 1.0 / x ** 2, 7: 1.0 / np.sqrt(x)}[c]


def inverter(v, c):
    with np.errstate(all="ignore"):
        return {1: v, 2: 1.0 / v, 3: np.exp(v), 4: np.sqrt(v), 5: v ** 2,
                6: np.sqrt(1.0 / v), 7: (1.0 / v) ** 2}[c]


def main():
    caminho, colunas = sys.argv[1], sys.argv[2].split(",")
    limite = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    cabecalho = open(caminho).readline().strip().replace('"', "").split(",")
    dados = np.loadtxt(caminho, delimiter=",", skiprows=1)
    m = dados[:, [cabecalho.index(c) for c in colunas]]
    n, h = m.shape
    t = {(j, c): transformar(m[:, j], c) for j in range(h) for c in range(1, 8)}
    y_bruto = m[:, h - 1]
    sst_bruto = ((y_bruto - y_bruto.mean()) ** 2).sum()
    uns = np.ones(n)
    melhor, melhores_codigos, modelos = -np.inf, None, 0
    inicio = time.perf_counter()
    inicio_cpu = time.process_time()
    for codigos in itertools.product(range(1, 8), repeat=h):
        x = np.column_stack([uns] + [t[(j, codigos[j])] for j in range(h - 1)])
        y = t[(h - 1, codigos[h - 1])]
        beta = np.linalg.lstsq(x, y, rcond=None)[0]
        yhat = inverter(x @ beta, codigos[h - 1])
        q = (sst_bruto - ((y_bruto - yhat) ** 2).sum()) / sst_bruto
        r = np.sqrt(q) if q >= 0 else -np.sqrt(-q)
        if np.isfinite(r) and r > melhor:
            melhor, melhores_codigos = r, codigos
        modelos += 1
        if limite and modelos >= limite:
            break
    segundos = time.perf_counter() - inicio
    segundos_cpu = time.process_time() - inicio_cpu
    print(modelos, segundos, repr(melhor), "".join(str(c) for c in melhores_codigos), segundos_cpu)


if __name__ == "__main__":
    main()
