/*
 * Supplies the opacity point's layout and defaults to the shared control_point_item machinery and
 * implements the opacity-only methods of format version 1.0.0.0. point_format says how one point
 * is stored, what value it feeds into the table and what the defaults are. set_point and
 * move_point change m_points and rebuild the table only when `rebuild` is set. When it is not set,
 * the table stays as it was until build runs.
 */
#include "db/preferences/opacity_table_base.h"

#include "core/values/blob.h"
#include "db/preferences/control_points.h"

namespace vemi::db {

namespace detail {

// Stored as int32 position, then the opacity as a double; the table takes
// the opacity times 255.
template <>
struct point_format<opacity_point>
{
    static constexpr double scale = 255.0;

    static std::vector<opacity_point> defaults() { return {opacity_point{0, 0.0}, opacity_point{255, 1.0}}; }
    // The index argument is not used, since an opacity point carries a single value.
    static double value(const opacity_point& p, std::size_t) { return p.opacity; }
    static void write(core::blob& blob, const opacity_point& p)
    {
        blob.write_int32(p.position);
        blob.write_double(p.opacity);
    }
    // Both fields are read before anyone looks at `error`, so the caller judges the whole point
    // from it once.
    static void read(core::blob& blob, opacity_point& p, int& error)
    {
        p.position = blob.read_int32(error);
        p.opacity = blob.read_double(error);
    }
};

} // namespace detail

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::set_point(std::int32_t position, double opacity, bool rebuild)
{
    this->place(opacity_point{position, opacity}, rebuild);
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, double opacity, bool rebuild)
{
    // On false nothing has moved, so the opacity is left alone too and no rebuild happens.
    if (!detail::move_point(this->m_points, from, to))
        return false;
    // Only one point can sit at `to` after a successful move, so the first match is the moved
    // point.
    for (opacity_point& p : this->m_points)
        if (p.position == to) {
            p.opacity = opacity;
            break;
        }
    if (rebuild)
        this->build();
    return true;
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, double& opacity) const
{
    const opacity_point* p = this->point_at(index);
    // An index with no point leaves both outputs as the caller passed them in.
    if (!p)
        return;
    position = p->position;
    opacity = p->opacity;
}

// Explicit instantiations for both character widths, matching the extern declarations of the
// header.
template class control_point_item<oopacity_table_base_1_0_0_0<wchar_t>, opacity_table_base<wchar_t>, opacity_point,
                                  1>;
template class control_point_item<oopacity_table_base_1_0_0_0<char>, opacity_table_base<char>, opacity_point, 1>;
template class oopacity_table_base_1_0_0_0<wchar_t>;
template class oopacity_table_base_1_0_0_0<char>;

} // namespace vemi::db
