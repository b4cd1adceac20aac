/*
 * Works out the bus frequency and control bandwidth figures from a root frequency in Hz, a clock
 * gear row and a subframe mode, and lists every text those figures can take. Valid decides which
 * root frequency and gear pairs have figures at all. ForEveryValidSetting walks the row tables
 * through Valid. The text lists and the cached sample sets built from it feed the labels' font
 * fit.
 */
#include "BusFigures.h"

#include <iterator>

#include "Module1.h"
#include "Text.h"

namespace {
// Framing and guide slots of a superframe, which carry no messages.
constexpr double kFramingAndGuideSlots = 18.0;
}  // namespace

namespace BusFigures {

std::optional<SubFrameMode> SubFrameModeOfRow(int32_t row) {
    if (row < 0 || row >= std::ssize(kSubFrameModeRows)) return std::nullopt;
    return kSubFrameModeRows[row].Mode;
}

bool Valid(int32_t rootFrequency, int32_t clockGear) {
    return rootFrequency != -1 && clockGear >= 0 && clockGear < std::ssize(kClockGearRows) &&
           kClockGearRows[clockGear].Usable;
}

double ActualBusFrequencyMHz(int32_t rootFrequency, int32_t clockGear) {
    // Truncated in kHz, so 22.5792 MHz shows as 22.579, not 22.58.
    const double kHz = (static_cast<double>(rootFrequency) / 1000000.0) * 1000.0;
    return Floor(kHz / Module1::ClockDivider(clockGear)) / 1000.0;
}

std::optional<double> ControlBandwidthKbps(int32_t rootFrequency, int32_t clockGear,
                                           int32_t controlSize, int32_t subFrameLength) {
    // A subframe length of 0 means no mode is set yet, and returning here also keeps the division
    // below from dividing by zero.
    if (subFrameLength == 0) return std::nullopt;
    // Control slots per superframe: a control size of 4 and a subframe length of 32 give 4 × 1536
    // / 32 = 192. The product is formed in 64 bits before the division.
    const double controlSlots =
        static_cast<double>(static_cast<int64_t>(controlSize) * Module1::kSlotCount) /
        subFrameLength;
    // The 18 framing and guide slots are taken out, and the share is scaled by 10 so that the
    // floor below truncates to tenths. At 24.576 MHz and gear 10 (divider 1), 174 × 10 / 1536 ×
    // 24576 = 27840, which gives 2784.0 kbps.
    const double messageShare = (controlSlots - kFramingAndGuideSlots) * 10.0 / Module1::kSlotCount;
    const double busKHz = static_cast<double>(rootFrequency) / 1000.0;
    return Floor(messageShare * busKHz / Module1::ClockDivider(clockGear)) / 10.0;
}

void ForEveryValidSetting(const std::function<void(int32_t, int32_t)>& f) {
    for (const RootFrequencyRow& root : kRootFrequencyRows)
        for (int32_t gear = 0; gear < std::ssize(kClockGearRows); ++gear)
            if (Valid(root.Hz, gear)) f(root.Hz, gear);
}

QStringList BusFrequencyTexts() {
    QStringList texts{kNoFigure};
    ForEveryValidSetting([&](int32_t rootFrequency, int32_t gear) {
        texts << CStr(ActualBusFrequencyMHz(rootFrequency, gear));
    });
    // Many root frequency and gear pairs give the same text, so repeats are dropped; the first
    // occurrence stays, which keeps kNoFigure at the front.
    texts.removeDuplicates();
    return texts;
}

QStringList ControlBandwidthTexts() {
    QStringList texts{kNoFigure};
    ForEveryValidSetting([&](int32_t rootFrequency, int32_t gear) {
        for (const SubFrameModeRow& row : kSubFrameModeRows)
            texts << CStr(*ControlBandwidthKbps(rootFrequency, gear, row.Mode.ControlSize,
                                                row.Mode.SubFrameLength));
    });
    texts.removeDuplicates();
    return texts;
}

// One text of each digit pattern, for the font fit.
const FigureTexts& BusFrequencyFigures() {
    // Built once, on the first call, and shared by every later caller.
    static const FigureTexts figures(
        {kNoFigure, "3", "12", "2.1", "16.8", "0.03", "15.36", "0.048", "12.288"},
        BusFrequencyTexts);
    return figures;
}

const FigureTexts& ControlBandwidthFigures() {
    static const FigureTexts figures(
        {kNoFigure, "3", "87", "759", "1518", "12144", "5.4", "47.4", "189.7", "1394.6", "11157.3"},
        ControlBandwidthTexts);
    return figures;
}

}  // namespace BusFigures
