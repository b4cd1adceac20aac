#include "FontFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <initializer_list>

namespace {
constexpr int kSmallestPixelSize = 6;
constexpr QChar kDigitStandIn = u'0';

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int WidestAdvance(const QFont& font, const QStringList& texts) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// The one shrinking loop: `base` at the largest pixel size, from its own down
// to the floor, at which widest(font) is at most `width`.
template <typename Widest>
QFont Shrink(const QFont& base, int width, Widest widest) {
    QFont font = base;
    for (int size = QFontInfo(base).pixelSize(); size >= kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (widest(font) <= width) return font;
    }
    return font;
}

// The characters other than digits that the patterns set beside a digit.
QString DigitNeighbours(const QStringList& patterns) {
    QString neighbours;
    for (const QString& pattern : patterns) {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (!IsDigit(pattern[i])) continue;
            for (const qsizetype j : {i - 1, i + 1}) {
                if (j < 0 || j >= pattern.size()) continue;
                const QChar c = pattern[j];
                if (!IsDigit(c) && !neighbours.contains(c)) neighbours += c;
            }
        }
    }
    return neighbours;
}

// Whether in `font` every text is exactly as wide as its pattern: the ten
// digits share one advance, and no digit is kerned with another digit or with
// a character the patterns set beside one. Worked out once per font.
bool PatternsAreExact(const QFont& font, const QStringList& patterns) {
    const QString neighbours = DigitNeighbours(patterns);
    static std::map<QString, bool> known;  // by font and neighbours
    const QString key = font.key() + u'\n' + neighbours;
    const auto found = known.find(key);
    if (found != known.end()) return found->second;

    const QFontMetricsF metrics(font);
    auto advance = [&](std::initializer_list<QChar> chars) {
        return metrics.horizontalAdvance(QString(chars.begin(), std::ssize(chars)));
    };
    const qreal digit = advance({kDigitStandIn});
    bool exact = true;
    for (char16_t a = u'0'; exact && a <= u'9'; ++a) {
        exact = advance({a}) == digit;
        for (char16_t b = u'0'; exact && b <= u'9'; ++b) exact = advance({a, b}) == 2 * digit;
        for (const QChar x : neighbours) {
            const qreal beside = digit + advance({x});
            exact = exact && advance({a, x}) == beside && advance({x, a}) == beside;
        }
    }
    known.emplace(key, exact);
    return exact;
}
}  // namespace

QFont FontFittingWidth(const QFont& base, const QStringList& texts, int width) {
    return Shrink(base, width, [&](const QFont& font) { return WidestAdvance(font, texts); });
}

QStringList DigitPatterns(const QStringList& texts) {
    QStringList patterns;
    for (QString text : texts) {
        for (QChar& c : text)
            if (IsDigit(c)) c = kDigitStandIn;
        if (!patterns.contains(text)) patterns << text;
    }
    return patterns;
}

FigureTexts::FigureTexts(QStringList patterns, std::function<QStringList()> makeTexts)
    : patterns_(std::move(patterns)), makeTexts_(std::move(makeTexts)) {}

FigureTexts::FigureTexts(const QStringList& texts)
    : patterns_(DigitPatterns(texts)), texts_(texts) {}

const QStringList& FigureTexts::Texts() const {
    if (!texts_) texts_ = makeTexts_ ? makeTexts_() : QStringList();
    return *texts_;
}

QFont FontFittingWidth(const QFont& base, const FigureTexts& figures, int width) {
    const std::pair<QString, int> key{base.key(), width};
    const auto found = figures.fittedSizes_.find(key);
    if (found != figures.fittedSizes_.end()) {
        QFont font = base;
        if (found->second > 0) font.setPixelSize(found->second);
        return font;
    }
    const QFont font = Shrink(base, width, [&](const QFont& f) {
        return WidestAdvance(
            f, PatternsAreExact(f, figures.Patterns()) ? figures.Patterns() : figures.Texts());
    });
    figures.fittedSizes_.emplace(key, font.pixelSize());
    return font;
}

QFont CondensedFontFitting(const QFont& base, const FigureTexts& figures, int width) {
    QFont condensed = base;
    condensed.setStretch(QFont::Condensed);
    return FontFittingWidth(condensed, figures, width);
}
