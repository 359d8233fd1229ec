#pragma once

#include "gui/wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class annotation_widget;
class menu;
class menu_item;
namespace db {
template <typename Char>
class preference_item_base;
template <typename Char>
class annotation_set_base;
template <typename Char>
class oannotation_modality_base_1_0_0_0;
template <typename Char>
class annotation_item_base;
template <typename Char>
class annotation_content_item_base;
} // namespace db

// A rectangle of the container area, canvas pixels.
struct annotation_rect
{
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

// The modal editor of one annotation set item (kind "AS"): name, comment
// (the item's description) and active flag, its modality entries, the
// annotation items of the eight containers of the entry shown and the
// content items of the selected annotation item.  Every change of entries,
// containers, items and contents goes into the item at once; the name,
// comment and active flag on OK (and before Cancel compares the item with
// its state at opening).  The dialog side implements the control and area
// operations; this class places every element (canvas and content-row
// pixels) and changes the model.  GUI thread.
class annotation_set_wnd : public wnd
{
public:
    using item_type = db::annotation_set_base<wchar_t>;
    using modality = db::oannotation_modality_base_1_0_0_0<wchar_t>;
    using annotation_item = db::annotation_item_base<wchar_t>;
    using content_item = db::annotation_content_item_base<wchar_t>;
    using item_list = std::vector<std::shared_ptr<db::preference_item_base<wchar_t>>>;
    using widget_pointer = std::shared_ptr<annotation_widget>;

    // Control ids of the control operations.
    enum control
    {
        name_label = 1,
        comment_label = 2,
        name_edit = 3,
        comment_edit = 4,
        same_as_default_check = 5,
        orientation_check = 6,
        active_check = 7,
        modality_label = 9,
        content_label = 10,
        ok_button = 11,
        cancel_button = 12,
    };
    // Commands of the content menu.
    enum content_command
    {
        dicom_tag_command = 1234,
        first_dynamic_command = 1400,
        mammo_marker_command = 1408,
        patient_title = 1800,
        study_title = 1900,
        series_title = 2000,
    };
    enum content_menu_mode
    {
        add_mode = 0,
        replace_mode = 1,
    };
    // The modality choices after "Default".
    static const std::vector<std::wstring>& modality_codes();

    // Off-screen places: hidden elements and the dragged widget.
    static constexpr double hidden_x = -100000;
    static constexpr double dragged_xy = 100000;

    // `existing` (may be null: no name checks) must outlive the window.
    annotation_set_wnd(std::shared_ptr<application> app, const std::shared_ptr<item_type>& item,
                       const item_list* existing);
    ~annotation_set_wnd() override;

    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    // ---- what the dialog side implements ----
    virtual void set_check(int id, int value) = 0;
    virtual void set_control_text(int id, const std::wstring& text) = 0;
    virtual void enable_control(int id, bool enabled) = 0;
    virtual int get_check(int id) = 0;
    virtual void get_control_text(int id, std::wstring& out) = 0;
    virtual void add_modality_choice(const std::wstring& text) = 0;
    virtual void show_same_as_default(bool show) = 0;
    virtual void focus_name() = 0;
    void set_layout_editable(bool editable);
    bool is_layout_editable() const { return layout_editable; }
    // A new widget in the container area (no item: a "+" element or an
    // orientation label) or in the content row; null when it cannot be made.
    virtual widget_pointer create_item_widget(const std::shared_ptr<annotation_item>& item) = 0;
    virtual widget_pointer create_content_widget(const std::shared_ptr<content_item>& content) = 0;
    virtual void drag_item(const widget_pointer& widget, double x, double y);
    virtual void drop_item();
    virtual void drag_content(const widget_pointer& widget, double x, double y);
    virtual void drop_content();
    virtual void auto_scroll(double /*x*/, double /*y*/) {}
    virtual void end_inplace_edit() = 0;
    virtual void begin_inplace_edit(const widget_pointer& widget) = 0;
    void select_item_widget(const widget_pointer& widget);
    void select_content_widget(const widget_pointer& widget);
    virtual void enable_content_area(bool enabled) = 0;
    virtual void layout_content();
    virtual void set_content_width(double width) = 0;
    virtual void layout_containers();
    virtual void set_container_extent(double width, double height) = 0;
    // The canvas size; 10 x 10 without a container area.
    virtual void get_container_size(double& width, double& height) = 0;

    // ---- user actions ----
    void on_ok();
    void on_cancel();
    void on_modality_chosen(bool is_default_choice, const std::wstring& name);
    void on_same_as_default_clicked();
    void on_orientation_clicked();
    void add_annotation_item(int position);
    void remove_annotation_item(const std::shared_ptr<annotation_item>& item);
    void insert_text_content_at(double x);
    bool remove_content(const std::shared_ptr<content_item>& content);
    void add_dicom_tag_content(int mode);
    void add_dynamic_text_content(int code, int mode);
    void add_database_content(int code, int mode);
    bool replace_selected_content(const std::shared_ptr<content_item>& content);

    // ---- the content menu ----
    std::shared_ptr<menu> build_content_menu(int mode);
    std::shared_ptr<menu_item> add_content_menu_item(const std::shared_ptr<menu>& parent, const std::wstring& text,
                                                     int command, const std::shared_ptr<menu>& sub_menu);
    // The handler of every entry; its user object is the editor (held
    // weakly by the entry).
    static void on_content_menu_command(const std::shared_ptr<menu_item>& entry,
                                        const std::shared_ptr<void>& user_object);
    void run_content_command(int command);

    // ---- the model and the elements ----
    void show_modality(const std::shared_ptr<modality>& entry);
    void rebuild_item_widgets();
    widget_pointer find_item_widget(const std::shared_ptr<annotation_item>& item);
    widget_pointer find_content_widget(const std::shared_ptr<content_item>& content);
    void fill_content_widgets();
    std::shared_ptr<item_type> edited() const { return edited_item.lock(); }
    std::shared_ptr<modality> current() const { return current_modality.lock(); }
    // The position of a "+" element, -1 for another widget.
    int position_of_plus(const annotation_widget* widget) const;
    // The orientation labels are shown for the current entry.
    bool orientation_shown() const;
    // The annotation item widgets of the current entry in container order.
    std::vector<widget_pointer> widgets_of_position(int position);

    std::array<widget_pointer, 8> plus_buttons;
    std::weak_ptr<item_type> edited_item;
    std::shared_ptr<item_type> snapshot;
    const item_list* existing_items;
    std::weak_ptr<modality> current_modality;
    std::vector<widget_pointer> item_widgets;
    std::array<widget_pointer, 8> orientation_labels;
    std::weak_ptr<annotation_widget> selected_item_widget;
    std::weak_ptr<annotation_widget> selected_content_widget;
    std::vector<widget_pointer> content_widgets;
    std::vector<widget_pointer> discarded_widgets;
    bool layout_editable = false;
    std::int32_t menu_mode = 0;

    // Geometry (pixels), fixed.
    static constexpr double spacing = 3.0;
    static constexpr double inner_margin = 10.0; // on each side of a container
    static constexpr double min_container_width = 50.0;
    static constexpr double corner_gap = 50.0;   // both directions
    static constexpr double canvas_margin = 10.0; // on each side of the canvas

    std::array<annotation_rect, 8> container_rects{};
    widget_pointer drag_copy;
    widget_pointer drag_source;
    double drag_offset[2] = {0, 0};
    std::int32_t hover_position = -1;
    std::shared_ptr<annotation_item> item_anchor;
    std::shared_ptr<content_item> content_anchor;

protected:
    std::wstring text(const char* key) const;

private:
    void make_fixed_widgets();
    // Starts a drag of `widget`: `copy` (none: no drag) follows the pointer
    // from the widget's place with the selected look.
    void begin_drag(const widget_pointer& widget, const widget_pointer& copy, const std::wstring& label, double x,
                    double y);
    void write_properties(item_type& item);
    // Appends a widget for `content` to the content row.
    widget_pointer add_content_widget(const std::shared_ptr<content_item>& content);
    // Adds a new content item in add mode, or changes or replaces the
    // selected one in replace mode; `same_kind` updates a content item of
    // the new one's kind in place.
    template <typename Make, typename Update>
    void apply_content(int mode, std::int32_t kind, Make make, Update same_kind);
};

// The pure geometry of layout_containers.  The size of one container from
// its elements, added top-down (widest element; heights with the spacing
// between them; the inner margins around).
struct container_extent
{
    double width = 0;  // widest element
    double height = 0; // elements and the spacings between them
    void add(double w, double h);
    double container_width() const;
    double container_height() const;
};

// The eight container rectangles on a canvas of (U, V) from the container
// sizes.
std::array<annotation_rect, 8> place_containers(const std::array<double, 8>& widths,
                                                const std::array<double, 8>& heights, double canvas_width,
                                                double canvas_height);
// The canvas extent the containers ask for.
void canvas_extent(const std::array<double, 8>& widths, const std::array<double, 8>& heights, double& width,
                   double& height);

} // namespace vemi
