// New Moons (the new-Moon phase of the lunar phases method) and the phase
// of the current lunation.
#include "moon.h"
#include "numeric.h"
#include "timebase.h"

#include <cmath>

namespace DTPlanetaryClock {

using detail::Rad;

// Rounds the years since 2000 (month and day as fractions) times 12.3685 to a whole lunation
// number in the current rounding mode. For example, 1 April 2015 gives 15.2527 years, 188.65, and
// so 189.
Extended LunationNumber(int Year, int Month, int Day) {
  const Extended years = static_cast<Extended>(Year) + (static_cast<Extended>(Month) - 1.0L) / 12.0L +
                         static_cast<Extended>(Day) / 365.25L - 2000.0L;
  return std::nearbyint(years * 12.3685L);
}

// Returns a new Moon's Julian day in dynamical time for lunation k: a mean instant (JDE) plus the
// periodic sum P and the further sum Q, all in days.
Extended NewMoonTD(Extended k) {
  const Extended T = k / 1236.85L;
  const Extended T2 = T * T;
  const Extended JDE =
      2451550.09765L + 29.530588853L * k + T2 * (0.0001337L + T * (-0.00000015L + T * 0.00000000073L));
  const Extended M = Rad(2.5534L + 29.10535669L * k + T2 * (-0.0000218L - 0.00000011L * T));
  const Extended Mm =
      Rad(201.5643L + 385.81693528L * k + T2 * (0.0107438L + T * (0.00001239L - 0.000000058L * T)));
  const Extended F =
      Rad(160.7108L + 390.67050274L * k + T2 * (-0.0016341L + T * (-0.00000227L + 0.000000011L * T)));
  const Extended Omega = Rad(124.7746L - 1.5637558L * k + T2 * (0.0020691L + 0.00000215L * T));
  // E scales each term that holds M once, and holds E squared for the term in 2M.
  const Extended E = 1.0L - T * (0.002516L + 0.0000074L * T);

  const Extended A1 = Rad(299.77L + 0.107408L * k - 0.009173L * T2);
  const Extended A2 = Rad(251.88L + 0.016321L * k);
  const Extended A3 = Rad(251.83L + 26.651886L * k);
  const Extended A4 = Rad(349.42L + 36.412478L * k);
  const Extended A5 = Rad(84.66L + 18.206239L * k);
  const Extended A6 = Rad(141.74L + 53.303771L * k);
  const Extended A7 = Rad(207.14L + 2.453732L * k);
  const Extended A8 = Rad(154.84L + 7.30686L * k);
  const Extended A9 = Rad(34.52L + 27.261239L * k);
  const Extended A10 = Rad(207.19L + 0.121824L * k);
  const Extended A11 = Rad(291.34L + 1.844379L * k);
  const Extended A12 = Rad(161.72L + 24.198154L * k);
  const Extended A13 = Rad(239.56L + 25.513099L * k);
  const Extended A14 = Rad(331.55L + 3.592518L * k);

  using std::sin;
  Extended P = 0.17241L * E * sin(M);
  P = P + -0.4072L * sin(Mm);
  P = P + 0.01608L * sin(2.0L * Mm);
  P = P + 0.01039L * sin(2.0L * F);
  P = P + 0.00739L * E * sin(Mm - M);
  P = P + -0.00514L * E * sin(M + Mm);
  P = P + 0.00208L * (E * E) * sin(2.0L * M);
  P = P + -0.00111L * sin(Mm - 2.0L * F);
  P = P + -0.00057L * sin(2.0L * F + Mm);
  P = P + 0.00056L * E * sin(2.0L * Mm + M);
  P = P + -0.00042L * sin(3.0L * Mm);
  P = P + 0.00042L * E * sin(2.0L * F + M);
  P = P + 0.00038L * E * sin(M - 2.0L * F);
  P = P + -0.00024L * E * sin(2.0L * Mm - M);
  P = P + -0.00017L * sin(Omega);
  P = P + -0.00007L * sin(2.0L * M + Mm);
  P = P + 0.00004L * sin(2.0L * Mm - 2.0L * F);
  P = P + 0.00004L * sin(3.0L * M);
  P = P + 0.00003L * sin(M + Mm - 2.0L * F);
  P = P + 0.00003L * sin(2.0L * Mm + 2.0L * F);
  P = P + -0.00003L * sin(2.0L * F + M + Mm);
  P = P + 0.00003L * sin(2.0L * F + Mm - M);
  P = P + -0.00002L * sin(Mm - M - 2.0L * F);
  P = P + -0.00002L * sin(3.0L * Mm + M);
  P = P + 0.00002L * sin(4.0L * Mm);

  // Each argument A1..A14 is already in radians, so Q adds plain sines.
  const Extended Q = 0.000325L * sin(A1) + 0.000165L * sin(A2) + 0.000164L * sin(A3) + 0.000126L * sin(A4) +
                     0.00011L * sin(A5) + 0.000062L * sin(A6) + 0.00006L * sin(A7) + 0.000056L * sin(A8) +
                     0.000047L * sin(A9) + 0.000042L * sin(A10) + 0.00004L * sin(A11) + 0.000037L * sin(A12) +
                     0.000035L * sin(A13) + 0.000023L * sin(A14);

  return (P + JDE) + Q;
}

Extended NewMoon(Extended k) {
  // The clock asks for the same two or three new Moons every second: the
  // last few answers are kept, keyed by exactly the lunation number.
  struct Kept {
    bool known = false;
    Extended k = 0.0L, jd = 0.0L;
  };
  // thread_local, so each thread keeps its own four answers, replaced in turn through next.
  thread_local Kept kept[4];
  thread_local int next = 0;
  // NaN never equals itself and is never stored, so it is recomputed each time. The sign-bit test
  // keeps -0.0 and +0.0 apart even though they compare equal.
  for (const Kept &e : kept)
    if (e.known && e.k == k && std::signbit(e.k) == std::signbit(k)) return e.jd;
  const Extended td = NewMoonTD(k);
  // DeltaTAt gives seconds; dividing by 86400 turns them into days, so the result is in UT like
  // the clock's instants.
  const Extended jd = td - static_cast<Extended>(DeltaTAt(td)) / 86400.0L;
  if (!std::isnan(k)) {
    kept[next] = Kept{true, k, jd};
    next = (next + 1) % 4;
  }
  return jd;
}

// Takes the lunation of the civil date and checks which side of JD_UT its new Moon falls. It then
// looks up the neighbouring lunation so that Previous and Next are neighbours, and the phase is
// the fraction of that span already passed.
LunarPhase MoonPhaseAt(Extended JD_UT, int Year, int Month, int Day) {
  LunarPhase r;
  const Extended k = LunationNumber(Year, Month, Day);
  const Extended N = NewMoon(k);
  // A new Moon after the instant is the next one, so the previous is one lunation earlier;
  // otherwise it is the previous one.
  if (N > JD_UT) {
    r.Next = N;
    r.Previous = NewMoon(k - 1.0L);
  } else {
    r.Previous = N;
    r.Next = NewMoon(k + 1.0L);
  }
  const Extended span = std::fabs(r.Next - r.Previous);
  // A zero span would divide by zero, so it leaves PhaseValid false. For example, 10 days after
  // Previous in a 29.5-day span gives a phase of 0.339.
  if (span != 0.0L) {
    const Extended phase = std::fabs(JD_UT - r.Previous) / span;
    // An instant without a number (no offset to reach UT) gives no phase.
    if (std::isfinite(phase)) {
      r.Phase = phase;
      r.PhaseValid = true;
    }
  }
  return r;
}

} // namespace DTPlanetaryClock
