#pragma once

#include <memory>

namespace vemi {
class color_lut_preset;
class convolution_filter_preset;
class opacity_table_preset;
namespace db {
template <typename Char>
class color_lut_base;
template <typename Char>
class convolution_filter_base;
template <typename Char>
class opacity_table_base;
} // namespace db
} // namespace vemi

namespace vemi::graphics {

// Read-only views of the preference presets for the image layer.  Each one
// is a copy of the preset's tables taken at the call, so the renderer's
// thread reads it while the preset may change.  Empty for an empty preset
// (or one without a table).
std::shared_ptr<color_lut_preset> make_color_lut_preset(const std::shared_ptr<db::color_lut_base<wchar_t>>& lut);
std::shared_ptr<opacity_table_preset> make_opacity_table_preset(
    const std::shared_ptr<db::opacity_table_base<wchar_t>>& table);
std::shared_ptr<convolution_filter_preset> make_convolution_filter_preset(
    const std::shared_ptr<db::convolution_filter_base<wchar_t>>& filter);

} // namespace vemi::graphics
