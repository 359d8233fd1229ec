#pragma once

// A small tree on a dialog for the tree box's tests: items with names,
// optional own row heights and selectability, and callbacks that record
// what the tree box asks of its owner.

#include "gui_test_env.h"

#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_list.h"
#include "gui/controls/gui_tree_item.h"
#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::tree_testing {

class named_item : public gui_tree_item
{
public:
    named_item(gui_tree_item* parent, std::wstring item_name, int own_height = -1, int selectable = 1)
        : gui_tree_item(parent, nullptr), name(std::move(item_name)), height(own_height), selectable(selectable)
    {
    }
    int row_height() override { return height; }
    int is_selectable() override { return selectable; }

    std::wstring name;
    int height;
    int selectable;
};

using recording_dialog = gui_testing::command_log_dialog;

// What the callbacks saw.
struct owner_log
{
    struct drag_call
    {
        int x, y, drop, inside, row;
        std::size_t dragged;
    };
    std::vector<drag_call> drag_calls;
    std::vector<std::string> events; // "started", "ended", "drop", "edit_done"
    std::vector<std::pair<int, std::wstring>> edits;
    int edit_answer = 1;
    int drag_answer = 1;
    int expand_answer = 1;
    int allow_edit = 1;
};

inline owner_log* g_log = nullptr;

inline void text_of(gui_tree_box*, gui_tree_item* item, std::wstring& text)
{
    if (auto* n = dynamic_cast<named_item*>(item))
        text = n->name;
}
inline int record_drag(gui_tree_box*, int x, int y, int drop, gui_tree_box::item_list& dragged, int inside, int row)
{
    g_log->drag_calls.push_back({x, y, drop, inside, row, dragged.size()});
    if (drop)
        g_log->events.push_back("drop");
    return g_log->drag_answer;
}
inline void record_started(gui_tree_box*) { g_log->events.push_back("started"); }
inline void record_ended(gui_tree_box*) { g_log->events.push_back("ended"); }
inline int record_edit(gui_tree_box*, int row, const std::wstring& text)
{
    g_log->events.push_back("edit_done");
    g_log->edits.emplace_back(row, text);
    return g_log->edit_answer;
}
inline int allow_edit(gui_tree_box*, int) { return g_log->allow_edit; }
inline int answer_expand(gui_tree_box*, gui_tree_item*) { return g_log->expand_answer; }

constexpr int tree_id = 500;
constexpr int other_id = 501;

inline platform::dialog_template tree_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 300;
    t.cy = 250;
    t.controls.push_back({L"", tree_id, L"ListBox", platform::ws::child | platform::ws::visible, 5, 5, 150, 150});
    t.controls.push_back({L"", other_id, L"Edit", platform::ws::child | platform::ws::visible | platform::ws::tab_stop,
                          200, 5, 60, 14});
    return t;
}

// The tree
//   A          (row 0 when nothing is expanded)
//     A1
//       A1a    (leaf)
//     A2       (leaf)
//   B
//     B1       (leaf)
//   C          (leaf)
// on a dialog, the tree box placed at (10, 10) with the given pixel size.
struct tree_on_dialog
{
    owner_log log;
    recording_dialog dialog;
    gui_tree_box tree;
    std::list<gui_tree_item*> roots;
    named_item *a, *a1, *a1a, *a2, *b, *b1, *c;

    explicit tree_on_dialog(int width = 200, int height = 300, int multiple = 0)
    {
        g_log = &log;
        a = new named_item(nullptr, L"A");
        a1 = new named_item(a, L"A1");
        a1a = new named_item(a1, L"A1a");
        a1a->leaf = 1;
        a2 = new named_item(a, L"A2");
        a2->leaf = 1;
        b = new named_item(nullptr, L"B");
        b1 = new named_item(b, L"B1");
        b1->leaf = 1;
        c = new named_item(nullptr, L"C");
        c->leaf = 1;
        roots = {a, b, c};
        dialog.create_indirect(tree_template(), {});
        tree.multiple_selection = multiple;
        tree.subclass(dialog.item(tree_id));
        tree.set_position(10, 10, width, height, platform::swp_no_zorder);
        tree.get_text = &text_of;
        tree.root_items = &roots;
        tree.refresh();
    }
    ~tree_on_dialog()
    {
        dialog.destroy();
        for (gui_tree_item* r : roots)
            delete r;
        g_log = nullptr;
    }

    gui_tree_box_list& body() { return *tree.body; }
    // The names of the body's rows, in order.
    std::vector<std::wstring> rows()
    {
        std::vector<std::wstring> out;
        for (int r = 0; r < body().row_count(); ++r) {
            auto* n = dynamic_cast<named_item*>(body().item_of(r));
            out.push_back(n ? n->name : L"-");
        }
        return out;
    }
    int row_of(gui_tree_item* item)
    {
        for (int r = 0; r < body().row_count(); ++r)
            if (body().item_of(r) == item)
                return r;
        return -1;
    }
    std::vector<int> selection()
    {
        const std::list<int> s = body().selected_rows();
        return {s.begin(), s.end()};
    }
    // A mouse message delivered straight to the body, as the window layer
    // delivers one (client coordinates).
    void mouse(std::uint32_t number, int x, int y, std::uint32_t flags = 0)
    {
        platform::message m = platform::make_message(body().handle(), number, flags, platform::make_lparam(x, y));
        m.position = {x, y};
        m.key_flags = flags;
        body().on_message(m);
    }
    // Middle of a row, at x.
    int mid_y(int row)
    {
        const platform::rect r = body().row_rect(row);
        return (r.top + r.bottom) / 2;
    }
};

} // namespace vemi::tree_testing
