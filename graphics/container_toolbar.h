#pragma once

#include "graphics/toolbar.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vemi::graphics {

class client_window;
class container_toolbar_item;

// The bar drawn along the top of the viewport inside a container, with its
// buttons laid out from the left and from the right end; presses go to the
// button under the cursor, which stays captured for the later events.  The
// buttons are not children in the item tree.  Type id 5.  GUI thread only.
class container_toolbar : public toolbar
{
public:
    // owner: the window that shows the toolbar; button hit tests flip y with
    // its client height.  Kept weakly.
    static std::shared_ptr<container_toolbar> create(const std::wstring& name,
                                                     const std::shared_ptr<client_window>& owner);
    container_toolbar(const std::wstring& name, const std::shared_ptr<client_window>& owner);
    ~container_toolbar() override;

    // 1 when a button is at p (image-box pixels, y down).
    virtual int hit_test(int value, const point2& p);
    virtual void on_hook39(int value);
    virtual void get_margins(int& left, int& top, int& right, int& bottom);
    virtual int get_value_1();
    virtual int get_height();
    virtual int get_value_2();
    virtual std::shared_ptr<client_window> get_owner();
    // packed: the bytes r, g, b, a in memory order; the bar is filled only
    // when a is non-zero.
    virtual void set_background_color(const std::uint32_t& packed);
    virtual void set_margins(int left, int top, int right, int bottom);
    virtual void set_value_1(int value);
    virtual void set_height(int height);
    virtual void set_value_2(int value);
    // 0 when a button with the same id is there already.
    virtual int add_item(const std::shared_ptr<container_toolbar_item>& button);
    virtual int remove_item_by_id(const std::wstring& id);
    virtual int remove_item(const std::shared_ptr<container_toolbar_item>& button);
    virtual void remove_all_items();
    virtual std::shared_ptr<container_toolbar_item> find_item(const std::wstring& id);
    virtual const std::vector<std::shared_ptr<container_toolbar_item>>& get_items();
    // The first button whose hit_test answers 1, or empty.
    virtual std::shared_ptr<container_toolbar_item> item_at(double x, double y);

    void prepare(const render_request& request, int recursive) override;
    // Lays the buttons out in the driver's viewport (y-up pixels) and draws
    // the bar, the buttons and the children.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;

    int accepts_press(const target_ptr& target, int view_index, int value) override;
    int press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl, int click) override;
    int release(const target_ptr& target, int view_index, int value) override;
    int on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                            int ctrl) override;
    int on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                             int ctrl) override;
    int on_set_cursor(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;

private:
    using mouse_event = int (responder::*)(const target_ptr&, int, double, double, int, int);
    int forward(mouse_event event, const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);

    std::weak_ptr<client_window> m_owner;
    std::array<unsigned char, 4> m_background{0, 0, 255, 0};
    int m_bar_height = 20;
    int m_value_1 = -1;
    int m_margin_left = 3;
    int m_margin_top = 3;
    int m_margin_right = 3;
    int m_margin_bottom = 3;
    int m_value_2 = 0;
    std::vector<std::shared_ptr<container_toolbar_item>> m_items;
    std::weak_ptr<container_toolbar_item> m_captured;
};

} // namespace vemi::graphics
