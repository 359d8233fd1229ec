#pragma once

#include "gui/wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class node;
namespace platform {
class bitmap;
}

// The strip at the top of a database area: the title of the area's source
// (its path under the root and the signed-in user) and a disconnect button
// with the node's icon.  The title is set on each event 2552 naming the
// area's node.  The host class implements the item operations on the
// dialog: item 0 the title, item 1 the button.  GUI thread only.
class odatabase_page_type_area_toolbar_wnd : public wnd
{
public:
    static constexpr int title_item = 0;
    static constexpr int button_item = 1;
    // The tooltip buffer of the button holds this many characters with the
    // terminating zero.
    static constexpr std::size_t tooltip_capacity = 80;

    using wnd::wnd;
    ~odatabase_page_type_area_toolbar_wnd() override;

    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual void show_item(int item, bool show) = 0;
    virtual void set_item_image(int item, const std::shared_ptr<platform::bitmap>& image) = 0;

    void on_init() override;
    void on_destroy() override;

    // The area's node (the parent as a database area), or empty.
    std::shared_ptr<node> get_area_node() const;
    // Rebuilds the title and the button's visibility.
    void update_title();
    // The button: the area's disconnect (no node of this program offers a
    // menu of its own).
    void on_button();
    // The button's tooltip: the node's disconnect text or "Disconnect",
    // cut to tooltip_capacity - 1 characters.
    std::wstring tooltip_text() const;

    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

private:
    bool m_listening = false;
};

// The title rule: `path` is the node names from the topmost node under the
// root down to the node, joined by "/"; `texts` the session's texts (index
// 0 the first).  The user is texts 6, 5 and 4 joined by single spaces, else
// text 2 when it holds no backslash; the title is "user @ path", or the path
// alone without a user.
std::wstring area_title(const std::wstring& path, const std::array<std::wstring, 7>* texts);
// The names from the topmost node below `root` down to `n`, joined by "/".
std::wstring area_path(const std::shared_ptr<node>& n, const std::shared_ptr<node>& root);
// Places of the button and the title in a toolbar `cx` wide: the button's
// x is cx - button width - 10, the title's width cx - button width - 25.
struct area_toolbar_layout
{
    int button_x = 0;
    int title_width = 0;
};
area_toolbar_layout layout_area_toolbar(int cx, int button_width);

// Its host over the dialog of template 2088.
std::shared_ptr<odatabase_page_type_area_toolbar_wnd> create_database_area_toolbar_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
