#include "ChannelFigures.h"

#include "BusFigures.h"
#include "Channel.h"
#include "Module1.h"
#include "Text.h"

namespace {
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
    if (interval <= 0) return std::nullopt;
    return Module1::SegmentRate(rootFrequency, clockGear, interval);
}

double Bandwidth(double rate, int32_t segmentLength) {
    return (rate * static_cast<double>(segmentLength)) * Module1::kBitsPerSlot;
}

QString RateText(double rate) { return CStr(Floor(rate) / 1000.0) + QStringLiteral("kHz"); }

QString BandwidthText(double bandwidth) {
    return CStr(Floor(bandwidth) / 1000.0) + QStringLiteral("kbps");
}

void UpdateFigures(Channel& channel) {
    if (!BusFigures::Valid(Module1::iRootFrequency, Module1::iClockGear)) return;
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
        for (int32_t length = 1; length <= kLongestSegment; ++length)
            texts << BandwidthText(Bandwidth(rate, length));
    });
    texts.removeDuplicates();
    return texts;
}

const FigureTexts& RateFigures() {
    static const FigureTexts figures(
        {kNoRateText, "0kHz", "00kHz", "000kHz", "0000kHz", "0.0kHz", "00.0kHz", "000.0kHz",
         "0000.0kHz", "0.00kHz", "00.00kHz", "000.00kHz", "0.000kHz", "00.000kHz", "000.000kHz",
         "0000.000kHz"},
        RateTexts);
    return figures;
}

const FigureTexts& BandwidthFigures() {
    static const FigureTexts figures(
        {kNoBandwidthText, "0kbps",        "00kbps",        "000kbps",       "0000kbps",
         "00000kbps",      "000000kbps",   "0.0kbps",       "00.0kbps",      "000.0kbps",
         "0000.0kbps",     "00000.0kbps",  "000000.0kbps",  "0.00kbps",      "00.00kbps",
         "000.00kbps",     "0000.00kbps",  "00000.00kbps",  "0.000kbps",     "00.000kbps",
         "000.000kbps",    "0000.000kbps", "00000.000kbps", "000000.000kbps"},
        BandwidthTexts);
    return figures;
}

}  // namespace ChannelFigures
