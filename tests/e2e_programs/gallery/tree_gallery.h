#pragma once

// The tree box of the controls gallery: a small source tree in the dark
// theme's colours, whose owner moves dropped items with set_parent and
// reports each expand, collapse and drop on standard output.  The sample
// tree and its owner's callbacks are shared with the offscreen gallery
// test; tree_gallery puts them into the gallery program.

#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_list.h"
#include "gui/controls/gui_tree_item.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"

#include <cstdio>
#include <list>
#include <memory>
#include <string>

namespace vemi {
class gui_dialog;
}

namespace vemi::tree_gallery {

class source_item : public gui_tree_item
{
public:
    source_item(gui_tree_item* parent, std::wstring item_name, bool is_leaf = false)
        : gui_tree_item(parent, nullptr), name(std::move(item_name))
    {
        leaf = is_leaf ? 1 : 0;
    }
    std::wstring name;
};

inline std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

inline std::wstring name_of(gui_tree_item* item)
{
    auto* s = dynamic_cast<source_item*>(item);
    return s ? s->name : L"";
}

// The owner's side of the gallery's tree.
struct sample_tree
{
    std::list<gui_tree_item*> roots;
    gui_tree_item* network = nullptr;

    sample_tree()
    {
        auto* local = new source_item(nullptr, L"Local database");
        new source_item(local, L"Today", true);
        new source_item(local, L"Last 7 days", true);
        local->expand();
        network = new source_item(nullptr, L"Network");
        new source_item(network, L"Hospital PACS", true);
        new source_item(network, L"Research archive", true);
        auto* media = new source_item(nullptr, L"Media");
        new source_item(media, L"DICOMDIR on disc", true);
        auto* folders = new source_item(nullptr, L"Folders");
        new source_item(folders, L"Exports", false);
        roots = {local, network, media, folders};
    }
    ~sample_tree()
    {
        for (gui_tree_item* r : roots)
            delete r;
    }
    sample_tree(const sample_tree&) = delete;
    sample_tree& operator=(const sample_tree&) = delete;
};

inline sample_tree* g_tree = nullptr;

inline void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

inline void text(gui_tree_box*, gui_tree_item* item, std::wstring& out) { out = name_of(item); }

inline int expanding(gui_tree_box*, gui_tree_item* item)
{
    say("expand " + narrow(name_of(item)));
    return 1;
}

inline int collapsing(gui_tree_box*, gui_tree_item* item)
{
    say("collapse " + narrow(name_of(item)));
    return 1;
}

// Drops move the dragged items under the target (a folder) or to the end
// of the roots (the end row).
inline int drop(gui_tree_box* box, int, int, int dropping, gui_tree_box::item_list& dragged, int inside, int row)
{
    if (!dropping || !inside || !g_tree)
        return 1;
    gui_tree_item* target = row >= 0 ? box->body->item_of(row) : nullptr;
    for (gui_tree_item* item : dragged) {
        if (target) {
            item->set_parent(target, -1);
            target->expand();
        } else if (item->parent) {
            item->set_parent(nullptr, -1);
            g_tree->roots.push_back(item);
        }
        say("drop " + narrow(name_of(item)) + " on " + (target ? narrow(name_of(target)) : std::string("end")));
    }
    // A root that found a parent leaves the root list.
    g_tree->roots.remove_if([](gui_tree_item* r) { return r->parent != nullptr; });
    box->refresh();
    return 1;
}

// Colours and bitmaps as an owner copies them from its dialog part's
// data grid part; rows of 24 pixels, expanders by the callbacks above.
inline void style_from_theme(gui_tree_box& tree, gui_theme_dialog& part)
{
    gui_theme_datagrid* grid = part.get_datagrid();
    if (!grid)
        return;
    tree.even_row_color = grid->colors[0];
    tree.odd_row_color = grid->colors[1];
    tree.text_color = grid->colors[6];
    tree.selected_text_color = grid->colors[5];
    tree.border_color = grid->colors[16];
    tree.header_text_color = grid->colors[6];
    tree.expander_color = grid->colors[16];
    tree.selected_expander_color = grid->colors[5];
    int w = 0, h = 0;
    if (std::unique_ptr<platform::bitmap> selection = grid->build_selection_bitmap(&w, &h))
        tree.set_selection_bitmap(std::move(selection), w, h);
    int hw = 0, hh = 0;
    tree.header_bitmap = grid->build_header_bitmap(&hw, &hh);
    tree.header_bitmap_width = hw;
    tree.header_bitmap_height = hh;
}

// Attaches the tree box to a list box of a themed dialog and fills it.
inline bool attach(gui_tree_box& tree, platform::window_handle list_box, sample_tree& samples, gui_theme_dialog* part)
{
    g_tree = &samples;
    if (!tree.subclass(list_box))
        return false;
    if (part)
        style_from_theme(tree, *part);
    tree.title = L"Sources";
    tree.header_height = 24;
    tree.header->send_message(platform::lb::set_item_height, 0, 24);
    tree.layout();
    tree.set_row_height(24);
    tree.get_text = &text;
    tree.before_expand = &expanding;
    tree.before_collapse = &collapsing;
    tree.drag_enabled = 1;
    tree.drag_over = &drop;
    tree.body->keep_selection = 1;
    tree.root_items = &samples.roots;
    tree.refresh();
    return true;
}

} // namespace vemi::tree_gallery

namespace vemi::gallery_program {

// The tree's place in the gallery's client area (pixels), right of the
// grid, and the geometry its Xvfb test relies on: a 1-pixel border, a
// header and rows of 24 pixels, an expander column of 18.
constexpr int tree_left = 640;
constexpr int tree_top = 10;
constexpr int tree_width = 220;
constexpr int tree_height = 300;
constexpr int tree_control_id = 601;

// Subclasses the dialog's list box `tree_control_id` with a themed tree
// box holding the sample tree; both live as long as this object.
class tree_gallery
{
public:
    tree_gallery(gui_dialog& dialog, gui_theme_dialog& part);
    ~tree_gallery();
    tree_gallery(const tree_gallery&) = delete;
    tree_gallery& operator=(const tree_gallery&) = delete;

private:
    vemi::tree_gallery::sample_tree m_samples; // outlives the tree box
    gui_tree_box m_tree;
};

} // namespace vemi::gallery_program
