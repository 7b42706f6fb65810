# The reference of the bounds table in ProjecaoRLTest.cpp: statsmodels' OLS of the twelve sales'
# price under each transformation of the dependent (area and rooms as they are), the items'
# estimate and 80 % confidence and prediction intervals (get_prediction(...).summary_frame(alpha=0.2))
# brought back to the price by the inverse of the transformation, written apart from the program.
# A bound whose regression-scale value lies outside the inverse's domain leaves the price's interval
# open: "+" above (1/y, 1/y², 1/y½, a negative power), "-" below (y², y½, a positive power); an
# estimate outside it is no price ("erro"). Prints the C++ table rows.
#   python3 limites_statsmodels.py [exponent of the power, code 0]
import sys

import numpy as np
import statsmodels.api as sm

area = np.array([1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980.0])
quartos = np.array([3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4.0])
preco = np.array([310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515.0])
itens = np.array([[1000, 3], [2100, 4], [3000, 2], [5000, 6], [400, 1], [800, 2]], dtype=float)
p0 = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0

# code: (transformation, inverse, domain of the inverse, the inverse decreases)
codigos = {
    0: (lambda y: y ** p0, lambda t: t ** (1 / p0), (lambda t: t >= 0) if p0 > 0 else (lambda t: t > 0), p0 < 0),
    1: (lambda y: y, lambda t: t, lambda t: True, False),
    2: (lambda y: 1 / y, lambda t: 1 / t, lambda t: t > 0, True),
    3: (np.log, np.exp, lambda t: True, False),
    4: (lambda y: y ** 2, np.sqrt, lambda t: t >= 0, False),
    5: (np.sqrt, lambda t: t ** 2, lambda t: t >= 0, False),
    6: (lambda y: 1 / y ** 2, lambda t: 1 / np.sqrt(t), lambda t: t > 0, True),
    7: (lambda y: 1 / np.sqrt(y), lambda t: 1 / t ** 2, lambda t: t > 0, True),
}
X = sm.add_constant(np.column_stack([area, quartos]))
for codigo, (f, inv, dominio, decrescente) in codigos.items():
    fit = sm.OLS(f(preco), X).fit()
    q = fit.get_prediction(sm.add_constant(itens, has_constant="add")).summary_frame(alpha=0.2)
    linhas = []
    for _, r in q.iterrows():
        if not dominio(r["mean"]):
            linhas.append('{"erro"}')
            continue
        partes = ["%.17g" % inv(r["mean"])]
        for k in ["mean_ci_lower", "mean_ci_upper", "obs_ci_lower", "obs_ci_upper"]:
            partes.append(("%.17g" % inv(r[k])) if dominio(r[k]) else ('"+"' if decrescente else '"-"'))
        linhas.append("{" + ", ".join(partes) + "}")
    print("    {%d, %s, {%s}}," % (codigo, "%.17g" % p0 if codigo == 0 else "1", ",\n        ".join(linhas)))
