/*
 * Turns a channel's segment distribution code and segment length into its segment rate and
 * bandwidth under the current bus settings, and formats them for the channel list. UpdateFigures
 * writes both figures into a Channel record from Module1's bus globals. The text lists run over
 * every valid bus setting, every coded interval and every segment length. This gives the labels'
 * font fit room for each text a channel can show.
 */
#include "ChannelFigures.h"

#include "BusFigures.h"
#include "Channel.h"
#include "Module1.h"
#include "Text.h"

namespace {
// The longest segment, in slots, that the bandwidth texts cover; lengths run from 1 to 31.
constexpr int32_t kLongestSegment = 31;

// Calls f(rate) for every rate a channel can have under valid bus settings:
// the rate depends on the segment interval alone.
template <typename F>
void ForEveryRate(F f) {
    BusFigures::ForEveryValidSetting([&](int32_t rootFrequency, int32_t gear) {
        for (int32_t interval : Module1::kCodedIntervals)
            f(Module1::SegmentRate(rootFrequency, gear, interval));
    });
}
}  // namespace

namespace ChannelFigures {

std::optional<double> SegmentRate(int32_t rootFrequency, int32_t clockGear,
                                  int32_t segmentDistribution) {
    const int32_t interval = Module1::SD2SI(segmentDistribution);
    // SD2SI returns 0 only for a code above kHighestCode, and such a code has no rate.
    if (interval <= 0) return std::nullopt;
    return Module1::SegmentRate(rootFrequency, clockGear, interval);
}

double Bandwidth(double rate, int32_t segmentLength) {
    // Each slot carries 4 bits: at 4000 segments per second and one slot per segment, this gives
    // 16000 bits per second.
    return (rate * static_cast<double>(segmentLength)) * Module1::kBitsPerSlot;
}

// Truncated to whole Hz before the kHz division. For example, an interval of 1536 at 24.576 MHz
// and gear 10 gives 24576000 / (4 × 1536) = 4000 Hz, shown as 4kHz.
QString RateText(double rate) { return CStr(Floor(rate) / 1000.0) + QStringLiteral("kHz"); }

QString BandwidthText(double bandwidth) {
    return CStr(Floor(bandwidth) / 1000.0) + QStringLiteral("kbps");
}

void UpdateFigures(Channel& channel) {
    if (!BusFigures::Valid(Module1::iRootFrequency, Module1::iClockGear)) return;
    // Code 0 is checked here because SD2SI reads it as an interval of 3, not as none. On each
    // early return, Rate and Bandwidth keep their old values rather than being cleared.
    if (channel.SegmentDistribution == 0) return;
    if (const auto rate = SegmentRate(Module1::iRootFrequency, Module1::iClockGear,
                                      channel.SegmentDistribution)) {
        channel.Rate = *rate;
        channel.Bandwidth = Bandwidth(*rate, channel.SegmentLength);
    }
}

QStringList RateTexts() {
    QStringList texts{kNoRateText};
    ForEveryRate([&](double rate) { texts << RateText(rate); });
    texts.removeDuplicates();
    return texts;
}

QStringList BandwidthTexts() {
    QStringList texts{kNoBandwidthText};
    ForEveryRate([&](double rate) {
        // Every segment length is taken for each rate, because the bandwidth scales with the
        // length.
        for (int32_t length = 1; length <= kLongestSegment; ++length)
            texts << BandwidthText(Bandwidth(rate, length));
    });
    texts.removeDuplicates();
    return texts;
}

// One text of each digit pattern, for the font fit.
const FigureTexts& RateFigures() {
    // Built once, on the first call, and shared by every later caller.
    static const FigureTexts figures(
        {kNoRateText, "4kHz", "12kHz", "128kHz", "1024kHz", "0.5kHz", "14.7kHz", "117.6kHz",
         "1411.2kHz", "0.25kHz", "22.05kHz", "131.25kHz", "0.125kHz", "11.025kHz", "130.208kHz",
         "1041.666kHz"},
        RateTexts);
    return figures;
}

const FigureTexts& BandwidthFigures() {
    static const FigureTexts figures(
        {kNoBandwidthText, "8kbps",        "16kbps",        "112kbps",       "1008kbps",
         "10368kbps",      "102400kbps",   "0.5kbps",       "10.5kbps",      "102.9kbps",
         "1014.3kbps",     "10231.2kbps",  "101606.4kbps",  "0.25kbps",      "11.25kbps",
         "110.25kbps",     "1006.25kbps",  "10156.25kbps",  "0.125kbps",     "10.125kbps",
         "106.575kbps",    "1017.187kbps", "10546.875kbps", "104166.666kbps"},
        BandwidthTexts);
    return figures;
}

}  // namespace ChannelFigures
