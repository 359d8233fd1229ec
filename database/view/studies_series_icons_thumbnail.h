#pragma once

#include "platform/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class localisation_table;
namespace db {
class series_base;
class image_base;
} // namespace db

// Where a source of width x height goes inside a box, proportions kept.
struct thumbnail_place
{
    int x = 0, y = 0, width = 0, height = 0;
};
thumbnail_place place_thumbnail(int source_width, int source_height, bool series_style);

// A 100 x 100 thumbnail of `source` on the background colour: with
// `series_style` drawn over the series folder in a 90 x 85 box, else in the
// whole square; `crossed` adds two red diagonals.  A 100 x 100 source
// without either flag is returned as it is (a copy).
platform::bitmap make_thumbnail(const platform::bitmap& source, bool series_style, bool crossed,
                                std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The captions of the icon list, formatted in the C locale: a series gives
// its image count line, its description (or "Unnamed") and its modality in
// parentheses; an image its size, its slice location in mm when it has one,
// then its instance number on the second line.
std::wstring series_icon_caption(const localisation_table& texts, const db::series_base& series);
std::wstring image_icon_caption(const db::image_base& image);

} // namespace vemi
