/*
 * Binds the export dialog logic to a concrete dialog resource by deriving from the logic class.
 * The dialog object exists only during do_modal. Every control access first asks settings_dialog,
 * which is null before the dialog window has a handle, so calls made outside the run change
 * nothing and reads return -1. A choice control shows only text, so its value is the position of
 * that text in the list kept in m_choices. The three compression radios are handled as one index.
 * The two explicit instantiations and the factory functions fix which logic and dialog pairs
 * exist.
 */
#include "viewer/view2d/export/view_type_2D_export_dialog_mfc.h"

#include "core/application.h"
#include "gui/choice_popup.h"
#include "gui/gui_check_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_radio_button.h"
#include "platform/control_messages.h"
#include "viewer/view2d/export/dial_view_type_2D_export_settings.h"

#include <algorithm>

namespace vemi {

namespace {

// The compression radios are consecutive controls starting at Logic::original_radio, and their
// value is the offset of the checked one.
constexpr int radio_count = 3;

// True only for 0 <= value < size, so -1 and out-of-range positions never index a list.
bool valid_position(int value, std::size_t size)
{
    return value >= 0 && std::size_t(value) < size;
}

} // namespace

template <typename Logic, typename Dialog>
view_type_2D_export_dialog_host<Logic, Dialog>::~view_type_2D_export_dialog_host() = default;

template <typename Logic, typename Dialog>
dial_view_type_2D_export_settings* view_type_2D_export_dialog_host<Logic, Dialog>::settings_dialog() const
{
    // Null when there is no dialog or its window has no handle yet.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

// The choice lists are cleared first so that a second run does not append the same entries again
// during on_init. Any result other than 1, such as 0 or an error code, is reported as 0.
template <typename Logic, typename Dialog>
int view_type_2D_export_dialog_host<Logic, Dialog>::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    m_choices.clear();
    m_dialog = std::make_unique<Dialog>(*this);
    const int result = this->run_modal_in(parent, *m_dialog, resource_module(nullptr), Dialog::template_id);
    m_dialog.reset();
    return result == 1 ? 1 : 0;
}

// Styles the dialog before the logic runs, so the logic's captions and choices go into an
// already-dressed window.
template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::on_init()
{
    dress_dialog(this->get_application(), settings_dialog());
    Logic::on_init();
}

template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::get_control_text(int index, std::wstring& out)
{
    if (auto* d = settings_dialog())
        if (platform::window* c = d->control(index))
            out = c->get_text();
}

// For an edit control, all of the new text is selected (0 to -1) and the caret is scrolled into
// view, so long text shows from where the caret lands.
template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::set_control_text(int index, const std::wstring& text)
{
    auto* d = settings_dialog();
    platform::window* c = d ? d->control(index) : nullptr;
    if (!c)
        return;
    c->set_text(text);
    if (d->entry(index)->kind == export_control_kind::edit) {
        platform::send_message(c->handle(), platform::em::set_sel, 0, -1);
        platform::send_message(c->handle(), platform::em::scroll_caret, 0, 0);
    }
}

// Checks run in this order: the compression group, then check boxes, then choices. A check box
// reads 1 only when fully checked. A choice returns the position of its shown text, so "PNG" in
// DICOM, BMP, JPEG, PNG gives 3. It returns -1 for no dialog, no checked radio, a control that is
// neither kind, or text not in the list.
template <typename Logic, typename Dialog>
int view_type_2D_export_dialog_host<Logic, Dialog>::get_control_value(int index)
{
    auto* d = settings_dialog();
    if (!d)
        return -1;
    if (index == Logic::compression_radios) {
        for (int i = 0; i < radio_count; ++i)
            if (gui_radio_button* r = d->radio(Logic::original_radio + i); r && r->checked)
                return i;
        return -1;
    }
    if (gui_check_box* box = d->check_box(index))
        return box->get_check() == 1 ? 1 : 0;
    const auto list = m_choices.find(index);
    platform::window* c = d->control(index);
    if (list == m_choices.end() || !c)
        return -1;
    const std::wstring shown = c->get_text();
    const auto found = std::find(list->second.begin(), list->second.end(), shown);
    return found == list->second.end() ? -1 : int(found - list->second.begin());
}

template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::set_control_value(int index, int value)
{
    auto* d = settings_dialog();
    if (!d)
        return;
    if (index == Logic::compression_radios) {
        for (int i = 0; i < radio_count; ++i)
            if (gui_radio_button* r = d->radio(Logic::original_radio + i))
                r->set_check(i == value ? 1 : 0);
        return;
    }
    if (gui_check_box* box = d->check_box(index)) {
        box->set_check(value ? 1 : 0);
        return;
    }
    const auto list = m_choices.find(index);
    if (platform::window* c = d->control(index); c && list != m_choices.end())
        c->set_text(valid_position(value, list->second.size()) ? list->second[std::size_t(value)] : std::wstring());
}

// Enabling the compression group enables or disables all three radios together.
template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::enable_control(int index, bool enable)
{
    auto* d = settings_dialog();
    if (!d)
        return;
    if (index == Logic::compression_radios) {
        for (int i = 0; i < radio_count; ++i)
            if (platform::window* r = d->control(Logic::original_radio + i))
                r->enable(enable);
        return;
    }
    if (platform::window* c = d->control(index))
        c->enable(enable);
}

template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::show_control(int index, bool show)
{
    if (auto* d = settings_dialog())
        if (platform::window* c = d->control(index))
            c->show(show ? platform::sw_show : platform::sw_hide);
}

// Only controls whose entry is of kind choice collect entries. Entries are appended, so the order
// of calls fixes each entry's value.
template <typename Logic, typename Dialog>
void view_type_2D_export_dialog_host<Logic, Dialog>::add_control_choice(int index, const std::wstring& text)
{
    if (auto* d = settings_dialog(); d && d->entry(index) && d->entry(index)->kind == export_control_kind::choice)
        m_choices[index].push_back(text);
}

// When the popup returns a valid position, the entry's text is shown. The result is returned as
// is, so callers must test it for >= 0.
template <typename Logic, typename Dialog>
int view_type_2D_export_dialog_host<Logic, Dialog>::choose_from_popup(int index)
{
    auto* d = settings_dialog();
    platform::window* c = d ? d->control(index) : nullptr;
    const auto list = m_choices.find(index);
    if (!c || list == m_choices.end())
        return -1;
    const int chosen = track_choice_popup(d, c->window_rect(), list->second);
    if (valid_position(chosen, list->second.size()))
        c->set_text(list->second[std::size_t(chosen)]);
    return chosen;
}

// The entries are only offered, not stored, and the control's text stays as it was. The caller
// maps the returned position back to its own list.
template <typename Logic, typename Dialog>
int view_type_2D_export_dialog_host<Logic, Dialog>::choose_from_list(int index,
                                                                     const std::vector<std::wstring>& entries)
{
    auto* d = settings_dialog();
    platform::window* c = d ? d->control(index) : nullptr;
    return c ? track_choice_popup(d, c->window_rect(), entries) : -1;
}

// Pairs with the extern template declarations in the header, so the member definitions in this
// file are compiled only for these two combinations.
template class view_type_2D_export_dialog_host<view_type_2D_export_custom_wnd, dial_view_type_2D_export_custom>;
template class view_type_2D_export_dialog_host<view_type_2D_export_template_wnd, dial_view_type_2D_export_template>;

// Returns the concrete host, typed as the logic class.
std::shared_ptr<view_type_2D_export_custom_wnd> create_view_type_2D_export_custom_wnd(
    const std::shared_ptr<application>& app, std::shared_ptr<view_type_2D_export_info> settings)
{
    return std::make_shared<view_type_2D_export_custom_wnd_mfc>(app, std::move(settings));
}

std::shared_ptr<view_type_2D_export_template_wnd> create_view_type_2D_export_template_wnd(
    const std::shared_ptr<application>& app, std::shared_ptr<view_type_2D_export_info> settings,
    const std::wstring& output_folder)
{
    return std::make_shared<view_type_2D_export_template_wnd_mfc>(app, std::move(settings), output_folder);
}

} // namespace vemi
