#include "model/fit/DistribuicaoF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reference values from scipy.stats.f.cdf / f.sf (scipy 1.10.1, /usr/bin/python3).
struct CasoF
{
    double f, dfn, dfd, p, q;
};
const CasoF kCasos[] = {
    {3.49, 2, 20, 0.9498950649753374, 0.05010493502466261},
    {1, 5, 5, 0.5, 0.5},
    {2.5, 3, 10, 0.8809604373417219, 0.11903956265827814},
    {100, 1, 1000, 0.9999999999999999, 1.667070295859436e-22},
    {0.01, 10, 3, 9.327525286716797e-08, 0.9999999067247471},
    {1e4, 4, 50, 1.0, 6.662524143336852e-72},
    {0.5, 7.5, 2.25, 0.2005373254483005, 0.7994626745516995},
};

TEST(DistribuicaoF, CumulativeMatchesReferenceIncludingFarTails)
{
    for (const CasoF& c : kCasos) {
        int which = 1, status = -99;
        double p = -1, q = -1, f = c.f, a = c.dfn, b = c.dfd, bound = 0;
        cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(p, c.p, 1e-13 * std::max(1e-300, c.p) + 1e-15) << c.f << " " << c.dfn << " " << c.dfd;
        // The small tail is computed directly, never as 1 - p.
        EXPECT_NEAR(q, c.q, 1e-11 * c.q) << c.f << " " << c.dfn << " " << c.dfd;
    }
}

TEST(DistribuicaoF, ArgumentChecksComeFirstAndLeaveResultsUntouched)
{
    struct Caso
    {
        int which;
        double p, q, f, dfn, dfd;
        int status;
        double bound;
    };
    const Caso casos[] = {
        {0, 0.5, 0.5, 1, 1, 1, -1, 1}, {5, 0.5, 0.5, 1, 1, 1, -1, 4},
        {2, -0.1, 0.5, 1, 1, 1, -2, 0}, {2, 0.5, 0.0, 1, 1, 1, -3, 0},
        {1, 0.5, 0.5, -1, 3, 10, -4, 0}, {1, 0.5, 0.5, 1, 0, 10, -5, 0},
        {1, 0.5, 0.5, 1, 3, 0, -6, 0}, {2, 0.5, 0.6, 1, 3, 10, 3, 1},
    };
    for (const Caso& c : casos) {
        int which = c.which, status = 0;
        double p = c.p, q = c.q, f = c.f, a = c.dfn, b = c.dfd, bound = -7;
        cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
        EXPECT_EQ(status, c.status) << c.which;
        EXPECT_EQ(bound, c.bound) << c.which;
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(q, c.q);
    }
    // f = 0 is inside the range: p 0, q 1.
    int which = 1, status = -1;
    double p = 7, q = 7, f = 0, a = 3, b = 10, bound = 0;
    cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);
}

TEST(DistribuicaoF, InverseModesFindTheMissingArgument)
{
    // scipy.stats.f.ppf(0.95, 3, 10)
    int which = 2, status = -1;
    double p = 0.95, q = 0.05, f = 0, a = 3, b = 10, bound = 0;
    cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(f, 3.7082648190468435, 1e-6);

    // Round trips of the degrees of freedom.
    const double pAlvo = 0.8809604373417219, qAlvo = 0.11903956265827814;
    which = 3;
    p = pAlvo, q = qAlvo, f = 2.5, a = 0, b = 10;
    cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(a, 3.0, 1e-6);
    which = 4;
    p = pAlvo, q = qAlvo, f = 2.5, a = 3, b = 0;
    cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(b, 10.0, 1e-5);
}

}  // namespace
