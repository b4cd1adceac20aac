#include "TestFonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace {
constexpr int kUnitsPerEm = 1000;

void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}
void Put32(QByteArray& out, uint32_t value) {
    Put16(out, static_cast<int>(value >> 16));
    Put16(out, static_cast<int>(value & 0xFFFF));
}
void PutZeros16(QByteArray& out, int count) {
    for (int i = 0; i < count; ++i) Put16(out, 0);
}

using Advances = std::map<char16_t, int>;
using Kerning = std::map<std::pair<char16_t, char16_t>, int>;

// A TrueType file whose glyphs (.notdef, then one per character in code
// order) are empty and advance by their width in thousandths of an em, with
// the kerning of the given pairs.
QByteArray TrueTypeFile(const QString& family, const Advances& advances, const Kerning& kerning) {
    const int glyphs = static_cast<int>(advances.size()) + 1;
    std::map<QByteArray, QByteArray> tables;  // by tag, in the order the file lists them

    QByteArray& head = tables["head"];
    Put32(head, 0x00010000);  // version
    Put32(head, 0x00010000);  // revision
    Put32(head, 0);           // checksum adjustment
    Put32(head, 0x5F0F3CF5);  // magic number
    Put16(head, 0);           // flags
    Put16(head, kUnitsPerEm);
    PutZeros16(head, 8);  // created, modified
    for (int bound : {0, -200, kUnitsPerEm, 800}) Put16(head, bound);
    for (int field : {0, 8, 2, 0, 0})
        Put16(head, field);  // style, smallest size, hints, loca, glyf

    QByteArray& hhea = tables["hhea"];
    Put32(hhea, 0x00010000);
    for (int field : {800, -200, 0, kUnitsPerEm, 0, 0, 0, 1, 0, 0}) Put16(hhea, field);
    PutZeros16(hhea, 5);
    Put16(hhea, glyphs);

    QByteArray& maxp = tables["maxp"];
    Put32(maxp, 0x00010000);
    Put16(maxp, glyphs);
    PutZeros16(maxp, 13);

    QByteArray& hmtx = tables["hmtx"];
    Put16(hmtx, kUnitsPerEm / 2);
    Put16(hmtx, 0);
    for (const auto& [c, advance] : advances) {
        Put16(hmtx, advance);
        Put16(hmtx, 0);
    }
    PutZeros16(tables["loca"], glyphs + 1);  // every glyph empty
    tables["glyf"] = QByteArray(4, '\0');

    // Character to glyph: one segment per character, then the closing one.
    const int segments = glyphs;
    QByteArray map;
    for (int field : {4, 16 + 8 * segments, 0, 2 * segments, 0, 0, 0}) Put16(map, field);
    for (const auto& entry : advances) Put16(map, entry.first);
    Put16(map, 0xFFFF);
    Put16(map, 0);
    for (const auto& entry : advances) Put16(map, entry.first);
    Put16(map, 0xFFFF);
    int glyph = 1;
    for (const auto& entry : advances) Put16(map, (glyph++ - entry.first) & 0xFFFF);
    Put16(map, 1);
    PutZeros16(map, segments);
    QByteArray& cmap = tables["cmap"];
    for (int field : {0, 1, 3, 1}) Put16(cmap, field);
    Put32(cmap, 12);
    cmap += map;

    QByteArray& name = tables["name"];
    const QStringList texts = {family, QStringLiteral("Regular"), family, family};
    const int ids[] = {1, 2, 4, 6};  // family, style, full name, PostScript name
    Put16(name, 0);
    Put16(name, static_cast<int>(texts.size()));
    Put16(name, 6 + 12 * static_cast<int>(texts.size()));
    QByteArray strings;
    for (int i = 0; i < texts.size(); ++i) {
        QByteArray utf16;
        for (QChar c : texts[i]) Put16(utf16, c.unicode());
        for (int field : {3, 1, 0x409, ids[i], static_cast<int>(utf16.size()),
                          static_cast<int>(strings.size())})
            Put16(name, field);
        strings += utf16;
    }
    name += strings;

    if (!kerning.empty()) {
        auto glyphOf = [&](char16_t c) {
            return static_cast<int>(std::distance(advances.begin(), advances.find(c))) + 1;
        };
        QByteArray& kern = tables["kern"];
        const int pairs = static_cast<int>(kerning.size());
        int power = 1;  // the largest power of two not above the pair count
        int log = 0;
        while (power * 2 <= pairs) {
            power *= 2;
            ++log;
        }
        // One horizontal subtable of format 0.
        for (int field :
             {0, 1, 0, 14 + 6 * pairs, 0x0001, pairs, 6 * power, log, 6 * (pairs - power)})
            Put16(kern, field);
        for (const auto& [pair, value] : kerning)  // in glyph order, as the characters' order
            for (int field : {glyphOf(pair.first), glyphOf(pair.second), value}) Put16(kern, field);
    }

    QByteArray& post = tables["post"];
    Put32(post, 0x00030000);  // no glyph names
    PutZeros16(post, 14);

    QByteArray file;
    const int count = static_cast<int>(tables.size());
    Put32(file, 0x00010000);
    for (int field : {count, 128, 3, count * 16 - 128}) Put16(file, field);
    QByteArray data;
    const int dataStart = 12 + 16 * count;
    for (auto& [tag, table] : tables) {
        while (table.size() % 4 != 0) table.append('\0');
        file += tag;
        Put32(file, 0);  // checksum, which no reader checks
        Put32(file, static_cast<uint32_t>(dataStart + data.size()));
        Put32(file, static_cast<uint32_t>(table.size()));
        data += table;
    }
    return file + data;
}

// The family of a font built from `advances` and `kerning` and registered,
// once per name.
QString Install(const QString& family, Advances advances, const Kerning& kerning) {
    static std::map<QString, QString> installed;
    const auto found = installed.find(family);
    if (found != installed.end()) return found->second;
    for (QChar c : QStringLiteral("0123456789 ?.kHzbps")) advances.try_emplace(c.unicode(), 500);
    const int id =
        QFontDatabase::addApplicationFontFromData(TrueTypeFile(family, advances, kerning));
    QString name = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    installed.emplace(family, name);
    return name;
}
}  // namespace

QString InstallDigitsOfManyWidthsFont() {
    Advances advances;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) advances[digit] = 450 + 20 * (digit - u'0');
    return Install(QStringLiteral("Veltrane Digits Of Many Widths"), advances, {});
}

QString InstallKernedDigitsFont() {
    return Install(QStringLiteral("Veltrane Kerned Digits"), {},
                   {{{u'3', u'3'}, 400}, {{u'7', u'.'}, -150}});
}
