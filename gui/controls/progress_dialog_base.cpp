/*
 * Base dialog that maps template item ids to controls and logic numbers through a list of
 * bindings. The constructor binds Details, Cancel and the failure grid. do_data_exchange
 * subclasses each bound control onto its dialog item. on_init_dialog restyles the buttons and
 * fills the grid through the owner's callbacks. on_message routes button clicks to the stored
 * callbacks or to on_button.
 */
#include "gui/controls/progress_dialog_base.h"

#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

namespace {

constexpr int details_id = 2042;
constexpr int cancel_id = 2041;
constexpr int grid_id = 2043;

} // namespace

progress_dialog_base::progress_dialog_base(int template_id, void* owner, failure_grid_rows rows,
                                           failure_grid_cell cell, standard_buttons buttons)
    : gui_dialog(template_id), m_owner(owner), m_rows(rows), m_cell(cell), m_buttons(std::move(buttons))
{
    bind_button(details_id, details_number, m_details);
    bind_button(cancel_id, cancel_number, m_cancel);
    // Number 0 keeps the grid out of control() lookups; it is reached through grid().
    bind(grid_id, 0, m_grid);
}

progress_dialog_base::~progress_dialog_base() = default;

void progress_dialog_base::bind(int item_id, int number, platform::window& control)
{
    m_bindings.push_back({item_id, number, &control, nullptr});
}

void progress_dialog_base::bind_button(int item_id, int number, gui_button& button)
{
    m_bindings.push_back({item_id, number, &button, &button});
}

platform::window* progress_dialog_base::control(int number)
{
    // Unnumbered bindings all carry 0, so they must never match here. Among duplicate numbers, the
    // earliest binding wins.
    if (number == 0)
        return nullptr;
    for (const binding& b : m_bindings)
        if (b.number == number)
            return b.control;
    return nullptr;
}

void progress_dialog_base::do_data_exchange()
{
    // A binding whose item is absent from the template gets no handle and stays unsubclassed.
    for (const binding& b : m_bindings)
        if (platform::window_handle h = item(b.item_id))
            b.control->subclass(h);
}

bool progress_dialog_base::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (const binding& b : m_bindings)
        if (b.button && b.button->is_window()) {
            b.button->set_border(1);
            b.button->rebuild_skin();
        }
    prepare_failure_grid(m_grid, dialog_font(), m_header_font, m_owner, m_rows, m_cell);
    return true;
}

// Left empty, so pressing Enter neither closes nor acts.
void progress_dialog_base::on_ok() {}

platform::lresult progress_dialog_base::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        const int id = platform::command_id(msg);
        for (const binding& b : m_bindings)
            if (b.button && b.item_id == id) {
                if (b.number == details_number && m_buttons.details)
                    m_buttons.details();
                else if (b.number == cancel_number && m_buttons.cancel)
                    m_buttons.cancel();
                else
                    on_button(b.number);
                return 0;
            }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
