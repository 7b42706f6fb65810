#include "model/DistribuicaoF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reference values: mpmath 1.3 betainc at 60 digits (python3-mpmath, /usr/bin/python3),
// p = I_x(dfn/2, dfd/2) and q = I_y(dfd/2, dfn/2) with x = dfn·f/(dfn·f + dfd), y = 1 - x exact.
struct CasoF
{
    double f, dfn, dfd, p, q;
};
const CasoF kCasos[] = {
    {3.49, 2, 20, 0.94989506497533741, 0.050104935024662594},
    {1, 5, 5, 0.5, 0.5},
    {2.5, 3, 10, 0.88096043734172185, 0.11903956265827815},
    {100, 1, 1000, 1.0, 1.6670702958600066e-22},
    {0.01, 10, 3, 9.3275252867167994e-8, 0.99999990672474713},
    {1e4, 4, 50, 1.0, 6.6625241433368471e-72},
    {0.5, 7.5, 2.25, 0.20053732544830041, 0.79946267455169959},
    // Far tails and large denominators, where a double-only incomplete beta loses digits.
    {1e12, 1, 1, 0.99999936338022763, 6.3661977236736914e-7},
    {1e-12, 1, 1, 6.3661977236736913e-7, 0.99999936338022763},
    {2.5, 3, 1e6, 0.94244092172922208, 0.057559078270777923},
    {0.5, 10, 1e6, 0.10882248209103471, 0.89117751790896529},
    {4.0, 1, 1e6, 0.95449946614868079, 0.045500533851319208},
    {1e-12, 1, 1e6, 7.978843613316171e-7, 0.99999920211563867},
    {1e12, 200, 1, 0.99999920311216766, 7.9688783233972747e-7},
};

TEST(DistribuicaoF, CumulativeMatchesReferenceIncludingFarTails)
{
    for (const CasoF& c : kCasos) {
        int which = 1, status = -99;
        double p = -1, q = -1, f = c.f, a = c.dfn, b = c.dfd, bound = 0;
        cdff(&which, &p, &q, &f, &a, &b, &status, &bound);
        EXPECT_EQ(status, 0);
        // Both tails to double precision (a few units in the last place).
        EXPECT_NEAR(p, c.p, 1e-14 * c.p + 1e-300) << c.f << " " << c.dfn << " " << c.dfd;
        // The small tail is computed directly, never as 1 - p.
        EXPECT_NEAR(q, c.q, 1e-14 * c.q + 1e-300) << c.f << " " << c.dfn << " " << c.dfd;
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
