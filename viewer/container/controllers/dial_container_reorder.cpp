/*
 * Dialog side of the container reorder window: it binds dialog items to its controls, skins them,
 * and turns user input into calls on the owning reorder window. The window addresses controls by
 * its own indices, which control() maps to members and control_ids maps to dialog item ids, so
 * both lookups must agree for each index. Scroll messages from the two sliders, lost focus in the
 * two range edits, and clicks on the menu buttons, radios and reload box are routed to the window.
 * The window's finish ends the dialog, with 1 from OK and 0 from Cancel.
 */
#include "viewer/container/controllers/dial_container_reorder.h"

#include "gui/gui_menu.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "viewer/container/controllers/ocontainer_reorder_wnd.h"

#include <memory>

namespace vemi::viewer {

namespace {

using reorder_window = ocontainer_reorder_wnd;

} // namespace

// Indexed by the reorder window's control indices, the same ones control() switches on: entry i is
// the dialog item id of control(i).
const int dial_container_reorder::control_ids[16] = {2079, 2050, 2069, 2070, 2071, 2072, 2073, 2074,
                                                     2075, 2076, 2051, 2056, 2057, 2080, 1,    2};

dial_container_reorder::dial_container_reorder(reorder_window& w) : gui_dialog(template_id), m_window(w) {}

dial_container_reorder::~dial_container_reorder() = default;

// Null for an index with no member, so callers skip it.
platform::window* dial_container_reorder::control(int index)
{
    switch (index) {
    case reorder_window::type_label: return &m_labels[0];
    case reorder_window::sort_type_button: return &m_sort_type;
    case reorder_window::separate_box: return &m_separate;
    case reorder_window::ascending_radio: return &m_ascending;
    case reorder_window::descending_radio: return &m_descending;
    case reorder_window::reload_box: return &m_reload;
    case reorder_window::from_slider: return &m_from_slider;
    case reorder_window::to_slider: return &m_to_slider;
    case reorder_window::from_edit: return &m_from_edit;
    case reorder_window::to_edit: return &m_to_edit;
    case reorder_window::skip_button: return &m_skip;
    case reorder_window::from_label: return &m_labels[1];
    case reorder_window::to_label: return &m_labels[2];
    case reorder_window::skip_label: return &m_labels[3];
    case reorder_window::arrange_button: return &m_arrange;
    case reorder_window::cancel_button: return &m_cancel;
    default: return nullptr;
    }
}

gui_check_box* dial_container_reorder::check_box(int index)
{
    if (index == reorder_window::separate_box)
        return &m_separate;
    if (index == reorder_window::reload_box)
        return &m_reload;
    return nullptr;
}

gui_slider* dial_container_reorder::slider(int index)
{
    if (index == reorder_window::from_slider)
        return &m_from_slider;
    if (index == reorder_window::to_slider)
        return &m_to_slider;
    return nullptr;
}

// Each control_count index is subclassed only when it has both a member and an item in the
// template; a missing item leaves its member unattached.
void dial_container_reorder::do_data_exchange()
{
    for (int i = 0; i < reorder_window::control_count; ++i)
        if (platform::window* c = control(i))
            if (platform::window_handle h = item(control_ids[i]))
                c->subclass(h);
}

void dial_container_reorder::select_sort_type(int index)
{
    // Stored even when out of range; the button then shows empty text instead of a title.
    selected = index;
    if (m_sort_type.is_window())
        m_sort_type.set_text(index >= 0 && index < int(titles.size()) ? titles[std::size_t(index)] : std::wstring());
}

bool dial_container_reorder::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The sort type and skip combos get an edit part before their skin is rebuilt, so the new skin
    // sees it.
    for (gui_combo_box* b : {&m_sort_type, &m_skip})
        if (b->is_window()) {
            b->ensure_edit();
            b->rebuild_skin();
        }
    for (gui_button* b : {&m_arrange, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    if (m_arrange.is_window())
        m_arrange.set_focus();
    return false;
}

// Command ids are first_menu_command + i, so with three entries a pick of first_menu_command + 2
// gives index 2. A dismissed menu or any other returned value gives -1.
int dial_container_reorder::track_menu(const gui_combo_box& button, const std::vector<std::wstring>& entries)
{
    // The popup is the only sub-menu of a top menu, as the menu model makes
    // its popups.
    auto popup = std::make_unique<platform::menu>();
    for (std::size_t i = 0; i < entries.size(); ++i)
        popup->append_string(reorder_window::first_menu_command + int(i), entries[i]);
    gui_menu themed;
    themed.attach_owner_drawn(std::move(popup), this);
    // Without a menu or a live button there is nothing to anchor the popup to, so nothing is
    // chosen.
    if (!themed.get_menu() || !button.is_window())
        return -1;
    const platform::rect r = button.window_rect();
    // The popup's right edge sits at the button's right edge and it is centred on the button's
    // vertical middle.
    const int chosen =
        themed.get_menu()->track(platform::tpm::right_align | platform::tpm::vcenter_align | platform::tpm::return_cmd,
                                 r.right, (r.top + r.bottom) / 2, handle());
    const int index = chosen - reorder_window::first_menu_command;
    return index >= 0 && index < int(entries.size()) ? index : -1;
}

// Tells which range edit holds the focus, as a control index, or -1 when neither does.
int dial_container_reorder::focused_range_edit() const
{
    const platform::window_handle focus = platform::get_focus();
    if (!focus)
        return -1;
    if (focus == m_from_edit.handle())
        return reorder_window::from_edit;
    if (focus == m_to_edit.handle())
        return reorder_window::to_edit;
    return -1;
}

void dial_container_reorder::on_ok()
{
    // Enter inside a range edit validates that edit and selects its whole text, instead of closing
    // the dialog.
    if (const int edit = focused_range_edit(); edit >= 0) {
        m_window.validate_range_edit(edit);
        gui_edit_box& box = edit == reorder_window::from_edit ? m_from_edit : m_to_edit;
        box.send_message(platform::em::set_sel, 0, -1);
        return;
    }
    m_window.finish(1);
}

void dial_container_reorder::on_cancel()
{
    m_window.finish(0);
}

platform::lresult dial_container_reorder::on_message(platform::message& msg)
{
    // For scroll messages, l carries the sending slider's handle. Scrolls from any other source
    // are still consumed, and nothing else handles them.
    if (msg.number == platform::wm::hscroll || msg.number == platform::wm::vscroll) {
        const auto from = platform::window_handle{std::uint64_t(msg.l)};
        if (msg.l && from == m_from_slider.handle())
            m_window.slider_moved(reorder_window::from_slider);
        else if (msg.l && from == m_to_slider.handle())
            m_window.slider_moved(reorder_window::to_slider);
        return 0;
    }
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    // Leaving either range edit validates it, as Enter in on_ok does.
    if (code == platform::en::kill_focus && (id == control_ids[reorder_window::from_edit] ||
                                             id == control_ids[reorder_window::to_edit])) {
        m_window.validate_range_edit(id == control_ids[reorder_window::from_edit] ? reorder_window::from_edit
                                                                              : reorder_window::to_edit);
        return 0;
    }
    if (code != platform::bn::clicked)
        return gui_dialog::on_message(msg);
    if (id == control_ids[reorder_window::sort_type_button]) {
        if (const int index = track_menu(m_sort_type, titles); index >= 0)
            m_window.choose_sort_type(index);
        return 0;
    }
    if (id == control_ids[reorder_window::skip_button]) {
        std::vector<std::wstring> numbers;
        // Entries are the numbers 0 to skip_menu_size - 1, so the chosen index is itself the skip
        // count passed on.
        for (int n = 0; n < reorder_window::skip_menu_size; ++n)
            numbers.push_back(std::to_wstring(n));
        if (const int index = track_menu(m_skip, numbers); index >= 0)
            m_window.choose_skip(index);
        return 0;
    }
    if (id == control_ids[reorder_window::ascending_radio] || id == control_ids[reorder_window::descending_radio]) {
        // Both radios are set here, so exactly one stays checked whichever was clicked.
        const bool ascending = id == control_ids[reorder_window::ascending_radio];
        m_ascending.set_check(ascending ? 1 : 0);
        m_descending.set_check(ascending ? 0 : 1);
        return 0;
    }
    if (id == control_ids[reorder_window::reload_box]) {
        // Default handling runs first, so the box has handled the click before the window is told
        // of it.
        const platform::lresult r = gui_dialog::on_message(msg);
        m_window.reload_clicked();
        return r;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::viewer
