// Saving the view states of modified series to their source, and handing
// the records of a series' state file back to the view types.

#include "viewer/page/oviewer_page_type.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/pages/monitor_config.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "core/values/binary_property_value.h"
#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "entities/image_state.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "entities/series_state.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/graphic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "gui/wnd.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "viewer/page/view_state_record.h"
#include "viewer/page/viewer_page_wnd.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vemi {

namespace {

using series_ptr = std::shared_ptr<opened_series>;
using series_state_ptr = std::shared_ptr<series_state>;
using image_state_list = oviewer_page_type::image_state_list;
using view_ptr = std::shared_ptr<graphics::view_wnd>;
using node_wnd_ptr = std::shared_ptr<graphics::view_layout_node_wnd>;

// Operation number asked of the series' source node through supports_operation. A source without
// it makes closing skip all saving.
constexpr int capability_series_states = 8;
// Values of the "SAVE" preference as read_save_preference returns them: never save, save without
// asking, or ask first.
constexpr int save_never = 0;
constexpr int save_always = 1;
constexpr int save_ask = 2;

// The window messages about saving appear over, or the main frame when
// there is none (the application's own message box).
class save_message_owner final : public message_box_sink
{
public:
    // Either pointer may be null. show then falls back to the application's message box, and
    // returns 0 when both are missing.
    save_message_owner(std::shared_ptr<application> app, std::shared_ptr<wnd> window)
        : m_app(std::move(app)), m_window(std::move(window))
    {
    }

    int show(const std::wstring& text, int focus, const std::wstring& button1, const std::wstring& button2,
             const std::wstring& button3)
    {
        if (m_window)
            return m_window->show_message(text, focus, button1, button2, button3);
        return m_app ? m_app->show_message_box(nullptr, text, button1, button2, button3, focus) : 0;
    }
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int focus,
                                  const std::wstring& button1, const std::wstring& button2,
                                  const std::wstring& button3) override
    {
        if (m_window)
            return m_window->show_message_with_details(text, details, focus, button1, button2, button3);
        // Without a window the details are joined to the text after a blank line: "A" and "B" give
        // "A\n\nB", and an empty part leaves the other alone.
        const std::wstring joined = details.empty() ? text : text.empty() ? details : text + L"\n\n" + details;
        return show(joined, focus, button1, button2, button3);
    }
    const std::shared_ptr<wnd>& window() const { return m_window; }

private:
    std::shared_ptr<application> m_app;
    std::shared_ptr<wnd> m_window;
};

std::shared_ptr<wnd> window_of(const std::shared_ptr<monitor>& m)
{
    return m ? std::dynamic_pointer_cast<wnd>(m->get_window()) : nullptr;
}

// The window of the current monitor; with `or_first`, the first monitor's
// window when there is no current monitor.
std::shared_ptr<wnd> find_owner_window(const std::shared_ptr<application>& app, bool or_first)
{
    // When a current monitor exists its window is returned even if null; there is no fallback to
    // the first monitor then.
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (!config)
        return nullptr;
    if (const auto current = config->get_current_monitor())
        return window_of(current);
    if (!or_first)
        return nullptr;
    const auto monitors = config->get_monitors();
    return monitors.empty() ? nullptr : window_of(monitors.front());
}

// "SAVE" of "PS_GENERAL" / "VIEWER" in the user's preference set: 0 or 1
// as stored, 2 for anything else (missing, mistyped, another value).
int read_save_preference(const std::shared_ptr<application>& app)
{
    const auto set = app ? app->get_preference_set() : nullptr;
    const auto property = set ? set->get_property(L"PS_GENERAL", L"VIEWER", L"SAVE") : nullptr;
    if (!property)
        return save_ask;
    // A read error, or any value other than 0 or 1, falls back to asking.
    int error = 0;
    const std::uint8_t value = property->get_uchar(error);
    if (error || (value != save_never && value != save_always))
        return save_ask;
    return value;
}

// The defined-fields mask, passed to is_equal as the fields to compare.
std::uint32_t flags_of(const series_state& s)
{
    return static_cast<std::uint32_t>(s.get_defined());
}

std::uint32_t flags_of(const image_state& s)
{
    return static_cast<std::uint32_t>(s.get_defined());
}

// The source node of the series' patient; empty when a link is missing.
std::shared_ptr<node> source_node_of(const series_ptr& series)
{
    const auto study = series ? series->get_study() : nullptr;
    const auto patient = study ? study->get_patient() : nullptr;
    return patient ? patient->get_source_node() : nullptr;
}

bool source_keeps_states(const series_ptr& series)
{
    // A series without a study, patient or source node counts as not keeping states.
    const auto n = source_node_of(series);
    return n && n->supports_operation(capability_series_states);
}

// The current view of every leaf of the page window's layout, with its
// node window.
std::vector<std::pair<node_wnd_ptr, view_ptr>> views_of(const std::shared_ptr<viewer_page_wnd>& page_window)
{
    std::vector<std::pair<node_wnd_ptr, view_ptr>> out;
    std::shared_ptr<graphics::view_layout> layout;
    if (page_window)
        page_window->get_view_layout(layout);
    if (!layout)
        return out;
    graphics::view_layout::window_list leaves;
    layout->get_leaf_windows(leaves);
    // Null leaves and leaves without a view are left out, so each pair holds both a window and a
    // view.
    for (const auto& leaf : leaves) {
        view_ptr view;
        if (leaf)
            leaf->get_view(view);
        if (view)
            out.emplace_back(leaf, view);
    }
    return out;
}

// The series the controllers of the view's containers show, in order (a
// series shown by two containers comes twice).
std::vector<series_ptr> series_shown_by(const view_ptr& view)
{
    std::vector<series_ptr> out;
    graphics::view_wnd::container_list containers;
    view->get_containers(containers);
    for (const auto& c : containers) {
        // Containers without a controller add nothing.
        std::shared_ptr<graphics::container_controller> controller;
        if (c)
            c->get_controller(controller);
        if (!controller)
            continue;
        graphics::container_controller::series_list shown;
        controller->get_series_list(shown);
        out.insert(out.end(), shown.begin(), shown.end());
    }
    return out;
}

// The active node's window, its view and the view's state key; the view is
// empty when a link is missing or the view keeps no states.
struct active_view
{
    node_wnd_ptr node;
    view_ptr view;
    std::wstring key;
};

active_view active_view_of(const std::shared_ptr<viewer_page_wnd>& page_window)
{
    std::shared_ptr<graphics::view_layout> layout;
    if (page_window)
        page_window->get_view_layout(layout);
    std::shared_ptr<graphics::view_layout_node> node;
    if (layout)
        layout->get_active_node(node);
    active_view out;
    if (node)
        node->get_window(out.node);
    if (out.node)
        out.node->get_view(out.view);
    if (out.view)
        out.key = out.view->get_state_key();
    // A view without a state key is treated as no view, so callers only need to test `view`.
    if (out.key.empty())
        out.view.reset();
    return out;
}

// States left with the series under `key`: its series state of list 0 and,
// for each image in index order, the image's state of list 0.
void collect_stored_states(const series_ptr& series, const std::wstring& key, series_state_ptr& state,
                           image_state_list& states)
{
    // List state_list_views holds what views left with the series. List state_list_page holds the
    // reference that series_states_modified compares against.
    state = series->find_state(opened_series::state_list_views, key);
    int count = 0;
    const auto* images = series->get_images(&count);
    // Null images and images without a state under `key` are skipped.
    for (int i = 0; images && i < count; ++i)
        if (images[i])
            if (auto s = images[i]->find_state(opened_series::state_list_views, key))
                states.push_back(std::move(s));
}

// True when the series state or one of the image states differs from the
// saved one of the same name (list 1), or has no saved one and is not
// empty.
bool series_states_modified(const series_ptr& series, const std::wstring& key, const series_state_ptr& state,
                            const image_state_list& states)
{
    if (state) {
        const auto saved = series->find_state(opened_series::state_list_page, key);
        // The series state is compared over the fields its own mask defines, and each image state
        // over the fields the saved one defines. A state with no saved counterpart counts as
        // modified only when is_default(1) is false.
        if (saved ? !state->is_equal(saved, flags_of(*state)) : !state->is_default(1))
            return true;
    }
    for (const auto& s : states) {
        const auto image = s ? s->get_image() : nullptr;
        if (!image)
            continue;
        const auto saved = image->find_state(opened_series::state_list_page, key);
        if (saved ? !s->is_equal(saved, flags_of(*saved)) : !s->is_default(1))
            return true;
    }
    return false;
}

// The states `view` would save of `series` (with the image states of the
// other views of its kind for images it does not show); true when there
// are some and they differ from the saved ones.
bool view_states_modified(oviewer_page_type& type, const view_ptr& view, const node_wnd_ptr& node,
                          const series_ptr& series, const std::wstring& key, series_state_ptr& state,
                          image_state_list& states)
{
    // The view's own states come first. collect_other_image_states skips images already listed, so
    // it cannot replace them.
    state = view->get_saved_series_state(series, 1);
    view->get_saved_image_states(series, states, 1);
    if (!state && states.empty())
        return false;
    type.collect_other_image_states(view, series, states, node);
    return series_states_modified(series, key, state, states);
}

// What the views of a closing series changed, by key.
struct collected_states
{
    // Keys already collected. A second modified view with the same key must agree with the first,
    // as checked by states_agree.
    std::set<std::wstring> modified_keys;
    std::list<series_state_ptr> series_states;
    image_state_list image_states;

    void add(const std::wstring& key, const series_state_ptr& state, const image_state_list& states)
    {
        modified_keys.insert(key);
        if (state)
            series_states.push_back(state);
        // States are appended without merging, so each key's states are later found again by their
        // names.
        image_states.insert(image_states.end(), states.begin(), states.end());
    }
};

// Whether a second view's modification of a series is the one collected
// already under `key`.
bool states_agree(const series_state_ptr& state, const image_state_list& states, const std::wstring& key,
                  const collected_states& collected)
{
    series_state_ptr first;
    for (const auto& s : collected.series_states)
        if (s && s->get_name() == key) {
            first = s;
            break;
        }
    // Series states agree when both are missing, or when both exist and are equal; one without the
    // other is a conflict.
    if (first || state) {
        if (!first || !state || !first->is_equal(state, flags_of(*state)))
            return false;
    }
    image_state_list named;
    for (const auto& s : collected.image_states)
        if (s && s->get_name() == key)
            named.push_back(s);
    // The new image states must be as many as those collected under the key, so 3 collected and 2
    // now is a conflict. Each new state is then compared with the collected state of the same
    // image; an image with no collected counterpart does not fail on its own.
    if (named.size() != states.size())
        return false;
    for (const auto& s : states) {
        if (!s)
            continue;
        const auto image = s->get_image();
        for (const auto& c : named)
            if (c && c->get_image() == image && !s->is_equal(c, flags_of(*s)))
                return false;
    }
    return true;
}

// "Patient ID: ...", one line each; empty when a record or a link is
// missing.  The labels are not translated.
std::wstring describe_series(const series_ptr& series)
{
    const auto study = series ? series->get_study() : nullptr;
    const auto patient = study ? study->get_patient() : nullptr;
    const auto series_record = series ? series->get_record() : nullptr;
    const auto study_record = study ? study->get_record() : nullptr;
    const auto patient_record = patient ? patient->get_record() : nullptr;
    if (!series_record || !study_record || !patient_record)
        return {};
    std::wstring out = L"Patient ID: " + patient_record->header().id;
    out += L"\nName: " + format_person_name_groups_for_display(patient_record->name_alphabetic,
                                                               patient_record->name_ideographic,
                                                               patient_record->name_phonetic);
    out += L"\nStudy ID: " + study_record->study_id;
    out += L"\nAccession Number: " + study_record->accession_number;
    out += L"\nSeries Date: " + series_record->series_date.format(1);
    out += L"\nSeries Number: " + series_record->series_number;
    out += L"\nSeries Description: " + series_record->description;
    return out;
}

// The description, an empty line and the question; the question alone
// without a description.
std::wstring with_description(const std::wstring& description, const std::wstring& text)
{
    return description.empty() ? text : description + L"\n\n" + text;
}

// The first registered view type whose record key is `key`.
std::shared_ptr<graphics::view_type> find_type_of_key(const std::shared_ptr<application>& app,
                                                      const std::wstring& key)
{
    // The key is matched through make_key of each type's id, the same mapping collect_state_keys
    // and read_series_properties use.
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return nullptr;
    for (const auto& type : manager->get_view_types()) {
        if (!type)
            continue;
        std::wstring id;
        type->get_id(id);
        if (view_state_record::make_key(id) == key)
            return type;
    }
    return nullptr;
}

void set_record_parameters(property_map_base<wchar_t>& p, const std::wstring& id_key, const std::wstring& seq_key,
                           const std::shared_ptr<db::item_base<wchar_t>>& record)
{
    if (!record)
        return;
    // The record's id and header value go under the two given parameter names; a missing record
    // leaves both out.
    p.set_string(id_key, record->header().id);
    p.set_int64(seq_key, record->header().value);
}

} // namespace

int oviewer_page_type::read_series_properties(const std::shared_ptr<opened_series>& series, core::blob& reader)
{
    // Returns 1 whatever happens, even when the series or the graphic manager is missing.
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!series || !manager)
        return 1;
    // Each record of the reader is offered, in registration order, to the view types whose id maps
    // to its key. The first that reads it ends the search. The data is rewound before each
    // attempt, so a partial read does not shift the next one.
    view_state_record::read(reader, [&](const std::wstring& key, core::blob& data) {
        for (const auto& type : manager->get_view_types()) {
            if (!type)
                continue;
            std::wstring id;
            type->get_id(id);
            if (view_state_record::make_key(id) != key)
                continue;
            data.seek_read(0);
            if (type->read_series_state(*series, key, data))
                return true;
        }
        return false;
    });
    return 1;
}

void oviewer_page_type::collect_state_keys(std::set<std::wstring>& out)
{
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // Types whose ids map to the same key collapse into one entry of the set.
    for (const auto& type : manager->get_view_types()) {
        if (!type)
            continue;
        std::wstring id;
        type->get_id(id);
        out.insert(view_state_record::make_key(id));
    }
}

void oviewer_page_type::collect_other_image_states(const std::shared_ptr<graphics::view_wnd>& view,
                                                   const std::shared_ptr<opened_series>& series,
                                                   image_state_list& states,
                                                   const std::shared_ptr<graphics::view_layout_node_wnd>& node)
{
    if (!series || !node)
        return;
    // Only other views of this node's view type are searched, compared by type pointer, across
    // every viewer page window.
    const auto type = graphics::view_type_of(node);
    page_window_list windows;
    collect_viewer_page_windows(windows);
    for (const auto& w : windows) {
        for (const auto& [other_node, other_view] : views_of(w)) {
            std::shared_ptr<graphics::view_type> other_type;
            other_node->get_view_type(other_type, 0);
            if (other_view == view || other_type != type)
                continue;
            // A series shown by two containers is visited twice; the second visit adds nothing
            // new.
            for (const auto& shown : series_shown_by(other_view)) {
                if (shown != series)
                    continue;
                image_state_list found;
                other_view->get_saved_image_states(series, found, 1);
                for (const auto& s : found) {
                    const auto image = s ? s->get_image() : nullptr;
                    bool listed = false;
                    // An image already in `states` keeps the state held there, so the first view
                    // to supply an image wins.
                    for (const auto& held : states)
                        if (held && held->get_image() == image)
                            listed = true;
                    if (s && !listed)
                        states.push_back(s);
                }
            }
        }
    }
}

int oviewer_page_type::can_close_series(const std::shared_ptr<opened_series>& series)
{
    const auto& app = get_application();
    // No application, or a closing one, lets the series close without saving. So does a source
    // that keeps no states, or the "never" preference. The result is 1 to go on, and 0 after a
    // cancel, a choice to save by hand, or a failed save.
    if (!app || app->is_closing())
        return 1;
    if (!series || !source_keeps_states(series))
        return 1;
    const int preference = read_save_preference(app);
    if (preference == save_never)
        return 1;

    // The open views that show the series.
    std::set<std::wstring> seen;
    collected_states collected;
    bool conflict = false;
    page_window_list windows;
    collect_viewer_page_windows(windows);
    for (const auto& w : windows) {
        for (const auto& [node, view] : views_of(w)) {
            if (!view->shows_series(series))
                continue;
            // Keys are recorded even when nothing changed, so the second pass skips stored states
            // of kinds an open view already covers.
            const std::wstring key = view->get_state_key();
            if (key.empty())
                continue;
            seen.insert(key);
            series_state_ptr state;
            image_state_list states;
            if (!view_states_modified(*this, view, node, series, key, state, states))
                continue;
            // The first modified view of each key is collected, and a later one that differs
            // raises a conflict.
            if (!collected.modified_keys.count(key))
                collected.add(key, state, states);
            else if (!states_agree(state, states, key, collected))
                conflict = true;
        }
    }
    // The states views of other kinds left with the series.
    if (!conflict) {
        // Only keys of types with no open view of the series are checked here. The states they
        // left in state_list_views are saved when they differ from the reference.
        std::set<std::wstring> keys;
        collect_state_keys(keys);
        for (const auto& key : keys) {
            if (seen.count(key))
                continue;
            series_state_ptr state;
            image_state_list states;
            collect_stored_states(series, key, state, states);
            if ((state || !states.empty()) && series_states_modified(series, key, state, states) &&
                !collected.modified_keys.count(key))
                collected.add(key, state, states);
        }
    }

    // Without an owner window the main frame asks: nothing is dropped
    // unasked.
    const localisation_table& texts = app->get_localisation_table();
    // The owner is the current monitor's window, else the first monitor's, else the main frame.
    save_message_owner owner(app, find_owner_window(app, true));
    if (conflict) {
        // With a conflict nothing is saved: answer 1 returns 0 and any other answer returns 1.
        const int answer =
            owner.show(with_description(describe_series(series), texts["PG_VIEWER_SAVE_SERIES_MULTI_VERSION"]), 2,
                       texts["PG_VIEWER_SAVE_SERIES_MANUALLY"], texts["PG_VIEWER_SAVE_SERIES_CANCEL"], {});
        return answer == 1 ? 0 : 1;
    }
    if (collected.modified_keys.empty())
        return 1;
    // When asking, answer 1 goes on to save, answer 3 returns 0, and anything else returns 1
    // without saving.
    if (preference == save_ask) {
        const int answer =
            owner.show(with_description(describe_series(series), texts["PG_VIEWER_SAVE_SERIES_MODIF_CONFIRM"]), 2,
                       texts["GEN_SAVE"], texts["PG_VIEWER_SAVE_SERIES_CANCEL"], texts["GEN_CANCEL"]);
        if (answer == 3)
            return 0;
        if (answer != 1)
            return 1;
    }

    // All modified keys go into one buffer, one record per key, and are sent in a single request.
    const auto buffer = view_state_record::create_buffer();
    bool written = true;
    for (const auto& key : collected.modified_keys) {
        if (!written)
            break;
        series_state_ptr state;
        // States are matched back by their own names: the first series state and every image state
        // carrying the key.
        for (const auto& s : collected.series_states)
            if (s && s->get_name() == key) {
                state = s;
                break;
            }
        image_state_list states;
        for (const auto& s : collected.image_states)
            if (s && s->get_name() == key)
                states.push_back(s);
        if (!state && states.empty())
            continue;
        // Keys with no state left, or with no view type, are skipped; the first failed write stops
        // the loop.
        const auto type = find_type_of_key(app, key);
        if (!type)
            continue;
        written = view_state_record::write(*buffer, key, [&](core::blob& b) {
            return type->write_series_state(key, b, state, states);
        });
    }
    // A failed send shows its own message inside send_save_series; a failed write shows the
    // generic error here.
    if (written)
        return send_save_series(*buffer, series) ? 1 : 0;
    owner.show(texts["PG_VIEWER_SAVE_SERIES_ERR"], 0, L"OK", {}, {});
    return 0;
}

bool oviewer_page_type::can_save_view(const std::shared_ptr<viewer_page_wnd>& wnd)
{
    // No active view, or one without a state key, means there is nothing to save.
    const auto [node, view, key] = active_view_of(wnd);
    if (!view)
        return false;
    bool supported = false;
    bool modified = false;
    // The view counts as supported when any shown series' source keeps states, and as modified
    // when any shown series changed. The two need not be the same series.
    for (const auto& series : series_shown_by(view)) {
        if (!supported)
            supported = source_keeps_states(series);
        series_state_ptr state;
        image_state_list states;
        if (view_states_modified(*this, view, node, series, key, state, states))
            modified = true;
    }
    return supported && modified;
}

bool oviewer_page_type::save_view(const std::shared_ptr<viewer_page_wnd>& wnd)
{
    const auto [node, view, key] = active_view_of(wnd);
    if (!view)
        return false;
    bool saved = false;
    for (const auto& series : series_shown_by(view)) {
        series_state_ptr state;
        image_state_list states;
        // A series that is unchanged, or whose save fails, is skipped while the others still save.
        if (!view_states_modified(*this, view, node, series, key, state, states) ||
            !save_view_states(view, series, state, states))
            continue;
        // What was sent becomes the reference for "modified".
        if (state)
            series->add_state(state, opened_series::state_list_page);
        for (const auto& s : states)
            if (const auto image = s ? s->get_image() : nullptr)
                image->add_state(s, opened_series::state_list_page);
        // Other views with the same key, across all pages, receive the saved states.
        apply_saved_states(key, series, states, view, state);
        saved = true;
    }
    return saved;
}

bool oviewer_page_type::save_view_states(const std::shared_ptr<graphics::view_wnd>& view,
                                         const std::shared_ptr<opened_series>& series,
                                         const std::shared_ptr<series_state>& state, const image_state_list& states)
{
    std::shared_ptr<graphics::view_type> type;
    if (view)
        view->get_view_type(type, 0);
    if (!type)
        return false;
    const std::wstring key = view->get_state_key();
    const auto buffer = view_state_record::create_buffer();
    const bool written = view_state_record::write(
        *buffer, key, [&](core::blob& b) { return type->write_series_state(key, b, state, states); });
    return written && send_save_series(*buffer, series);
}

void oviewer_page_type::apply_saved_states(const std::wstring& key, const std::shared_ptr<opened_series>& series,
                                           const image_state_list& states,
                                           const std::shared_ptr<graphics::view_wnd>& view,
                                           const std::shared_ptr<series_state>& state)
{
    page_window_list windows;
    collect_viewer_page_windows(windows);
    // Every view of every page whose key matches gets the states, except the view that saved, even
    // when it does not show the series.
    for (const auto& w : windows)
        for (const auto& [node, other] : views_of(w))
            if (other != view && other->get_state_key() == key)
                other->apply_saved_states(series, state, states);
}

bool oviewer_page_type::send_save_series(core::blob& buffer, const std::shared_ptr<opened_series>& series)
{
    const auto& app = get_application();
    if (!app || !series)
        return false;
    // The current monitor's window; the main frame when there is none.
    save_message_owner owner(app, find_owner_window(app, false));
    const auto study = series->get_study();
    const auto patient = study ? study->get_patient() : nullptr;
    const auto n = patient ? patient->get_source_node() : nullptr;
    const auto conn = n ? n->get_connection() : nullptr;
    // A series without a patient, or a node without a connection, sends nothing and shows nothing.
    if (!patient || !conn)
        return false;
    const localisation_table& texts = app->get_localisation_table();
    const std::wstring identity = n->get_source_key();
    const std::wstring source = n->get_source_uid();
    std::wstring session = n->get_session_id();
    // Read position at entry. Each attempt copies from here to the end and rewinds, so a retry
    // sends the same bytes and the buffer ends where it started.
    const std::uint32_t start = buffer.read_position();
    // Raw pointer of the owner window, 0 when there is none, passed to get_result_a.
    const auto owner_handle = reinterpret_cast<std::intptr_t>(owner.window().get());

    // The loop repeats only after a renewed session; every other outcome returns.
    for (;;) {
        connection_request_base request(-1);
        request.source_key = identity;
        request.session_id = session;
        request.command = L"save series";
        auto& p = request.parameters();
        p.set_string(L"source", source);
        set_record_parameters(p, L"pid", L"pseq", patient->get_record());
        set_record_parameters(p, L"study uid", L"study seq", study->get_record());
        set_record_parameters(p, L"series uid", L"series seq", series->get_record());
        auto data = std::make_shared<binary_property_value>();
        buffer.seek_read(start);
        data->bytes().resize(buffer.remaining());
        int error = 0;
        if (!data->bytes().empty())
            buffer.read_bytes(data->bytes().data(), static_cast<std::uint32_t>(data->bytes().size()), error);
        buffer.seek_read(start);
        p.set_binary_value(L"data", data);

        std::list<std::shared_ptr<connection_response_base>> responses;
        // Responses are gathered in order, and the last one decides the outcome.
        app->run_connection_task_ex(conn, request, owner.window(), responses, 1);
        std::shared_ptr<connection_response_base> last = responses.empty() ? nullptr : responses.back();
        if (!last) {
            // Nothing came back: the source may or may not have kept it.
            owner.show(texts["PG_VIEWER_SAVE_SERIES_TIMEOUT"], 0, L"OK", {}, {});
            return false;
        }
        if (last->status == 0)
            return true;
        // On an expired session the user may sign in again (answer 1) or give up.
        if (last->error_code == GEN_ERR_INVALID_SESSION) {
            if (owner.show_message_with_details(texts["PG_VIEWER_SAVE_SERIES_ERR"],
                                                texts["GEN_DIAL_SESSION_EXPIRED_INFO"], 0,
                                                texts["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"], texts["GEN_CANCEL"],
                                                {}) != 1)
                return false;
            for (;;) {
                // State 0 ends the wait and the request is sent again, and state 4 gives up
                // silently. Any other state shows its message, or the formatted status, and lets
                // the user try again.
                const operation_result r = n->get_result_a(owner_handle, 1);
                if (r.state == 0)
                    break;
                if (r.state == 4)
                    return false;
                const std::wstring details = r.message.empty() ? format_error_message(r.status, *app) : r.message;
                if (owner.show_message_with_details(texts["GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"], details, 0,
                                                    texts["GEN_TRY_AGAIN"], texts["PG_VIEWER_SAVE_SERIES_CANCEL"],
                                                    {}) != 1)
                    return false;
            }
            // The new session's identifier, when the node has one now.
            if (const std::wstring renewed = n->get_session_id(); !renewed.empty())
                session = renewed;
            continue;
        }
        // Every response goes into the report, with successes as code 0. For an unsupported
        // command the last entry's message is replaced, and a timeout gets its own heading.
        std::vector<response_outcome> outcomes;
        for (const auto& r : responses)
            if (r)
                outcomes.push_back({r->status == 0 ? 0 : r->error_code, r->message});
        if (last->error_code == GEN_ERR_NOSUPPORT && !outcomes.empty())
            outcomes.back().message = texts["PG_VIEWER_SAVE_SERIES_NO_SUPPORT"];
        const std::wstring text = last->error_code == GEN_ERR_TIMEOUT ? texts["PG_VIEWER_SAVE_SERIES_TIMEOUT"]
                                                                       : texts["PG_VIEWER_SAVE_SERIES_ERR"];
        format_results_message(owner, *app, text, outcomes, L"OK", {}, {});
        return false;
    }
}

} // namespace vemi
