/*
 * Implements the platform-neutral logic of the arrange images window. It fills the dialog from the
 * caller's arrange_parameters, keeps the From and To sliders and edits consistent while the user
 * works, and writes the choice back on Arrange. Every control is reached through the virtual
 * control-access methods by its reorder_control index, so a subclass supplies the real widgets.
 * on_init needs those controls to exist. The user's actions then arrive through slider_moved,
 * validate_range_edit and reload_clicked, and finish ends the run. Sliders hold 1-based positions,
 * while the parameters hold 0-based image indices.
 */
#include "viewer/container/controllers/ocontainer_reorder_wnd.h"

#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "graphics/containers/container_controller.h"
#include "viewer/container/controllers/arrange_parameters.h"

#include <algorithm>
#include <string>

namespace vemi::viewer {

namespace {

// Digits after an optional leading "-", at least one.
bool is_range_number(const std::wstring& s)
{
    // For "-12" start is 1 and only "12" is checked. For "-" start equals the size, and for ""
    // both are 0, so the next test rejects both.
    const std::size_t start = !s.empty() && s[0] == L'-' ? 1 : 0;
    if (start >= s.size())
        return false;
    return std::all_of(s.begin() + std::ptrdiff_t(start), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

} // namespace

ocontainer_reorder_wnd::ocontainer_reorder_wnd(std::shared_ptr<application> app,
                                               const std::list<std::wstring>& sort_type_ids,
                                               const std::list<std::wstring>& sort_type_titles,
                                               arrange_parameters& parameters,
                                               std::shared_ptr<graphics::container_controller> controller)
    : wnd(std::move(app)), m_ids(sort_type_ids), m_titles(sort_type_titles), m_parameters(parameters),
      m_controller(std::move(controller))
{
}

ocontainer_reorder_wnd::~ocontainer_reorder_wnd() = default;

std::wstring ocontainer_reorder_wnd::text(const char* key) const
{
    // Without a localisation table every key yields an empty text rather than failing.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

int ocontainer_reorder_wnd::get_image_count() const
{
    // With no controller or no renderer list the count is 0.
    const auto* list = m_controller ? m_controller->get_renderers() : nullptr;
    return list ? int(list->size()) : 0;
}

void ocontainer_reorder_wnd::show_number(int control, int value)
{
    set_control_text(control, std::to_wstring(value));
}

void ocontainer_reorder_wnd::set_range_controls_enabled(bool enabled)
{
    // The From and To edits, both sliders and the skip button are switched together, since they
    // only matter when images are reloaded.
    for (const int c : {from_edit, to_edit, from_slider, to_slider, skip_button})
        enable_control(c, enabled);
}

void ocontainer_reorder_wnd::on_init()
{
    set_text(text("DIAL_CONT_REORDER_TITLE"));
    const std::pair<int, const char*> texts[] = {
        {type_label, "DIAL_CONT_REORDER_STATIC_TYPE"},    {separate_box, "DIAL_CONT_REORDER_CHECK_SEP"},
        {ascending_radio, "DIAL_CONT_REORDER_RADIO_ASC"}, {descending_radio, "DIAL_CONT_REORDER_RADIO_DES"},
        {reload_box, "DIAL_CONT_REORDER_CHECK_RELOAD"},   {from_label, "DIAL_CONT_REORDER_STATIC_FROM"},
        {to_label, "DIAL_CONT_REORDER_STATIC_TO"},        {skip_label, "DIAL_CONT_REORDER_STATIC_SKIP"},
        {arrange_button, "DIAL_CONT_REORDER_BUT_ARRANGE"}, {cancel_button, "GEN_CANCEL"}};
    for (const auto& [control, key] : texts)
        set_control_text(control, text(key));
    for (const auto& title : m_titles)
        add_list_item(sort_type_button, title);

    // The stored id's position in the id list selects the title at the same position, so ids and
    // titles must be in the same order. An unknown id selects index 0.
    const auto found = std::find(m_ids.begin(), m_ids.end(), m_parameters.sort_type);
    set_control_value(sort_type_button, found == m_ids.end() ? 0 : int(std::distance(m_ids.begin(), found)));

    const int count = get_image_count();
    arrange_parameters& p = m_parameters;
    // The clamps run in order. For example, with 5 images, from 7 and to 2: from becomes 4, to
    // stays 2, then to is raised to 4.
    if (p.from < 0)
        p.from = 0;
    if (p.to < 0)
        p.to = 0;
    if (p.from >= count)
        p.from = count - 1;
    if (p.to >= count)
        p.to = count - 1;
    if (p.to < p.from)
        p.to = p.from;

    set_control_value(separate_box, p.separate ? 1 : 0);
    set_control_value(ascending_radio, p.ascending);
    set_control_value(reload_box, p.reload ? 1 : 0);
    // The sliders run from 1 to count, so each position is the index plus one. For example, from 0
    // shows as position 1.
    for (const int slider : {from_slider, to_slider})
        set_slider_range(slider, 1, count);
    set_slider_pos(from_slider, p.from + 1);
    set_slider_pos(to_slider, p.to + 1);
    // A stored skip of 15 becomes 10, and -3 becomes 0.
    p.skip = std::clamp(p.skip, 0, skip_menu_size);
    set_control_value(skip_button, p.skip);
    show_number(from_edit, p.from + 1);
    show_number(to_edit, p.to + 1);
    // The box is read back rather than p.reload, so the enabling matches what the dialog shows.
    set_range_controls_enabled(get_control_value(reload_box) == 1);
}

void ocontainer_reorder_wnd::choose_sort_type(int index)
{
    set_control_value(sort_type_button, index);
}

void ocontainer_reorder_wnd::choose_skip(int count)
{
    set_control_value(skip_button, count);
}

void ocontainer_reorder_wnd::reload_clicked()
{
    set_range_controls_enabled(get_control_value(reload_box) == 1);
}

void ocontainer_reorder_wnd::slider_moved(int slider)
{
    if (slider != from_slider && slider != to_slider)
        return;
    // For example, moving From to 7 while To sits at 4 sets To to 7 and shows 7 in both edits.
    // Moving To below From drags From down the same way.
    const int position = get_slider_pos(slider);
    const bool from = slider == from_slider;
    show_number(from ? from_edit : to_edit, position);
    const int other = from ? to_slider : from_slider;
    const int other_position = get_slider_pos(other);
    if (from ? other_position < position : other_position > position) {
        set_slider_pos(other, position);
        show_number(from ? to_edit : from_edit, position);
    }
}

void ocontainer_reorder_wnd::validate_range_edit(int edit)
{
    if (edit != from_edit && edit != to_edit)
        return;
    const bool from = edit == from_edit;
    const int slider = from ? from_slider : to_slider;
    std::wstring typed;
    get_control_text(edit, typed);
    // Text such as "abc", "" or "-" reverts to the slider's current position, so the edit never
    // keeps a non-number.
    if (!is_range_number(typed)) {
        show_number(edit, get_slider_pos(slider));
        return;
    }
    // Long digit runs saturate instead of wrapping round.
    int value = wstring_to_int(typed);
    // The value is clamped to 1 .. count. With 20 images, "0" or "-5" give 1 and "99" gives 20.
    value = std::max(value, 1);
    value = std::min(value, get_image_count());
    show_number(edit, value);
    set_slider_pos(slider, value);
    const int other = from ? to_slider : from_slider;
    const int other_position = get_slider_pos(other);
    // The same push as in slider_moved, so From never passes To.
    if (from ? other_position < value : other_position > value) {
        set_slider_pos(other, value);
        show_number(from ? to_edit : from_edit, value);
    }
}

void ocontainer_reorder_wnd::finish(int result)
{
    // Only Arrange writes. The selected index walks the id list, and an index outside it, such as
    // -1 for no selection, stores an empty sort type.
    if (result == 1) {
        const int index = get_control_value(sort_type_button);
        auto id = m_ids.begin();
        if (index >= 0 && index < int(m_ids.size()))
            std::advance(id, index);
        else
            id = m_ids.end();
        arrange_parameters& p = m_parameters;
        p.sort_type = id == m_ids.end() ? std::wstring() : *id;
        p.separate = get_control_value(separate_box) == 1 ? 1 : 0;
        p.ascending = get_control_value(ascending_radio) == 1 ? 1 : 0;
        p.reload = get_control_value(reload_box) == 1 ? 1 : 0;
        // Without reload the earlier from, to and skip stay as they were.
        if (p.reload) {
            // Slider positions are turned back into 0-based indices.
            p.from = get_slider_pos(from_slider) - 1;
            p.to = get_slider_pos(to_slider) - 1;
            p.skip = get_control_value(skip_button);
        }
    }
    // Any result other than 1 ends the run as 0.
    end_run(result == 1 ? 1 : 0);
}

} // namespace vemi::viewer
