/*
 * Lays out, measures and draws a notice panel's text beside an optional icon. LayOutLines breaks
 * m_Text into half-open index ranges with GxBreakLines, using the configuration's forbidden
 * line-start and line-end sets and its vertical bar character. BreakLines and MeasureText both
 * start from those ranges. ForEachPlace turns the ranges into per-character positions: x is the
 * running sum of character widths and y is the line number times the font size. Render first takes
 * the icon's space out of the client rectangle, then lays out, measures and centres the text in
 * whatever area is left.
 */
#include "ui/GxTaskUINoticePanelFx.h"

#include "base/GxLineBreak.h"
#include "graphics/GxGraphics.h"
#include "layers/GxNcCrammedDraw.h"
#include "layers/GxNcCrammedPattern.h"
#include "layers/GxNcOriginImage.h"
#include "tasks/GxSystemConfig.h"
#include "ui/GxUIText.h"

#include <algorithm>

GxTaskUINoticePanelFx::GxTaskUINoticePanelFx(GxTaskBase* parent, const GxChar* name, const GxChar* localName,
                                             s32 localIndex)
    : GxTaskUITextPanelFx(parent, name, localName, localIndex) {
    // The tag is the widget type code 13, which is set over the one the text panel's constructor
    // leaves.
    SetTaskTag(kTypeCode);
}

std::vector<std::pair<size_t, size_t>> GxTaskUINoticePanelFx::LayOutLines(s32 areaWidth) const {
    const GxSystemConfig& config = GxUISystemConfig();
    const s32 size = m_PanelText.m_TextFontSize;
    // Each character's width comes from GxUICharWidth at the panel's font size, so breaking and
    // placing use the same widths.
    return GxBreakLines(m_Text, areaWidth, size, [size](GxChar ch) { return GxUICharWidth(ch, size); },
                        {config.m_LineStartForbidden, config.m_LineEndForbidden, config.m_VerticalBarChar});
}

std::vector<GxString> GxTaskUINoticePanelFx::BreakLines(s32 areaWidth) const {
    std::vector<GxString> lines;
    // Each range is [begin, end), so the substring length is end minus begin.
    for (const auto& [begin, end] : LayOutLines(areaWidth)) lines.push_back(m_Text.substr(begin, end - begin));
    return lines;
}

template <class F>
void GxTaskUINoticePanelFx::ForEachPlace(const std::vector<std::pair<size_t, size_t>>& lines, F&& f) const {
    const s32 size = m_PanelText.m_TextFontSize;
    s32 y = 0;
    for (const auto& [begin, end] : lines) {
        s32 x = 0;
        for (size_t i = begin; i < end; ++i) {
            f(m_Text[i], x, y);
            // Saturating adds keep a very long line, or very many lines, from overflowing s32
            // positions.
            x = GxUIAddSat(x, GxUICharWidth(m_Text[i], size));
        }
        y = GxUIAddSat(y, size);
    }
}

GxPoint2 GxTaskUINoticePanelFx::MeasureText(s32 areaWidth) const { return MeasureLines(LayOutLines(areaWidth), areaWidth); }

GxPoint2 GxTaskUINoticePanelFx::MeasureLines(const std::vector<std::pair<size_t, size_t>>& lines, s32 areaWidth) const {
    s32 right = 0, bottom = 0;
    ForEachPlace(lines, [&](GxChar, s32 x, s32 y) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    });
    const s32 size = m_PanelText.m_TextFontSize;
    // The block is the largest character start plus one font size, in both directions. For "AB" at
    // size 15, with B starting at 7, this gives 7 + 15 = 22 across and 0 + 15 = 15 down. The width
    // is capped at the area's width. An empty range list still yields one font size down.
    return GxPoint2{std::min(GxUIAddSat(right, size), areaWidth), GxUIAddSat(bottom, size)};
}

int GxTaskUINoticePanelFx::Render(int drawParam, int listIndex) {
    GxTaskUIPanelFx::Render(drawParam, listIndex);
    // A panel that is not active in the scene draws only what the base panel drew.
    if (!IsActiveInScene()) return 0;
    BeginWidgetDraw();
    GxVector4 w;
    GetWorldPos(&w);
    const f32 alpha = GetAlphaScale();
    // Wide enough for any rectangle a save may hold.
    s64 left = m_ClientLeft, top = m_ClientTop, width = m_ClientWidth, height = m_ClientHeight;
    const GxNcCrammedPattern* icon = m_pIcon ? m_pIcon->GetPattern(0) : nullptr;
    if (icon) {
        // The icon starts centred both ways. kIconLeft pins it to the left edge and removes its
        // width from the text area; kIconTop does the same with its height. Any other placement
        // leaves it centred without shrinking the area. Example: a 200 x 40 area with a
        // 24-pixel-wide icon on the left leaves the text 176 pixels from x 24.
        s64 x = left + (width - icon->m_Width) / 2, y = top + (height - icon->m_Height) / 2;
        if (m_IconPlacement == kIconLeft) {
            x = left;
            left += icon->m_Width;
            width -= icon->m_Width;
        } else if (m_IconPlacement == kIconTop) {
            y = top;
            top += icon->m_Height;
            height -= icon->m_Height;
        }
        GxMatrix at;
        at.SetTranslationV(GxVector3(w.x + f32(x), w.y + f32(y), 0));
        DrawCrammedPattern(0, m_pIcon, at, alpha, GxFColor(1, 1, 1, 1), GxFColor(0, 0, 0, 0), 2);
    }
    // The saturating add brings the s64 width back into the s32 range that the layout functions
    // take.
    const s32 areaWidth = GxUIAddSat(0, width);
    const std::vector<std::pair<size_t, size_t>> lines = LayOutLines(areaWidth);
    const GxPoint2 block = MeasureLines(lines, areaWidth);
    // The block is centred in the remaining area. Odd halves truncate toward zero.
    const f32 x0 = w.x + f32(left + (width - block.x) / 2), y0 = w.y + f32(top + (height - block.y) / 2);
    GxUIGlyphStyle style;
    // The text and outline colours are scaled by the panel's alpha, so a fade applies to the
    // glyphs as well.
    style.m_Colour = GxUIScaleAlpha(m_PanelText.m_TextColor, alpha);
    style.m_BlendMode = u32(m_Visual.m_BlendMode);
    style.m_Edge = m_PanelText.m_UseEdge;
    style.m_EdgeColour = GxUIScaleAlpha(m_PanelText.m_EdgeColor, alpha);
    GxGDIFontMap* map = GxUIFontMap(m_PanelText.m_TextFontIndex);
    ForEachPlace(lines, [&](GxChar ch, s32 x, s32 y) {
        GxUIDrawGlyph(map, ch, x0 + f32(x), y0 + f32(y), kGxVector2One, style);
    });
    // This closes the drawing opened by BeginWidgetDraw above.
    GxGraphics::EndScene();
    return 0;
}
