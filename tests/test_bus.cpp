/*
 * Tests the segment-distribution codes, the bit helpers, the bus clock rates, the slot map, the
 * root frequency rows and GCD. CalculateSegmentDistribution packs an offset and an interval into a
 * 12-bit code, and SD2SI and SD2SO unpack the interval and the offset. Local reference functions
 * redo each step in doubles with floor and powers of two, and full sweeps require the integer
 * functions to match them for every input tried, including codes and offsets out of range. The
 * slot-map fixture resets the shared bus state before and after each test, because BuildSlotMap
 * reads the globals iControlSize and iSubFrameLength and writes SuperFrameSlot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "BusState.h"
#include "CoreTestSupport.h"
#include "Module1.h"
#include "Text.h"

using namespace Module1;

namespace {
// Intervals of the form 3·2^n for n from 0 to 9.
const std::vector<int32_t> kThreeTimesIntervals = {3, 6, 12, 24, 48, 96, 192, 384, 768, 1536};
// Intervals 2^n for n from 1 to 9; interval 1 has no code (see IntervalsWithoutCodeGiveNone).
const std::vector<int32_t> kPowerOfTwoIntervals = {2, 4, 8, 16, 32, 64, 128, 256, 512};
}  // namespace

TEST(SegmentDistribution, EveryIntervalAndOffsetRoundTrips) {
    std::vector<int32_t> intervals = kThreeTimesIntervals;
    intervals.insert(intervals.end(), kPowerOfTwoIntervals.begin(), kPowerOfTwoIntervals.end());
    for (int32_t interval : intervals) {
        // Each offset in [0, interval) must survive an encode followed by a decode, and every code
        // must fit in 12 bits without being 0.
        for (int32_t offset = 0; offset < interval; ++offset) {
            const int32_t code = CalculateSegmentDistribution(offset, interval);
            ASSERT_GE(code, 1) << interval << "/" << offset;
            ASSERT_LE(code, 4095) << interval << "/" << offset;
            ASSERT_EQ(SD2SI(code), interval) << code;
            ASSERT_EQ(SD2SO(code), offset) << code;
        }
    }
}

TEST(SegmentDistribution, KnownCodes) {
    struct Case {
        int32_t code, interval, offset;
    };
    // Traced through DescribedCode, {2049, 3, 2} has multiplier 3 and n=0: marker 1, plus offset 2
    // with bits 0 and 1 cleared (0), plus 2048 for offset bit 1, gives 2049. {3208, 128, 8} has
    // multiplier 1 and n=7: 128 + 8 + 3072 = 3208.
    const Case cases[] = {{512, 1536, 0}, {3071, 1536, 1535}, {4095, 512, 511}, {2049, 3, 2},
                          {3075, 2, 1},   {1029, 12, 5},      {3074, 2, 0},     {1, 3, 0},
                          {1025, 3, 1},   {3584, 512, 0},     {3208, 128, 8},   {3209, 128, 9},
                          {8, 24, 0},     {3104, 32, 0},      {3105, 32, 1},    {256, 768, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CalculateSegmentDistribution(c.offset, c.interval), c.code) << c.code;
        EXPECT_EQ(SD2SI(c.code), c.interval) << c.code;
        EXPECT_EQ(SD2SO(c.code), c.offset) << c.code;
    }
}

TEST(SegmentDistribution, CodesWithoutMarkerOrOutOfRange) {
    // With no marker bit set in bits 0 to 9, the exponent falls back to 0. Code 0 is then the
    // 3-family (interval 3), 3072 has bits 10 and 11 set (interval 1), and 2048 keeps bit 11 as
    // offset bit n+1 = 0, giving offset 1.
    EXPECT_EQ(SD2SI(0), 3);
    EXPECT_EQ(SD2SO(0), 0);
    EXPECT_EQ(SD2SI(3072), 1);
    EXPECT_EQ(SD2SO(3072), 0);
    EXPECT_EQ(SD2SO(2048), 1);
    EXPECT_EQ(SD2SI(3073), 1);
    EXPECT_EQ(SD2SO(3073), 0);
    for (int32_t code : {4096, 5000, 1 << 30}) {
        EXPECT_EQ(SD2SI(code), 0) << code;
        EXPECT_EQ(SD2SO(code), 0) << code;
    }
}

// Each of these is neither 3·2^n nor 2^n inside the allowed exponent range: 1024 and 3072 need
// n=10, and 1 is below the power-of-two family.
TEST(SegmentDistribution, IntervalsWithoutCodeGiveNone) {
    for (int32_t interval : {-4, 0, 1, 5, 7, 9, 10, 20, 36, 1024, 3072})
        EXPECT_EQ(CalculateSegmentDistribution(0, interval), 0) << interval;
}

TEST(BitOperations, TestAndSet) {
    EXPECT_EQ(Bit_Test(6, 1), 1);
    EXPECT_EQ(Bit_Test(6, 0), 0);
    // For a negative value the floored quotient is negative, and C++ % then gives 0 or -1, so a
    // bit of a negative value never tests as 1.
    for (int32_t bit = 0; bit < 31; ++bit) EXPECT_NE(Bit_Test(-12345, bit), 1) << bit;
    EXPECT_EQ(Bit_Set(6, 1, 1), 6);
    EXPECT_EQ(Bit_Set(6, 1, 0), 4);
    // Any state other than 1 clears the bit; here bit 0 of 6 is already clear, so 6 comes back
    // unchanged.
    EXPECT_EQ(Bit_Set(6, 0, 7), 6);
    EXPECT_EQ(Bit_Set(6, 0, 1), 7);
}

namespace {
// The decoding and the bit operations as the code's description gives them,
// step by step in doubles with Floor and powers of two: the reference the
// integer arithmetic must match.
int32_t DescribedBit(int32_t value, int32_t bit) {
    return ToInt32(std::floor(value / std::pow(2.0, bit))) % 2;
}
// The highest set bit among 0 to 9 is the marker; its position n is the interval's exponent.
int32_t DescribedMarker(int32_t code) {  // -1 without a marker
    for (int32_t n = 9; n >= 0; --n)
        if (DescribedBit(code, n) == 1) return n;
    return -1;
}
// Both bits 10 and 11 set mark the power-of-two family. In the 3-family these two bits carry
// offset bits n and n+1.
bool DescribedPowerOfTwoFamily(int32_t code) {
    return DescribedBit(code, 11) == 1 && DescribedBit(code, 10) == 1;
}
int32_t DescribedInterval(int32_t code) {
    if (code > 4095) return 0;
    const int32_t n = DescribedMarker(code);
    // A missing marker (n < 0) uses exponent 0.
    return ToInt32((DescribedPowerOfTwoFamily(code) ? 1 : 3) * std::pow(2.0, n < 0 ? 0 : n));
}
int32_t DescribedOffset(int32_t code) {
    if (code > 4095) return 0;
    const int32_t n = DescribedMarker(code);
    double offset = 0;
    // For code 1029, n=2 and bit 10 is set, so 4 is added; bit 0 adds 1, giving offset 5.
    if (!DescribedPowerOfTwoFamily(code))
        offset = DescribedBit(code, 10) * std::pow(2.0, n) +
                 DescribedBit(code, 11) * std::pow(2.0, n + 1);
    for (int32_t k = n - 1; k >= 0; --k) offset += DescribedBit(code, k) * std::pow(2.0, k);
    return ToInt32(offset);
}
int32_t DescribedSet(int32_t value, int32_t bit, int32_t state) {
    const double power = std::pow(2.0, bit);
    if (state == 1) return DescribedBit(value, bit) == 0 ? ToInt32(value + power) : value;
    return DescribedBit(value, bit) == 1 ? ToInt32(value - power) : value;
}
// The encoder with its multiplier and logarithm; 0 for an interval without a
// code.
int32_t DescribedCode(int32_t offset, int32_t interval) {
    // The multiplier is 3 for multiples of 6 and for 3 itself, and 1 for multiples of 4 and for 2.
    // Every other interval, 1 and 5 among them, gets 0 and has no code.
    int32_t m = 0;
    if (interval >= 4)
        m = interval % 6 == 0 ? 3 : interval % 4 == 0 ? 1 : 0;
    else if (interval == 3)
        m = 3;
    else if (interval == 2)
        m = 1;
    if (m == 0) return 0;
    // Rounding log2 and then checking 2^n·m == interval rejects near misses: 20 rounds to n=4, but
    // 16 ≠ 20, and 36 gives 48 ≠ 36.
    const auto n = ToInt32(std::round(std::log(static_cast<double>(interval) / m) / std::log(2.0)));
    if (n < 0 || n > 9 || std::pow(2.0, n) * m != interval) return 0;
    // The marker 2^n is added to the offset with bits n and n+1 cleared, and the next line moves
    // those two bits to 1024 and 2048. Interval 12, offset 5: 4 + 1 + 1024 = 1029.
    double code = std::pow(2.0, n) + DescribedSet(DescribedSet(offset, n, 0), n + 1, 0);
    code += 1024.0 * DescribedBit(offset, n) + 2048.0 * DescribedBit(offset, n + 1);
    if (m == 1) code += 3072;
    return ToInt32(code);
}
}  // namespace

// Every code, and values around and far beyond them, decodes as the bit tests
// of the description do, the codes without a marker and negative values too.
TEST(SegmentDistribution, DecodingIsTheDescribedBitByBitDecoding) {
    std::vector<int32_t> codes;
    // The sweep covers every 12-bit code, negative codes and codes above 4095, and the extremes
    // are added after it.
    for (int32_t code = -4200; code <= 8300; ++code) codes.push_back(code);
    for (int32_t code : {std::numeric_limits<int32_t>::min(), -(1 << 20) - 1024, 1 << 30,
                         std::numeric_limits<int32_t>::max()})
        codes.push_back(code);
    for (int32_t code : codes) {
        ASSERT_EQ(SD2SI(code), DescribedInterval(code)) << code;
        ASSERT_EQ(SD2SO(code), DescribedOffset(code)) << code;
    }
}

TEST(SegmentDistribution, EncodingIsTheDescribedEncoding) {
    const int32_t offsets[] = {0,
                               1,
                               2,
                               5,
                               511,
                               512,
                               1535,
                               1536,
                               4095,
                               -1,
                               -2,
                               -1536,
                               1 << 30,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};
    // Offsets outside [0, interval), negatives and the int32 extremes among them, must encode
    // exactly as the reference encodes them, not merely round-trip.
    for (int32_t interval = -8; interval <= 3100; ++interval)
        for (int32_t offset : offsets)
            ASSERT_EQ(CalculateSegmentDistribution(offset, interval),
                      DescribedCode(offset, interval))
                << interval << "/" << offset;
}

TEST(SegmentDistribution, TheIntervalsWithCodesAreListedOnce) {
    std::vector<int32_t> coded;
    for (int32_t interval = 1; interval <= kSlotCount; ++interval)
        if (CalculateSegmentDistribution(0, interval) != 0) coded.push_back(interval);
    std::vector<int32_t> listed(std::begin(kCodedIntervals), std::end(kCodedIntervals));
    // Sorting makes the listed order irrelevant, but a duplicate entry in kCodedIntervals would
    // still fail the comparison.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, coded);
}

TEST(BitOperations, AreTheDescribedFloorAndPowerArithmetic) {
    const int32_t values[] = {0,
                              1,
                              6,
                              4095,
                              -1,
                              -6,
                              -12345,
                              std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min()};
    for (int32_t value : values) {
        for (int32_t bit = -3; bit <= 40; ++bit) {
            ASSERT_EQ(Bit_Test(value, bit), DescribedBit(value, bit)) << value << " bit " << bit;
            for (int32_t state : {0, 1, 7})
                ASSERT_EQ(Bit_Set(value, bit, state), DescribedSet(value, bit, state))
                    << value << " bit " << bit << " state " << state;
        }
    }
}

// A slot carries 4 bits, one per bus clock cycle; the bus clock is the root
// frequency over 2^(10 - G). The superframe rate is the rate at an interval of
// one superframe.
TEST(BusClock, SegmentRatesFollowTheClockGear) {
    // Rows without a frequency yield -1, and the formulas are checked against that value too.
    for (int32_t row = 0; row < 16; ++row) {
        const int32_t rf = RootFrequencyOfRow(row);
        for (int32_t gear = -1; gear <= 15; ++gear) {
            EXPECT_EQ(ClockDivider(gear), std::pow(2.0, 10 - gear)) << gear;
            // The superframe has kSlotCount slots of 4 cycles each, hence 6144; at gear 10 the
            // divider is 1, so 24576000 / 6144 = 4000.
            EXPECT_EQ(SegmentRate(rf, gear, kSlotCount), rf / (std::pow(2.0, 10 - gear) * 6144))
                << rf << " gear " << gear;
            for (int32_t interval : kCodedIntervals)
                ASSERT_EQ(SegmentRate(rf, gear, interval),
                          rf / (std::pow(2.0, 12 - gear) * interval))
                    << rf << " gear " << gear << " interval " << interval;
        }
    }
    EXPECT_EQ(SegmentRate(24576000, 10, 128), 48000);
    EXPECT_EQ(SegmentRate(24576000, 10, kSlotCount), 4000);
}

class SlotMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBusState();
        // Filling every entry with -1 lets each test see which entries BuildSlotMap wrote and
        // which it left alone.
        SuperFrameSlot.fill(-1);
    }
    void TearDown() override { ResetBusState(); }
};

TEST_F(SlotMapTest, ControlSpaceForEachPair) {
    struct Case {
        int32_t control, length;
    };
    for (const Case c : {Case{4, 32}, Case{8, 8}, Case{1, 6}, Case{24, 32}, Case{3, 24}}) {
        SCOPED_TRACE(testing::Message() << c.control << " control slots in " << c.length);
        iControlSize = c.control;
        iSubFrameLength = c.length;
        BuildSlotMap();
        // A slot is a control slot (256) when its position inside its subframe is below the
        // control size. With 4 of 32, slots 0–3, 32–35 and so on are control slots; all other
        // slots end up -1.
        for (int s = 0; s < kSlotCount; ++s)
            ASSERT_EQ(SuperFrameSlot[s], s % c.length < c.control ? 256 : -1)
                << c.control << "/" << c.length << " slot " << s;
        EXPECT_EQ(SuperFrameSlot[kSlotCount], -1) << "entry 1536 is not a slot";
    }
}

TEST_F(SlotMapTest, WipesChannelIds) {
    iControlSize = 4;
    iSubFrameLength = 32;
    SuperFrameSlot[8] = 3;
    SuperFrameSlot[40] = 255;
    BuildSlotMap();
    // Channel IDs that were already in the map are cleared rather than kept.
    EXPECT_EQ(SuperFrameSlot[8], -1);
    EXPECT_EQ(SuperFrameSlot[40], -1);
}

TEST_F(SlotMapTest, NoSubframeLengthLeavesMapUnchanged) {
    iControlSize = 4;
    iSubFrameLength = 0;
    SuperFrameSlot[5] = 7;
    BuildSlotMap();
    // A subframe length of 0 makes BuildSlotMap leave the map untouched, so no modulo by zero
    // happens.
    EXPECT_EQ(SuperFrameSlot[5], 7);
    EXPECT_EQ(SuperFrameSlot[0], -1);
}

TEST(RootFrequency, Rows) {
    // Only rows 1 to 9 have a root frequency.
    const int32_t expected[16] = {-1,       24576000, 22579200, 15360000, 16800000, 19200000,
                                  24000000, 25000000, 26000000, 27000000, -1,       -1,
                                  -1,       -1,       -1,       -1};
    for (int row = 0; row < 16; ++row) EXPECT_EQ(RootFrequencyOfRow(row), expected[row]) << row;
    EXPECT_EQ(RootFrequencyOfRow(-1), -1);
    EXPECT_EQ(RootFrequencyOfRow(40), -1);
}

TEST(GreatestCommonDivisor, Values) {
    // The messages are cleared so that only messages from these calls are counted.
    RecordedMessages().clear();
    EXPECT_EQ(GCD(8000, 12000), 4000);
    EXPECT_EQ(GCD(44100, 48000), 300);
    EXPECT_EQ(GCD(12000, 48000), 12000);
    EXPECT_EQ(GCD(59, 118), 1) << "prime factors above 53 are ignored";
    // A negative argument still gives a positive divisor.
    EXPECT_EQ(GCD(-12, 8), 4);
    EXPECT_TRUE(RecordedMessages().isEmpty());
}

TEST(GreatestCommonDivisor, ZeroArgumentsShowTheirMessages) {
    RecordedMessages().clear();
    // A zero argument returns 1 and records one message per zero argument, iX before iY.
    EXPECT_EQ(GCD(0, 12), 1);
    EXPECT_EQ(RecordedMessages(), QStringList{"Error: GCD iX=0"});
    RecordedMessages().clear();
    EXPECT_EQ(GCD(12, 0), 1);
    EXPECT_EQ(RecordedMessages(), QStringList{"Error: GCD iY=0"});
    RecordedMessages().clear();
    EXPECT_EQ(GCD(0, 0), 1);
    EXPECT_EQ(RecordedMessages(), (QStringList{"Error: GCD iX=0", "Error: GCD iY=0"}));
}
