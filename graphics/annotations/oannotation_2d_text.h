#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_type.h"

#include <array>
#include <memory>
#include <string>

namespace vemi::xml {
class dictionary;
class pdoc;
} // namespace vemi::xml

namespace vemi::graphics {

class driver;
class driver_text;
class render_info;
class oannotation_2d_text_wnd;

// "2D_TEXT": one line of text pinned to an image point.  The text is drawn
// in window pixels at the annotation font's size whatever the zoom, on a
// translucent black box whose top-left corner sits on the anchor.  One press
// of the tool places it; a double click opens the type's editor over the
// box.  No line elements, no segments, no measurement.
class oannotation_2d_text : public annotation
{
public:
    // The x of an anchor that was never placed.
    static constexpr double unplaced = 1000000.0;
    // Alpha of the black box behind the text.
    static constexpr int box_alpha = 180;

    oannotation_2d_text(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                        const std::wstring& name);
    ~oannotation_2d_text() override;

    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    int equals(const std::shared_ptr<item>& other) override;
    void prepare(const render_request& request, int recursive) override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // After the base record: the default flag (1: the writer's default text,
    // no string), the text when the flag is 0, the anchor.
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the base failed, a flag is neither 0 nor 1 (the default text is
    // then kept), the text is not valid UTF-8 or a field runs past the end.
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int accepts_press(const target_ptr& target, int view_index, int value) override;
    int on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                            int ctrl) override;
    int on_mouse_move(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                             int ctrl) override;
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // 0 inside the drawn box or when the pick box touches one of its edges,
    // else -1 (always -1 before the first drawing).  Cursor "MOVE" on a hit.
    int hit_test(const container_ptr& c, int cell, double x, double y, double w, double h, std::vector<int>* hits,
                 std::shared_ptr<cursor>* cursor) override;

    // "Points" (the anchor) and "Text" into `parent`; 1 on success.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r);

    // The text of "ANNOT2D_TEXT_EDIT" in the current language of the type's
    // application (empty without one).
    std::wstring default_text() const;
    const std::wstring& get_text() const { return m_text; }
    // 0, nothing changed, for an empty or unchanged text; else stores it.
    int set_text(const std::wstring& text);
    const point3& get_anchor() const { return m_anchor; }
    void set_anchor(const point3& p) { m_anchor = p; }
    int is_placed() const { return m_anchor.x != unplaced ? 1 : 0; }

    // Lays the box of a w x h pixel text out on the anchor's window point
    // (the viewport of `d`, the view and projection of `info`): the corners
    // top-left, top-right, bottom-right, bottom-left (y down) are stored, and
    // `world` receives the anchor's world point and the unprojected other
    // three.  0 without an image or when a point cannot be projected.
    int compute_box(driver& d, const render_info& info, double w, double h, std::array<point3, 4>& world);
    // 1 once a drawing laid the box out.
    int has_box() const { return m_box_valid; }
    const std::array<point3, 4>& get_box_corners() const { return m_box_corners; }

private:
    // The annotation font of `r` (number 1): face and size.
    static std::wstring annotation_font(const std::shared_ptr<renderer>& r, int& size);
    std::shared_ptr<driver_text> find_text_resource(const std::shared_ptr<driver>& d,
                                                    const std::shared_ptr<renderer>& r);

    std::wstring m_text;
    point3 m_anchor{unplaced, unplaced, 0};
    std::array<point3, 4> m_box_corners{};
    int m_box_valid = 0;
    point3 m_last_pointer{};
    std::array<point3, 5> m_saved{};
    int m_saved_box_valid = 0;
};

// The factory of the text annotations; it keeps the one editor window all
// its texts share.
class oannotation_2d_text_type : public annotation_type
{
public:
    // The artwork of the nine display scales 1.0 ... 3.0.
    static constexpr int first_icon_id = 1579;

    oannotation_2d_text_type(std::shared_ptr<application> app, const std::wstring& id, const std::wstring& title,
                             int category);
    ~oannotation_2d_text_type() override;

    std::shared_ptr<annotation> create_annotation(const std::wstring& support_set_name, const std::wstring& name,
                                                  int* status) override;
    std::shared_ptr<bitmap> get_icon(double scale, int which) override;
    // A placed text hands the tool back to plain selection.
    int keeps_tool_armed() const override { return 0; }

    // The editor window; with `create` any open one is closed and a new one
    // made.  Empty when none exists (or none could be made).
    std::shared_ptr<oannotation_2d_text_wnd> get_editor(int create);

    std::weak_ptr<annotation_type> self;

private:
    std::shared_ptr<oannotation_2d_text_wnd> m_editor;
};

// The registration's factory of "2D_TEXT".
std::shared_ptr<annotation_type> create_annotation_2d_text_type(std::shared_ptr<application> app,
                                                                const std::wstring& id, const std::wstring& title,
                                                                int category);

} // namespace vemi::graphics
