// Applying a hanging protocol over the monitor windows that hold a viewer
// page.

#include "viewer/page/oviewer_page_type.h"

#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "core/values/blob.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/viewer_page_wnd.h"

#include <algorithm>
#include <vector>

namespace vemi {

namespace {

using viewport_ptr = std::shared_ptr<db::hp_viewport_base<wchar_t>>;
using layout_ptr = std::shared_ptr<graphics::view_layout>;
using node_wnd_ptr = std::shared_ptr<graphics::view_layout_node_wnd>;
using view_ptr = std::shared_ptr<graphics::view_wnd>;

// Applies a hanging protocol's layout to every monitor window that holds the viewer page, then
// lets a user's chosen series override what it placed. apply_hanging_protocol records the protocol
// and picks a layout: the one asked for if it belongs to the protocol, otherwise the first active
// one. It counts the eligible monitors and hands each one its monitor description.
// apply_hp_monitor sets the bars and the grid, fills each cell from its viewport, then applies the
// propagation and sync groups. current_protocol, current_layout and monitor_count are set before
// apply_hp_monitor reads them, so that order of calls is required.
constexpr const wchar_t* viewer_page_id = L"VIEWER";

// Null when the monitor window is null, has no viewer page, or that page's main window is not a
// viewer_page_wnd.
std::shared_ptr<viewer_page_wnd> viewer_page_window_of(const std::shared_ptr<monitor_wnd>& window)
{
    const auto p = window ? window->find_page(viewer_page_id) : nullptr;
    return p ? std::dynamic_pointer_cast<viewer_page_wnd>(p->get_main_window()) : nullptr;
}

// Empty for a null type; apply_hp_monitor compares the result with a viewport's type name.
std::wstring id_of(const std::shared_ptr<graphics::view_type>& type)
{
    std::wstring id;
    if (type)
        type->get_id(id);
    return id;
}

// Null for a null cell or for a cell that holds no view.
view_ptr view_of(const node_wnd_ptr& cell)
{
    view_ptr view;
    if (cell)
        cell->get_view(view);
    return view;
}

// A viewport read while its view type was not registered, parsed by that
// type now; empty when the type is still unknown or the data do not parse.
viewport_ptr convert_raw_viewport(graphic_manager& manager, const viewport_ptr& viewport)
{
    // Only unknown viewports are converted; an already parsed one yields null, which the caller
    // reads as keeping the original.
    const auto raw = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(viewport);
    if (!raw)
        return nullptr;
    // A type that is still unregistered leaves parsed empty, so null is returned.
    const auto type = manager.find_view_type(raw->type_name);
    viewport_ptr parsed;
    if (type)
        type->create_hp_viewport(parsed);
    if (!parsed)
        return nullptr;
    // A copy, so that the kept bytes stay as they were.
    const auto data = raw->payload() ? raw->payload()->clone() : core::blob::create();
    // Reading starts at position 0 whatever position the clone or the new blob had; with no
    // payload, the empty blob is read with size 0.
    data->seek_read(0);
    if (!parsed->read(*data, data->size(), -1))
        return nullptr;
    // Keeps the raw name when reading left it empty, so the caller's find_view_type can still
    // match it.
    if (parsed->type_name.empty())
        parsed->type_name = raw->type_name;
    return parsed;
}

// The current container of every cell, in row then column order, whose
// node shows a view.
std::vector<std::shared_ptr<graphics::container_wnd>> current_containers(const layout_ptr& layout, int rows,
                                                                          int columns)
{
    std::vector<std::shared_ptr<graphics::container_wnd>> out;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            node_wnd_ptr cell;
            layout->get_window_at(cell, i, j);
            // A cell without a view type is skipped before its view is asked for, and a view with
            // no active container adds nothing, so the result can be shorter than rows × columns.
            const auto view = graphics::view_type_of(cell) ? view_of(cell) : nullptr;
            if (const auto container = view ? view->get_active_container() : nullptr)
                out.push_back(container);
        }
    return out;
}

} // namespace

// Appends without clearing out; windows without a viewer page are skipped; nothing is added
// without an application or monitor config.
void oviewer_page_type::collect_viewer_page_windows(page_window_list& out)
{
    const auto& app = get_application();
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (!config)
        return;
    for (const auto& m : config->get_monitors())
        if (auto w = viewer_page_window_of(m ? m->get_window() : nullptr))
            out.push_back(std::move(w));
}

void oviewer_page_type::get_current_hanging_protocol(std::shared_ptr<hanging_protocol>& protocol,
                                                     std::shared_ptr<hp_layout>& layout)
{
    // Both members are weak; a protocol that has died yields null for both, and a live protocol is
    // never paired with a null-protocol layout.
    protocol = current_protocol.lock();
    layout = protocol ? current_layout.lock() : nullptr;
}

void oviewer_page_type::open_entities(const std::shared_ptr<hanging_protocol>& protocol,
                                      const std::shared_ptr<hp_layout>& layout,
                                      const std::shared_ptr<opened_study>& study, int flag,
                                      const std::list<std::shared_ptr<opened_series>>& chosen)
{
    // The protocol runs first, so the containers scanned below already hold what it placed.
    apply_hanging_protocol(protocol, layout, study, flag);
    if (chosen.empty())
        return;
    // A series the user picked is shown wherever the protocol put it;
    // otherwise it replaces what the protocol chose for the active view, so
    // the reader never sees other images than the ones opened.
    page_window_list pages;
    collect_viewer_page_windows(pages);
    // The first container found on any page, used as the target when no viewer container is
    // active.
    std::shared_ptr<graphics::container_wnd> first;
    for (const auto& page_window : pages) {
        layout_ptr view_layout;
        if (page_window)
            page_window->get_view_layout(view_layout);
        if (!view_layout)
            continue;
        int rows = 0, columns = 0;
        view_layout->get_grid(rows, columns);
        for (const auto& container : current_containers(view_layout, rows, columns)) {
            if (!first)
                first = container;
            std::shared_ptr<graphics::container_controller> controller;
            container->get_controller(controller);
            // One chosen series found in any container ends the call here and keeps the protocol's
            // placement untouched.
            if (controller && std::any_of(chosen.begin(), chosen.end(),
                                          [&](const auto& s) { return s && controller->contains_series(s) != 0; }))
                return;
        }
    }
    // Example: if the current monitor shows another page, the first container of the first listed
    // viewer page receives the series.
    auto target = active_viewer_container();
    if (!target)
        target = first;
    std::shared_ptr<graphics::container_controller> controller;
    if (target)
        target->get_controller(controller);
    if (!controller)
        return;
    // The target is emptied first, then the chosen series are added in list order; null entries
    // are skipped.
    controller->clear(1, 1, nullptr);
    for (const auto& s : chosen)
        if (s)
            controller->add_series(s, 1, nullptr, 0);
    target->set_position(target->get_position());
    // Downloads start after the series are in place and before the refresh.
    if (const auto& app = get_application())
        app->start_series_downloads();
    target->refresh();
}

std::shared_ptr<graphics::container_wnd> oviewer_page_type::active_viewer_container()
{
    // Each step is null-checked; a null anywhere, or a shown page other than the viewer page,
    // gives null.
    const auto& app = get_application();
    const auto config = app ? app->get_monitor_config() : nullptr;
    const auto current = config ? config->get_current_monitor() : nullptr;
    const auto window = current ? current->get_window() : nullptr;
    const auto shown = window ? window->get_current_page() : nullptr;
    const auto type = shown ? shown->get_type() : nullptr;
    if (!type || type->get_id() != viewer_page_id)
        return nullptr;
    const auto page_window = std::dynamic_pointer_cast<viewer_page_wnd>(shown->get_main_window());
    layout_ptr view_layout;
    if (page_window)
        page_window->get_view_layout(view_layout);
    std::shared_ptr<graphics::view_layout_node> node;
    if (view_layout)
        view_layout->get_active_node(node);
    node_wnd_ptr cell;
    if (node)
        node->get_window(cell);
    const auto view = view_of(cell);
    return view ? view->get_active_container() : nullptr;
}

void oviewer_page_type::apply_hanging_protocol(const std::shared_ptr<hanging_protocol>& protocol,
                                               const std::shared_ptr<hp_layout>& layout,
                                               const std::shared_ptr<opened_study>& study, int flag)
{
    const auto& app = get_application();
    // The protocol is stored even when null, and the old layout is cleared, so the new protocol is
    // never paired with the previous layout.
    current_protocol = protocol;
    current_layout.reset();

    std::shared_ptr<hp_layout> chosen;
    if (protocol) {
        auto& layouts = protocol->get_layouts();
        // If neither a matching requested layout nor an active one exists, no monitor is changed,
        // but the refresh at the end still runs.
        if (layout && std::find(layouts.begin(), layouts.end(), layout) != layouts.end())
            chosen = layout;
        for (auto it = layouts.begin(); !chosen && it != layouts.end(); ++it)
            if (*it && (*it)->get_active())
                chosen = *it;
    }
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (chosen) {
        current_layout = chosen;
        std::vector<std::shared_ptr<monitor_wnd>> targets;
        if (config)
            for (const auto& m : config->get_monitors()) {
                auto w = m ? m->get_window() : nullptr;
                if (w && w->find_page(viewer_page_id))
                    targets.push_back(std::move(w));
            }
        // Counts only windows that hold a viewer page. Example: three monitors with viewer pages
        // on two gives 2, and each of the two looks up its description by count 2 and its label
        // index, -1 without a monitor.
        monitor_count = static_cast<int>(targets.size());
        for (const auto& w : targets) {
            const auto m = w->get_monitor();
            const int label = m ? m->get_label_index() : -1;
            // A monitor with no description for this count and label keeps its current contents.
            if (const auto description = chosen->get_monitor(monitor_count, label))
                apply_hp_monitor(description, w, study, flag);
        }
    }

    // Whatever was applied: the current monitor's viewer page takes up its
    // current container again.
    if (const auto container = active_viewer_container())
        container->refresh();
}

void oviewer_page_type::apply_hp_monitor(const std::shared_ptr<hp_monitor>& description,
                                         const std::shared_ptr<monitor_wnd>& window,
                                         const std::shared_ptr<opened_study>& study, int flag)
{
    // Nothing changes without a study, a description or a window.
    if (!study || !description || !window)
        return;
    const auto& app = get_application();
    const auto shown = window->get_current_page();
    const auto shown_type = shown ? shown->get_type() : nullptr;
    // Brings the viewer page to the front before its layout is read.
    if (!shown_type || shown_type->get_id() != viewer_page_id)
        window->show_page(viewer_page_id, 0);
    const auto page_window = viewer_page_window_of(window);
    layout_ptr layout;
    if (page_window)
        page_window->get_view_layout(layout);
    if (!layout)
        return;

    const int toolbar = description->get_show_toolbar() ? 1 : 0;
    const int info_box = description->get_show_inspector() ? 1 : 0;
    const int history = description->get_show_history() ? 1 : 0;
    // The second argument is 1 only when the wanted state differs from the current one; e.g.
    // toolbar wanted and already visible gives show_toolbar(1, 0).
    page_window->show_toolbar(toolbar, toolbar != (page_window->is_toolbar_visible() ? 1 : 0) ? 1 : 0);
    page_window->show_info_box(info_box, info_box != (page_window->is_info_box_visible() ? 1 : 0) ? 1 : 0);
    page_window->show_history_bar(history, history != (page_window->is_history_bar_visible() ? 1 : 0) ? 1 : 0);

    const int rows = description->get_rows();
    const int columns = description->get_columns();
    // The grid is resized before any cell is read; rows and columns bound every loop below.
    layout->set_grid(rows, columns);
    const auto manager = app ? app->get_graphic_manager() : nullptr;

    // The description's rows run top to bottom, the layout's bottom up.
    const auto viewport_at = [&](int i, int j) { return description->get_viewport(rows - 1 - i, j); };
    // Example with 3 rows: layout row 0 reads description row 2, and layout row 2 reads row 0.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            node_wnd_ptr cell;
            layout->get_window_at(cell, i, j);
            viewport_ptr viewport = viewport_at(i, j);
            // A converted viewport is written back into the description, so later reads find it
            // parsed; if conversion fails, the raw viewport is used as is.
            if (viewport && manager)
                if (auto parsed = convert_raw_viewport(*manager, viewport)) {
                    description->set_viewport(rows - 1 - i, j, parsed);
                    viewport = std::move(parsed);
                }
            // Only cell (0,0) without a viewport gets a default from the first registered view
            // type; this default is not stored in the description.
            if (!viewport && i == 0 && j == 0 && manager && !manager->get_view_types().empty())
                if (const auto& first = manager->get_view_types().front())
                    first->create_hp_viewport(viewport);
            if (!cell || !viewport)
                continue;
            const auto wanted = manager ? manager->find_view_type(viewport->type_name) : nullptr;
            // The cell's view type changes only when the viewport's type is registered and differs
            // from the cell's current one.
            if (wanted && graphics::view_type_of(cell) != wanted)
                cell->set_view_type(wanted, 0);
            const auto view = view_of(cell);
            // Applied only when the cell now has the viewport's type, so a cell whose type could
            // not be switched is left unchanged.
            if (view && id_of(graphics::view_type_of(cell)) == viewport->type_name)
                viewport->apply(app, study, flag, *view);
        }

    // Uses the layout and monitor_count set by apply_hanging_protocol; if that layout has died,
    // the groups are skipped.
    const auto chosen = current_layout.lock();
    if (!chosen)
        return;
    const int count = monitor_count;
    std::list<std::wstring> propagation_groups;
    std::list<std::wstring> sync_groups;
    chosen->get_propagation_groups(count, propagation_groups);
    chosen->get_sync_groups(count, sync_groups);
    if (propagation_groups.empty() && sync_groups.empty())
        return;
    // Gathered once, after every cell is filled, so the group items belong to the new views.
    const auto containers = current_containers(layout, rows, columns);

    for (const auto& group : propagation_groups) {
        std::list<std::int32_t> values;
        // Values go in order onto each item's properties; surplus values or properties are left
        // alone. Example: values {3,0} and three properties set only the first two.
        chosen->get_propagation(group, count, values);
        std::vector<std::shared_ptr<graphics::container_propagate_item>> items;
        for (const auto& c : containers) {
            std::shared_ptr<graphics::container_propagate_item> item;
            c->get_propagate_item(item);
            // Several containers may share one item; the duplicate check sets it once.
            if (item && item->get_name() == group && std::find(items.begin(), items.end(), item) == items.end())
                items.push_back(item);
        }
        for (const auto& item : items) {
            auto value = values.begin();
            for (const auto& property : item->get_properties()) {
                if (value == values.end())
                    break;
                if (property)
                    property->set_flags(*value, 1, nullptr);
                ++value;
            }
        }
    }

    for (const auto& group : sync_groups) {
        int option = 0;
        // A mode of -1 leaves every item's mode and option as they are; the synchronize passes
        // below still run.
        const int mode = chosen->get_sync_setting(group, count, &option);
        std::vector<std::shared_ptr<graphics::container_synchro_item>> items;
        for (const auto& c : containers) {
            std::shared_ptr<graphics::container_synchro_item> item;
            c->get_synchro_item(item);
            if (item && item->get_name() == group && std::find(items.begin(), items.end(), item) == items.end())
                items.push_back(item);
        }
        if (mode != -1)
            for (const auto& item : items) {
                item->set_mode(mode);
                item->set_option(option);
            }
        // Modes 2 and 4 synchronize every matching cell twice, pass 0 then pass 1; other modes use
        // a single pass -1.
        const std::vector<int> passes = mode == 2 || mode == 4 ? std::vector<int>{0, 1} : std::vector<int>{-1};
        for (const int pass : passes)
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j) {
                    node_wnd_ptr cell;
                    layout->get_window_at(cell, i, j);
                    const auto viewport = viewport_at(i, j);
                    const auto view = view_of(cell);
                    // The group is matched against the viewport's type name, read again from the
                    // description, so the default viewport made for cell (0,0) takes no part.
                    if (cell && viewport && viewport->type_name == group && view)
                        viewport->synchronize(app, *view, pass);
                }
    }
}

} // namespace vemi
