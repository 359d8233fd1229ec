// The viewer page type's listener: the page preferences (settings section
// "Viewer page"), the registry events and the annotation tool after a text
// annotation.

#include "viewer/page/oviewer_page_type.h"

#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/graphic_manager.h"
#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oviewer_page_wnd.h"
#include "viewer/page/viewer_history_bar_wnd.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace vemi {

namespace {

// Settings dictionary holding one group per viewer page. Load reads it, and save rebuilds it
// whole.
constexpr const wchar_t* section_key = L"Viewer page";

// Name of a page's group inside the section, built from its label index: index 3 gives "Viewer 3",
// so pages with the same label index read the same group.
std::wstring group_key(int label_index)
{
    return L"Viewer " + std::to_wstring(label_index);
}

// The tree height as "%f" writes it in the C locale (six decimals).
std::wstring format_tree_height(double height)
{
    // The classic locale keeps the point as the decimal separator whatever the global locale is,
    // so 0.25 always comes out as "0.250000".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(6);
    out << height;
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

// The leading number of `text` as a text-to-double conversion reads it in
// the C locale; 0 when there is none.
double parse_leading_double(const std::wstring& text)
{
    const std::string narrow(text.begin(), text.end());
    // Reading with the classic locale makes "0.35" parse the same in every user locale. Only the
    // leading number is read, so "0.35 px" gives 0.35, while "abc" fails the read and gives 0.
    std::istringstream in(narrow);
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

// The identifiers of the widgets whose windows are hidden.
std::shared_ptr<xml::array> hidden_widgets(xml::pdoc& doc, const oviewer_page_wnd::widget_window_list& windows)
{
    // Null when the document cannot make an array; the caller then stores nothing for that
    // toolbar.
    auto out = doc.new_array();
    if (!out)
        return nullptr;
    // Null windows and windows without a widget are skipped, and only hidden ones are listed, so
    // an empty array means every widget shows.
    for (const auto& w : windows) {
        const auto widget = w ? w->get_widget() : nullptr;
        if (widget && !w->visible)
            out->append_string(widget->get_id());
    }
    return out;
}

} // namespace

int oviewer_page_type::on_application_event(std::shared_ptr<application>& /*app*/, int event_id, void* data,
                                            std::intptr_t a, std::intptr_t b)
{
    // The registration's user data is the page type itself; without it the event is ignored. Every
    // event returns 0.
    auto* self = static_cast<oviewer_page_type*>(data);
    if (!self)
        return 0;
    switch (event_id) {
    // Event 50 loads the page preferences and event 51 saves them.
    case 50:
        self->load_page_preferences();
        break;
    case 51:
        self->save_page_preferences();
        break;
    // For 2611, `a` carries a view type whose menus this type drops; a zero `a` is ignored.
    case 2611:
        if (a)
            self->drop_menus_of_view_type(static_cast<const void*>(reinterpret_cast<graphics::view_type*>(a)));
        break;
    // 2750 and 2751 share a branch. Here `a` is a container support set, and the page key is
    // registered as its current tool with 1 for 2750 and 0 for 2751.
    case 2750:
    case 2751:
        if (auto* set = reinterpret_cast<graphics::container_support_set*>(a))
            set->register_current_tool(page_key, event_id == 2750 ? 1 : 0);
        break;
    // 2764 follows a tool release: `a` is the tool and `b` its release record.
    case 2764:
        self->after_tool_release(a, b);
        break;
    default:
        break;
    }
    return 0;
}

void oviewer_page_type::load_page_preferences()
{
    // No settings document or no saved section leaves every page as it is.
    const auto doc = m_application ? m_application->get_system_settings() : nullptr;
    const auto section = doc ? doc->get_dictionary(section_key) : nullptr;
    if (!section)
        return;
    // Each open viewer page reads its own group. Pages without a group, or whose window is not an
    // oviewer_page_wnd, are skipped.
    for (const auto& entry : viewer_pages()) {
        const auto group = section->get_dictionary(group_key(entry.owner->get_label_index()));
        const auto window = std::dynamic_pointer_cast<oviewer_page_wnd>(entry.window);
        if (!group || !window)
            continue;
        // Filled only when the window has a parent; otherwise the right edge comes from the
        // default rect.
        wnd_rect parent_client;
        if (const auto parent = window->get_parent())
            parent->get_client_rect(parent_client);
        const double right = parent_client.x + parent_client.width;
        const double s = window->get_scale();
        // The width is stored unscaled (see fill_group) and multiplied by the window's scale. It
        // applies only above 100 times the scale and below the parent's right edge minus that.
        // With scale 1 and a right edge of 800, widths 101 to 699 apply, and a missing or
        // non-integer entry (read as 0) never does.
        const double w = group->get_type(L"Info Box Width") == L"integer" ? group->get_integer(L"Info Box Width") : 0;
        if (w > 100 * s && right - 100 * s > w) {
            window->set_info_box_width(s * w);
            // Relayout so the children take the new width at once.
            window->layout_children();
        }
        // Each visibility applies only when it is stored as an integer; nonzero shows and 0 hides.
        if (group->get_type(L"Info Box Visible") == L"integer")
            window->show_info_box(group->get_integer(L"Info Box Visible") != 0 ? 1 : 0, 1);
        if (group->get_type(L"History Bar Visible") == L"integer")
            window->show_history_bar(group->get_integer(L"History Bar Visible") != 0 ? 1 : 0, 1);
        const auto bar = window->get_history_bar();
        // Stored as text in C-locale form by format_tree_height and parsed back the same way.
        const std::wstring height_text = group->get_string(L"History Bar Tree Height");
        if (bar && !height_text.empty()) {
            const double height = parse_leading_double(height_text);
            // Only a share of the bar is a height.
            if (std::isfinite(height) && height >= 0.0 && height <= 1.0)
                bar->set_tree_height(float(height));
        }
    }
}

void oviewer_page_type::fill_group(xml::pdoc& doc, xml::dictionary& group, const viewer_page_entry& entry,
                                   const std::shared_ptr<xml::dictionary>& old_group)
{
    // A window that is not an oviewer_page_wnd leaves the group empty, and the caller still stores
    // that empty group.
    const auto window = std::dynamic_pointer_cast<oviewer_page_wnd>(entry.window);
    if (!window)
        return;
    const auto frame = entry.owner->get_window();
    const auto frame_wnd = std::dynamic_pointer_cast<base_wnd>(frame);
    // Uses the owner frame's scale when the frame is a base_wnd, else the page window's own. The
    // width is truncated, divided by the scale and truncated again: 300.7 at scale 1.5 is stored
    // as 200, which load_page_preferences turns back into 300. A zero or negative scale divides by
    // 1.
    const double s = frame_wnd ? frame_wnd->get_scale() : window->get_scale();
    const double width = std::trunc(window->get_info_box_width());
    group.set_integer(L"Info Box Width", std::int32_t(std::max(0.0, std::trunc(width / (s > 0 ? s : 1.0)))));
    group.set_integer(L"Info Box Visible", window->is_info_box_visible());
    group.set_integer(L"History Bar Width", std::int32_t(std::max(0.0, std::trunc(window->get_history_bar_width()))));
    group.set_integer(L"History Bar Visible", window->is_history_bar_visible());
    // The tree height is stored as text, e.g. 0.25 as "0.250000".
    if (const auto bar = window->get_history_bar()) {
        const std::wstring text = format_tree_height(bar->get_tree_height());
        if (!text.empty())
            group.set_string(L"History Bar Tree Height", text);
    }
    // Without an items dictionary the group keeps only the info box and history bar values.
    const auto items = doc.new_dictionary();
    if (!items)
        return;
    // The ids of the main toolbar's hidden widgets go under "Main".
    if (const auto* main = window->get_main_toolbar_windows())
        if (const auto hidden = hidden_widgets(doc, *main))
            items->set_array(L"Main", hidden);
    const auto types = doc.new_dictionary();
    const auto graphics = m_application ? m_application->get_graphic_manager() : nullptr;
    if (types && graphics) {
        const auto old_items = old_group ? old_group->get_dictionary(L"Toolbar items") : nullptr;
        const auto old_types = old_items ? old_items->get_dictionary(L"View types") : nullptr;
        // One array per registered view type, keyed by the type's id.
        for (const auto& type : graphics->get_view_types()) {
            if (!type)
                continue;
            std::wstring id;
            type->get_id(id);
            // A toolbar built on this page writes its current hidden widgets, even when none are
            // hidden.
            if (const auto* built = window->get_view_type_toolbar_windows(id)) {
                if (const auto hidden = hidden_widgets(doc, *built))
                    types->set_array(id, hidden);
                continue;
            }
            // A group never built on this page keeps what was saved before.
            const auto old = old_types ? old_types->get_array(id) : nullptr;
            // A type with neither a built toolbar nor an earlier saved array gets no entry.
            // Otherwise the old strings are copied into a new array of this document.
            const auto copy = old ? doc.new_array() : nullptr;
            if (!copy)
                continue;
            for (int i = 0; i < old->count(); ++i)
                copy->append_string(old->get_string(i));
            types->set_array(id, copy);
        }
    }
    // If the types dictionary could not be made, "Toolbar items" holds only "Main".
    if (types)
        items->set_dictionary(L"View types", types);
    group.set_dictionary(L"Toolbar items", items);
}

void oviewer_page_type::save_page_preferences()
{
    const auto doc = m_application ? m_application->get_system_settings() : nullptr;
    if (!doc)
        return;
    // A fresh section is filled from the open pages only, so groups of pages no longer open are
    // not carried over.
    const auto section = doc->new_dictionary();
    if (!section)
        return;
    // Read before the new section is set, because fill_group copies unbuilt toolbar arrays from
    // it.
    const auto old_section = doc->get_dictionary(section_key);
    for (const auto& entry : viewer_pages()) {
        const int label = entry.owner->get_label_index();
        const auto group = doc->new_dictionary();
        if (!group)
            continue;
        fill_group(*doc, *group, entry, old_section ? old_section->get_dictionary(group_key(label)) : nullptr);
        section->set_dictionary(group_key(label), group);
    }
    // Stores the section first, then writes the settings out.
    doc->set_dictionary(section_key, section);
    m_application->save_system_settings();
}

void oviewer_page_type::after_tool_release(std::intptr_t tool_word, std::intptr_t record_word)
{
    // Acts only on the tool with id "IMGTOOL_SELECT_ANNOTATION", a release value of 0 and a record
    // that names a container.
    auto* tool = reinterpret_cast<graphics::container_tool*>(tool_word);
    const auto* record = reinterpret_cast<const graphics::tool_release_record*>(record_word);
    if (!tool || !record || tool->get_id() != L"IMGTOOL_SELECT_ANNOTATION" || record->value != 0 ||
        !record->container)
        return;
    std::shared_ptr<graphics::container_support_set> set;
    record->container->get_support_set(set);
    // The container must belong to a view of an open viewer page, found by searching the leaves of
    // each page's layout.
    bool found = false;
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        graphics::view_layout::window_list leaves;
        if (layout)
            layout->get_leaf_windows(leaves);
        for (const auto& leaf : leaves) {
            std::shared_ptr<graphics::view_wnd> view;
            leaf->get_view(view);
            graphics::view_wnd::container_list containers;
            if (view)
                view->get_containers(containers);
            for (const auto& c : containers)
                found = found || c.get() == record->container;
        }
    }
    if (!found || !set)
        return;
    std::shared_ptr<graphics::annotation_type> type;
    // Annotation type of the set's current tool; without one nothing more happens.
    const auto current = get_current_tool(set, &type);
    if (!type)
        return;
    bool listed = false;
    // The type must be one the set lists and must not keep its tool armed. Then the mouse tool
    // goes back to the set's tool with the released tool's id.
    for (const auto& t : set->get_annotation_types())
        listed = listed || t == type;
    if (!listed || type->keeps_tool_armed())
        return;
    set_mouse_tool(set, set->find_tool(tool->get_id()), nullptr);
}

} // namespace vemi
