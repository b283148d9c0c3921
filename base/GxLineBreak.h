#pragma once
// Where a text breaks into lines, by the rules a Japanese reader expects: no
// line begins with a closing mark, a small kana or "ー", nor ends with an
// opening mark, a Latin word stays whole, a break after a particle or before
// a word is preferred, a name in brackets that fits a line is kept whole even
// where that costs a line, and a paragraph of a few lines is laid out as
// evenly as it can be, so that no line ends the text with one character
// alone. Every text the game lays out for itself (a notice, a message box)
// breaks by these rules, whatever names it holds; the message window keeps
// to the game's own sets alone.
#include "base/GxTypes.h"

#include <functional>
#include <utility>
#include <vector>

// The marks no line begins with, and those none ends with, where a game's
// configuration names none of its own (the message window lays its text out
// by these as they stand). A mark that opens what a mark of the start set
// closes ends no line either, named in the end set or not: the ASCII
// brackets, whose closing halves alone stand here.
inline constexpr GxStringView kGxLineStartForbidden =
    u"!),.:;?]}°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！），．：；？］｝｡｣､･ﾞﾟ";
inline constexpr GxStringView kGxLineEndForbidden = u"‘“〈《「『【〔（［｛｢";

// Whether ch is one of the set's characters.
bool GxInCharSet(GxStringView set, GxChar ch);

struct GxLineRules {
    GxStringView startForbidden = kGxLineStartForbidden;
    GxStringView endForbidden = kGxLineEndForbidden;
    // The character that ends a paragraph; it stands on no line.
    GxChar feed = u'\n';
};

// The lines of text as [begin, end) offsets, trailing spaces left out. A
// line holds characters for as long as the last of them, taken as cell wide,
// ends before areaWidth; advance is the room a character takes up to the
// next. A line with no place the rules let it break is broken where it
// fills, and a character wider than the area stands alone.
std::vector<std::pair<size_t, size_t>> GxBreakLines(GxStringView text, s64 areaWidth, s64 cell,
                                                     const std::function<s64(GxChar)>& advance,
                                                     const GxLineRules& rules = {});
