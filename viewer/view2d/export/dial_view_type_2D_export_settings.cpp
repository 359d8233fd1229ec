/*
 * Builds the two 2D export settings dialogs from tables that map each control's logic index to its
 * template id and kind. The constructor makes one control object per table row, do_data_exchange
 * attaches each object to the template item with that id, and on_init_dialog gives choices and
 * buttons a one-pixel border. Commands come back by id: clicks go to the window's
 * on_control_clicked by index, a size edit is committed when it loses the focus or takes Enter,
 * and the Export or OK button commits a focused size edit before confirming.
 */
#include "viewer/view2d/export/dial_view_type_2D_export_settings.h"

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_group.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "viewer/view2d/export/view_type_2D_export_custom_wnd.h"
#include "viewer/view2d/export/view_type_2D_export_template_wnd.h"

namespace vemi {

namespace {

using kind = export_control_kind;
using custom = view_type_2D_export_custom_wnd;
using templated = view_type_2D_export_template_wnd;

// The controls both dialogs share.
#define VEMI_EXPORT_SHARED_CONTROLS(owner)                                                                          \
    {owner::format_label, 2336, kind::label}, {owner::format_choice, 2050, kind::choice},                           \
        {owner::all_frames_check, 2328, kind::check}, {owner::dicomdir_check, 2330, kind::check},                  \
        {owner::compression_label, 2338, kind::label}, {owner::original_radio, 2331, kind::radio},                 \
        {owner::jpeg_radio, 2332, kind::radio}, {owner::uncompress_radio, 2333, kind::radio},                      \
        {owner::output_label, 2340, kind::label}, {owner::root_folder_check, 2329, kind::check},                   \
        {owner::series_folders_check, 2334, kind::check}, {owner::template_naming_check, 2335, kind::check},       \
        {owner::naming_edit, 2381, kind::edit}, {owner::add_token_button, 2053, kind::button},                     \
        {owner::remove_token_button, 2054, kind::button}, {owner::overwrite_check, 2341, kind::check},             \
        {owner::source_label, 2319, kind::label}, {owner::source_choice, 2322, kind::choice},                      \
        {owner::size_label, 2339, kind::label}, {owner::size_choice, 2055, kind::choice},                          \
        {owner::width_edit, 2470, kind::edit}, {owner::size_x_label, 2399, kind::label},                           \
        {owner::height_edit, 2383, kind::edit}, {owner::filter_label, 2318, kind::label},                          \
        {owner::filter_choice, 2321, kind::choice}, {owner::overlays_label, 2342, kind::label},                    \
        {owner::dicom_annotations_check, 2337, kind::check}, {owner::rulers_check, 2159, kind::check},             \
        {owner::annotations_check, 2160, kind::check}, {owner::font_size_label, 2345, kind::label},                \
        {owner::font_size_choice, 2057, kind::choice}, {owner::cancel_button, 2, kind::button}

// The options dialog: the shared rows, then its DICOM overlays check and its Export button at id
// 1. Rows are found by a linear scan on index or id, so the first matching row wins.
constexpr export_dialog_control custom_table[] = {
    VEMI_EXPORT_SHARED_CONTROLS(custom),
    {custom::dicom_overlays_check, 2161, kind::check},
    {custom::export_button, 1, kind::button},
};

// The templates dialog: the shared rows, then the modality choice, the same-as-default check, the
// template group, the output folder edit with its browse and clear buttons, and OK at id 1.
constexpr export_dialog_control template_table[] = {
    VEMI_EXPORT_SHARED_CONTROLS(templated),
    {templated::modality_label, 2125, kind::label},
    {templated::modality_choice, 2122, kind::choice},
    {templated::same_as_default_check, 2126, kind::check},
    {templated::template_group, 2398, kind::group},
    {templated::output_edit, 2380, kind::edit},
    {templated::browse_button, 2046, kind::button},
    {templated::clear_folder_button, 2052, kind::button},
    {templated::ok_button, 1, kind::button},
};

#undef VEMI_EXPORT_SHARED_CONTROLS

// A choice is made as a gui_button, because its click pops up its choices. A value outside the
// switch gives null.
std::unique_ptr<platform::window> make_control(kind k)
{
    switch (k) {
    case kind::label:
        return std::make_unique<gui_static>();
    case kind::choice:
    case kind::button:
        return std::make_unique<gui_button>();
    case kind::check:
        return std::make_unique<gui_check_box>();
    case kind::radio:
        return std::make_unique<gui_radio_button>();
    case kind::edit:
        return std::make_unique<gui_edit_box>();
    case kind::group:
        return std::make_unique<gui_group>();
    }
    return nullptr;
}

} // namespace

// m_table refers to the caller's table without copying it. m_controls grows in table order, so row
// i's control is always m_controls[i].
dial_view_type_2D_export_settings::dial_view_type_2D_export_settings(int template_id,
                                                                     std::span<const export_dialog_control> table,
                                                                     view_type_2D_export_dialog_wnd& w)
    : gui_dialog(template_id), m_table(table), m_window(w)
{
    for (const export_dialog_control& c : m_table)
        m_controls.push_back(make_control(c.kind));
}

dial_view_type_2D_export_settings::~dial_view_type_2D_export_settings() = default;

// Linear scan where the first row with that index wins; an index with no row gives null.
const export_dialog_control* dial_view_type_2D_export_settings::entry(int index) const
{
    for (const export_dialog_control& c : m_table)
        if (c.index == index)
            return &c;
    return nullptr;
}

const export_dialog_control* dial_view_type_2D_export_settings::entry_of_id(int id) const
{
    for (const export_dialog_control& c : m_table)
        if (c.id == id)
            return &c;
    return nullptr;
}

platform::window* dial_view_type_2D_export_settings::control(int index)
{
    const export_dialog_control* e = entry(index);
    if (!e)
        return nullptr;
    // The pointer difference gives the row's position, which is also the control's slot in
    // m_controls.
    platform::window* w = m_controls[std::size_t(e - m_table.data())].get();
    // Null as well unless the object reports is_window, so callers only get controls that have a
    // live window.
    return w && w->is_window() ? w : nullptr;
}

gui_check_box* dial_view_type_2D_export_settings::check_box(int index)
{
    const export_dialog_control* e = entry(index);
    // The kind is checked before the cast, so a row of another kind gives null even if its object
    // would cast.
    return e && e->kind == kind::check ? dynamic_cast<gui_check_box*>(control(index)) : nullptr;
}

gui_radio_button* dial_view_type_2D_export_settings::radio(int index)
{
    const export_dialog_control* e = entry(index);
    return e && e->kind == kind::radio ? dynamic_cast<gui_radio_button*>(control(index)) : nullptr;
}

// Attaches each row's object to the template item with its id. A row whose id the template lacks
// is left unattached.
void dial_view_type_2D_export_settings::do_data_exchange()
{
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (platform::window_handle h = item(m_table[i].id))
            m_controls[i]->subclass(h);
}

bool dial_view_type_2D_export_settings::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Runs after the base's init. Every choice and button gets a border of 1 and a rebuilt skin;
    // other kinds are left as they are.
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].kind == kind::choice || m_table[i].kind == kind::button)
            if (auto* b = dynamic_cast<gui_button*>(m_controls[i].get()); b && b->is_window()) {
                b->set_border(1);
                b->rebuild_skin();
            }
    return true;
}

// Only rows that the window calls size edits are compared with the focused handle, and the first
// match is committed.
bool dial_view_type_2D_export_settings::commit_focused_size_edit()
{
    const platform::window_handle focus = platform::get_focus();
    for (const export_dialog_control& c : m_table)
        if (m_window.is_size_edit(c.index))
            if (platform::window* w = control(c.index); w && w->handle() == focus) {
                m_window.commit_size_edit(c.index);
                return true;
            }
    return false;
}

// Enter with any control other than a size edit focused confirms through the window.
void dial_view_type_2D_export_settings::on_ok()
{
    // Enter in a size edit takes the typed size and keeps the dialog open.
    if (!commit_focused_size_edit())
        m_window.confirm();
}

void dial_view_type_2D_export_settings::on_cancel()
{
    // Cancelling is left entirely to the window.
    m_window.cancel();
}

// Non-command messages go straight to the base. Commands are routed by their id through
// entry_of_id.
platform::lresult dial_view_type_2D_export_settings::on_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    const export_dialog_control* e = entry_of_id(id);
    // A nonzero l marks a notification sent by the button's own window. Win32 sends id 1 with l at
    // 0 for the Enter key, and that command goes to the base below instead.
    if (e && id == 1 && msg.l != 0 && code == platform::bn::clicked) {
        // The Export / OK button itself: a size edit still in hand counts.
        commit_focused_size_edit();
        m_window.confirm();
        return 0;
    }
    // Unknown ids, the Enter command and Cancel (id 2) are left to gui_dialog.
    if (!e || id == 1 || id == 2)
        return gui_dialog::on_message(msg);
    if (e->kind == kind::edit) {
        // The base handles the edit's notification first; a size edit that loses the focus is then
        // committed. For example, tabbing out of the height edit applies the typed height.
        const platform::lresult r = gui_dialog::on_message(msg);
        if (code == platform::en::kill_focus && m_window.is_size_edit(e->index))
            m_window.commit_size_edit(e->index);
        return r;
    }
    // Notifications other than clicks from non-edit controls reach only the base.
    if (code != platform::bn::clicked)
        return gui_dialog::on_message(msg);
    // The base runs first, so the window reacts by index only after the click has been handled.
    const platform::lresult r = gui_dialog::on_message(msg);
    m_window.on_control_clicked(e->index);
    return r;
}

// Both subclasses pass a static table, so the span held by the base stays valid for the dialog's
// life.
dial_view_type_2D_export_custom::dial_view_type_2D_export_custom(view_type_2D_export_dialog_wnd& w)
    : dial_view_type_2D_export_settings(template_id, custom_table, w)
{
}

dial_view_type_2D_export_template::dial_view_type_2D_export_template(view_type_2D_export_dialog_wnd& w)
    : dial_view_type_2D_export_settings(template_id, template_table, w)
{
}

} // namespace vemi
