#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {
class opened_patient;
class opened_series;
class opened_study;
}

namespace vemi::graphics {

class container_controller_type;
class container_wnd;
class controller_load_context;
class renderer;

// Fills an image container with the series given to it: one renderer per
// image in display order, the load progress, the order, annotations and
// synchronization.  Made by a container_controller_type; the image
// containers implement the concrete controllers.  Event 2822 is the
// container-changed event (the container as first argument).  GUI thread
// only.
class container_controller
{
public:
    using series_ptr = std::shared_ptr<opened_series>;
    using series_list = std::list<series_ptr>;
    using renderer_list = std::list<std::shared_ptr<renderer>>;
    using container_list = std::list<std::shared_ptr<container_wnd>>;
    // Called with (controller, series, target); the target is held weakly.
    using series_callback = void (*)(container_controller&, const series_ptr&, const std::shared_ptr<object>&);
    // Called for each renderer that receives an opened image (controller,
    // renderer, target, the view argument of add_series: empty when the
    // image arrived after its series was added).
    using image_callback = void (*)(container_controller&, const std::shared_ptr<renderer>&,
                                    const std::shared_ptr<object>&, const void* view_argument);
    // Fills the display order of the series' renderers (controller, series,
    // in/out renderers, target).
    using order_callback = void (*)(container_controller&, const series_ptr&, renderer_list&,
                                    const std::shared_ptr<object>&);

    virtual ~container_controller() = default;

    virtual void get_type(std::shared_ptr<container_controller_type>& out) = 0;
    virtual void set_container(const std::shared_ptr<container_wnd>& container) = 0;
    virtual void get_container(std::shared_ptr<container_wnd>& out) = 0;
    virtual int get_user_value() = 0;
    virtual void* get_user_pointer() = 0;
    virtual void set_user_value(int value) = 0;
    virtual void set_user_pointer(void* value) = 0;
    // A new renderer of the controller's renderer type; empty when that type
    // is not registered.
    virtual void create_renderer(std::shared_ptr<renderer>& out) = 0;
    // One renderer per image in display order (renderers with a host are no
    // images of the list); null when none.
    virtual renderer_list* get_renderers() = 0;
    virtual int supports_series(const series_list& series) = 0;
    // Loads the series (refused when contained), building its renderers in
    // the order given by the image-order callback.
    virtual void add_series(const series_ptr& series, int value, const void* record, int option) = 0;
    virtual void remove_series(const series_ptr& series, int notify, container_list* affected) = 0;
    virtual void clear(int notify, int leave_sync, container_list* affected) = 0;
    virtual int contains_series(const series_ptr& series) = 0;
    // Appends the live series in order.
    virtual void get_series_list(series_list& out) = 0;
    // 1 when a series reports load state 5 or 8.
    virtual int has_series_in_state() = 0;
    // The mean loaded fraction; -1.0 without renderer.
    virtual double get_load_progress() = 0;
    virtual void on_image_loaded(const std::shared_ptr<renderer>& r) = 0;
    virtual int on_renderer_ready(const std::shared_ptr<renderer>& r, const void* record) = 0;
    virtual int preload_next() = 0;
    virtual void set_series_removed_callback(series_callback callback, const std::weak_ptr<object>& target) = 0;
    virtual void set_series_added_callback(series_callback callback, const std::weak_ptr<object>& target) = 0;
    virtual void set_image_added_callback(image_callback callback, const std::weak_ptr<object>& target) = 0;
    virtual void set_image_order_callback(order_callback callback, const std::weak_ptr<object>& target) = 0;
    virtual int contains_study(const std::shared_ptr<opened_study>& study) = 0;
    virtual int contains_patient(const std::shared_ptr<opened_patient>& patient) = 0;
    virtual int has_several_images() = 0;
    virtual void get_sort_orders(std::list<std::wstring>& keys, std::list<std::wstring>& titles) = 0;
    virtual void apply_order(const void* order) = 0;
    virtual int reorder_with_dialog(const void* record) = 0;
    virtual int has_annotations(int visible_only) = 0;
    virtual int delete_selected_annotations(int notify, int value) = 0;
    virtual int delete_annotations(int all, int notify, int value) = 0;
    // 1 allows the user to calibrate the images.
    virtual int supports_calibration() = 0;
    // 1 when the controller calibrated the images itself.
    virtual int calibrate(const std::shared_ptr<container_wnd>& container) = 0;
    virtual controller_load_context& get_load_context() = 0;
    virtual int refresh_load_state() = 0;
    // 1 when the container takes part in synchronization; is_reference 1
    // for its group's reference, mode the synchronization mode.  This base:
    // 0, not the reference, mode 4.
    virtual int get_synchronization_state(int& is_reference, int& mode)
    {
        is_reference = 0;
        mode = 4;
        return 0;
    }
    // What the toolbar widgets and printing ask of a controller (this base:
    // never busy, no re-ordering).
    // True while one of its series or images is loading.
    virtual bool is_busy() { return false; }
    // Whether the re-order dialog may be offered now.
    virtual bool can_reorder() { return false; }
    // Runs the re-order dialog for `container` when it can re-order.
    virtual void reorder(const std::shared_ptr<container_wnd>& /*container*/) {}
};

} // namespace vemi::graphics
