#pragma once

#include "graphics/responder.h"

namespace vemi::graphics {

class container_toolbar;

// A button of a container toolbar.  Its size is its scale x and y (pixels),
// set by the concrete button; its centre is its translation, set by the
// toolbar's layout in the viewport's y-up pixels.  Type id 6.
class container_toolbar_item : public responder
{
public:
    container_toolbar_item(const std::wstring& id, const std::wstring& name);
    ~container_toolbar_item() override;

    virtual std::wstring get_id();
    // The button's width in pixels for the layout.
    virtual int get_width() = 0;
    // 0 left group, 2 right group, any other value not laid out.
    virtual int get_alignment();
    virtual std::shared_ptr<container_toolbar> get_toolbar();
    // 1 when visible, enabled, on a toolbar whose owner exists, and (x, y)
    // (image-box pixels, y down) lies on the button, bounds inclusive.
    virtual int hit_test(double x, double y);

    int accepts_press(const target_ptr& target, int view_index, int value) override;
    int press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl, int click) override;
    int on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                             int ctrl) override;
    // Applies the application's "DEFAULT" cursor; 1 when there was one.
    int on_set_cursor(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;

    int alignment = 0;

private:
    friend class container_toolbar;
    std::wstring m_id;
    std::weak_ptr<container_toolbar> m_toolbar;
};

} // namespace vemi::graphics
