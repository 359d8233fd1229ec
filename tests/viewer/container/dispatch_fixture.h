/*
 * Builds a windowless container world for input-dispatch tests. dispatch_world creates the
 * application, the controller, a fixed 200 x 200 host window and the container, gives the
 * container a GDI driver over a bitmap, and installs a support set that recording tools are
 * registered into. Each recorder here (capture, tools, toolbar items, annotation and container
 * actions, cursors) appends one line to the world's single event_log, so a test can assert the
 * exact order of events across all of them. The recorders hold a reference to that log, so it must
 * outlive every recorder. held_input clears simulated keys around each test, and
 * dispatch_application counts broadcast ids so a test can check notifications raised after setup.
 */
#pragma once

#include "container_fixture.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation_action.h"
#include "graphics/container_action.h"
#include "graphics/container_toolbar.h"
#include "graphics/container_toolbar_item.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "graphics/responder.h"
#include "platform/bitmap.h"
#include "platform/input.h"
#include "platform/input_simulation.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A container whose capture behaves as its window's does (begin_capture
// captures the box and runs the press again), with recording tools, items
// and annotation actions writing one shared log, and shortcut preferences
// the test fills.
namespace vemi::viewer::testing {

using event_log = std::vector<std::string>;

// Records every cursor it is asked to show.
class recording_cursor final : public cursor
{
public:
    // Only a reference to the log is stored, so the log must outlive the cursor.
    recording_cursor(std::wstring id, event_log& log) : m_id(std::move(id)), m_log(log) {}
    std::wstring get_id() const override { return m_id; }
    // A default handle: no real system cursor is loaded.
    cursor_handle get_handle() const override { return {}; }
    // Each wchar_t of the id is narrowed to a char, so only ASCII ids give a readable line such as
    // "cursor arrow".
    void set_current() override { m_log.push_back("cursor " + std::string(m_id.begin(), m_id.end())); }

private:
    std::wstring m_id;
    event_log& m_log;
};

// Answers only what the container asks of it during dispatch. The localisation table is empty,
// there is no status text, and the preference sets and cursor manager are whatever the test
// assigns; any of them may still be null.
class dispatch_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Records each id in call order and always returns 0. No listener is ever called.
    int broadcast(int id, std::intptr_t, std::intptr_t) override
    {
        broadcasts.push_back(id);
        return 0;
    }
    // site is filled only when the caller passes a pointer. dispatch_world sets only user_set, so
    // the site set handed back stays null unless the test assigns one.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return user_set;
    }
    std::shared_ptr<cursor_manager> get_cursor_manager() const override { return cursors; }
    // Counts how many times id was broadcast since the last clear. dispatch_world clears the list
    // at the end of setup, so broadcasts raised during setup are not counted.
    int count(int id) const
    {
        int n = 0;
        for (const int b : broadcasts)
            n += b == id ? 1 : 0;
        return n;
    }

    std::vector<int> broadcasts;
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<preference_set> site_set;
    std::shared_ptr<cursor_manager> cursors;

private:
    // Held by value so that get_localisation_table can return a reference that lives as long as
    // the application.
    localisation_table m_table{localisation_table::map_type{}};
};

// The capture of the host window without a window: begin_capture takes the
// box and re-runs the press (kind 0) or the double click (3).
class dispatch_container final : public ocontainer_wnd
{
public:
    dispatch_container(std::shared_ptr<application> app, std::shared_ptr<graphics::container_controller> c,
                       event_log& log)
        : ocontainer_wnd(std::move(app), std::move(c), std::weak_ptr<object>()), m_log(log)
    {
    }
    // Logs "capture <box>" and marks the box as captured before anything else runs. For kind 0 or
    // 3 it then runs the press or the double click again through the container's own dispatch, so
    // the lines those events write appear after the capture line. Any other kind only captures.
    // The kind is returned unchanged.
    int begin_capture(int box, double x, double y, int shift, int ctrl, int kind) override
    {
        m_log.push_back("capture " + std::to_string(box));
        captured = 1;
        captured_box = box;
        if (kind == 0)
            dispatch_left_down(box, shift, ctrl, x, y);
        else if (kind == 3)
            dispatch_double_click(box, shift, ctrl, x, y);
        return kind;
    }
    // The flag is cleared before the base end_capture runs, so is_box_captured already reports 0
    // during that call. captured_box keeps the last box.
    void end_capture(int box) override
    {
        m_log.push_back("end capture");
        captured = 0;
        ocontainer_wnd::end_capture(box);
    }
    // This is 1 only while the flag is set and for the same box. The stale captured_box left after
    // end_capture is masked by the cleared flag.
    int is_box_captured(int box) override { return captured && captured_box == box ? 1 : 0; }
    // These are fixed answers: no message is ever pending, job posts report success, and the wheel
    // is never reversed.
    int is_message_waiting() override { return 0; }
    int post_job_message() override { return 1; }
    int is_wheel_reversed() override { return 0; }

    // Public so a test can read the capture state or preset it.
    int captured = 0;
    int captured_box = -1;

private:
    event_log& m_log;
};

// int() truncates toward zero, so point_text(2, 10.7, -3.9) gives "2 10 -3".
inline std::string point_text(int box, double x, double y)
{
    return std::to_string(box) + " " + std::to_string(int(x)) + " " + std::to_string(int(y));
}

// A tool that writes what it receives.  A press is accepted when `accepts`
// is set; ends_on ("left up", "right up", "press", never when empty) ends
// the drag through release.
class recording_tool final : public graphics::ocontainer_tool
{
public:
    // The tool id serves as both base ids. Its narrowed copy prefixes every log line.
    recording_tool(std::shared_ptr<application> app, const std::wstring& tool_id, event_log& log)
        : ocontainer_tool(std::move(app), tool_id, tool_id), m_log(log), m_name(tool_id.begin(), tool_id.end())
    {
    }
    // Logs the press as "can_begin" with its click kind and returns the accepts knob. The
    // container argument is ignored.
    int accepts_press(const container_ptr&, int box, int, double x, double y, int click) override
    {
        note("can_begin " + point_text(box, x, y) + " kind " + std::to_string(click));
        return accepts;
    }
    // Logs the press, then runs the base press. uses_press then marks the press as movement, and
    // ends_on "press" releases at once. press_answer is returned whatever the base call did.
    int press(const container_ptr& c, int box, double x, double y, int shift, int ctrl, int click) override
    {
        note("press " + point_text(box, x, y) + " kind " + std::to_string(click));
        ocontainer_tool::press(c, box, x, y, shift, ctrl, click);
        if (uses_press)
            moved = 1;
        if (ends_on == "press")
            release(c, box, 0);
        return press_answer;
    }
    void on_left_button_down(const container_ptr&, int box, double x, double y, int, int) override
    {
        note("left down " + point_text(box, x, y));
    }
    // release runs only after the "left up" line is logged, and only when ends_on is exactly "left
    // up".
    void on_left_button_up(const container_ptr& c, int box, double x, double y, int, int) override
    {
        note("left up " + point_text(box, x, y));
        if (ends_on == "left up")
            release(c, box, 0);
    }
    void on_right_button_down(const container_ptr&, int box, double x, double y, int, int) override
    {
        note("right down " + point_text(box, x, y));
    }
    void on_right_button_up(const container_ptr& c, int box, double x, double y, int, int) override
    {
        note("right up " + point_text(box, x, y));
        if (ends_on == "right up")
            release(c, box, 0);
    }
    void on_middle_button_down(const container_ptr&, int box, double, double, int, int) override
    {
        note("middle down " + std::to_string(box));
    }
    // Every move sets moved. With repaint_on_move set, the container's current position is applied
    // again, unchanged, with a second argument of 1.
    void on_mouse_move(const container_ptr& c, int box, double x, double y, int, int) override
    {
        note("move " + point_text(box, x, y));
        moved = 1;
        if (repaint_on_move)
            c->set_position(c->get_position(), 1);
    }
    void on_left_double_click(const container_ptr&, int box, double x, double y, int, int) override
    {
        note("double " + point_text(box, x, y));
    }
    int on_set_cursor(const container_ptr&, int box, double, double, int, int) override
    {
        note("set cursor " + std::to_string(box));
        return 1;
    }
    void on_key_down(const container_ptr&, int box, int key, int, int) override
    {
        note("key down " + std::to_string(box) + " " + std::to_string(key));
    }
    void on_key_up(const container_ptr&, int box, int key, int, int) override
    {
        note("key up " + std::to_string(box) + " " + std::to_string(key));
    }

    // These knobs are read on every call. ends_on is compared as an exact string: "left up",
    // "right up" or "press" calls release from that handler, and any other value, including empty,
    // never releases.
    int accepts = 1;
    int press_answer = 1;
    int uses_press = 0;
    int repaint_on_move = 0;
    std::string ends_on = "left up";

private:
    // The name prefix lets several tools share one log and still be told apart.
    void note(const std::string& what) { m_log.push_back(m_name + " " + what); }
    event_log& m_log;
    std::string m_name;
};

// A responder (such as a movie controller) that writes what it receives.
class recording_item final : public graphics::container_toolbar_item
{
public:
    // Width is fixed at 10. The id serves as both base ids.
    recording_item(const std::wstring& id, event_log& log) : container_toolbar_item(id, id), m_log(log) {}
    int get_width() override { return 10; }
    // The rectangle is half-open: left and top are inclusive, right and bottom exclusive. With hit
    // {0, 0, 10, 10}, (0, 0) hits and (10, 5) misses. With the default all-zero rectangle, no
    // point hits.
    int hit_test(double x, double y) override { return x >= hit[0] && x < hit[2] && y >= hit[1] && y < hit[3]; }
    int accepts_press(const target_ptr&, int box, int kind) override
    {
        m_log.push_back("item accepts " + std::to_string(box) + " kind " + std::to_string(kind));
        return accepts;
    }
    // Logs the press, then defers to responder's press and returns its result.
    int press(const target_ptr& t, int box, double x, double y, int shift, int ctrl, int kind) override
    {
        m_log.push_back("item press " + point_text(box, x, y) + " kind " + std::to_string(kind));
        return responder::press(t, box, x, y, shift, ctrl, kind);
    }
    int on_left_button_down(const target_ptr&, int box, double x, double y, int, int) override
    {
        m_log.push_back("item left down " + point_text(box, x, y));
        return 1;
    }
    // Each left up ends the press through release, and release's result is returned.
    int on_left_button_up(const target_ptr& t, int box, double x, double y, int, int) override
    {
        m_log.push_back("item left up " + point_text(box, x, y));
        return release(t, box, 0);
    }
    int on_left_double_click(const target_ptr&, int box, double x, double y, int, int) override
    {
        m_log.push_back("item double " + point_text(box, x, y));
        return 1;
    }
    // Public so a test can place the item's hit area.
    double hit[4] = {0, 0, 0, 0}; // left, top, right, bottom in container pixels
    int accepts = 1;

private:
    event_log& m_log;
};

// An annotation action that writes what it receives while active.
class recording_action final : public graphics::annotation_action
{
public:
    // nullptr and fixed numbers are passed to the base. Only the id varies, and it serves as both
    // ids.
    recording_action(const std::wstring& action_id, event_log& log)
        : annotation_action(nullptr, 1, action_id, action_id, 0), m_log(log)
    {
    }
    int is_available(const container_ptr&, int) override { return available; }
    // "action start" is logged before the base execute runs, and the base result is returned.
    int execute(const container_ptr& c, int box) override
    {
        m_log.push_back("action start " + std::to_string(box));
        return annotation_action::execute(c, box);
    }
    // Unlike recording_tool, no handler here calls release or changes any state. Each one only
    // appends a line.
    void on_left_button_down(const container_ptr&, int box, double x, double y, int, int) override
    {
        m_log.push_back("action left down " + point_text(box, x, y));
    }
    void on_left_button_up(const container_ptr&, int box, double x, double y, int, int) override
    {
        m_log.push_back("action left up " + point_text(box, x, y));
    }
    void on_right_button_down(const container_ptr&, int box, double, double, int, int) override
    {
        m_log.push_back("action right down " + std::to_string(box));
    }
    void on_mouse_move(const container_ptr&, int box, double x, double y, int, int) override
    {
        m_log.push_back("action move " + point_text(box, x, y));
    }
    void on_left_double_click(const container_ptr&, int box, double, double, int, int) override
    {
        m_log.push_back("action double " + std::to_string(box));
    }
    int on_set_cursor(const container_ptr&, int box, double, double, int, int) override
    {
        m_log.push_back("action set cursor " + std::to_string(box));
        return 1;
    }
    void on_key_down(const container_ptr&, int box, int key, int, int) override
    {
        m_log.push_back("action key down " + std::to_string(box) + " " + std::to_string(key));
    }
    // Returned for every box by is_available.
    int available = 1;

private:
    event_log& m_log;
};

// A container action that writes its runs.
class recording_container_action final : public graphics::container_action
{
public:
    // The one id serves as both id and title.
    recording_container_action(std::wstring action_id, event_log& log) : m_id(std::move(action_id)), m_log(log) {}
    std::wstring get_id() const override { return m_id; }
    std::wstring get_title() const override { return m_id; }
    int is_enabled(const std::shared_ptr<graphics::container_wnd>&) override { return enabled; }
    // Logs "run <id>" with the id narrowed per character and always returns 1. It does not check
    // enabled itself.
    int execute(const std::shared_ptr<graphics::container_wnd>&, int) override
    {
        m_log.push_back("run " + std::string(m_id.begin(), m_id.end()));
        return 1;
    }
    int enabled = 1;

private:
    std::wstring m_id;
    event_log& m_log;
};

// Stores `s` under `id` in `category` of the set's "PS_SHORTCUTS" (both
// made when missing).
inline void put_shortcut(const std::shared_ptr<db::preference_set_base<wchar_t>>& set, const std::wstring& category,
                         const std::wstring& id, int key, std::uint8_t modifiers, std::uint8_t buttons)
{
    // The lookup comes first, so repeated calls reuse one "PS_SHORTCUTS" set. A new set is
    // appended to the "PS" list, which operator[] creates when absent.
    auto shortcuts = set->find_property_set(L"PS_SHORTCUTS");
    if (!shortcuts) {
        shortcuts = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
        set->groups[L"PS"].push_back(shortcuts);
    }
    // The category group is reused the same way, so several shortcuts can share one category.
    auto group = shortcuts->find_group(category);
    if (!group) {
        group = property_map_base<wchar_t>::create(category, true, -1, 0);
        shortcuts->add_group(group);
    }
    // Only key, modifiers and mouse_buttons are assigned. Every other field keeps shortcut_base's
    // defaults.
    shortcut_base<wchar_t> s;
    s.key = key;
    s.modifiers = modifiers;
    s.mouse_buttons = buttons;
    // The property is found by id with the shortcut type, and the composed value is stored into
    // it.
    group->find_property(id, true, property_type::shortcut)->set_shortcut(s);
}

// Simulated keys and buttons held for the test's life.
struct held_input
{
    // Keys are released on construction and on destruction, so keys held by an earlier test, or by
    // this one, never carry over.
    held_input() { platform::simulate::release_held(); }
    ~held_input() { platform::simulate::release_held(); }
    // A new hold replaces the held set rather than adding to it: hold({A}) followed by hold({B})
    // leaves only B held.
    void hold(std::initializer_list<int> keys)
    {
        platform::simulate::release_held();
        for (const int k : keys)
            platform::simulate::hold(k, true);
    }
};

// A container of `renderers` recording renderers in a rows x columns grid
// of a 200 x 200 bitmap, its support set (empty) and an empty user set.
struct dispatch_world
{
    // The user set is created before the container, and the driver context before the grid and the
    // first page. The support set is installed last. Broadcasts are cleared at the end, so
    // app->count sees only what the test itself triggers.
    explicit dispatch_world(int renderers, int rows = 2, int columns = 2)
        : app(std::make_shared<dispatch_application>()), controller(std::make_shared<fake_controller>()),
          window(std::make_shared<fixed_window>(200, 200))
    {
        app->user_set = db::preference_set_base<wchar_t>::create();
        items = controller->fill(renderers);
        container = std::make_shared<dispatch_container>(app, controller, log);
        container->set_self(container);
        container->set_host(window.get());
        container->on_init();
        // The bitmap matches the 200 x 200 window, so the context covers the same area the grid
        // divides.
        target = std::make_shared<platform::bitmap>(200, 200, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        context = driver->create_context(t);
        container->set_driver(driver, context);
        // With the defaults, renderers fill a 2 x 2 grid. The third argument is left at 0.
        container->set_grid(rows, columns, 0);
        container->show_page(0, 0);
        set = graphics::ocontainer_support_set::create(app, L"2D", 0);
        container->set_support_set(set);
        app->broadcasts.clear();
    }
    // on_destroy runs in the body, before any member is destroyed, so the container still has its
    // driver, set and log at that point.
    ~dispatch_world() { container->on_destroy(); }

    // Each tool is registered with 1 as the second argument. The tool is returned so the test can
    // set its knobs.
    std::shared_ptr<recording_tool> add_tool(const std::wstring& id)
    {
        auto tool = std::make_shared<recording_tool>(app, id, log);
        set->register_tool(tool, 1);
        return tool;
    }
    // Gives the ids of the selected renderers in fill order, or an empty list when none is
    // selected.
    std::vector<int> selected_ids() const
    {
        std::vector<int> out;
        for (const auto& r : items)
            if (r->is_selected())
                out.push_back(r->id);
        return out;
    }

    // log is declared first, so it is built before every member that holds a reference to it and
    // destroyed after all of them. input is declared last, so held keys are released first.
    event_log log;
    std::shared_ptr<dispatch_application> app;
    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<fixed_window> window;
    std::vector<std::shared_ptr<recording_renderer>> items;
    std::shared_ptr<dispatch_container> container;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
    std::shared_ptr<graphics::ocontainer_support_set> set;
    held_input input;
};

} // namespace vemi::viewer::testing
