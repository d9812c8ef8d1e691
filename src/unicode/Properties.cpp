/*
 * Answers questions about single code points from sorted generated tables, and builds NFC on top
 * of them. Range tables go through findRange, and exact entries through a binary search of their
 * own. nfc decomposes each character, sorts the combining marks and then recomposes, with Hangul
 * handled by arithmetic. A character absent from a table gets a default.
 */
#include "Properties.h"

#include <algorithm>
#include <iterator>

namespace updraft::unicode {
namespace {

// Both ends belong to the range. Tables of these must be sorted and must not overlap, or findRange
// misses entries.
struct Range {
    char32_t first, last;
};
struct ValuedRange {
    char32_t first, last;
    int value;
};
struct Decomposition {
    char32_t point;
    uint16_t offset, length;
};
struct Composition {
    char32_t first, second, composite;
};
struct Folding {
    char32_t point, folded;
};

#include "UnicodeTables.inc"

// Finds the first range starting after `c` and steps back one, the only range that can hold it.
// With 10-20 and 30-40, 25 steps back to 10-20 and is past its end, so the result is null.
template <class Table>
auto findRange(const Table& table, char32_t c) {
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](char32_t value, const auto& range) { return value < range.first; });
    if (it == std::begin(table)) return static_cast<decltype(&*it)>(nullptr);
    --it;
    return c <= it->last ? &*it : nullptr;
}

// Hangul syllables are composed and decomposed by arithmetic, as the standard defines them.
constexpr char32_t syllableBase = 0xAC00, leadBase = 0x1100, vowelBase = 0x1161, trailBase = 0x11A7;
constexpr char32_t vowelCount = 21, trailCount = 28, syllableCount = 11172;

// Looks the character up once and does not expand the result again, so table entries must already
// be fully decomposed.
void decompose(char32_t c, std::u32string& out) {
    if (c >= syllableBase && c < syllableBase + syllableCount) {
        char32_t index = c - syllableBase;
        out += leadBase + index / (vowelCount * trailCount);
        out += vowelBase + (index % (vowelCount * trailCount)) / trailCount;
        // A remainder of 0 means the syllable has no trailing consonant. U+AC01 has index 1 and
        // gives U+1100, U+1161 and U+11A8; U+AC00 gives only the first two.
        if (index % trailCount) out += trailBase + index % trailCount;
        return;
    }
    auto it = std::lower_bound(std::begin(decompositions), std::end(decompositions), c,
                               [](const Decomposition& d, char32_t value) { return d.point < value; });
    if (it != std::end(decompositions) && it->point == c)
        out.append(decompositionData + it->offset, it->length);
    else
        out += c;
}

// Returns the composite of a pair, or 0 when there is none.
char32_t compose(char32_t first, char32_t second) {
    if (first >= leadBase && first < leadBase + 19 && second >= vowelBase && second < vowelBase + vowelCount)
        return syllableBase + ((first - leadBase) * vowelCount + (second - vowelBase)) * trailCount;
    // Only a syllable without a trailing consonant can take one: U+AC00 with U+11A8 gives U+AC01.
    // The trail base itself is no consonant, hence the strict comparison.
    if (first >= syllableBase && first < syllableBase + syllableCount && (first - syllableBase) % trailCount == 0 &&
        second > trailBase && second < trailBase + trailCount)
        return first + (second - trailBase);
    auto it = std::lower_bound(std::begin(compositions), std::end(compositions), Composition{first, second, 0},
                               [](const Composition& a, const Composition& b) {
                                   return a.first != b.first ? a.first < b.first : a.second < b.second;
                               });
    if (it != std::end(compositions) && it->first == first && it->second == second) return it->composite;
    return 0;
}

} // namespace

std::string_view version() { return unicodeVersion; }

CharClass classOf(char32_t c) {
    const ValuedRange* range = findRange(charClasses, c);
    // The table's numbers are cast directly, so they must follow the order of CharClass.
    return range ? static_cast<CharClass>(range->value) : CharClass::Allowed;
}

bool isPictographic(char32_t c) { return findRange(pictographic, c) != nullptr; }

int combiningClass(char32_t c) {
    const ValuedRange* range = findRange(combiningClasses, c);
    return range ? range->value : 0;
}

// Maps one character to one, so folding never changes the number of code points.
char32_t simpleCaseFold(char32_t c) {
    auto it = std::lower_bound(std::begin(caseFoldings), std::end(caseFoldings), c,
                               [](const Folding& f, char32_t value) { return f.point < value; });
    return it != std::end(caseFoldings) && it->point == c ? it->folded : c;
}

std::string_view scriptOf(char32_t c) {
    const ValuedRange* range = findRange(scripts, c);
    return range ? scriptTags[range->value] : std::string_view();
}

bool isRightToLeft(std::string_view script) {
    for (std::string_view rtl :
         {"Adlm", "Arab", "Armi", "Avst", "Chrs", "Elym", "Hatr", "Hebr", "Khar", "Lydi", "Mand",
          "Mani", "Mend", "Merc", "Mero", "Narb", "Nbat", "Nkoo", "Orkh", "Ougr", "Palm", "Phli",
          "Phlp", "Phnx", "Prti", "Rohg", "Samr", "Sarb", "Sogd", "Sogo", "Syrc", "Thaa", "Yezi"})
        if (script == rtl) return true;
    return false;
}

std::u32string nfc(std::u32string_view text) {
    std::u32string decomposed;
    decomposed.reserve(text.size());
    for (char32_t c : text) decompose(c, decomposed);
    // Canonical order: each run of combining marks sorted by class, keeping equal classes in order.
    for (size_t i = 1; i < decomposed.size(); ++i) {
        int cc = combiningClass(decomposed[i]);
        // Characters of class 0 stay put, and no mark moves past them because 0 is never greater
        // than its class. The strict comparison below keeps equal classes in order: 230, 220, 230
        // becomes 220, 230, 230.
        if (cc == 0) continue;
        for (size_t j = i; j > 0 && combiningClass(decomposed[j - 1]) > cc; --j)
            std::swap(decomposed[j - 1], decomposed[j]);
    }
    std::u32string out;
    out.reserve(decomposed.size());
    size_t starter = 0;
    bool haveStarter = false;
    int lastClass = -1; // of the last character kept after the starter; -1 when none is
    for (char32_t c : decomposed) {
        int cc = combiningClass(c);
        // A mark kept since the starter blocks later characters of the same or a lower class;
        // directly after the starter nothing is blocked.
        bool blocked = lastClass != -1 && (lastClass == 0 || lastClass >= cc);
        if (haveStarter && !blocked)
            if (char32_t composite = compose(out[starter], c)) {
                // The composite takes the starter's place, so further marks can join it: a with
                // U+0302 gives U+00E2, and U+0301 then makes it U+1EA5.
                out[starter] = composite;
                continue;
            }
        if (cc == 0) {
            // Taken before the append below, so it is the index this character will get.
            starter = out.size();
            haveStarter = true;
            lastClass = -1;
        } else {
            lastClass = cc;
        }
        out += c;
    }
    return out;
}

} // namespace updraft::unicode
