#pragma once
// The outline that sets a caption off from whatever picture is behind it: a shade of the opposite
// lightness to the text's, strongest next to the glyphs and fading out over a few pixels. Worked
// out on plain bytes, so that the engine and PicShow Maker draw the same outline.
#include <cstdint>
#include <vector>

// How far the outline reaches beyond the glyphs, in pixels, for a font of this line height: at
// least 2, about a twelfth of the line.
int CaptionOutlineReach(int lineHeight);

// The outline's colour (0x00BBGGRR) for a text colour of that form: black behind light text,
// white behind dark text, by the text's luminance (ITU-R BT.601 weights).
uint32_t CaptionOutlineColor(uint32_t textColor);

// The outline's opacity, 0 to 255, for each pixel of an area of width x height, from the text's
// coverage there (0 to 255 a pixel, row after row). The glyphs spread by `reach` pixels, with a
// soft edge; nothing beyond that.
std::vector<uint8_t> CaptionOutlineAlpha(const std::vector<uint8_t>& coverage, int width, int height,
                                         int reach);
