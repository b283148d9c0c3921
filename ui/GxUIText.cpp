/*
 * Helpers the text widgets share: each reads the core's configuration or a static default, clamps
 * font indexes before any lookup, measures characters with saturating arithmetic, checks stored
 * list counts against the stream, and draws one glyph in layers. GxUIFontSize and GxUIFontMap
 * clamp by themselves, so an unchecked index never indexes past the font tables.
 */
#include "ui/GxUIText.h"

#include "base/GxLog.h"
#include "graphics/GxCharWidth.h"
#include "graphics/GxDraw.h"
#include "graphics/GxGlobalFonts.h"
#include "io/GxContentReaderBase.h"
#include "tasks/GxCoreBase.h"
#include "tasks/GxSystemConfig.h"

#include <algorithm>
#include <limits>

const GxSystemConfig& GxUISystemConfig() {
    // Used when there is no core or the core has no configuration; being static, the returned
    // reference stays valid.
    static const GxSystemConfig defaults;
    GxCoreBase* core = GxCoreBase::GetCoreBase();
    const GxSystemConfig* config = core ? core->GetSystemConfig() : nullptr;
    return config ? *config : defaults;
}

s32 GxUICheckFontIndex(s32 index, const GxChar* className) {
    if (index >= 0 && index <= kGxUIFontIndexMax) return index;
    const s32 used = std::clamp(index, 0, kGxUIFontIndexMax);
    GxWriteErrorLog(u"%s/フォント番号が範囲外です(%d)。%dを使います\n", className ? className : u"", index, used);
    return used;
}

s32 GxUIFontSize(s32 index) {
    return GxUISystemConfig().m_FontSize[std::clamp(index, 0, kGxUIFontIndexMax)];
}

GxGDIFontMap* GxUIFontMap(s32 index) { return GxGlobalFonts::GetFontMap(std::clamp(index, 0, kGxUIFontIndexMax)); }

// Computed in s64, then saturated; for example, cell width 2 at font size 24 gives 2 * 24 / 2 =
// 24.
s32 GxUICharWidth(GxChar ch, s32 fontSize) { return GxUIAddSat(0, s64(GxGetCharCellWidth(ch)) * fontSize / 2); }

s32 GxUIAddSat(s32 a, s64 b) {
    // b is at most 2^63 - 1 in size; the sum saturates before it could wrap.
    const s64 lo = std::numeric_limits<s32>::min(), hi = std::numeric_limits<s32>::max();
    // Holding b to plus or minus (2^32 - 1) keeps s64(a) + clampedB from overflowing s64, while
    // any sum that leaves the s32 range still clamps to its end.
    const s64 clampedB = std::clamp<s64>(b, lo - hi, hi - lo);
    return s32(std::clamp<s64>(s64(a) + clampedB, lo, hi));
}

bool GxUIReadListCount(GxContentReaderBase* r, const char* name, const GxChar* className, u32 elementBytes,
                       u32* count) {
    *count = 0;
    r->ReadListBegin(name, count);
    // The stream may have failed before or inside ReadListBegin, and its count is then not used.
    if (r->GetErrorCount() != 0) {
        *count = 0;
        return false;
    }
    // Every stored element takes at least its values' bytes.
    if (r->CanHold(*count, std::max(elementBytes, 1u))) return true;
    r->ComplainAbout(GxFormat(u"%s::ReadContent/%Sの要素数が不正です(%u)\n", className ? className : u"", name, *count));
    *count = 0;
    return false;
}

u32 GxUIScaleAlpha(u32 argb, f32 alphaScale) {
    const f32 scale = std::clamp(alphaScale, 0.0f, 1.0f);
    // Truncates; alpha 255 at scale 0.5 gives 127.
    const u32 alpha = u32(f32(argb >> 24) * scale);
    return (std::min(alpha, 255u) << 24) | (argb & 0x00FFFFFFu);
}

bool GxUIDrawGlyph(GxGDIFontMap* map, GxChar ch, f32 x, f32 y, const GxVector2& scale, const GxUIGlyphStyle& style) {
    if (!map) return false;
    const GxFontMapGlyph glyph = map->GetGlyph(ch);
    if (!glyph.m_Texture) return false;
    // Shadow, then outline, then glyph: each later layer covers the earlier.
    if (style.m_Shadow)
        GxDrawSpriteRect(&glyph, x + scale.x * style.m_ShadowOffset, y + scale.y * style.m_ShadowOffset, &scale,
                         nullptr, nullptr, style.m_ShadowColour, 0, style.m_BlendMode);
    if (style.m_Edge)
        GxDrawSpriteRectEdge(&glyph, x, y, 1.0f, &scale, nullptr, nullptr, style.m_EdgeColour, 0, style.m_BlendMode);
    GxDrawSpriteRect(&glyph, x, y, &scale, nullptr, nullptr, style.m_Colour, 0, style.m_BlendMode);
    return true;
}
