#pragma once

#include "core/object.h"
#include "graphics/client_window.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {
class opened_series;
class opened_study;
class wnd;
namespace db {
template <typename Char>
class annotation_set_base;
template <typename Char>
class color_lut_base;
template <typename Char>
class convolution_filter_base;
template <typename Char>
class opacity_table_base;
template <typename Char>
class window_level_base;
template <typename Char>
class annotation_set_base;
} // namespace db
}

namespace vemi::graphics {

class annotation_action;
class annotation_type;
class container_controller;
class container_propagate_item;
class container_scout_item;
class container_support_set;
class container_synchro_item;
class container_tool;
class driver;
class image;
class renderer;

// The image container window: shows the image boxes of one container and
// dispatches mouse and keyboard events to responders, passing itself as the
// target.  Declared here with only the operations the responders call; the
// image container fills it in.  GUI thread only.
class container_wnd : public base, public client_window
{
public:
    explicit container_wnd(std::shared_ptr<application> app);
    ~container_wnd() override;

    // The object the container belongs to (a view window); empty when none
    // or gone.
    virtual std::shared_ptr<object> get_owner() const { return nullptr; }

    // A responder took a press (view_index -1 for none; x, y pixels in the
    // image box, y down; click 0 press, 3 double click).
    virtual void on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click) = 0;
    // Forgets the captured responder and the active tool.
    virtual int release_tool(int view_index) = 0;

    // What the annotation clipboard asks of a container; the image
    // container answers them (the defaults: nothing selected, no set).
    // 1 when one of its renderers is selected.
    virtual int has_selected_renderer() { return 0; }
    // Appends the selected renderers in the container's order.
    virtual void collect_selected_renderers(std::list<std::shared_ptr<renderer>>& /*out*/) {}
    // Appends the renderers of its key images in the container's order.
    virtual void collect_key_image_renderers(std::list<std::shared_ptr<renderer>>& /*out*/) {}
    // The container's support set (may be empty).
    virtual void get_support_set(std::shared_ptr<container_support_set>& out) { out.reset(); }
    // The container's annotation flag.
    virtual int get_annotation_flag() { return 0; }
    virtual int get_position() { return 0; }
    // Shows the container at `position` again.
    virtual void set_position(int /*position*/) {}

    // The display settings and the current tool a view layout hands to every
    // container it shows; the image container stores them, gives them to
    // its renderers and redraws when `redraw` is set (the defaults: ignored).
    virtual void set_show_dicom_info(int /*show*/, int /*redraw*/) {}
    virtual void set_show_annotations(int /*show*/, int /*redraw*/) {}
    virtual void set_show_rulers(int /*show*/, int /*redraw*/) {}
    virtual void set_show_overlays(int /*show*/, int /*redraw*/) {}
    // Makes `tool` (may be empty) the tool of the left button; `notify` set:
    // the change is broadcast.
    virtual void set_current_tool(const std::shared_ptr<container_tool>& /*tool*/, int /*notify*/) {}
    // The annotation kind chosen with the current tool (empty: none), from
    // which the annotation tool makes new annotations.
    virtual void set_current_annotation_type(const std::shared_ptr<annotation_type>& /*type*/) {}

    // What the tools, the controllers and the per-view synchronization,
    // scout and propagation items ask of a container; the image container
    // answers them (the defaults: no controller, no items, one position, no
    // renderer, nothing stored).
    // The container's controller (empty when none).
    virtual void get_controller(std::shared_ptr<container_controller>& out) { out.reset(); }
    // The viewport of image box `view_index` in window pixels.
    virtual void get_view_viewport(int /*view_index*/, double& x, double& y, double& width, double& height)
    {
        x = y = width = height = 0;
    }
    // The per-view items the container belongs to (empty when none).
    virtual void get_synchro_item(std::shared_ptr<container_synchro_item>& out) { out.reset(); }
    virtual void get_propagate_item(std::shared_ptr<container_propagate_item>& out) { out.reset(); }
    virtual void get_scout_item(std::shared_ptr<container_scout_item>& out) { out.reset(); }
    // The number of positions (at least 1).
    virtual int get_position_count() { return 1; }
    // Shows the container from `position`; redraws with `redraw` set.
    virtual void set_position(int position, int /*redraw*/) { set_position(position); }
    // 1 when one of the controller's renderers has no host.
    virtual int has_visible_renderer() { return 0; }
    // The renderer shown in image box `view_index` (empty outside the grid).
    virtual void get_view_renderer(std::shared_ptr<renderer>& out, int /*view_index*/) { out.reset(); }
    // The renderer an action applies to (empty when none).
    virtual void get_action_target(std::shared_ptr<renderer>& out) { out.reset(); }
    // The drawing driver of image box `view_index`.
    virtual void get_view_driver(std::shared_ptr<driver>& out, int /*view_index*/) { out.reset(); }
    // The playback state; set_play_state stores it, refreshes with `refresh`
    // and announces the change with `notify`.
    virtual int get_play_state() { return 0; }
    virtual void set_play_state(int /*state*/, int /*refresh*/, int /*notify*/) {}
    // Keeps the reference-line settings for the renderers: enabled, the
    // reference image's study and series, its geometry matrix (16 doubles,
    // column-major) and size in millimetres (2 doubles, or null).  1 when
    // they changed.
    virtual int set_scout_line(int /*enabled*/, const std::weak_ptr<opened_study>& /*study*/,
                               const std::weak_ptr<opened_series>& /*series*/, const double* /*matrix*/,
                               const double* /*size*/)
    {
        return 0;
    }
    // The out-of-range marker of synchronization: on, and its colour (four
    // bytes in memory order); notify announces the change.
    virtual void set_sync_marker(int /*on*/, const unsigned char* /*colour*/, int /*notify*/) {}
    // 1 when the marker is on; `colour` (when given) receives the colour.
    virtual int get_sync_marker(unsigned char* /*colour*/) { return 0; }
    // Refreshes the synchronization display; notify announces it.
    virtual void sync_changed(int /*notify*/) {}

    // What the annotations and annotation actions ask of a container (the
    // defaults: no current action or tool, hooks and redraws ignored).
    // The current annotation action (kept weakly; empty: none).
    virtual void set_current_annotation_action(const std::shared_ptr<annotation_action>& /*action*/) {}
    virtual void get_current_annotation_action(std::shared_ptr<annotation_action>& out) { out.reset(); }
    virtual void on_annotation_action_start(int /*view_index*/) {}
    virtual void on_annotation_action_end(int /*view_index*/) {}
    // Redraws image box `view_index`.
    virtual void redraw_cell(int /*view_index*/) {}
    // The tool of the left button (empty when none).
    virtual void get_current_tool(std::shared_ptr<container_tool>& out) { out.reset(); }

    // What the EDIT commands ask of a container, over the images of its
    // current series; the image container answers them (the defaults: no
    // image qualifies, nothing is done).  Each query is 1 when at least one
    // image qualifies.
    virtual int has_visible_selected_images() { return 0; }
    virtual int has_hidden_images() { return 0; }
    virtual int has_visible_images() { return 0; }
    virtual int has_key_images() { return 0; }
    // Each change notifies the application and redraws the boxes.
    // Unselects every visible selected image but `keep` (may be empty).
    virtual void unselect_images(const std::shared_ptr<renderer>& /*keep*/) {}
    virtual void invert_selection() {}
    // The visible selected images become hidden and unselected.
    virtual void hide_selected_images() {}
    // The visible images that are not selected become hidden.
    virtual void show_only_selected_images() {}
    virtual void show_hidden_images() {}
    // Hidden key images become visible, other visible images hidden.
    virtual void show_only_key_images() {}

    // What the IMAGE menu, the toolbar widgets and the print options ask of
    // a container; the image container answers them (the defaults: no
    // window, a 1 x 1 matrix, nothing to act on or shown, nothing done).
    // The logic window holding the container's dialog (empty when none).
    virtual std::shared_ptr<wnd> get_window() const { return nullptr; }
    // What the IMAGE menu and the preset widgets ask of a container; the
    // image container answers them (the defaults: nothing to act on, nothing
    // done).
    using window_level_ptr = std::shared_ptr<db::window_level_base<wchar_t>>;
    using color_lut_ptr = std::shared_ptr<db::color_lut_base<wchar_t>>;
    using opacity_table_ptr = std::shared_ptr<db::opacity_table_base<wchar_t>>;
    using convolution_filter_ptr = std::shared_ptr<db::convolution_filter_base<wchar_t>>;
    // The image box matrix; setting it lays the boxes out again and, with
    // notify, broadcasts 2822.
    virtual void get_matrix(int& rows, int& columns)
    {
        rows = 1;
        columns = 1;
    }
    virtual void set_matrix(int /*rows*/, int /*columns*/, int /*notify*/) {}
    // The renderer of image box `index` (0 to rows x columns - 1); empty
    // outside that range or for an empty box.
    virtual void get_box_renderer(std::shared_ptr<renderer>& out, int index) { get_view_renderer(out, index); }
    // The display switches: the DICOM information (with the annotation set
    // that lays it out), the annotations layer and the rulers.  1 when shown;
    // `set` (when given) receives the annotation set in use (empty when none).
    virtual int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set)
    {
        if (set)
            set->reset();
        return 0;
    }
    virtual void set_dicom_annotations_shown(int /*shown*/, const std::shared_ptr<db::annotation_set_base<wchar_t>>&,
                                             int /*redraw*/, int /*notify*/)
    {
    }
    virtual int get_graphics_shown() { return 0; }
    virtual void set_graphics_shown(int /*shown*/, int /*redraw*/, int /*notify*/) {}
    virtual int get_rulers_shown() { return 0; }
    virtual void set_rulers_shown(int /*shown*/, int /*redraw*/, int /*notify*/) {}
    // The renderer of the image box the commands act on (a selected box
    // first, else a box showing an image), or empty; has_current_image_box
    // is 1 when there is one.
    virtual std::shared_ptr<renderer> get_current_image_box() { return nullptr; }
    virtual int has_current_image_box() { return get_current_image_box() ? 1 : 0; }
    // Interpolation filter: 0 nearest, 1 linear.
    virtual int get_filter_mode() { return 0; }
    virtual void set_filter_mode(int /*mode*/, int /*redraw*/, int /*notify*/) {}
    // The DICOM overlays.
    virtual int get_overlays_shown() { return 0; }
    virtual void set_overlays_shown(int /*shown*/, int /*redraw*/, int /*notify*/) {}
    virtual int can_calibrate() { return 0; }
    virtual void calibrate() {}
    // Opens the manual window-level dialog (the selected images' common
    // window, or centre 50 and width 200).
    virtual void open_manual_window_level() {}
    // 1 when a preset of `kind` ("WL", "CL", "OT", "CF") has images to act
    // on (`scope` 1: as propagation allows; 0: the visible selected images).
    virtual int supports_property(int /*scope*/, const std::wstring& /*kind*/) { return 0; }
    // The preset all selected images of that kind carry (empty when none or
    // when they differ); `mixed` 1 when some image carries one and the
    // answer is empty.
    virtual void get_common_window_level(window_level_ptr& out, int& mixed)
    {
        out.reset();
        mixed = 0;
    }
    virtual void get_common_color_lut(color_lut_ptr& out, int& mixed)
    {
        out.reset();
        mixed = 0;
    }
    virtual void get_common_opacity_table(opacity_table_ptr& out, int& mixed)
    {
        out.reset();
        mixed = 0;
    }
    virtual void get_common_convolution_filter(convolution_filter_ptr& out, int& mixed)
    {
        out.reset();
        mixed = 0;
    }
    // The selected images of the kind take the preset; empty removes it
    // (window levels: back to the initial window).  The flags: notify,
    // redraw, propagate.
    virtual void apply_window_level(const window_level_ptr& /*preset*/, int /*notify*/, int /*redraw*/,
                                    int /*propagate*/)
    {
    }
    virtual void apply_color_lut(const color_lut_ptr& /*preset*/, int /*notify*/, int /*redraw*/, int /*propagate*/) {}
    virtual void apply_opacity_table(const opacity_table_ptr& /*preset*/, int /*notify*/, int /*redraw*/,
                                     int /*propagate*/)
    {
    }
    virtual void apply_convolution_filter(const convolution_filter_ptr& /*preset*/, int /*notify*/, int /*redraw*/,
                                          int /*propagate*/)
    {
    }
    // 1 and the window when every selected image of "WL" shows the same.
    virtual int get_window_values(double& /*center*/, double& /*width*/) { return 0; }

    // What the viewer page's menus ask of a container; the image container
    // answers them (the defaults: nothing shown, no image, no selection, no
    // cine, no message box).
    // The annotation kind that goes with the current tool (empty when none).
    virtual void get_current_annotation_type(std::shared_ptr<annotation_type>& out) { out.reset(); }
    // The image of the current image box (empty when none).
    virtual void get_current_image(std::shared_ptr<image>& out) { out.reset(); }
    // Appends the selected images in the container's order.
    virtual void get_selected_images(std::list<std::shared_ptr<image>>& /*out*/) {}
    // The index of the image box that shows `img`, -1 when none does.
    virtual int get_image_box_index(const std::shared_ptr<image>& /*img*/) { return -1; }
    // Cine: 1 when the series has cine; can_play also needs more than one
    // position.  Mode 0 normal, 1 reverse, 2 swing; speed in images per
    // second.  Every change is announced with `notify`.
    virtual int has_cine() { return 0; }
    virtual int can_play() { return 0; }
    virtual int is_playing() const { return 0; }
    virtual void play(int /*notify*/) {}
    virtual void stop(int /*notify*/) {}
    virtual int get_play_mode() { return 0; }
    virtual void set_play_mode(int /*mode*/, int /*notify*/) {}
    virtual int get_play_speed() { return 0; }
    virtual void set_play_speed(int /*speed*/, int /*notify*/) {}
    // Asks the user with the container's message box (the window layer's
    // show_message over the container's window): texts as shown, an empty
    // third button shows two; `default_button` as show_message takes it.
    // The answer is the button chosen (1 the first), 0 when nothing could
    // be asked.
    virtual int show_message_box(const std::wstring& /*text*/, int /*default_button*/, const std::wstring& /*first*/,
                                 const std::wstring& /*second*/, const std::wstring& /*third*/)
    {
        return 0;
    }

    // Makes the container the current one of its view and shows it again
    // (a hanging protocol was applied; the default does nothing).
    virtual void refresh() {}

    // The view holding the container was hidden (1) or shown again (0): a
    // hidden container draws nothing and is drawn again when shown.
    virtual void set_window_hidden(int /*hidden*/) {}
    virtual int is_window_hidden() { return 0; }
};

} // namespace vemi::graphics
