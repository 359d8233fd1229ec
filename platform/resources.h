#pragma once

#include "platform/bitmap.h"
#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Resources compiled into the program, found by type name and id:
//   "PNG"     32-bit RGBA PNG images; images drawn at the nine display scales
//             (1 to 3 in steps of 0.25) have one id per scale
//   "BITMAP"  24-bit BMP images (the masks of the theme)
//   "CURSOR"  cursor images (PNG) with a hot spot
//   "ICON"    the application icon (id 128)
// and the version resource.  Thread-safe: the table is constant.
namespace vemi::platform::resources {

// The resource's bytes as the file holds them; empty when there is none.
std::span<const std::uint8_t> find(std::string_view type, int id);

// The resource decoded as bitmap::decode does (no image when it is missing or
// cannot be decoded).
bitmap load_bitmap(std::string_view type, int id);

// The hot spot of a cursor resource, in its image's pixels.
std::optional<point> cursor_hotspot(int id);

// A value of the version resource, as the resource writes it: "FileVersion"
// and "ProductVersion" give "1, 0, 0, 0" for version 1.0.0; empty for any
// other name.
std::wstring version_value(std::wstring_view name);

} // namespace vemi::platform::resources
