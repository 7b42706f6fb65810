// Samples and reference solutions for the DEA library: GLPK solves the same envelopment
// programs (simplex, then its exact rational arithmetic when asked). Shared by tests and bench.
#pragma once

#include <glpk.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace dea_ref {

struct Sample {
  int n = 0, h = 0;
  std::vector<double> X;  // n rows of h inputs, row-major
  std::vector<double> y;  // n outputs
};

// Property-like data: areas, ages, distances of very different magnitudes and prices in the
// hundreds of thousands, from a fixed generator so every platform sees the same numbers.
inline Sample MakeSample(int n, int h, std::uint64_t seed) {
  std::uint64_t s = seed;
  auto u = [&s] {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * 0x1.0p-53;
  };
  Sample out{n, h, std::vector<double>(static_cast<size_t>(n) * h), std::vector<double>(n)};
  for (int j = 0; j < n; ++j) {
    double level = 1.0;
    for (int i = 0; i < h; ++i) {
      const double v = std::pow(10.0, i % 4) * (0.5 + u());
      out.X[static_cast<size_t>(j) * h + i] = v;
      level *= std::pow(v, 0.3);
    }
    out.y[j] = 1e5 * level * (0.6 + 0.4 * u());
  }
  return out;
}

// Coded and rounded values, as in real listings: rooms 1 to 4, parking spaces 0 to 2, areas in
// steps of 10 and prices in thousands. Many ties and zero inputs make the programs degenerate.
inline Sample MakeCodedSample(int n, std::uint64_t seed) {
  std::uint64_t s = seed;
  auto u = [&s] {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * 0x1.0p-53;
  };
  Sample out{n, 3, std::vector<double>(static_cast<size_t>(n) * 3), std::vector<double>(n)};
  for (int j = 0; j < n; ++j) {
    out.X[static_cast<size_t>(j) * 3] = 1 + static_cast<int>(u() * 4);
    out.X[static_cast<size_t>(j) * 3 + 1] = static_cast<int>(u() * 3);
    out.X[static_cast<size_t>(j) * 3 + 2] = 40 + 10 * static_cast<int>(u() * 20);
    out.y[j] = 1000.0 * static_cast<int>(1 + u() * 50);
  }
  return out;
}

// One envelopment program per model, reused for every unit: only the theta column and the
// right-hand side change. model 1 maximises theta (output-oriented), model 2 minimises it.
class Reference {
 public:
  Reference(const Sample& s, int model) : s_(s), model_(model) {
    glp_term_out(GLP_OFF);
    lp_ = glp_create_prob();
    const int n = s.n, h = s.h, N = n + h + 2;
    glp_set_obj_dir(lp_, model == 1 ? GLP_MAX : GLP_MIN);
    glp_add_rows(lp_, h + 2);
    glp_add_cols(lp_, N);
    for (int j = 1; j <= N; ++j) glp_set_col_bnds(lp_, j, GLP_LO, 0.0, 0.0);
    glp_set_obj_coef(lp_, 1, 1.0);
    glp_set_row_bnds(lp_, h + 1, GLP_FX, 0.0, 0.0);
    glp_set_row_bnds(lp_, h + 2, GLP_FX, 1.0, 1.0);
    const double sg = model == 1 ? 1.0 : -1.0;
    std::vector<int> ia{0}, ja{0};
    std::vector<double> ar{0.0};
    auto add = [&](int r, int c, double v) {
      ia.push_back(r);
      ja.push_back(c);
      ar.push_back(v);
    };
    add(h + 1, 1, 1.0);  // theta's coefficient, set per unit
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < h; ++i) add(i + 1, j + 2, s.X[static_cast<size_t>(j) * h + i]);
      add(h + 1, j + 2, sg * s.y[j]);
      add(h + 2, j + 2, 1.0);
    }
    for (int i = 0; i < h; ++i) add(i + 1, n + 2 + i, sg);
    add(h + 1, N, -1.0);
    glp_load_matrix(lp_, static_cast<int>(ia.size()) - 1, ia.data(), ja.data(), ar.data());
    glp_init_smcp(&parm_);
    parm_.msg_lev = GLP_MSG_OFF;
  }
  ~Reference() { glp_delete_prob(lp_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  // Optimal theta of unit k (0-based), from the standard start basis.
  double Theta(int k, bool exact) {
    const int h = s_.h;
    for (int i = 0; i < h; ++i) {
      const double v = s_.X[static_cast<size_t>(k) * h + i];
      glp_set_row_bnds(lp_, i + 1, GLP_FX, v, v);
    }
    int ind[2] = {0, h + 1};
    double val[2] = {0.0, (model_ == 1 ? -1.0 : 1.0) * s_.y[k]};
    glp_set_mat_col(lp_, 1, 1, ind, val);
    glp_std_basis(lp_);
    // Unscaled, the floating-point simplex can take ages on columns of very different magnitudes
    // before the rational pass; scaling changes only its path, and the rational pass reads the
    // program as given. The timed path stays unscaled.
    if (exact && !scaled_) {
      glp_scale_prob(lp_, GLP_SF_AUTO);
      scaled_ = true;
    }
    glp_simplex(lp_, &parm_);
    if (exact) glp_exact(lp_, &parm_);
    return glp_get_obj_val(lp_);
  }

 private:
  const Sample& s_;
  int model_;
  glp_prob* lp_;
  glp_smcp parm_;
  bool scaled_ = false;
};

// The sample with each column multiplied by the power of two that makes all its values whole
// numbers: the same scores, since they do not depend on a column's units. GLPK's rational pass
// takes a whole number as it is but replaces any other value by a nearby fraction, which on a
// near-degenerate unit moves the optimum by 1e-9 and more.
inline Sample WholeNumbers(const Sample& s) {
  Sample out = s;
  auto scale = [](double* v, size_t count, size_t stride) {
    int lowest = 0;
    for (size_t i = 0; i < count; ++i) {
      if (v[i * stride] == 0.0) continue;
      int e = 0;
      auto bits = static_cast<std::int64_t>(std::ldexp(std::frexp(v[i * stride], &e), 53));
      e -= 53;
      for (; bits % 2 == 0; bits /= 2) ++e;
      lowest = std::min(lowest, e);
    }
    for (size_t i = 0; i < count; ++i) v[i * stride] = std::ldexp(v[i * stride], -lowest);
  };
  for (int i = 0; i < s.h; ++i) scale(out.X.data() + i, s.n, s.h);
  scale(out.y.data(), s.n, 1);
  return out;
}

// Scores of the two models (1/theta and theta) from GLPK's exact solution, for every stride-th
// unit; NaN for the others.
struct ExactScores {
  std::vector<double> score1, score2;
};

inline ExactScores Exact(const Sample& s, int stride = 1) {
  const Sample whole = WholeNumbers(s);
  ExactScores out{std::vector<double>(s.n, std::numeric_limits<double>::quiet_NaN()),
                  std::vector<double>(s.n, std::numeric_limits<double>::quiet_NaN())};
  Reference model1(whole, 1), model2(whole, 2);
  for (int k = 0; k < s.n; k += stride) {
    out.score1[k] = 1.0 / model1.Theta(k, true);
    out.score2[k] = model2.Theta(k, true);
  }
  return out;
}

}  // namespace dea_ref
