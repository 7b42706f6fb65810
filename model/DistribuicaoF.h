// Cumulative F distribution with the published double-precision calling
// convention of the cdf library: every argument by address, failures reported
// only through status and bound.
#pragma once

// which 1: p, q from f, dfn, dfd; 2: f from p, q; 3: dfn; 4: dfd.
// status 0 success; -i argument i out of range (bound = violated limit);
// 1 / 2 answer below / above the search range; 3 p + q != 1.
void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status,
          double* bound);

// cum = P(F <= f), ccum = 1 - cum, with f <= 0 giving (0, 1).
void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum);

