/*
 * Runs the general page of the annotation info box. initialise sets the labels and listens for
 * preference and session changes until finish is called. refresh copies the selection's shared
 * colour, width and name into the controls. Each user action reads its control, fetches the
 * current selection through selection_finder and applies one property to it. A change that takes
 * effect is broadcast as event_annotations_modified with the container and the list.
 */
#include "graphics/annotations/windows/oannotation_info_box_basic_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/property_map_base.h"
#include "graphics/annotation.h"

namespace vemi::graphics {

namespace {

std::wstring localised(const std::shared_ptr<application>& app, std::string_view key)
{
    return app ? app->get_localisation_table()[key] : std::wstring();
}

} // namespace

oannotation_info_box_basic_wnd::~oannotation_info_box_basic_wnd() = default;

std::wstring oannotation_info_box_basic_wnd::default_width_text() const
{
    return localised(m_application, "DIAL_INFOBOX_ANNOT_GEN_COMBO_WIDTH_DEF");
}

void oannotation_info_box_basic_wnd::initialise()
{
    set_text(name_label, localised(m_application, "DIAL_INFOBOX_ANNOT_GEN_STATIC_NAME"));
    set_text(colour_label, localised(m_application, "DIAL_INFOBOX_ANNOT_GEN_STATIC_COLOR"));
    set_text(width_label, localised(m_application, "DIAL_INFOBOX_ANNOT_GEN_STATIC_WIDTH"));
    // m_listening keeps repeated initialise calls from adding the listeners twice; finish clears
    // it.
    if (m_application && !m_listening) {
        m_application->add_listener(event_preference_changed, this, &on_preferences_changed);
        m_application->add_listener(event_session_changed, this, &on_preferences_changed);
        m_listening = 1;
    }
}

void oannotation_info_box_basic_wnd::finish()
{
    if (m_application && m_listening) {
        m_application->remove_listener(event_preference_changed, this);
        m_application->remove_listener(event_session_changed, this);
    }
    m_listening = 0;
}

int oannotation_info_box_basic_wnd::on_preferences_changed(std::shared_ptr<application>& app, int event_id,
                                                           void* data, std::intptr_t, std::intptr_t b)
{
    if (!app || !data)
        return 0;
    // b carries the changed property group, and only VIEWER_FONTS_COLORS matters. A preference
    // event without a group, or any session event, always refreshes.
    if (event_id == event_preference_changed && b != 0) {
        const auto* group = reinterpret_cast<const property_map_base<wchar_t>*>(b);
        if (group->get_name() != L"VIEWER_FONTS_COLORS")
            return 0;
    } else if (event_id != event_preference_changed && event_id != event_session_changed) {
        return 0;
    }
    // data is the this given to add_listener. The selection is fetched anew, and an empty one
    // leaves the controls as they are.
    auto* self = static_cast<oannotation_info_box_basic_wnd*>(data);
    std::shared_ptr<container_wnd> container;
    info_box_annotation_list list;
    self->find_selection(container, list);
    if (!list.empty())
        self->refresh(list);
    return 0;
}

void oannotation_info_box_basic_wnd::refresh(const std::shared_ptr<renderer>&, const info_box_annotation_list& list)
{
    refresh(list);
}

void oannotation_info_box_basic_wnd::refresh(const info_box_annotation_list& list)
{
    info_box_comparison c;
    if (compare_info_box_selection(info_box_property::colour, list, c) != 0) {
        // The check box is 2 for a mixed selection, 1 when all use the default colour, and 0 for a
        // shared custom colour.
        set_value(check_box, c.all_equal == 0 ? 2 : (c.use_default != 0 ? 1 : 0));
        set_color(colour_button, c.colour);
    }
    if (compare_info_box_selection(info_box_property::line_width, list, c) != 0)
        set_value(width_selector, c.all_equal == 0 ? -1 : (c.use_default != 0 ? 0 : static_cast<int>(c.width)));
    // Only a single annotation can be renamed; with several or none, the name edit is emptied and
    // disabled.
    if (list.size() == 1) {
        enable_control(name_edit, 1);
        set_text(name_edit, list.front() ? list.front()->get_name() : std::wstring());
    } else {
        enable_control(name_edit, 0);
        set_text(name_edit, std::wstring());
    }
}

void oannotation_info_box_basic_wnd::find_selection(std::shared_ptr<container_wnd>& container,
                                                    info_box_annotation_list& out)
{
    // Cleared first, so without a selection_finder the selection is empty and callers do nothing.
    // The renderer found here is discarded.
    container.reset();
    out.clear();
    std::shared_ptr<renderer> r;
    if (selection_finder)
        selection_finder(container, r, out);
}

int oannotation_info_box_basic_wnd::apply(const std::shared_ptr<container_wnd>& container,
                                          info_box_property property, const info_box_annotation_list& list,
                                          int flag, const std::uint32_t* colour, double width,
                                          const std::wstring& text)
{
    // Nothing is broadcast when apply_info_box_property changes no annotation; the result is 1
    // either way.
    if (apply_info_box_property(property, list, flag, colour, width, text) > 0 && m_application)
        m_application->broadcast(event_annotations_modified, reinterpret_cast<std::intptr_t>(container.get()),
                                 reinterpret_cast<std::intptr_t>(&list));
    return 1;
}

void oannotation_info_box_basic_wnd::apply_to_selection(info_box_property property, int flag,
                                                        const std::uint32_t* colour, double width,
                                                        const std::wstring& text)
{
    std::shared_ptr<container_wnd> container;
    info_box_annotation_list list;
    find_selection(container, list);
    if (!list.empty())
        apply(container, property, list, flag, colour, width, text);
}

void oannotation_info_box_basic_wnd::apply_color(int flag, const std::uint32_t* colour)
{
    apply_to_selection(info_box_property::colour, flag, colour, 0.0, std::wstring());
}

void oannotation_info_box_basic_wnd::apply_line_width()
{
    const int v = get_value(width_selector);
    // Selector value 0 means the default width and is sent as flag 1; value 3 sends flag 0 with
    // width 3.0.
    apply_to_selection(info_box_property::line_width, v == 0 ? 1 : 0, nullptr, static_cast<double>(v),
                       std::wstring());
}

void oannotation_info_box_basic_wnd::apply_name()
{
    std::wstring text;
    get_text(name_edit, text);
    apply_to_selection(info_box_property::name, 0, nullptr, 0.0, text);
}

// Checking the box (value 1) sends flag 1; any other state sends flag 0 without a colour.
void oannotation_info_box_basic_wnd::on_check_box_clicked() { apply_color(get_value(check_box) == 1 ? 1 : 0, nullptr); }

void oannotation_info_box_basic_wnd::on_colour_chosen(const std::uint32_t* chosen)
{
    if (!chosen)
        return;
    // Only red, green and blue are compared, so picking the shown colour again changes nothing.
    const std::uint32_t rgb = *chosen & 0x00FFFFFFu;
    if (rgb == (get_color(colour_button) & 0x00FFFFFFu))
        return;
    // The applied colour is always opaque: 0x336699 becomes 0xFF336699.
    const std::uint32_t opaque = rgb | 0xFF000000u;
    apply_color(0, &opaque);
}

void oannotation_info_box_basic_wnd::on_width_command(int command)
{
    if (command < command_default_width || command > command_last_width)
        return;
    // command_default_width selects 0, the default, and each later command the next selector
    // value.
    set_value(width_selector, command - command_default_width);
    apply_line_width();
}

} // namespace vemi::graphics
