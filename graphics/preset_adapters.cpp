/*
 * Copies preference presets into small objects the image layer reads through its preset
 * interfaces. Each make_ function checks the source, fetches its table pointers and copies them
 * into a fresh object. If a required table is missing, the whole result is empty, never a partial
 * copy.
 */
#include "graphics/preset_adapters.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "dicom/image/render_presets.h"

#include <array>
#include <cstring>
#include <vector>

namespace vemi::graphics {
namespace {

class color_lut_copy final : public color_lut_preset
{
public:
    const std::uint8_t* get_channel_table(int channel) const override
    {
        // Channels 0 to 2 are the copied tables; any other channel yields null.
        return channel >= 0 && channel < 3 ? tables[std::size_t(channel)].data() : nullptr;
    }
    std::array<std::array<std::uint8_t, 256>, 3> tables{};
};

class opacity_table_copy final : public opacity_table_preset
{
public:
    const std::uint8_t* get_table() const override { return table.data(); }
    std::array<std::uint8_t, 256> table{};
};

class convolution_filter_copy final : public convolution_filter_preset
{
public:
    int get_size() const override { return size; }
    const double* get_matrix(double& out) const override
    {
        out = normalisation;
        return matrix.data();
    }
    int size = 0;
    // 1.0 unless the source filter writes its own factor.
    double normalisation = 1.0;
    std::vector<double> matrix;
};

} // namespace

std::shared_ptr<color_lut_preset> make_color_lut_preset(const std::shared_ptr<db::color_lut_base<wchar_t>>& lut)
{
    if (!lut)
        return nullptr;
    auto copy = std::make_shared<color_lut_copy>();
    for (int channel = 0; channel < 3; ++channel) {
        const std::uint8_t* table = lut->get_table(channel);
        // A missing channel discards the tables copied so far.
        if (!table)
            return nullptr;
        // Exactly 256 bytes per channel are read from the source table.
        std::memcpy(copy->tables[std::size_t(channel)].data(), table, 256);
    }
    return copy;
}

std::shared_ptr<opacity_table_preset> make_opacity_table_preset(
    const std::shared_ptr<db::opacity_table_base<wchar_t>>& table)
{
    if (!table)
        return nullptr;
    const std::uint8_t* bytes = table->get_table();
    if (!bytes)
        return nullptr;
    auto copy = std::make_shared<opacity_table_copy>();
    std::memcpy(copy->table.data(), bytes, 256);
    return copy;
}

std::shared_ptr<convolution_filter_preset> make_convolution_filter_preset(
    const std::shared_ptr<db::convolution_filter_base<wchar_t>>& filter)
{
    if (!filter)
        return nullptr;
    const int size = filter->get_size();
    // Starts at 1.0, which stays if get_kernel leaves the value alone.
    double normalisation = 1.0;
    const double* kernel = filter->get_kernel(normalisation);
    // Only 3 x 3 and 5 x 5 kernels are accepted; a size of 4 or a null kernel gives an empty
    // result.
    if ((size != 3 && size != 5) || !kernel)
        return nullptr;
    auto copy = std::make_shared<convolution_filter_copy>();
    copy->size = size;
    copy->normalisation = normalisation;
    // size * size values: 9 for a 3-wide kernel, 25 for a 5-wide one.
    copy->matrix.assign(kernel, kernel + size * size);
    return copy;
}

} // namespace vemi::graphics
