/*
 * Stateless helpers behind the information box. They find the selected annotations in the active
 * containers, work out which sub-pages show and where, compare one property across the selection,
 * write a property into it, and turn the width selector's text into a number. Each works only on
 * the lists it is given.
 */
#include "graphics/annotations/windows/oannotation_info_box_selection.h"

#include "graphics/annotation.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

#include <cwchar>

namespace vemi::graphics {

int collect_info_box_selection(const info_box_container_list& active, std::shared_ptr<container_wnd>& container,
                               std::shared_ptr<renderer>& r, info_box_annotation_list& out)
{
    container.reset();
    r.reset();
    out.clear();
    for (const auto& c : active) {
        if (!c)
            continue;
        int rows = 0;
        int columns = 0;
        c->get_matrix(rows, columns);
        // A matrix with a zero or negative dimension has no views; a 2 by 3 matrix gives six
        // views, scanned in index order.
        const int views = rows > 0 && columns > 0 ? rows * columns : 0;
        for (int i = 0; i < views; ++i) {
            std::shared_ptr<renderer> shown;
            c->get_view_renderer(shown, i);
            if (!shown)
                continue;
            shown->collect_annotations(out, 1);
            // The first view whose renderer yields any annotation wins, and its container and
            // renderer are returned with the list. When none does, the answer is 0 with all three
            // outputs empty.
            if (!out.empty()) {
                container = c;
                r = shown;
                return 1;
            }
        }
    }
    return 0;
}

info_box_page_layout plan_info_box_pages(const info_box_annotation_list& selection, int basic_height,
                                         int surface_height, int export_height)
{
    info_box_page_layout out;
    if (selection.empty())
        return out;
    // The surface page appears only when every annotation is a surface (a null one counts against
    // this). The export page appears when at least one is measurable.
    int all_surfaces = 1;
    int exportable = 0;
    for (const auto& a : selection) {
        if (!a || a->is_surface() != 1)
            all_surfaces = 0;
        if (a && a->is_measurable() == 1)
            exportable = 1;
    }
    out.show_basic = 1;
    out.height = basic_height;
    if (all_surfaces) {
        out.show_surface = 1;
        // Each page starts one unit below the one before. With heights 40, 60 and 30 and both
        // extra pages, surface_top is 41, export_top is 102 and height is 132.
        out.surface_top = out.height + 1;
        out.height = out.surface_top + surface_height;
    }
    if (exportable) {
        out.show_export = 1;
        out.export_top = out.height + 1;
        out.height = out.export_top + export_height;
    }
    return out;
}

int compare_info_box_selection(info_box_property property, const info_box_annotation_list& list,
                               info_box_comparison& out)
{
    out = info_box_comparison{};
    if (list.empty())
        return 0;
    // first marks the first non-null annotation, which seeds the values the rest are compared
    // against. A list holding only nulls answers 1 with the default comparison.
    int first = 1;
    for (const auto& a : list) {
        if (!a)
            continue;
        switch (property) {
        case info_box_property::colour: {
            std::uint32_t c = 0;
            int flag = 0;
            a->get_line_colour(c, &flag);
            if (first) {
                out.colour = c;
                out.use_default = flag;
            } else if (c != out.colour) {
                out.colour = 0x01000000u; // the bytes 0, 0, 0, 1
                out.all_equal = 0;
            } else if (flag != out.use_default) {
                out.all_equal = 0;
            }
            break;
        }
        case info_box_property::line_width: {
            int flag = 0;
            const double w = a->get_line_width(&flag);
            if (first) {
                out.width = w;
                out.use_default = flag;
            } else if (w != out.width || flag != out.use_default) {
                out.all_equal = 0;
            }
            break;
        }
        case info_box_property::name:
            if (first)
                out.name = a->get_name();
            else if (a->get_name() != out.name)
                out.all_equal = 0;
            break;
        // An unknown property answers 0 at the first non-null annotation.
        default:
            return 0;
        }
        first = 0;
    }
    return 1;
}

int apply_info_box_property(info_box_property property, const info_box_annotation_list& list, int flag,
                            const std::uint32_t* colour, double width, const std::wstring& text)
{
    int changed = 0;
    for (const auto& a : list) {
        if (!a)
            continue;
        switch (property) {
        case info_box_property::colour:
            // With the flag set, the annotation takes its default colour and no colour is passed;
            // otherwise the given colour is set. Only a non-zero answer counts as a change.
            if (a->set_line_colour(flag != 0 ? 1 : 0, flag != 0 ? nullptr : colour) != 0)
                ++changed;
            break;
        case info_box_property::line_width:
            // The default flag is set directly, which leaves line_width as it was. An explicit
            // width outside 1 to 10, say 0 or 12, changes nothing.
            if (flag != 0) {
                if (a->use_default_line_width != 1) {
                    a->use_default_line_width = 1;
                    ++changed;
                }
            } else if (width >= 1.0 && width <= 10.0) {
                // An annotation that already has that explicit width is not counted.
                if (a->use_default_line_width != 0 || a->line_width != width) {
                    a->set_line_width(0, width);
                    ++changed;
                }
            }
            break;
        case info_box_property::name:
            if (a->get_name() != text) {
                a->set_name(text);
                ++changed;
            }
            break;
        }
    }
    return changed;
}

int info_box_basic_values_of(const info_box_annotation_list& list, info_box_basic_values& out)
{
    out = info_box_basic_values{};
    info_box_comparison c;
    if (compare_info_box_selection(info_box_property::colour, list, c) == 0)
        return 0;
    // The check state is 2 for a mixed selection, 1 when all use the default colour, and 0 when
    // all share the same explicit colour.
    out.check_state = c.all_equal == 0 ? 2 : (c.use_default != 0 ? 1 : 0);
    out.colour = c.colour;
    if (compare_info_box_selection(info_box_property::line_width, list, c) != 0)
        out.width_value = c.all_equal == 0 ? -1 : (c.use_default != 0 ? 0 : static_cast<int>(c.width));
    // The name is offered only for a selection of exactly one.
    if (list.size() == 1) {
        out.name_enabled = 1;
        out.name = list.front() ? list.front()->get_name() : std::wstring();
    }
    return 1;
}

int info_box_width_value(const std::wstring& text, const std::wstring& default_text)
{
    if (text == default_text)
        return 0;
    if (text.empty())
        return -1;
    // Skips leading spaces and tabs, takes one sign, then reads at most nine digits, so the value
    // always fits an int. For example, "1234567890" gives 123456789, " -3" gives -3, "5 px" gives
    // 5 and "abc" gives -1.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        sign = text[i++] == L'-' ? -1 : 1;
    long long v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 9; ++i, ++digits)
        v = v * 10 + (text[i] - L'0');
    return digits == 0 ? -1 : static_cast<int>(sign * v);
}

} // namespace vemi::graphics
