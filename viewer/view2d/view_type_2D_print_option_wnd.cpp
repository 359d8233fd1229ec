/*
 * Builds the 2D print options page. Four radio buttons choose which images of the source container
 * go to the print window: the matrix boxes, the selected images, the key-marked images or every
 * visible image. Four check boxes switch annotations, DICOM annotations, rulers and overlays on
 * the page layout's containers. The dialog class subclasses the controls and forwards button
 * clicks to the logic window, which reads and writes control state through the _mfc subclass's
 * set_value and get_value. initialize copies the source's display settings and a layout derived
 * from its matrix to the pages, then selects the first radio and fills the print window.
 */
#include "viewer/view2d/view_type_2D_print_option_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/print_controller.h"
#include "graphics/print_wnd.h"
#include "graphics/renderer.h"
#include "gui/gui_check_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_theme.h"
#include "platform/control_messages.h"
#include "platform/message.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <list>

namespace vemi {

namespace {

using option_wnd = view_type_2D_print_option_wnd;
using option_mfc = view_type_2D_print_option_wnd_mfc;
using renderer_ptr = std::shared_ptr<graphics::renderer>;
using annotation_set_ptr = std::shared_ptr<db::annotation_set_base<wchar_t>>;

class dial_view_type_2D_print_options final : public gui_dialog
{
public:
    dial_view_type_2D_print_options() : gui_dialog(option_mfc::template_id) {}

    gui_radio_button* radio(int control)
    {
        // Radios are numbered 1 to 4 and stored at index number-1; any other number gives null, so
        // control() falls through to check().
        return control >= 1 && control <= 4 ? &m_radios[std::size_t(control - 1)] : nullptr;
    }
    gui_check_box* check(int control)
    {
        switch (control) {
        case option_wnd::check_annotations: return &m_checks[0];
        case option_wnd::check_dicom: return &m_checks[1];
        case option_wnd::check_rulers: return &m_checks[2];
        case option_wnd::check_overlays: return &m_checks[3];
        default: return nullptr;
        }
    }
    // Lets data exchange treat radios and check boxes alike; a number that is neither gives null.
    platform::window* control(int number)
    {
        if (auto* r = radio(number))
            return r;
        return check(number);
    }

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
            const int id = platform::command_id(msg);
            auto* w = dynamic_cast<option_wnd*>(get_logic_window());
            // The first number whose control id matches the click handles it and returns 0. An id
            // of 0 never matches. Clicks with no match, or arriving while there is no option
            // window, go to the base dialog.
            for (int number = 1; w && number <= 9; ++number) {
                if (option_mfc::control_ids[number] != id || id == 0)
                    continue;
                // A check box changed its state before its parent heard of
                // the click.
                if (number <= 4)
                    w->on_radio_clicked(number);
                else
                    w->apply_check(number);
                return 0;
            }
        }
        return gui_dialog::on_message(msg);
    }

protected:
    void do_data_exchange() override
    {
        // Each control object is attached to the template item with its id; an item missing from
        // the template leaves that control unattached.
        for (int number = 1; number <= 9; ++number)
            if (platform::window* c = control(number))
                if (const platform::window_handle h = item(option_mfc::control_ids[number]))
                    c->subclass(h);
    }

private:
    gui_radio_button m_radios[4];
    gui_check_box m_checks[4];
};

// Null when the window has no dialog or has a dialog of another type.
dial_view_type_2D_print_options* options_dialog(const wnd& w)
{
    return dynamic_cast<dial_view_type_2D_print_options*>(w.get_dialog());
}

// The source's matrix as a page layout name, each side clamped to 1..5.
std::wstring layout_name(int rows, int columns)
{
    const auto clamp = [](int v) { return std::clamp(v, 1, 5); };
    wchar_t name[64] = {};
    // Columns come first: a 3-row, 7-column matrix gives "STANDARD\5.3", and a 0-row matrix counts
    // as 1 row.
    std::swprintf(name, std::size(name), L"STANDARD\\%d.%d", clamp(columns), clamp(rows));
    return name;
}

// The list holds clones, not the source's renderers; null renderers and failed clones are dropped.
void add_clone(std::list<renderer_ptr>& out, const renderer_ptr& r)
{
    if (r)
        if (auto copy = r->clone())
            out.push_back(std::move(copy));
}

// The clones of `choice`'s images of `source` (whose controller is
// `controller`), in order.
std::list<renderer_ptr> collect_images(int choice, graphics::container_wnd& source,
                                       graphics::container_controller& controller)
{
    std::list<renderer_ptr> out;
    if (choice == 0) {
        int rows = 0, columns = 0;
        source.get_matrix(rows, columns);
        // Choice 0 walks every box of the matrix in index order, so the list follows box order
        // rather than the controller's renderer order.
        for (int i = 0; i < rows * columns; ++i) {
            renderer_ptr r;
            source.get_box_renderer(r, i);
            add_clone(out, r);
        }
        return out;
    }
    const auto* renderers = controller.get_renderers();
    if (!renderers)
        return out;
    std::list<renderer_ptr> selected;
    // Only choice 1 needs the selection, which is matched by pointer equality against the
    // controller's renderers.
    if (choice == 1)
        source.collect_selected_renderers(selected);
    for (const auto& r : *renderers) {
        // Hidden renderers are never taken by choices 1 to 3.
        if (!r || r->is_hidden())
            continue;
        // Choice 3 takes every visible renderer; any other value, such as -1 when no radio is
        // checked, takes none.
        const bool take = choice == 3 ||
                          (choice == 1 && std::find(selected.begin(), selected.end(), r) != selected.end()) ||
                          (choice == 2 && r->get_key_mark() != 0);
        if (take)
            add_clone(out, r);
    }
    return out;
}

} // namespace

// ---- view_type_2D_print_option_wnd ----

view_type_2D_print_option_wnd::~view_type_2D_print_option_wnd() = default;

void view_type_2D_print_option_wnd::initialize()
{
    const auto window = get_print_wnd();
    const auto source = get_source_container();
    // Without a source the layout falls back to a 2 by 2 page.
    if (window && source) {
        int rows = 0, columns = 0;
        source->get_matrix(rows, columns);
        window->set_layout(layout_name(rows, columns));
    } else if (window) {
        window->set_layout(L"STANDARD\\2.2");
    }
    if (source) {
        annotation_set_ptr set;
        // The DICOM query also returns the annotation set, which each page receives so that it
        // shows the same set as the source.
        const int dicom = source->get_dicom_annotations_shown(&set);
        const int graphics_shown = source->get_graphics_shown();
        const int rulers = source->get_rulers_shown();
        const int overlays = source->get_overlays_shown();
        const int filter = source->get_filter_mode();
        set_value(check_dicom, dicom);
        set_value(check_annotations, graphics_shown);
        set_value(check_rulers, rulers);
        set_value(check_overlays, overlays);
        container_list pages;
        get_layout_containers(pages);
        for (const auto& page : pages) {
            if (!page)
                continue;
            // Pages get the source's settings with both trailing arguments 0, whereas clicks later
            // pass 1 as the first of them.
            page->set_filter_mode(filter, 0, 0);
            page->set_rulers_shown(rulers, 0, 0);
            page->set_graphics_shown(graphics_shown, 0, 0);
            page->set_dicom_annotations_shown(dicom, set, 0, 0);
            page->set_overlays_shown(overlays, 0, 0);
        }
    }
    // apply_choice returns early when m_applied_choice already holds this choice.
    set_value(radio_group, 0);
    apply_choice();
}

void view_type_2D_print_option_wnd::apply_choice()
{
    const auto window = get_print_wnd();
    const auto controller = get_print_controller();
    const auto source = get_source_container();
    const std::int32_t choice = get_value(radio_group);
    std::shared_ptr<graphics::container_controller> source_controller;
    if (source)
        source->get_controller(source_controller);
    std::list<renderer_ptr> images;
    // When the controller, the source or the source's controller is missing, the list stays empty
    // and the print window is still cleared below.
    if (controller && source && source_controller) {
        // Re-clicking the checked radio keeps the print window as it is instead of rebuilding it.
        if (choice == m_applied_choice)
            return;
        m_applied_choice = choice;
        images = collect_images(choice, *source, *source_controller);
    }
    if (!window)
        return;
    window->clear_images(1);
    // Only the last image gets flag 1: three images are added with 0, 0 and 1.
    for (auto it = images.begin(); it != images.end(); ++it)
        window->add_image(*it, std::next(it) == images.end() ? 1 : 0);
}

void view_type_2D_print_option_wnd::apply_check(int control)
{
    // Radio numbers and unknown controls change nothing on the pages.
    if (control != check_annotations && control != check_dicom && control != check_rulers &&
        control != check_overlays)
        return;
    const std::int32_t state = get_value(control);
    container_list pages;
    get_layout_containers(pages);
    for (const auto& page : pages) {
        if (!page)
            continue;
        switch (control) {
        case check_annotations: page->set_graphics_shown(state, 1, 0); break;
        case check_dicom: {
            // The DICOM toggle keeps each page's own annotation set by reading it before writing
            // the new state.
            annotation_set_ptr set;
            page->get_dicom_annotations_shown(&set);
            page->set_dicom_annotations_shown(state, set, 1, 0);
            break;
        }
        case check_rulers: page->set_rulers_shown(state, 1, 0); break;
        default: page->set_overlays_shown(state, 1, 0); break;
        }
    }
}

void view_type_2D_print_option_wnd::on_radio_clicked(int control)
{
    // Radio number n selects choice n-1; for example, number 3 picks the key-marked images (choice
    // 2).
    if (control < 1 || control > 4)
        return;
    set_value(radio_group, control - 1);
    apply_choice();
}

// ---- view_type_2D_print_option_wnd_mfc ----

view_type_2D_print_option_wnd_mfc::~view_type_2D_print_option_wnd_mfc() = default;

int view_type_2D_print_option_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                       int show)
{
    // The new dialog object is handed over as a unique_ptr, together with the template it is built
    // from.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_view_type_2D_print_options>(),
                     flag, show != 0, nullptr, template_id);
}

void view_type_2D_print_option_wnd_mfc::on_init()
{
    auto* d = options_dialog(*this);
    if (!d)
        return;
    const auto& app = get_application();
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    // Indexed by control number; slots 0 and 8 hold null, so those numbers get no set_text call
    // and keep the template's caption.
    static const char* const keys[10] = {
        nullptr,
        "DIAL_PRINT_OPTIONS_RADIO_CUR",
        "DIAL_PRINT_OPTIONS_RADIO_SEL",
        "DIAL_PRINT_OPTIONS_RADIO_SEL_KEY",
        "DIAL_PRINT_OPTIONS_RADIO_SEL_ALL",
        "DIAL_PRINT_OPTIONS_CHECK_ANNOT",
        "DIAL_PRINT_OPTIONS_CHECK_DICOM",
        "DIAL_PRINT_OPTIONS_CHECK_RULER",
        nullptr,
        "DIAL_PRINT_OPTIONS_CHECK_OVERLAYS",
    };
    for (int number = 1; number <= 9; ++number)
        if (keys[number])
            set_text(number, app ? app->get_localisation_table()[keys[number]] : std::wstring());
}

void view_type_2D_print_option_wnd_mfc::set_value(int control, std::int32_t value)
{
    auto* d = options_dialog(*this);
    if (!d)
        return;
    // Value v checks radio v+1 and unchecks the other three, so a value outside 0 to 3 unchecks
    // all of them.
    if (control == radio_group) {
        for (int number = 1; number <= 4; ++number)
            if (auto* r = d->radio(number); r && r->is_window())
                r->set_check(number == value + 1 ? 1 : 0);
        return;
    }
    if (auto* c = d->check(control); c && c->is_window())
        c->set_check(value != 0 ? 1 : 0);
}

std::int32_t view_type_2D_print_option_wnd_mfc::get_value(int control) const
{
    auto* d = options_dialog(*this);
    if (!d)
        return -1;
    // Answers the index of the first checked radio (0 to 3), or -1 when no radio is checked.
    if (control == radio_group) {
        for (int number = 1; number <= 4; ++number)
            if (auto* r = d->radio(number); r && r->is_window() && r->checked != 0)
                return number - 1;
        return -1;
    }
    if (auto* c = d->check(control); c && c->is_window())
        return c->get_check();
    // -1 also covers a missing dialog, an unknown control number and a control without a window.
    return -1;
}

void view_type_2D_print_option_wnd_mfc::set_text(int control, const std::wstring& text)
{
    auto* d = options_dialog(*this);
    if (!d)
        return;
    // Radios are tried first; a number that names neither a radio nor a check box is ignored.
    if (auto* r = d->radio(control); r && r->is_window())
        r->set_text(text);
    else if (auto* c = d->check(control); c && c->is_window())
        c->set_text(text);
}

} // namespace vemi
