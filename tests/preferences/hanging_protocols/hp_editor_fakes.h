/*
 * Supplies the hanging-protocol editor tests' doubles. hp_application, built by
 * make_hp_application, owns a real graphic manager, a monitor list filled by add_monitor and a
 * queue of criteria-selection answers. add_view_type registers hp_test_view_type; its viewports
 * serialise a marker and one setting, and its editors record every cell they are sent.
 * map_control_host keeps control values in fake_controls, and fake_protocol_host and
 * fake_info_host add counters, recorded choices and scripted layout-editor runs on top.
 */
#pragma once

// What the hanging-protocol editor tests run on: an application with a
// graphic manager, test view types whose editors record what they are
// given, monitors of a chosen desktop, a criteria selection that answers
// preset keys, and control hosts that keep every control in maps.

#include "../editor_fixture.h"
#include "../fake_editor_host.h"

#include "core/pages/monitor_config.h"
#include "core/values/blob.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "graphics/graphic_manager.h"
#include "graphics/hp_viewport_wnd.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_type.h"
#include "gui/hp_criteria_selection_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_info_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::testing {

// A viewport of a test view type: a magic number and one setting.  Data
// with another magic number is refused.
class hp_test_viewport final : public db::hp_viewport_base<wchar_t>
{
public:
    // Written ahead of the setting; read refuses data that does not start with it.
    static constexpr std::int32_t magic = 0x5054;
    int setting = 0;
    std::shared_ptr<db::hp_viewport_base<wchar_t>> clone() const override
    {
        // Only type_name and setting are copied, which is all this viewport holds.
        auto copy = std::make_shared<hp_test_viewport>();
        copy->type_name = type_name;
        copy->setting = setting;
        return copy;
    }
    void write(core::blob& blob, std::int32_t) const override
    {
        // Eight bytes, marker then setting, matching the minimum size read checks; the version
        // argument is ignored.
        blob.write_int32(magic);
        blob.write_int32(setting);
    }
    bool read(core::blob& blob, std::uint32_t size, std::int32_t) override
    {
        int error = 0;
        // Data shorter than 8 bytes, a read error or a different marker is refused before setting
        // changes.
        if (size < 8 || blob.read_int32(error) != magic || error)
            return false;
        // setting is assigned even when this read fails, but the call then answers false.
        setting = blob.read_int32(error);
        return !error;
    }
};

// A view type's editor: records the cells it is given and whether shown.
class hp_recording_editor final : public graphics::hp_viewport_wnd
{
public:
    using hp_viewport_wnd::hp_viewport_wnd;
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override
    {
        // Counts creations and reports 1 without making any window.
        ++created;
        return 1;
    }
    void show(bool on, bool) override { shown = on; }
    // Every edit is kept in order, so a test sees each cell handed to the editor.
    void set_viewport(graphics::hp_viewport_edit edit) override { edits.push_back(std::move(edit)); }
    int created = 0;
    bool shown = false;
    std::vector<graphics::hp_viewport_edit> edits;
};

class hp_test_view_type final : public graphics::view_type
{
public:
    hp_test_view_type(std::shared_ptr<application> app, std::wstring id, std::wstring name)
        : view_type(std::move(app)), m_id(std::move(id)), m_name(std::move(name))
    {
    }
    void get_id(std::wstring& out) override { out = m_id; }
    // Flag 0 and an empty create_view: the type gives protocol viewports and editors, never views.
    int get_flag() override { return 0; }
    void get_name(std::wstring& out, int) override { out = m_name; }
    void get_display_name(std::wstring& out) override { out = m_name; }
    void create_view(std::shared_ptr<graphics::view_wnd>&, const std::shared_ptr<wnd>&, int) override {}
    void create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out) override
    {
        // New viewports carry this type's id as type_name.
        auto v = std::make_shared<hp_test_viewport>();
        v->type_name = m_id;
        out = v;
    }
    void create_hp_viewport_wnd(std::shared_ptr<graphics::hp_viewport_wnd>& out) override
    {
        // Each call makes a new editor and keeps it, so editors[i] is the i-th editor requested.
        auto e = std::make_shared<hp_recording_editor>(get_application());
        editors.push_back(e);
        out = e;
    }
    std::vector<std::shared_ptr<hp_recording_editor>> editors;

private:
    std::wstring m_id;
    std::wstring m_name;
};

// A monitor of the test desktop.
class hp_test_monitor final : public monitor
{
public:
    hp_test_monitor(monitor_rect area, monitor_rect work, int active, std::vector<std::wstring> pages, int label)
        : m_area(area), m_work(work), m_active(active), m_pages(std::move(pages)), m_label(label)
    {
    }
    // A test monitor has no window.
    std::shared_ptr<monitor_wnd> get_window() override { return nullptr; }
    monitor_rect get_monitor_rect() const override { return m_area; }
    monitor_rect get_work_rect() const override { return m_work; }
    int get_label_index() const override { return m_label; }
    int has_page(const std::wstring& id) const override
    {
        // Answers 1 when id is among the monitor's pages, 0 otherwise.
        for (const auto& p : m_pages)
            if (p == id)
                return 1;
        return 0;
    }
    int is_active() const override { return m_active; }

private:
    monitor_rect m_area, m_work;
    int m_active;
    std::vector<std::wstring> m_pages;
    int m_label;
};

class hp_test_monitor_config final : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return list; }
    // Does nothing, so monitors keep the pages the test gave them.
    void assign_page_types() override {}
    std::vector<std::shared_ptr<monitor>> list;
};

class hp_application;

// The criteria selection the protocol editor opens: answers `result` and
// the application's next keys.
class hp_fake_selection final : public hp_criteria_selection_wnd
{
public:
    hp_fake_selection(std::shared_ptr<application> app, int result, std::vector<std::wstring> keys)
        : hp_criteria_selection_wnd(std::move(app)), m_result(result), m_keys(std::move(keys))
    {
    }
    // Returns the queued result at once without showing anything; get_selected_keys then gives the
    // queued keys.
    int do_modal(const std::shared_ptr<base_wnd>&) override { return m_result; }
    const std::vector<std::wstring>& get_selected_keys() const override { return m_keys; }

private:
    int m_result;
    std::vector<std::wstring> m_keys;
};

class hp_application final : public editor_application
{
public:
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return monitors; }
    std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(int mode) override
    {
        // Each request records its mode, then takes the oldest (result, keys) pair. With picks
        // {(1, {k})}, the first request answers 1 with k and the next gets nullptr.
        selection_modes.push_back(mode);
        if (picks.empty())
            return nullptr;
        auto pick = picks.front();
        picks.erase(picks.begin());
        return std::make_shared<hp_fake_selection>(shared_from_this(), pick.first, pick.second);
    }
    std::shared_ptr<hp_test_view_type> add_view_type(const std::wstring& id, const std::wstring& name)
    {
        auto t = std::make_shared<hp_test_view_type>(shared_from_this(), id, name);
        // Registered with the manager (second argument 1) before returning, so the protocol editor
        // can find the type.
        manager->register_view_type(t, 1);
        return t;
    }
    // One desktop monitor: its rectangle, active flag, pages and label.
    void add_monitor(monitor_rect area, int active, std::vector<std::wstring> pages, int label)
    {
        // The work rectangle is the same as the monitor rectangle.
        monitors->list.push_back(std::make_shared<hp_test_monitor>(area, area, active, std::move(pages), label));
    }

    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<hp_test_monitor_config> monitors = std::make_shared<hp_test_monitor_config>();
    std::vector<std::pair<int, std::vector<std::wstring>>> picks; // (result, keys) per run
    std::vector<int> selection_modes;
};

inline std::shared_ptr<hp_application> make_hp_application()
{
    auto app = std::make_shared<hp_application>();
    // The manager is built from the finished shared_ptr, so manager stays null on an
    // hp_application made any other way.
    app->manager = create_graphic_manager(app);
    return app;
}

// The control operations the editors' logic classes share, over maps.
template <typename Logic>
class map_control_host : public Logic
{
public:
    using Logic::Logic;
    fake_controls c;
    void set_control_state(int code, int state) override { c.states[code] = state; }
    void set_control_text(int code, const std::wstring& text) override { c.texts[code] = text; }
    void enable_control(int code, bool on) override { c.enabled[code] = on; }
    int get_control_state(int code) override
    {
        const auto it = c.states.find(code);
        // A control never set reads state -1, and text reads empty.
        return it == c.states.end() ? -1 : it->second;
    }
    void get_control_text(int code, std::wstring& out) override
    {
        const auto it = c.texts.find(code);
        out = it == c.texts.end() ? std::wstring() : it->second;
    }
};

// The protocol editor's logic over maps.
class fake_protocol_host final : public map_control_host<hanging_protocol_wnd>
{
public:
    using map_control_host::map_control_host;
    // Handed back whole by get_selected_criteria; a test sets it to choose rows.
    std::vector<int> selected_criteria;
    int current_layout = -1;
    int criteria_refreshes = 0;
    int layout_refreshes = 0;
    // The layout editor: gets (source, layout), answers its result.
    std::function<int(const layout_pointer&, const layout_pointer&)> layout_editor;
    std::vector<std::pair<bool, layout_pointer>> layout_runs; // (with source, layout)

    void refresh_criteria() override { ++criteria_refreshes; }
    void get_selected_criteria(std::vector<int>& out) override { out = selected_criteria; }
    void refresh_layouts() override { ++layout_refreshes; }
    // Always reports exactly one selected layout, current_layout, which is -1 until
    // select_layout_row sets a row.
    void get_selected_layouts(std::vector<int>& out) override { out.assign(1, current_layout); }
    void select_layout_row(int row) override { current_layout = row; }
    void end_modal(int result) override
    {
        // Records the result, then forwards it so the protocol logic's own end_modal still runs.
        c.ended = result;
        hanging_protocol_wnd::end_modal(result);
    }

protected:
    int run_layout_editor(const layout_pointer& source, const layout_pointer& layout) override
    {
        // Keeps whether a source came along and the layout, then answers through layout_editor, or
        // 0 when a test set none.
        layout_runs.push_back({source != nullptr, layout});
        return layout_editor ? layout_editor(source, layout) : 0;
    }
};

// The layout information window's logic over maps; boxes 20 and 51 keep
// their choices and store -1 for an index outside them.
class fake_info_host : public map_control_host<hanging_protocol_layout_info_wnd>
{
public:
    using map_control_host::map_control_host;
    std::map<int, std::vector<std::wstring>> choices;
    std::map<int, bool> shown;
    int monitors_redrawn = 0;
    int previews_redrawn = 0;

    void place_viewport_editor() override {}
    void set_control_state(int code, int value) override
    {
        // The range check uses the choices at the time of the call. With 3 choices, 2 stays 2
        // while 3 or -2 becomes -1, so a state set before add_choice fills the box is stored as
        // -1. Other codes store the value as given.
        if (code == viewer_count_code || code == view_type_code)
            value = value >= 0 && value < int(choices[code].size()) ? value : -1;
        c.states[code] = value;
    }
    void show_control(int code, bool on) override { shown[code] = on; }
    // Clears only the choice list; the stored state for the code is left as it was.
    void clear_choices(int code) override { choices[code].clear(); }
    void add_choice(int code, const std::wstring& text) override { choices[code].push_back(text); }
    void focus_control(int code) override { c.focus = code; }
    void redraw_monitors() override { ++monitors_redrawn; }
    void redraw_preview() override { ++previews_redrawn; }

    // The text the view type box shows.
    std::wstring view_type_shown()
    {
        const int i = get_control_state(view_type_code);
        // An unset or -1 state gives empty text; any other state indexes the recorded choices.
        return i < 0 ? std::wstring() : choices[view_type_code][std::size_t(i)];
    }
};

// A new protocol of the current version.
inline std::shared_ptr<db::hanging_protocol_base<wchar_t>> new_protocol(const std::wstring& name)
{
    auto p = db::ohanging_protocol_base_1_0_0_0<wchar_t>::create(L"HP", L"1.0.0.0", L"hp-1", name);
    return p;
}

} // namespace vemi::testing
