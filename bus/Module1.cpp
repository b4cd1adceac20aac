#include "Module1.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "BusSettingRows.h"

#include "MsgBox.h"
#include "Text.h"

namespace Module1 {

int32_t iRootFrequency = 0;
int32_t iClockGear = 0;
int32_t iControlSize = 0;
int32_t iSubFrameLength = 0;
std::array<int32_t, kSlotCount + 1> SuperFrameSlot{};

void BuildSlotMap() {
    if (iSubFrameLength <= 0) return;
    const int32_t subframes = ToInt32(static_cast<double>(kSlotCount) / iSubFrameLength);
    for (int32_t i = 0; i < subframes; ++i) {
        for (int32_t j = 0; j < iSubFrameLength; ++j) {
            const int64_t slot = static_cast<int64_t>(i) * iSubFrameLength + j;
            if (slot >= kSlotCount) return;
            SuperFrameSlot[static_cast<size_t>(slot)] =
                j < iControlSize ? kControlSpace : kFreeSlot;
        }
    }
}

int32_t RootFrequencyOfRow(int32_t row) {
    if (row < 0 || row >= std::ssize(kRootFrequencyRows)) return -1;
    return kRootFrequencyRows[row].Hz;
}

namespace {
constexpr int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
constexpr int kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

void Factor(int32_t value, int (&exponents)[kPrimeCount]) {
    int32_t x = value;
    for (int p = 0; p < kPrimeCount; ++p) {
        while (true) {
            const double q = static_cast<double>(x) / kPrimes[p];
            if (q != std::floor(q)) break;
            ++exponents[p];
            x = ToInt32(q);
            if (x == 0) return;  // only for a zero value, which callers refuse
        }
        if (x == 1) return;
    }
}
}  // namespace

int32_t GCD(int32_t iX, int32_t iY) {
    int ex[kPrimeCount] = {};
    int ey[kPrimeCount] = {};
    if (iX == 0)
        MsgBox(QStringLiteral("Error: GCD iX=0"));
    else
        Factor(iX, ex);
    if (iY == 0)
        MsgBox(QStringLiteral("Error: GCD iY=0"));
    else
        Factor(iY, ey);
    double result = 1;
    for (int p = 0; p < kPrimeCount; ++p) {
        const int common = ex[p] < ey[p] ? ex[p] : ey[p];
        if (common != 0) result = ToInt32(result * std::pow(kPrimes[p], common));
    }
    return ToInt32(result);
}

double ClockDivider(int32_t clockGear) { return std::pow(2.0, 10.0 - clockGear); }

double SegmentRate(int32_t rootFrequency, int32_t clockGear, int32_t interval) {
    const double cyclesPerSlot = ClockDivider(clockGear) * kBitsPerSlot;
    return static_cast<double>(rootFrequency) / (cyclesPerSlot * static_cast<double>(interval));
}

namespace {
// 2^bit, exactly, for any bit.
double PowerOfTwo(int32_t bit) { return std::ldexp(1.0, bit); }
bool IsBitOfInt32(int32_t bit) { return bit >= 0 && bit < 32; }
}  // namespace

int32_t Bit_Test(int32_t value, int32_t bit) {
    // The shift is Floor(value / 2^bit); the remainder keeps the sign of the
    // dividend, so a negative value never tests 1.
    if (IsBitOfInt32(bit)) return (value >> bit) % 2;
    return ToInt32(std::floor(value / PowerOfTwo(bit))) % 2;
}

int32_t Bit_Set(int32_t value, int32_t bit, int32_t state) {
    const double power = PowerOfTwo(bit);
    if (state == 1) return Bit_Test(value, bit) == 0 ? ToInt32(value + power) : value;
    return Bit_Test(value, bit) == 1 ? ToInt32(value - power) : value;
}

namespace {
constexpr int32_t kMarkerBits = 0x3FF;  // bits 9..0

// The highest set bit among bits 9..0, or -1 when none is set (a negative
// code has none: its bits test 0 or -1).
int32_t MarkerBit(int32_t code) {
    if (code < 0) return -1;
    return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(code & kMarkerBits))) - 1;
}
bool PowerOfTwoFamily(int32_t code) { return Bit_Test(code, 11) == 1 && Bit_Test(code, 10) == 1; }
}  // namespace

int32_t SD2SI(int32_t code) {
    if (code > kHighestCode) return 0;
    const int32_t multiplier = PowerOfTwoFamily(code) ? 1 : 3;
    return multiplier << std::max(MarkerBit(code), 0);
}

int32_t SD2SO(int32_t code) {
    if (code > kHighestCode) return 0;
    const bool threeTimes = !PowerOfTwoFamily(code);
    const int32_t n = MarkerBit(code);
    // Without a marker the family field stands one place lower: 2048 gives 1,
    // and 1024 half a slot, which the conversion drops.
    if (n < 0) return threeTimes ? ToInt32(Bit_Test(code, 10) * 0.5 + Bit_Test(code, 11)) : 0;
    // The bits below the marker; in the three-times family the family field is
    // the offset's top digit. A code with a marker is not negative.
    const int32_t below = code & ((int32_t{1} << n) - 1);
    if (!threeTimes) return below;
    return below + (Bit_Test(code, 10) << n) + (Bit_Test(code, 11) << (n + 1));
}

int32_t CalculateSegmentDistribution(int32_t offset, int32_t interval) {
    int32_t m = 0;
    if (interval >= 4) {
        if (interval % 6 == 0)
            m = 3;
        else if (interval % 4 == 0)
            m = 1;
    } else if (interval == 3) {
        m = 3;
    } else if (interval == 2) {
        m = 1;
    }
    // An interval without a code (no multiplier, or a quotient that is not a
    // power of two up to 2^9) gets 0, the code for none.
    if (m == 0) return 0;
    const auto quotient = static_cast<uint32_t>(interval / m);
    if (!std::has_single_bit(quotient) || quotient > (1u << 9)) return 0;
    const auto n = static_cast<int32_t>(std::countr_zero(quotient));
    int64_t code = int64_t{1} << n;
    code += Bit_Set(Bit_Set(offset, n, 0), n + 1, 0);
    code += 1024 * int64_t{Bit_Test(offset, n)};
    code += 2048 * int64_t{Bit_Test(offset, n + 1)};
    if (m == 1) code += 3072;
    return ToInt32(static_cast<double>(code));
}

}  // namespace Module1
