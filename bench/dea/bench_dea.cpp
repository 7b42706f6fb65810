// Time of fnFronteq on a sample against GLPK's simplex solving the same 2n programs (each from
// its standard start basis, on one problem object per model whose theta column and right-hand
// side change per unit). Prints both times and their ratio, and the largest score difference.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DeaReference.h"
#include "Envelopment.h"
#include "Fronteq.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int h = argc > 2 ? std::atoi(argv[2]) : 3;
  const dea_ref::Sample s = dea_ref::MakeSample(n, h, 42);

  NEWMAT::ColumnVector y(n);
  NEWMAT::Matrix X(n, h), R1, R2;
  for (int j = 0; j < n; ++j) {
    y(j + 1) = s.y[j];
    for (int i = 0; i < h; ++i) X(j + 1, i + 1) = s.X[static_cast<size_t>(j) * h + i];
  }
  param p;
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = fnFronteq(y, X, R1, R2, p);
  const auto t1 = std::chrono::steady_clock::now();

  fronteq::UnitScores single;
  const auto t1a = std::chrono::steady_clock::now();
  fronteq::ComputeScores(s.y.data(), s.X.data(), n, h, 1, single);
  const auto t1b = std::chrono::steady_clock::now();

  std::vector<double> theta1(n), theta2(n);
  {
    dea_ref::Reference m1(s, 1), m2(s, 2);
    for (int k = 0; k < n; ++k) {
      theta1[k] = m1.Theta(k, false);
      theta2[k] = m2.Theta(k, false);
    }
  }
  const auto t2a = std::chrono::steady_clock::now();

  double diff = 0.0;
  for (int k = 0; k < n; ++k) {
    diff = std::max(diff, std::fabs(R1(2, k + 1) - 1.0 / theta1[k]));
    diff = std::max(diff, std::fabs(R2(2, k + 1) - theta2[k]));
  }
  const double tf = Seconds(t0, t1), t1t = Seconds(t1a, t1b), tg = Seconds(t1b, t2a);
  std::printf("DEA, %d units, %d inputs, 1 output: %d linear programs\n", n, h, 2 * n);
  std::printf("fnFronteq        %8.3f s  (returned %s, %d units flagged)\n", tf, ok ? "true" : "false", p.flagged);
  std::printf("one thread       %8.3f s\n", t1t);
  std::printf("GLPK simplex     %8.3f s  (one thread)\n", tg);
  std::printf("ratio fnFronteq / GLPK = %.3f   one thread / GLPK = %.3f\n", tf / tg, t1t / tg);
  std::printf("largest score difference = %.2e\n", diff);
  return ok ? 0 : 1;
}
