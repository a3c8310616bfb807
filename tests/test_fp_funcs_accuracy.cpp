// Accuracy of the elementary functions of fp against MPFR (160 guard bits) over seeded arguments from the
// whole domain at blockPrec 1, 2, 5, 7 and 12; the same calls check that blockPrec is kept, that aliased
// operands and the value form agree, and that exact results that fit come out exactly. Integer powers at the
// ends of the exponent range, and their refusals, at blockPrec 1, 2, 5, 20 and 100.
// VANTREL_PRINT_ACCURACY=1 prints the measured maxima. Unit: the last place of a blockPrec-word mantissa
// at the magnitude of s, the exact result, or where the algorithm reduces or scales its argument at the
// working precision (sin, cos, tan, exp, sinh, cosh, pow) or cancels in 1 - x^2 (asin, acos, acosh),
// s = |f| + |x f'| (+ |y df/dy|).
#include <functional>

#include "fpFuncs.h"
#include "fp_oracle.h"

namespace {

using namespace oracle;

constexpr mpfr_prec_t kGuard = 160;
using Draw = std::function<void(mpfr_ptr r, Generator& g, int bp)>;  // an exact 32 bp-bit argument

// 2^e times a random mantissa in [1, 2), e in [lo, hi]; either sign unless positive.
Draw wide(int lo, int hi, bool positive = false) {
    return [=](mpfr_ptr r, Generator& g, int bp) {
        Mpz m;
        for (int i = 0; i < bp; ++i) mpz_mul_2exp(m, m, 32), mpz_add_ui(m, m, g.randomWord());
        mpz_setbit(m, static_cast<mp_bitcnt_t>(32 * bp - 1));
        mpfr_set_z_2exp(r, m, g.intIn(lo, hi) - 32 * bp + 1, MPFR_RNDN);
        if (!positive && g.coin()) mpfr_neg(r, r, MPFR_RNDN);
    };
}
// One of the points exactly.
Draw at(std::vector<char const*> points) {
    return [=](mpfr_ptr r, Generator& g, int) {
        mpfr_set_str(r, points[static_cast<std::size_t>(g.range(0, static_cast<long>(points.size()) - 1))], 10, MPFR_RNDN);
    };
}
// Near a center (a decimal text, "sqrt3", or "k*pi/2" for a random k in [-24, 24], 0 taken as 1;
// either sign when `both`): a few units of the last place away, or at a random relative distance
// 2^-k, k in [minK, 32 bp + 4]; side +1 (-1) keeps to larger (smaller) magnitudes, 0 takes either.
Draw near(std::string text, int side = 0, int minK = 1, bool both = false) {
    return [=](mpfr_ptr r, Generator& g, int bp) {
        Mpfr hc(32 * bp + kGuard), d(32 * bp + kGuard);
        if (text == "sqrt3") {
            mpfr_sqrt_ui(hc.get(), 3, MPFR_RNDN);
        } else if (text == "k*pi/2") {
            int k = g.intIn(-24, 24);
            mpfr_const_pi(hc.get(), MPFR_RNDN);
            mpfr_mul_si(hc.get(), hc.get(), k != 0 ? k : 1, MPFR_RNDN);
            mpfr_div_2ui(hc.get(), hc.get(), 1, MPFR_RNDN);
        } else {
            mpfr_set_str(hc.get(), text.c_str(), 10, MPFR_RNDN);
        }
        if (both && g.coin()) mpfr_neg(hc.get(), hc.get(), MPFR_RNDN);
        int s = side != 0 ? side : (g.coin() ? 1 : -1);
        if (g.coin()) {
            mpfr_set(r, hc.get(), MPFR_RNDN);
            for (int j = g.intIn(0, 3); j > 0; --j) (s > 0) == (mpfr_sgn(r) > 0) ? mpfr_nextabove(r) : mpfr_nextbelow(r);
        } else {
            mpfr_set_ui_2exp(d.get(), g.randomWord(), -32 - g.intIn(minK, 32 * bp + 4), MPFR_RNDN);
            mpfr_mul(d.get(), d.get(), hc.get(), MPFR_RNDN);
            (s > 0 ? mpfr_add : mpfr_sub)(r, hc.get(), d.get(), MPFR_RNDN);
        }
    };
}
Draw nearBoth(char const* text, int minK = 1) { return near(text, 0, minK, true); }
constexpr char kPointOne[] = "1.00000000000000006e-01";  // the double nearest 0.1

// ---- error model, in units of the last place at W working words ----
// A rounding costs at most half a unit. A series of N <= 32 W terms (ratio at most 1/2) adds N roundings of
// its running sum, taken as independent (0.5 sqrt(N) units), plus the truncation of each addend below the
// sum's last word (under 1/32 unit on average).
double series(int w) { return 0.5 * std::sqrt(32.0 * w) + w; }
constexpr double kMargin = 4;
// A result computed at W = max(bp, 2) + raise words, cut to bp words (a half unit) when `cut` or bp = 1
// (the two-word floor of the series functions).
double worked(int bp, int raise, bool cut, double (*m)(int)) {
    int w = (bp < 2 ? 2 : bp) + raise;
    if (w == bp) return kMargin * m(w);
    // at blockPrec 1 a one-word argument is a short operand at two words (see word())
    if (bp == 1 && raise == 0) return 0.5 + kMargin * (1 + m(w) * std::ldexp(1.0, -32));
    return (cut || bp == 1 ? 0.5 : 0) + kMargin * m(w) * std::ldexp(1.0, -32 * (w - bp));
}
// log: the series in y = 1 - t, then k ln 2 - s, which cancels by up to 2.4 (k = -1).
double mLog(int w) { return 2.5 * (series(w) + 2); }
// exp: the series, then e^n by binary powering of the cached e (its growth with n is in the condition).
double mExp(int w) { return 2 * series(w) + 4; }
// sin: x / pi, floor, times pi (up to 2 |x| units absolute), then the series, whose partial sums exceed
// the result by at most 2.
double mSin(int w) { return 2 * series(w) + 6; }
double mInverse(int w) { return 2 * series(w) + 60; }  // halvings, series and pi / 2 - a

// What a bound may depend on: the precision, the operands and floor(log2) of the scale.
struct Arg {
    int bp;
    double x, y;
    long es;
};
// One word dropped at W = max(bp, 2) + raise words, in units at bp words, times a factor for its effect on
// the scale: the core widens the operand with the larger exponent to at most W words, so subtracting a
// W-word value from a one-word value (1, an integer part) loses the lower value's last word. The same short
// sums make e, ln 2 and ln 10 lose up to 28 bits at two words and more; log and exp carry that on.
double word(Arg const& a, int raise, double factor) {
    int w = (a.bp < 2 ? 2 : a.bp) + raise;
    return kMargin * factor * std::ldexp(1.0, 32 - 32 * (w - a.bp));
}
double scaled(Arg const& a, double f) { return std::ldexp(f, static_cast<int>(-a.es)); }  // an absolute word
double reduced(Arg const& a) { return std::fabs(a.x) >= 1.7320508 ? word(a, 0, 4) : 0; }  // q - f, f one word

using M1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Cond = std::function<void(mpfr_ptr, mpfr_srcptr, mpfr_srcptr)>;
using B = std::function<double(Arg const&)>;
struct Fn {
    char const* name;
    std::function<void(fp&, fp const&, fp const&)> ours;
    std::function<fp(fp const&, fp const&)> value;
    std::function<int(mpfr_ptr, mpfr_srcptr, mpfr_srcptr)> ref;
    Cond cond;                 // |x f'| (+ |y df/dy|); null: relative to the result
    std::vector<Draw> xs, ys;  // ys empty for one operand
    B bound;
};
// Both our forms and MPFR's function of the same name, on the first operand or on both.
#define ONE(f)                                                                                         \
    #f, [](fp& z, fp const& x, fp const&) { f(z, x); }, [](fp const& x, fp const&) { return f(x); }, \
        [](mpfr_ptr z, mpfr_srcptr x, mpfr_srcptr) { return mpfr_##f(z, x, MPFR_RNDN); }
#define TWO(f)                                                                                                \
    #f, [](fp& z, fp const& x, fp const& y) { f(z, x, y); }, [](fp const& x, fp const& y) { return f(x, y); }, \
        [](mpfr_ptr z, mpfr_srcptr x, mpfr_srcptr y) { return mpfr_##f(z, x, y, MPFR_RNDN); }

Cond xTimes(M1 d) {  // |x d(x)|
    return [d](mpfr_ptr s, mpfr_srcptr x, mpfr_srcptr) {
        d(s, x, MPFR_RNDN);
        mpfr_mul(s, s, x, MPFR_RNDN);
        mpfr_abs(s, s, MPFR_RNDN);
    };
}
int invRoot(mpfr_ptr s, mpfr_srcptr x, mpfr_rnd_t r) {  // 1 / sqrt |1 - x^2|: asin, acos, acosh
    mpfr_sqr(s, x, r);
    mpfr_ui_sub(s, 1, s, r);
    mpfr_abs(s, s, r);
    return mpfr_rec_sqrt(s, s, r);
}
int secSquared(mpfr_ptr s, mpfr_srcptr x, mpfr_rnd_t r) {
    mpfr_sec(s, x, r);
    return mpfr_sqr(s, s, r);
}
void powScale(mpfr_ptr s, mpfr_srcptr x, mpfr_srcptr y) {  // |x^y| (|y| + |y ln x|)
    Mpfr t(64);
    mpfr_log(t.get(), x, MPFR_RNDN);
    mpfr_abs(t.get(), t.get(), MPFR_RNDN);
    mpfr_add_ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), y, MPFR_RNDN);
    mpfr_pow(s, x, y, MPFR_RNDN);
    mpfr_mul(s, s, t.get(), MPFR_RNDN);
    mpfr_abs(s, s, MPFR_RNDN);
}

std::vector<Fn> const& functions() {
    auto const trig = std::vector<Draw>{wide(-60, 0), nearBoth("sqrt3"), near("k*pi/2"), wide(1, 40),
                                        wide(40, 420), at({"0"})};
    auto const hyper = std::vector<Draw>{wide(-60, 3), nearBoth(kPointOne), nearBoth("0.1"), nearBoth("0.01"),
                                         wide(3, 20), at({"0"})};
    // Within [-1, 1]: asin and acos leave their domain test to their callers.
    auto const unit = std::vector<Draw>{wide(-80, -1), near("1", -1), near("-1", -1), nearBoth("0.5"),
                                        nearBoth("0.70710678118654752440", 2), at({"0", "1", "-1"})};
    auto const atan2Args = std::vector<Draw>{wide(-60, 60), nearBoth("1"), at({"0", "1", "-1", "2", "-3"})};
    static std::vector<Fn> const fns = {
        {ONE(sqrt), nullptr, {wide(-300, 300, true), near("1"), near("2"), near("4"), at({"0", "4"})},
         {}, B([](Arg const&) { return 1.0; })},  // one integer root of a mantissa, truncated
        {ONE(log), nullptr,
         {wide(-300, 300, true), near("1"), near("0.75"), near("1.5"), near("0.5"),
          near("2"), near("0.375"), near("3"), near("10")},
         {}, B([](Arg const& a) { return worked(a.bp, 0, true, mLog) + word(a, 0, scaled(a, 4)); })},
        // 1 + f drops f's last word; e (a sum from 2.5) and x - floor x may too
        {ONE(exp), xTimes(mpfr_exp),
         {wide(-60, 5), nearBoth("0.5"), nearBoth("1"), nearBoth("7"), nearBoth("700"), wide(5, 29), at({"0"})}, {},
         B([](Arg const& a) { return worked(a.bp, 0, true, mExp) + word(a, 0, 4); })},
        // integer powering (its doubling errors carried by |y|), or log, times, exp one word up
        {TWO(pow), powScale, {wide(-40, 40, true), near("1"), at({"1"})},
         {wide(-20, 6), nearBoth("3"), nearBoth("0.5"), at({"0"})},
         B([](Arg const& a) { return worked(a.bp, 0, true, [](int) { return 5.0; }) + word(a, 1, 4); })},
        {ONE(sin), xTimes(mpfr_cos), trig, {}, B([](Arg const& a) { return worked(a.bp, 0, true, mSin) + reduced(a); })},
        {ONE(cos), xTimes(mpfr_sin), trig, {}, B([](Arg const& a) { return worked(a.bp, 1, true, mSin) + word(a, 1, 4); })},
        // sin at the working precision, cos one word up and cut, the quotient
        {ONE(tan), xTimes(secSquared), trig, {}, B([](Arg const& a) {
             return worked(a.bp, 0, true, [](int w) { return mSin(w) + 2; }) + word(a, 1, 4) + reduced(a);
         })},
        {ONE(atan), nullptr, {wide(-100, 100), nearBoth("1"), nearBoth("0.01"), nearBoth("100"), at({"0", "1", "-1"})},
         {}, B([](Arg const& a) { return worked(a.bp, 2, true, mInverse); })},
        // y / x rounded, atan cut, then pi - a: pi and the subtraction on a result >= pi / 2
        {TWO(atan2), nullptr, atan2Args, atan2Args,
         B([](Arg const& a) { return worked(a.bp, 0, true, [](int) { return 1.5 + 2 * 2.0; }); })},
        // 1 - t^2 two words up drops a word there; near |x| = 1 that is the condition
        {ONE(asin), xTimes(invRoot), unit, {}, B([](Arg const& a) { return worked(a.bp, 2, true, mInverse) + word(a, 2, 4); })},
        {ONE(acos), xTimes(invRoot), unit, {}, B([](Arg const& a) { return worked(a.bp, 2, true, mInverse) + word(a, 2, 4); })},
        // exp's word, magnified up to coth 0.1 < 11 by e - 1/e above pointOne; the series below it
        {ONE(sinh), xTimes(mpfr_cosh), hyper, {},
         B([](Arg const& a) { return worked(a.bp, 0, true, [](int w) { return 11 * (mExp(w) + 1.5); }) + word(a, 0, 40); })},
        {ONE(cosh), xTimes(mpfr_sinh), hyper, {},
         B([](Arg const& a) { return worked(a.bp, 0, true, [](int w) { return mExp(w) + 1.5; }) + word(a, 0, 4); })},
        // the error of e cancels in the quotient but for a factor 2 / sinh 2x < 11
        {ONE(tanh), nullptr, hyper, {},
         B([](Arg const& a) { return worked(a.bp, 0, true, [](int w) { return 11 * (mExp(w) + 2) + 1; }) + word(a, 0, 40); })},
        // log one word up, not cut; log(w) >= asinh 0.1 magnifies by at most 10
        {ONE(asinh), nullptr, {wide(-100, 100), nearBoth(kPointOne), nearBoth("0.1"), nearBoth("1e30000"), at({"0"})}, {},
         B([](Arg const& a) {
             return worked(a.bp, 1, false, [](int w) { return 10 * (mLog(w) + 4); }) + word(a, 1, scaled(a, 2) + 1);
         })},
        {ONE(acosh), xTimes(invRoot), {near("1", 1), wide(0, 100, true), near("1e30000")}, {},
         B([](Arg const& a) { return worked(a.bp, 1, false, [](int w) { return 10 * (mLog(w) + 4); }) + word(a, 1, 4); })},
        {ONE(atanh), nullptr, {wide(-80, -1), near("1", -1), near("-1", -1), nearBoth(kPointOne), nearBoth("0.1"), at({"0"})},
         {}, B([](Arg const& a) {
             return worked(a.bp, 2, false, [](int w) { return 2 * (mLog(w) + 4); }) + word(a, 2, scaled(a, 2) + 1);
         })},
    };
    return fns;
}

// |got - exact| in units of the last place of a bp-word mantissa at the magnitude of s.
double unitsOff(fp const& got, mpfr_srcptr exact, mpfr_srcptr s, int bp) {
    Mpfr g(32 * (absLength(got.mantissa) + 1) + 2), d(mpfr_get_prec(exact) + 2);
    setMpfr(g.get(), got);
    mpfr_sub(d.get(), g.get(), exact, MPFR_RNDN);
    if (mpfr_zero_p(d.get()) || mpfr_inf_p(s)) return 0;
    if (mpfr_zero_p(s)) return HUGE_VAL;
    mpfr_mul_2si(d.get(), d.get(), 32 * bp - mpfr_get_exp(s), MPFR_RNDN);
    return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN));
}

std::string text(mpfr_ptr v) {  // every digit
    char* s = nullptr;
    mpfr_asprintf(&s, "%Re", v);
    std::string r(s);
    mpfr_free_str(s);
    return r;
}

struct Worst {
    double err = 0, rel = 0, ratio = -1;  // asserted unit; unit of the result; error / bound
    std::string where;
};

Worst measure(Fn const& f, int bp) {
    PrecScope prec(bp);
    Generator g(0xACC0000u + 977u * static_cast<unsigned>(bp) + std::hash<std::string>{}(f.name) % 100000u);
    Mpfr x(32 * bp), y(32 * bp), exact(32 * bp + kGuard), s(64), c(64);
    mpfr_set_ui(y.get(), 1, MPFR_RNDN);
    fp const stale("-123.456");
    Worst w;
    for (int i = bp <= 2 ? 500 : bp <= 5 ? 400 : bp <= 7 ? 250 : 120; i > 0; --i) {
        f.xs[static_cast<std::size_t>(g.range(0, static_cast<int>(f.xs.size()) - 1))](x.get(), g, bp);
        if (!f.ys.empty()) f.ys[static_cast<std::size_t>(g.range(0, static_cast<int>(f.ys.size()) - 1))](y.get(), g, bp);
        fp fx = fpOfMpfr(x.get()), fy = fpOfMpfr(y.get()), z = stale, a = fx, b = fy, v;
        bool kept = true;
        auto call = [&](auto run) { run(), kept = kept && blockPrec == bp, blockPrec = bp; };
        call([&] { f.ours(z, fx, fy); });
        call([&] { f.ours(a, a, fy); });
        call([&] { f.ours(b, fx, b); });  // for one operand a distinct target holding 1
        call([&] { v = f.value(fx, fy); });
        auto where = [&] {
            return std::string(f.name) + "(" + text(x.get()) + (f.ys.empty() ? "" : ", " + text(y.get())) +
                   ") at blockPrec " + std::to_string(bp) + ": got " + show(v);
        };
        EXPECT_TRUE(kept) << where() << ": blockPrec changed";
        // tan leaves its target unchanged where its cosine comes out zero; v (0) is measured
        bool untouched = sameFp(z, stale), same = sameFp(a, z) && sameFp(b, z) && sameFp(v, z);
        EXPECT_TRUE(untouched ? sameFp(a, fx) && sameFp(b, fy) && v.mantissa.length == 0 : same)
            << where() << ": aliased or value form differs";
        int inexact = f.ref(exact.get(), x.get(), y.get());
        mpfr_abs(s.get(), exact.get(), MPFR_RNDN);
        if (f.cond) {
            f.cond(c.get(), x.get(), y.get());
            mpfr_add(s.get(), s.get(), c.get(), MPFR_RNDN);
        }
        double e = unitsOff(v, exact.get(), s.get(), bp), rel = unitsOff(v, exact.get(), exact.get(), bp);
        double bound = f.bound({bp, mpfr_get_d(x.get(), MPFR_RNDN), mpfr_get_d(y.get(), MPFR_RNDN),
                                mpfr_regular_p(s.get()) ? static_cast<long>(mpfr_get_exp(s.get())) - 1 : 0});
        // an exact result that fits in blockPrec words comes out exactly
        EXPECT_TRUE(inexact != 0 || mpfr_min_prec(exact.get()) > 32 * bp || rel == 0) << where();
        w.rel = std::fmax(w.rel, rel), w.err = std::fmax(w.err, e);
        if (e / bound > w.ratio)
            w.ratio = e / bound, w.where = where() + ", off by " + std::to_string(e) + " units, bound " + std::to_string(bound);
    }
    return w;
}

TEST(FpFuncsAccuracy, EveryFunctionWithinItsModelledBound) {
    MpfrRange range;
    std::string table = "| function | metric | 1 | 2 | 5 | 7 | 12 |\n|---|---|---:|---:|---:|---:|---:|\n";
    for (Fn const& f : functions()) {
        std::string row = std::string("| ") + f.name + " | " + (f.cond ? "cond" : "ulp") + " |";
        std::string rel = std::string("| ") + f.name + " | ulp of result |";
        for (int bp : {1, 2, 5, 7, 12}) {
            Worst w = measure(f, bp);
            EXPECT_LE(w.ratio, 1.0) << w.where;
            char cell[64];
            std::snprintf(cell, sizeof cell, " %.3g |", w.err);
            row += cell;
            std::snprintf(cell, sizeof cell, " %.3g |", w.rel);
            rel += cell;
        }
        table += row + "\n" + (f.cond ? rel + "\n" : "");
    }
    char const* print = std::getenv("VANTREL_PRINT_ACCURACY");
    if (print != nullptr && print[0] == '1') std::printf("Measured maximum error\n\n%s\n", table.c_str());
}

// ---- integer powers at the ends of the exponent range ----

// log2 |x^n| (returned) = K + f, f in [0, 1), and +-2^f into `scaled`. log2 x carries 64 bits more than
// `scaled`, which the factor n < 2^31 leaves below the guard bits; the exponents MPFR sees stay small
// (they are 32-bit in the m32 build).
double powerOf(mpfr_ptr scaled, long long& K, fp const& x, int n) {
    mpfr_prec_t p = mpfr_get_prec(scaled) + 64;
    Mpfr X(2), L(p), k(p);
    exactMpfr(X.get(), x);
    mpfr_abs(X.get(), X.get(), MPFR_RNDN);
    mpfr_log2(L.get(), X.get(), MPFR_RNDN);
    mpfr_mul_si(L.get(), L.get(), n, MPFR_RNDN);
    double lg = mpfr_get_d(L.get(), MPFR_RNDN);
    mpfr_floor(k.get(), L.get());
    K = static_cast<long long>(mpfr_get_d(k.get(), MPFR_RNDN));
    mpfr_sub(L.get(), L.get(), k.get(), MPFR_RNDN);
    mpfr_exp2(scaled, L.get(), MPFR_RNDN);
    if (x.mantissa.length < 0 && n % 2 != 0) mpfr_neg(scaled, scaled, MPFR_RNDN);
    return lg;
}

// pow(x, n) near both ends of the range, where a negative power of x < 1 whose |n|-th power would fall into
// the bottom band is formed from 1 / x. Error model at W = max(bp, 2) words, u = 2^-32W: a rounding made
// before j squarings counts 2^j times, so the squarings weigh 2|n| - 1 and the products by the base |n|;
// the base's own rounding (1 / x) counts |n| times, or the final 1 / r once: below 4 |n| roundings of at
// most 1.01 u (the quotient is truncated a word further down), plus a unit for the cut to one word.
TEST(FpFuncsAccuracy, IntegerPowersAtTheRangeEndsWithinTheirBoundOrRefused) {
    constexpr double kTop = 2147483647.0, kBottom = -2147483648.0;
    Generator g(0x70E0F1u);
    for (int bp : {1, 2, 5, 20, 100}) {
        PrecScope prec(bp);
        int const W = bp < 2 ? 2 : bp;
        double const band = kTop - 32.0 * W - 64;  // above it x^|n| of x < 1 would be in the bottom band
        fp const tenth("0.1"), half = fpOf("1", -1);
        // 10^646456950, 2^2147483600 and 2^(2^31 - 1) (exact), 2^(2^31) (out), 10^646456992, 10^646456993 (log2
        // 2^31 - 0.82: its top bit still fits), 10^646456994 (out); at the bottom 2^-2147483600, 2^-(2^31 - 1)
        // (no room for the words), 10^-646456992 and 10^-646456900 (room for a few words)
        std::vector<std::pair<fp, int>> cases = {
            {tenth, -646456950}, {half, -2147483600}, {half, -2147483647}, {fpOf("1", -2), -1073741824},
            {tenth, -646456992}, {tenth, -646456993}, {tenth, -646456994}, {half, 2147483600},
            {fpOf("1", 1), -2147483647}, {tenth, 646456992}, {fp("10"), -646456900}};
        Mpfr xr(32 * bp);
        for (int i = 0; i < 240; ++i) {  // top band, below it, x > 1 to the top, both kinds to the bottom
            int kind = i % 6 < 3 ? 0 : i % 6 - 2;
            bool small = kind != 2 && (kind != 3 || g.coin());
            wide(small ? -60 : 1, small ? -2 : 60)(xr.get(), g, bp);
            double lx = std::log2(std::fabs(mpfr_get_d(xr.get(), MPFR_RNDN)));
            double target = kind == 0   ? kTop - g.intIn(-40, 32 * W + 64)
                            : kind == 1 ? band - g.intIn(8, 4000)
                            : kind == 2 ? kTop - g.intIn(-40, 200)
                                        : kBottom + g.intIn(0, 32 * W + 140);
            double n = std::nearbyint(target / lx);
            if (std::fabs(n) <= 2147483647.0) cases.emplace_back(fpOfMpfr(xr.get()), static_cast<int>(n));
        }
        Mpfr scaled(32 * bp + kGuard);
        int inverted = 0, deep = 0, refusedTop = 0, refusedBottom = 0;
        for (auto const& [x, n] : cases) {
            long long K = 0;
            double lg = powerOf(scaled.get(), K, x, n);
            fp z("99"), a = x;
            bool ok = pow(z, x, n), okAliased = pow(a, a, n);
            std::string what = show(x) + " ^ " + std::to_string(n) + " (log2 " + std::to_string(lg) +
                               ") at blockPrec " + std::to_string(bp) + ": " + (ok ? "got " : "refused, ") + show(z);
            EXPECT_TRUE(ok == okAliased && sameFp(a, z) && sameFp(pow(x, n), z) && blockPrec == bp) << what;
            // must come out: log2 at most 2^31 - 1 and above the bottom band (W words and a 64-bit margin); must
            // be refused: 2^(2^31) or more, or no room for bp words; in between either (a refusal leaves zero)
            if (!ok) {
                EXPECT_TRUE(!(lg <= kTop && lg >= kBottom + 32.0 * W + 65) && z.mantissa.length == 0) << what;
                (lg > 0 ? refusedTop : refusedBottom) += 1;
                continue;
            }
            EXPECT_TRUE(lg < kTop + 1 && lg >= kBottom + 32.0 * bp - 1 && absLength(z.mantissa) <= bp) << what;
            bool invert = n < 0 && lg > band;
            inverted += invert, deep += invert && lg > kTop - 32.0 * W + 2;
            fp r = z;  // z / 2^K, its exponent kept off the range ends so that a wrong one shows
            r.exponent = static_cast<int32>(std::max(-(1LL << 30), std::min(1LL << 30, r.exponent - K)));
            double bound = 4.04 * std::fabs(double(n)) * std::ldexp(1.0, 32 * (bp - W)) + (W > bp ? 1 : 0);
            if (mpz_popcount(absOf(toMpz(x.mantissa))) == 1) bound = 0;  // a power of two comes out exactly
            EXPECT_LE(unitsOff(r, scaled.get(), scaled.get(), bp), bound) << what;
        }
        // the cases reach the inverted powers, those whose x^|n| would have no exponent left, and both refusals
        EXPECT_TRUE(inverted >= 40 && deep >= 20 && refusedTop >= 5 && refusedBottom >= 5)
            << bp << ": " << inverted << " " << deep << " " << refusedTop << " " << refusedBottom;
    }
}

}  // namespace
