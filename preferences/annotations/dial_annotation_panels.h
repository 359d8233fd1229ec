#pragma once

#include "gui/mfc_dialog.h"
#include "platform/geometry.h"

#include "platform/control.h"

#include <memory>

namespace vemi {

class annotation_set_wnd_mfc;
class annotation_widget;
namespace platform {
class control;
class dc;
} // namespace platform

// One scroll axis of a panel: position, page and range (pixels).
struct panel_axis
{
    int position = 0;
    int page = 0;
    int range = 1500;
    int requested = 0;
    // A scroll code: 0/1 line -8/+8, 2/3 page, 5 to `track`, 998/999 n lines
    // back or on; others change nothing.  The position stays within 0 ..
    // range - page.  True when it moved.
    bool scroll(int code, int track_or_lines);
    // The range for a requested size and a client size (the larger of the
    // client less 2 and the request); the position returns to 0 when the
    // range changed.  True when it changed.
    bool request(int size, int client);
    // After a client size change: the page follows the client and the
    // position returns to 0.
    void resize(int client);
};

// What the layout panel and the content strip share: an unthemed child
// dialog painting everything itself through one buffer, the pressed widget
// while the mouse is captured, and an in-place edit box (id 2115) placed
// over the edited widget.  GUI thread.
class annotation_panel : public mfc_dialog
{
public:
    annotation_panel(int template_id, annotation_set_wnd_mfc& owner);
    ~annotation_panel() override;

    // Makes the panel inside `parent`, shown without activation.
    bool create_in(platform::dialog& parent);
    void repaint();
    // The width of a text in the panel's font, pixels.
    double measure(const std::wstring& text) const;
    void end_edit();
    bool editing() const { return m_edited != nullptr; }
    platform::control* edit_box() const { return m_edit.get(); }

    panel_axis horizontal;
    panel_axis vertical;

    // Requests the canvas size for both axes: a scroll bar shows along the
    // right or bottom edge for each axis the canvas overflows, and the
    // client the axes page through is what the bars leave free.
    void fit_canvas(int width, int height);
    // The bars' ranges, positions, places and visibility from the axes.
    void update_scroll_bars();
    // The bars (null before they are made).
    platform::control* vertical_bar() { return m_vbar.is_window() ? &m_vbar : nullptr; }
    platform::control* horizontal_bar() { return m_hbar.is_window() ? &m_hbar : nullptr; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    // Enter ends the in-place edit; Escape does nothing while one is open,
    // and otherwise is the editor's Cancel.
    void on_ok() override { end_edit(); }
    void on_cancel() override;
    virtual void paint(platform::dc& d) = 0;
    virtual void on_left_down(int x, int y) = 0;
    virtual void on_left_up(int x, int y) = 0;
    virtual void on_drag(int x, int y) = 0;
    virtual void on_drop() = 0;
    virtual void on_double_click(int x, int y) = 0;
    virtual void on_delete() = 0;
    virtual void on_edit_changed(const std::wstring& text) = 0;
    virtual void on_edit_ended(const std::shared_ptr<annotation_widget>& widget) = 0;
    virtual bool takes_wheel() const { return false; }
    // The edit box over `widget` (content coordinates), its whole text selected.
    void begin_edit(const std::shared_ptr<annotation_widget>& widget, int top);
    void place_editor();
    // Draws one widget (content coordinates, shifted by the scroll).
    void draw_widget(platform::dc& d, const annotation_widget& w, bool content_widget) const;
    void release();
    void scroll_axis(panel_axis& axis, int code, int n);

    annotation_set_wnd_mfc& m_owner;
    bool m_capturing = false;
    std::shared_ptr<annotation_widget> m_pressed;
    std::shared_ptr<annotation_widget> m_edited;
    int m_edit_top = 0;
    std::unique_ptr<platform::control> m_edit;

private:
    int bar_size() const;
    platform::control m_vbar;
    platform::control m_hbar;
    bool m_vbar_shown = false;
    bool m_hbar_shown = false;
};

// The eight containers of the entry shown on a black ground.
class dial_annotation_container final : public annotation_panel
{
public:
    static constexpr int template_id = 2057;
    explicit dial_annotation_container(annotation_set_wnd_mfc& owner) : annotation_panel(template_id, owner) {}

    // The item widget under a client point, then the "+" element.
    std::shared_ptr<annotation_widget> hit_test_item(int x, int y) const;
    int hit_test_region(int x, int y) const;

protected:
    void paint(platform::dc& d) override;
    void on_left_down(int x, int y) override;
    void on_left_up(int x, int y) override;
    void on_drag(int x, int y) override;
    void on_drop() override;
    void on_double_click(int x, int y) override;
    void on_delete() override;
    void on_edit_changed(const std::wstring& text) override;
    void on_edit_ended(const std::shared_ptr<annotation_widget>&) override {}
    bool takes_wheel() const override { return true; }

private:
    int m_pressed_region = -1;
};

// The content items of the selected annotation item on a white ground.
class dial_annotation_content final : public annotation_panel
{
public:
    static constexpr int template_id = 2058;
    explicit dial_annotation_content(annotation_set_wnd_mfc& owner) : annotation_panel(template_id, owner) {}

    std::shared_ptr<annotation_widget> hit_test(int x, int y) const;
    // Edits a free text in place; another kind opens the content menu in
    // replace mode at the widget's centre.
    void begin_content_edit(const std::shared_ptr<annotation_widget>& widget);

protected:
    void paint(platform::dc& d) override;
    void on_left_down(int x, int y) override;
    void on_left_up(int x, int y) override;
    void on_drag(int x, int y) override;
    void on_drop() override;
    void on_double_click(int x, int y) override;
    void on_delete() override;
    void on_edit_changed(const std::wstring& text) override;
    void on_edit_ended(const std::shared_ptr<annotation_widget>& widget) override;
};

// Fills and outlines a box with rounded corners (diameter min(10, w, h)),
// the outline a dash-dot pen 1 pixel wide.
void draw_rounded_box(platform::dc& d, platform::colorref fill, int x, int y, int width, int height,
                      platform::colorref outline);

} // namespace vemi
