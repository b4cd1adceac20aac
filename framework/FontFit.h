#pragma once
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// `base` at the largest pixel size, not above its own, at which every one of
// `texts` fits into `width` pixels; the smallest size tried when none does.
QFont FontFittingWidth(const QFont& base, const QStringList& texts, int width);

// Each text with every digit written as "0", each such pattern once:
// "44.1kHz" and "12.5kHz" both give "00.0kHz".
QStringList DigitPatterns(const QStringList& texts);

// The texts of figures that a font is fitted to, known by a sample of each
// digit pattern: one figure of the pattern. In a face whose digits share one
// advance and are kerned neither with one another nor with what the figures
// set beside them, every figure is exactly as wide as the sample of its
// pattern, so a fit measures the few samples; in any other face it measures
// every figure, made when first needed.
class FigureTexts {
public:
    // `samples` holds one of makeTexts() of each digit pattern, in any order.
    FigureTexts(QStringList samples, std::function<QStringList()> makeTexts);
    // Figures given whole: the first of each pattern is its sample.
    explicit FigureTexts(const QStringList& texts);

    const QStringList& Samples() const { return samples_; }
    // Every figure; made on the first call.
    const QStringList& Texts() const;

private:
    friend QFont FontFittingWidth(const QFont& base, const FigureTexts& figures, int width);

    QStringList samples_;
    std::function<QStringList()> makeTexts_;
    mutable std::optional<QStringList> texts_;
    // Pixel sizes fitted so far, by font and width: a window built again gets
    // the sizes the first one got. Sizes, not fonts: no font outlives the runtime.
    mutable std::map<std::pair<QString, int>, int> fittedSizes_;
};

// The size FontFittingWidth would give for every one of the figures' texts.
QFont FontFittingWidth(const QFont& base, const FigureTexts& figures, int width);

// How figures too long for their control at its own font are set: in the
// condensed face of `base`, as large as lets every one of them show whole.
QFont CondensedFontFitting(const QFont& base, const FigureTexts& figures, int width);
