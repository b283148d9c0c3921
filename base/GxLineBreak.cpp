#include "base/GxLineBreak.h"

#include <limits>

bool GxInCharSet(GxStringView set, GxChar ch) { return ch != 0 && set.find(ch) != GxStringView::npos; }

namespace {

bool IsLatin(GxChar c) { return c > u' ' && c < 0x7F; }
bool IsHiragana(GxChar c) { return c >= 0x3041 && c <= 0x309F; }
bool IsWordStart(GxChar c) { return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x3400 && c <= 0x9FFF); }

// What a break costs, from a pause that costs nothing to one inside a word.
constexpr double kPause = 0, kParticle = 2, kNewWord = 16, kAnywhere = 32;
constexpr double kNoBreak = -1;

// The small kana and the long-vowel mark are read with the sound before
// them: whatever the game's start set names, no line begins with one.
constexpr GxStringView kSmallKana = u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶーｧｨｩｪｫｬｭｮｯｰ";

// Marks that open and close, pair by pair.
constexpr GxStringView kOpening = u"([{（［｛「『【〔〈《‘“｢";
constexpr GxStringView kClosing = u")]}）］｝」』】〕〉》’”｣";
static_assert(kOpening.size() == kClosing.size());

// Whether no line ends with ch: a mark of the end set, or one that opens
// what a mark of the start set closes (a game's sets may name only the
// closing half of a pair, as the ASCII brackets are in the default ones).
bool EndsNoLine(const GxLineRules& rules, GxChar ch) {
    if (GxInCharSet(rules.endForbidden, ch)) return true;
    const size_t pair = kOpening.find(ch);
    return pair != GxStringView::npos && GxInCharSet(rules.startForbidden, kClosing[pair]);
}

// What breaking the paragraph before its character at k costs a reader, in
// squared cells; kNoBreak where the rules keep the line whole.
double BreakCost(GxStringView text, size_t k, const GxLineRules& rules) {
    const GxChar before = text[k - 1], after = text[k];
    if (after == u' ') return kNoBreak;
    // The spaces that would end the line are not shown: the mark before them
    // would end it.
    size_t shown = k - 1;
    while (shown > 0 && text[shown] == u' ') --shown;
    if ((IsLatin(before) && IsLatin(after)) || GxInCharSet(rules.startForbidden, after) ||
        GxInCharSet(kSmallKana, after) || EndsNoLine(rules, text[shown]))
        return kNoBreak;
    if (before == u' ' || GxInCharSet(rules.startForbidden, before) || EndsNoLine(rules, after) || after == u'(')
        return kPause;
    if (IsHiragana(before) && IsWordStart(after))
        return GxStringView(u"はがをにへでとものや").find(before) != GxStringView::npos ? kParticle : kNewWord;
    return kAnywhere;
}

// Longer paragraphs, or ones of more lines, than a notice or a box shows are
// broken where each line fills.
constexpr size_t kMaxEvenChars = 512;
constexpr size_t kMaxEvenLines = 8;

} // namespace

std::vector<std::pair<size_t, size_t>> GxBreakLines(GxStringView text, s64 areaWidth, s64 cell,
                                                     const std::function<s64(GxChar)>& advance,
                                                     const GxLineRules& rules) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t from = 0;
    for (;;) {
        const size_t feed = text.find(rules.feed, from);
        const size_t to = feed == GxStringView::npos ? text.size() : feed;
        const size_t n = to - from;
        // Starts of the characters, what each break costs, and one past the
        // last character before each that is not a space.
        std::vector<s64> x(n + 1, 0);
        std::vector<double> cost(n + 1, kPause);
        std::vector<size_t> solid(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            x[i + 1] = x[i] + advance(text[from + i]);
            if (i > 0) cost[i] = BreakCost(text.substr(from, n), i, rules);
            solid[i + 1] = text[from + i] == u' ' ? solid[i] : i + 1;
        }
        // Characters i to j on one line: the last of them but trailing spaces.
        const auto last = [&](size_t i, size_t j) { return solid[j] > i + 1 ? solid[j] - 1 : i; };
        const auto width = [&](size_t i, size_t j) { return x[last(i, j)] - x[i] + cell; };
        const auto fits = [&](size_t i, size_t j) { return j - i == 1 || width(i, j) < areaWidth; };
        // A name in brackets that fits a line is read as one word, kept whole
        // even where that costs a line: from each opening mark to its closing
        // partner (nested pairs of its own kind counted), nothing breaks.
        for (size_t i = 0; i < n; ++i) {
            const size_t pair = kOpening.find(text[from + i]);
            if (pair == GxStringView::npos || !EndsNoLine(rules, text[from + i])) continue;
            for (size_t j = i + 1, depth = 1; j < n && fits(i, j + 1); ++j)
                if (text[from + j] == kOpening[pair]) {
                    ++depth;
                } else if (text[from + j] == kClosing[pair] && --depth == 0) {
                    for (size_t k = i + 1; k <= j; ++k) cost[k] = kNoBreak;
                    break;
                }
        }
        // As few lines as the rules allow, each filled; a line with no place
        // to break is broken where it fills.
        std::vector<size_t> ends;
        for (size_t i = 0; i < n;) {
            size_t j = i + 1, end = 0;
            for (; j <= n && fits(i, j); ++j)
                if (j == n || cost[j] != kNoBreak) end = j;
            ends.push_back(i = end ? end : j - 1);
        }
        // The same number of lines, as even as they can be, at the breaks
        // that cost the reader least.
        if (ends.size() > 1 && ends.size() <= kMaxEvenLines && n <= kMaxEvenChars) {
            const double unit = double(cell) * double(cell);
            constexpr double kUnreached = std::numeric_limits<double>::infinity();
            std::vector<std::vector<double>> least(ends.size() + 1, std::vector<double>(n + 1, kUnreached));
            std::vector<std::vector<size_t>> start(ends.size() + 1, std::vector<size_t>(n + 1, 0));
            least[0][0] = 0;
            for (size_t k = 1; k <= ends.size(); ++k)
                for (size_t j = 1; j <= n; ++j) {
                    if (j < n && cost[j] == kNoBreak) continue;
                    for (size_t i = j; i-- > 0 && fits(i, j);) {
                        if (least[k - 1][i] == kUnreached) continue;
                        const double slack = double(areaWidth) - double(width(i, j));
                        const double c = least[k - 1][i] + slack * slack + (j < n ? cost[j] * unit : 0);
                        if (c < least[k][j]) least[k][j] = c, start[k][j] = i;
                    }
                }
            if (least[ends.size()][n] != kUnreached)
                for (size_t k = ends.size(), j = n; k > 0; j = start[k][j], --k) ends[k - 1] = j;
        }
        size_t begin = 0;
        for (size_t end : ends) {
            lines.emplace_back(from + begin, from + last(begin, end) + 1);
            begin = end;
        }
        if (n == 0) lines.emplace_back(from, from);
        if (feed == GxStringView::npos) return lines;
        from = feed + 1;
    }
}
