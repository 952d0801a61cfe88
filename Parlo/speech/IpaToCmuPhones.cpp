/*
 * Translates IPA into CMU phones by walking the string from left to right. At each position the
 * table is searched in order and the first symbol that fits is taken.
 */
#include "IpaToCmuPhones.h"

#include <QStringList>
#include <array>
#include <utility>

namespace Parlo {

namespace {

// Longest symbols first so that diphthongs and affricates win over their parts.
constexpr std::array<std::pair<const char16_t*, const char*>, 62> table{{
    {u"tʃ", "CH"}, {u"dʒ", "JH"}, {u"aɪ", "AY"},    {u"aʊ", "AW"},   {u"ɔɪ", "OY"},   {u"eɪ", "EY"},
    {u"oʊ", "OW"}, {u"əʊ", "OW"}, {u"ɪə", "IY AH"}, {u"ɛə", "EH R"}, {u"ʊə", "UH R"}, {u"ɜː", "ER"},
    {u"ɑː", "AA"}, {u"ɔː", "AO"}, {u"iː", "IY"},    {u"uː", "UW"},   {u"ɚ", "ER"},    {u"ɝ", "ER"},
    {u"ɜ", "ER"},  {u"ɑ", "AA"},  {u"ɒ", "AA"},     {u"æ", "AE"},    {u"a", "AE"},    {u"ʌ", "AH"},
    {u"ə", "AH"},  {u"ɐ", "AH"},  {u"ᵻ", "IH"},     {u"ɪ", "IH"},    {u"i", "IY"},    {u"ɛ", "EH"},
    {u"e", "EH"},  {u"ɔ", "AO"},  {u"o", "OW"},     {u"ʊ", "UH"},    {u"u", "UW"},    {u"b", "B"},
    {u"d", "D"},   {u"ð", "DH"},  {u"f", "F"},      {u"ɡ", "G"},     {u"g", "G"},     {u"h", "HH"},
    {u"j", "Y"},   {u"k", "K"},   {u"x", "K"},      {u"l", "L"},     {u"ɫ", "L"},     {u"m", "M"},
    {u"n", "N"},   {u"ŋ", "NG"},  {u"p", "P"},      {u"ɹ", "R"},     {u"r", "R"},     {u"ɾ", "T"},
    {u"s", "S"},   {u"ʃ", "SH"},  {u"t", "T"},      {u"θ", "TH"},    {u"v", "V"},     {u"w", "W"},
    {u"z", "Z"},   {u"ʒ", "ZH"},
}};

} // namespace

QString IpaToCmuPhones::map(const QString& ipa) {
    QStringList phones;
    qsizetype at = 0;
    while (at < ipa.size()) {
        bool matched = false;
        // Because the first match wins, a new symbol of several characters must stand before the
        // entry for its first character. For "tʃɪp", "tʃ" gives CH and moves on by two, then come
        // IH and P: "CH IH P".
        for (const auto& [symbol, phone] : table) {
            const auto text = QStringView(symbol);
            if (QStringView(ipa).mid(at).startsWith(text)) {
                // An entry may hold two phones, such as "IY AH" for "ɪə"; the join below keeps
                // them separated by a space.
                phones << QString::fromLatin1(phone);
                at += text.size();
                matched = true;
                break;
            }
        }
        // Skips one UTF-16 unit, which is how the stress mark disappears.
        if (!matched)
            ++at;
    }
    return phones.join(u' ');
}

} // namespace Parlo
