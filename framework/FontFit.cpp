#include "FontFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <initializer_list>
#include <map>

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

QString DigitPattern(QString text) {
    for (QChar& c : text)
        if (IsDigit(c)) c = kDigitStandIn;
    return text;
}

// The characters other than digits that the texts set beside a digit.
QString DigitNeighbours(const QStringList& texts) {
    QString neighbours;
    for (const QString& text : texts) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!IsDigit(text[i])) continue;
            for (const qsizetype j : {i - 1, i + 1}) {
                if (j < 0 || j >= text.size()) continue;
                const QChar c = text[j];
                if (!IsDigit(c) && !neighbours.contains(c)) neighbours += c;
            }
        }
    }
    return neighbours;
}

// Whether in `font` every figure is exactly as wide as the sample of its
// digit pattern: every digit advances by one width, alone and before any
// digit or any character the samples set beside a digit, and each such
// character advances alike before every digit. Seen on one laid-out line
// holding every such pair, once per font.
bool SamplesAreExact(const QFont& font, const QStringList& samples) {
    const QString neighbours = DigitNeighbours(samples);
    static std::map<QString, bool> known;  // by font and neighbours
    const QString key = font.key() + u'\n' + neighbours;
    const auto found = known.find(key);
    if (found != known.end()) return found->second;

    const QFontMetricsF metrics(font);
    const qreal digit = metrics.horizontalAdvance(QString(kDigitStandIn));
    bool exact = true;
    // Every digit before every digit, then "0x0", "1x1", ... for each
    // neighbour x, so that each non-digit stands between two digits; one more
    // digit closes the line, since the advance of the last glyph is not seen.
    QString line;
    for (char16_t a = u'0'; a <= u'9'; ++a) {
        exact = exact && metrics.horizontalAdvance(QString(QChar(a))) == digit;
        for (char16_t b = u'0'; b <= u'9'; ++b) line.append(QChar(a)).append(QChar(b));
    }
    for (const QChar x : neighbours)
        for (char16_t a = u'0'; a <= u'9'; ++a) line.append(QChar(a)).append(x).append(QChar(a));
    line.append(kDigitStandIn);
    if (exact) {
        QTextLayout layout(line, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // One glyph per character, each placed where the advances before it end.
        const QList<QGlyphRun> runs = layout.glyphRuns();
        const QList<QPointF> at = runs.size() == 1 ? runs.front().positions() : QList<QPointF>();
        exact = at.size() == line.size();
        std::map<QChar, qreal> besideDigit;  // a non-digit's advance before a digit
        for (qsizetype i = 0; exact && i + 1 < at.size(); ++i) {
            const qreal advance = at[i + 1].x() - at[i].x();
            if (IsDigit(line[i]))
                exact = advance == digit;
            else
                exact = besideDigit.emplace(line[i], advance).first->second == advance;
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
    for (const QString& text : texts) {
        const QString pattern = DigitPattern(text);
        if (!patterns.contains(pattern)) patterns << pattern;
    }
    return patterns;
}

FigureTexts::FigureTexts(QStringList samples, std::function<QStringList()> makeTexts)
    : samples_(std::move(samples)), makeTexts_(std::move(makeTexts)) {}

FigureTexts::FigureTexts(const QStringList& texts) : texts_(texts) {
    QStringList patterns;
    for (const QString& text : texts) {
        const QString pattern = DigitPattern(text);
        if (patterns.contains(pattern)) continue;
        patterns << pattern;
        samples_ << text;
    }
}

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
        // A sample too wide is a figure too wide; only where every sample fits
        // do the figures it stands for need a look.
        const int widest = WidestAdvance(f, figures.Samples());
        if (widest > width || SamplesAreExact(f, figures.Samples())) return widest;
        return WidestAdvance(f, figures.Texts());
    });
    figures.fittedSizes_.emplace(key, font.pixelSize());
    return font;
}

QFont CondensedFontFitting(const QFont& base, const FigureTexts& figures, int width) {
    QFont condensed = base;
    condensed.setStretch(QFont::Condensed);
    return FontFittingWidth(condensed, figures, width);
}
