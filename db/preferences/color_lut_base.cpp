/*
 * Supplies the colour point's stored format, per-channel values and default points to the shared
 * control-point code, and implements the colour LUT's point setter and getter; the explicit
 * instantiations below compile the shared definitions for wide and narrow strings.
 */
#include "db/preferences/color_lut_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"
#include "db/preferences/control_points.h"

namespace vemi::db {

namespace detail {

// Stored as int32 position, then bytes red, green, blue; the tables take the
// channels as they are.
template <>
struct point_format<color_point>
{
    // A factor of 1 makes a channel byte the table entry itself, e.g. red 128 gives entry 128.
    static constexpr double scale = 1.0;

    // Two points, so build() can interpolate black to white over the whole table right away.
    static std::vector<color_point> defaults() { return {color_point{0, 0, 0, 0}, color_point{255, 255, 255, 255}}; }
    static double value(const color_point& p, std::size_t channel)
    {
        return channel == 0 ? p.red : channel == 1 ? p.green : p.blue;
    }
    static void write(core::blob& blob, const color_point& p)
    {
        blob.write_int32(p.position);
        write_byte(blob, p.red);
        write_byte(blob, p.green);
        write_byte(blob, p.blue);
    }
    static void read(core::blob& blob, color_point& p, int& error)
    {
        p.position = blob.read_int32(error);
        p.red = read_byte(blob, error);
        p.green = read_byte(blob, error);
        p.blue = read_byte(blob, error);
    }
};

} // namespace detail

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::set_point(std::int32_t position, std::uint8_t red, std::uint8_t green,
                                              std::uint8_t blue, bool rebuild)
{
    // A position past the last point leaves the list unchanged and builds nothing.
    this->place(color_point{position, red, green, blue}, rebuild);
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, std::uint8_t& red,
                                              std::uint8_t& green, std::uint8_t& blue) const
{
    // Out of range, the outputs keep the caller's values.
    const color_point* p = this->point_at(index);
    if (!p)
        return;
    position = p->position;
    red = p->red;
    green = p->green;
    blue = p->blue;
}

// These instantiations emit the definitions from control_points.h that the header declares extern.
template class control_point_item<ocolor_lut_base_1_0_0_0<wchar_t>, color_lut_base<wchar_t>, color_point, 3>;
template class control_point_item<ocolor_lut_base_1_0_0_0<char>, color_lut_base<char>, color_point, 3>;
template class ocolor_lut_base_1_0_0_0<wchar_t>;
template class ocolor_lut_base_1_0_0_0<char>;

} // namespace vemi::db
