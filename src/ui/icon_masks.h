#pragma once

// The layout of an icon's mask sheet, the form the monochrome icons take in
// the Windows program (which has no SVG renderer): the build renders each
// SVG icon once for every side from SMALLEST_PX to LARGEST_PX pixels, in
// one colour, and keeps only the coverage, 0 (clear) to 255 (covered), as
// the grey of one 8-bit grey PNG, <stem>.png. The squares stand side by
// side from the smallest, top-aligned. The program tints a square with the
// colour asked for, which gives the same pixels as the SVG drawn in that
// colour: the icons are drawn in "currentColor" alone.
namespace icon_masks {

// From the panel's smallest icon at 100 % to the badge canvas's icon at
// 200 % (0.8 of twice 15 px, twice).
inline constexpr int SMALLEST_PX = 12;
inline constexpr int LARGEST_PX = 48;

// Left edge of the square of side px in the sheet.
constexpr int left_of(int px)
{
    int x = 0;
    for (int side = SMALLEST_PX; side < px; ++side)
        x += side;
    return x;
}

inline constexpr int SHEET_WIDTH = left_of(LARGEST_PX + 1);
inline constexpr int SHEET_HEIGHT = LARGEST_PX;

} // namespace icon_masks
