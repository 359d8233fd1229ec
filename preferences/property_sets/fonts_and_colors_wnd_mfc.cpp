// The fonts and colours editor's dialog side and its factory.
#include "core/application.h"
#include "db/preferences/property_set_base.h"
#include "gui/gui_color_button.h"
#include "gui/gui_slider.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "preferences/editors/editor_dialog.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/property_sets/fonts_and_colors_wnd_mfc.h"
#include "preferences/property_sets/property_set_factories.h"

#include <functional>
#include <map>
#include <vector>

namespace vemi {

namespace {

// The page form (a child without OK and Cancel) uses 2097 and the modal form uses 2076. The masks
// slider is not in the control table; do_data_exchange looks it up by slider_id and attaches it
// separately.
constexpr int fonts_page_template = 2097;
constexpr int fonts_modal_template = 2076;
constexpr int slider_id = 2183;

using fcw = fonts_and_colors_wnd;

// Maps each logic item to its dialog control id and kind. OK and Cancel are added only for the
// modal form, so on the page form those items have no control at all.
std::vector<editor_control> fonts_and_colors_controls(bool modal)
{
    using k = editor_control_kind;
    std::vector<editor_control> table = {
        {fcw::fonts_group, 2187, k::group},
        {fcw::colors_group, 2191, k::group},
        {fcw::others_group, 2192, k::group},
        {fcw::client_list, 2050, k::chooser},
        {fcw::dicom_font, 2051, k::chooser},
        {fcw::dicom_size, 2052, k::chooser},
        {fcw::dicom_color, 2055, k::colour},
        {fcw::annotation_font, 2053, k::chooser},
        {fcw::annotation_size, 2054, k::chooser},
        {fcw::dicom_label, 2193, k::label},
        {fcw::annotation_label, 2194, k::label},
        {fcw::lines_label, 2195, k::label},
        {fcw::masks_label, 2196, k::label},
        {fcw::scout_label, 2197, k::label},
        {fcw::line_color, 2056, k::colour},
        {fcw::mask_color, 2057, k::colour},
        {fcw::scout_color, 2058, k::colour},
        {fcw::line_width, 2059, k::chooser},
        {fcw::check_area, 2114, k::check},
        {fcw::check_center, 2094, k::check},
        {fcw::check_minmax, 2186, k::check},
        {fcw::check_total, 2100, k::check},
        {fcw::check_average, 2189, k::check},
        {fcw::check_std, 2190, k::check},
        {fcw::line_width_label, 2198, k::label},
        {fcw::roi_label, 2199, k::label},
        {fcw::database_label, 2200, k::label},
        {fcw::database_font, 2060, k::chooser},
        {fcw::database_size, 2061, k::chooser},
    };
    if (modal) {
        table.push_back({fcw::ok_button, platform::id_ok, k::button});
        table.push_back({fcw::cancel_button, platform::id_cancel, k::button});
    }
    return table;
}

// For these items the choices live in m_choices and the control shows the chosen text. Values are
// indexes into that list, both when set and when read back.
bool fonts_is_choice_list(int item)
{
    switch (item) {
    case fcw::client_list:
    case fcw::dicom_font:
    case fcw::dicom_size:
    case fcw::annotation_font:
    case fcw::annotation_size:
    case fcw::line_width:
    case fcw::database_font:
    case fcw::database_size: return true;
    default: return false;
    }
}

// These are the only items backed by colour buttons. set_control_text skips them, and
// colour_button returns null for every other item.
bool is_colour_button(int item)
{
    return item == fcw::dicom_color || item == fcw::line_color || item == fcw::mask_color ||
           item == fcw::scout_color;
}

} // namespace

// The editor's dialog: the table's controls plus the masks slider (0 to
// 255), whose every scroll notification reaches `on_slider`.
class fonts_and_colors_dialog final : public editor_dialog
{
public:
    fonts_and_colors_dialog(int template_id, bool modal, editor_dialog_client& client, std::function<void()> on_slider)
        : editor_dialog(template_id, fonts_and_colors_controls(modal), client), m_on_slider(std::move(on_slider))
    {
    }

    gui_slider* slider() { return m_slider.is_window() ? &m_slider : nullptr; }

    platform::lresult on_message(platform::message& msg) override
    {
        // The scroll message carries the sending control's handle in l, so only the masks slider's
        // notifications reach on_slider. Any other horizontal scroll goes to the base dialog.
        // Returning 0 marks the message as handled.
        if (msg.number == platform::wm::hscroll && msg.l &&
            platform::window_handle{std::uint64_t(msg.l)} == m_slider.handle()) {
            if (m_on_slider)
                m_on_slider();
            return 0;
        }
        return editor_dialog::on_message(msg);
    }

protected:
    void do_data_exchange() override
    {
        editor_dialog::do_data_exchange();
        // The slider is attached after the table's controls. If the template has no such control,
        // slider() stays null and the level calls do nothing. The range 0 to 255 matches
        // level_position.
        if (platform::window_handle h = item(slider_id)) {
            m_slider.subclass(h);
            m_slider.send_message(platform::tbm::set_range_min, 0, 0);
            m_slider.send_message(platform::tbm::set_range_max, 1, 255);
        }
    }

private:
    gui_slider m_slider;
    std::function<void()> m_on_slider;
};

fonts_and_colors_wnd_mfc::~fonts_and_colors_wnd_mfc() = default;

// m_page is passed so that own_dialog can reach the page form later; on_destroy clears it again.
int fonts_and_colors_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int, int show)
{
    return create_page_form(*this, parent, make_dialog(fonts_page_template, false), fonts_page_template, show,
                            m_page);
}

int fonts_and_colors_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    const int result =
        run_modal_form(*this, parent, make_dialog(fonts_modal_template, true), fonts_modal_template, m_modal);
    // Resetting m_modal after the run makes dialog() null again, so later control calls on this
    // window do nothing.
    m_modal.reset();
    return result;
}

void fonts_and_colors_wnd_mfc::on_init()
{
    fonts_and_colors_wnd::on_init();
    dress_editor_dialog(get_application(), dialog());
}

void fonts_and_colors_wnd_mfc::on_destroy()
{
    fonts_and_colors_wnd::on_destroy();
    m_page = nullptr;
}

// A choice list shows the text at the index rather than a selection, and an index outside the list
// leaves the shown text alone. A check box is ticked only for value 1; any other value clears it.
// Every other item ignores the value.
void fonts_and_colors_wnd_mfc::set_control_value(int item, int value)
{
    if (fonts_is_choice_list(item)) {
        const auto& list = m_choices[item];
        if (value >= 0 && value < int(list.size()))
            set_editor_control_text(dialog(), item, list[std::size_t(value)]);
        return;
    }
    if (item >= check_area && item <= check_std)
        set_editor_check_state(dialog(), item, value == 1 ? 1 : 0);
}
void fonts_and_colors_wnd_mfc::set_control_text(int item, const std::wstring& value)
{
    if (!fonts_is_choice_list(item) && !is_colour_button(item))
        set_editor_control_text(dialog(), item, value);
}
int fonts_and_colors_wnd_mfc::get_control_value(int item)
{
    // The choice is found again by matching the shown text against the stored list, taking the
    // first match. The result is -1 when the text is not in the list, for example after
    // clear_control_choices.
    if (fonts_is_choice_list(item)) {
        const std::wstring shown = editor_control_text(dialog(), item);
        const auto& list = m_choices[item];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == shown)
                return int(i);
        return -1;
    }
    if (item >= check_area && item <= check_std)
        return editor_check_state(dialog(), item);
    return -1;
}
void fonts_and_colors_wnd_mfc::set_control_color(int item, rgb c)
{
    // Red goes in the low byte: {255, 128, 0} becomes 0x0080FF.
    if (gui_color_button* b = colour_button(item))
        b->set_color(platform::colorref(c.red) | platform::colorref(c.green) << 8 |
                     platform::colorref(c.blue) << 16);
}
fonts_and_colors_wnd::rgb fonts_and_colors_wnd_mfc::get_control_color(int item)
{
    const gui_color_button* b = colour_button(item);
    if (!b)
        return {};
    return {std::uint8_t(b->color), std::uint8_t(b->color >> 8), std::uint8_t(b->color >> 16)};
}
void fonts_and_colors_wnd_mfc::set_control_level(int item, float level)
{
    // level_position gives 0.25 → 63.75 → 64. get_control_level then returns 64/255 ≈ 0.251, so a
    // round trip need not give back the same float.
    if (gui_slider* s = item == mask_slider ? slider() : nullptr)
        s->send_message(platform::tbm::set_pos, 1, level_position(level));
}
float fonts_and_colors_wnd_mfc::get_control_level(int item)
{
    gui_slider* s = item == mask_slider ? slider() : nullptr;
    // The result is -1 when there is no slider or the item is not mask_slider.
    return s ? float(s->send_message(platform::tbm::get_pos)) / 255.0f : -1.0f;
}
void fonts_and_colors_wnd_mfc::add_control_choice(int item, const std::wstring& value)
{
    // Choices pile up per item until clear_control_choices erases that item's whole list.
    if (fonts_is_choice_list(item))
        m_choices[item].push_back(value);
}
void fonts_and_colors_wnd_mfc::clear_control_choices(int item) { m_choices.erase(item); }

void fonts_and_colors_wnd_mfc::on_control_command(int code, int notification)
{
    // Only click notifications act.
    if (notification != platform::bn::clicked)
        return;
    if (fonts_is_choice_list(code)) {
        editor_dialog* d = dialog();
        // The list click opens the dialog's choice tracker. Nothing is stored when there is no
        // dialog or the tracker returns a negative index.
        const int chosen = d ? d->track_choices(code, m_choices[code]) : -1;
        if (chosen < 0)
            return;
        // The text is shown before store_choice, because store_choice reads the choice back
        // through get_control_value.
        set_editor_control_text(d, code, m_choices[code][std::size_t(chosen)]);
        store_choice(code);
    } else if (is_colour_button(code)) {
        choose_colour(code);
    } else if (code >= check_area && code <= check_std) {
        store_statistic(code);
    } else if (code == ok_button && m_modal) {
        end_modal(platform::id_ok);
    } else if (code == cancel_button && m_modal) {
        end_modal(platform::id_cancel);
    }
}
// The page closes on neither key.
void fonts_and_colors_wnd_mfc::on_enter()
{
    if (m_modal)
        end_modal(platform::id_ok);
}
void fonts_and_colors_wnd_mfc::on_escape()
{
    if (m_modal)
        end_modal(platform::id_cancel);
}

std::unique_ptr<fonts_and_colors_dialog> fonts_and_colors_wnd_mfc::make_dialog(int template_id, bool modal)
{
    // On every slider scroll the mask level is stored. The lambda captures this, so the dialog
    // must not outlive this window.
    return std::make_unique<fonts_and_colors_dialog>(template_id, modal, *this, [this] { store_mask_level(); });
}

editor_dialog* fonts_and_colors_wnd_mfc::dialog() const { return own_dialog(); }

fonts_and_colors_dialog* fonts_and_colors_wnd_mfc::own_dialog() const
{
    // A running modal form takes precedence over the page. A form whose window handle is gone
    // counts as absent, so every control operation is a no-op before creation and after
    // destruction.
    fonts_and_colors_dialog* d = m_modal ? m_modal.get() : m_page;
    return d && d->handle() ? d : nullptr;
}
gui_color_button* fonts_and_colors_wnd_mfc::colour_button(int item) const
{
    return dialog() && is_colour_button(item) ? dialog()->colour(item) : nullptr;
}
gui_slider* fonts_and_colors_wnd_mfc::slider() const { return own_dialog() ? own_dialog()->slider() : nullptr; }

void fonts_and_colors_wnd_mfc::choose_colour(int item)
{
    gui_color_button* button = colour_button(item);
    if (!button)
        return;
    platform::common_dialogs::request r;
    r.what = platform::common_dialogs::kind::colour;
    r.owner = dialog()->handle();
    r.initial_colour = button->color;
    const std::optional<platform::colorref> chosen = platform::common_dialogs::choose_colour(r);
    // Cancelling the dialog, or picking the same colour (compared on the low 24 bits), stores
    // nothing. Otherwise the button takes the colour first, so that store_color reads the new one.
    if (!chosen || (*chosen & 0xFFFFFF) == (button->color & 0xFFFFFF))
        return;
    button->set_color(*chosen & 0xFFFFFF);
    store_color(item);
}



std::shared_ptr<wnd> create_fonts_and_colors_wnd(const std::shared_ptr<application>& app,
                                                 const editor_property_set& set, int notify)
{
    // A set with any other id is refused. A null set passes and gives an editor with no set yet.
    if (set && set->id() != L"PS_FONTS_COLORS")
        return nullptr;
    return std::make_shared<fonts_and_colors_wnd_mfc>(app, set, notify);
}

} // namespace vemi
