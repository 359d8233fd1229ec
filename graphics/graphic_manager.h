#pragma once

#include "core/object.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class base_wnd;
class dicom_file;
class dicom_stream_file;
class opened_image;

namespace graphics {
class annotation;
class container_controller_type;
class container_support_set;
class container_wnd;
class driver;
class image;
class item;
class mpeg_decoder;
class omovie_toolbar;
class renderer;
class renderer_type;
class view_layout;
class view_type;
} // namespace graphics

class base_wnd;

// A deferred redraw of a container window: the position to show (-1: the
// container's current one), a flag, and the container, held weakly.
class container_redraw_info
{
public:
    // The container, or empty when it has gone.
    std::shared_ptr<graphics::container_wnd> get_container() const { return container.lock(); }

    int position = -1;
    int flag = 0;
    std::weak_ptr<graphics::container_wnd> container;
};

// The graphics hub of the application: the registries of drawing drivers,
// container support sets, view types, container controller types and
// renderer types (each keyed by the registered object's name, compared
// exactly, walked in registration order), the annotation clipboard, the
// pending container redraws, the stream decoder pool and the synchronization
// orientation tolerance.  Made once by the application's initialisation
// (create_graphic_manager) and handed out by application::get_graphic_manager.
//
// Registering (add 1) answers 0 and changes nothing when that name is
// registered already, else appends and answers 1; unregistering (add 0)
// removes the entry holding that very object (nothing when absent) and
// answers 1.  Support sets broadcast 2750 after an append and 2751 on every
// removal (also of a set never registered), view types 2610 after an append
// and 2611 only after a real removal, each with the object as first argument
// and 0.
//
// Threads: the GUI thread, except queue_stream_decode and
// create_video_decoder, which any thread may call.
class graphic_manager : public base
{
public:
    using driver_list = std::list<std::shared_ptr<graphics::driver>>;
    using support_set_list = std::list<std::shared_ptr<graphics::container_support_set>>;
    using item_list = std::list<std::shared_ptr<graphics::item>>;
    using annotation_list = std::list<std::shared_ptr<graphics::annotation>>;
    using view_type_list = std::list<std::shared_ptr<graphics::view_type>>;
    using controller_type_list = std::list<std::shared_ptr<graphics::container_controller_type>>;
    using renderer_type_list = std::list<std::shared_ptr<graphics::renderer_type>>;
    using redraw_list = std::list<std::shared_ptr<container_redraw_info>>;

    explicit graphic_manager(std::shared_ptr<application> app) : base(std::move(app)) {}
    ~graphic_manager() override = default;

    virtual int register_driver(const std::shared_ptr<graphics::driver>& d, int add) = 0;
    virtual std::shared_ptr<graphics::driver> find_driver(const std::wstring& name) = 0;
    virtual int register_container_support_set(const std::shared_ptr<graphics::container_support_set>& set,
                                               int add) = 0;
    virtual std::shared_ptr<graphics::container_support_set> find_container_support_set(const std::wstring& name) = 0;
    virtual const support_set_list& get_container_support_sets() const = 0;

    // ---- annotation clipboard ----
    // Replaces the clipboard with clones of `annotations` and of every
    // annotation linked to them (their ancestors, subtrees and references);
    // answers 1.
    virtual int copy_annotations(const annotation_list& annotations) = 0;
    // Adds a fresh copy of the clipboard to `target`; the clipboard stays, so
    // every paste makes independent copies.  Answers 1.
    virtual int paste_annotations(const std::shared_ptr<graphics::image>& target) = 0;
    // Into the renderer's current image, then its intersections updated.
    virtual int paste_annotations_into_renderer(const std::shared_ptr<graphics::renderer>& r) = 0;
    // Into each selected renderer of the container (0 when can_paste_annotations
    // answers 0); a non-zero `redraw` shows the container again.
    virtual int paste_annotations_into_container(const std::shared_ptr<graphics::container_wnd>& container,
                                                 int redraw) = 0;
    virtual int has_copied_annotations() = 0;
    // 1 when the clipboard's annotations share a support-set name, the
    // container's support set has that name, its annotation flag is set and
    // it has a selected renderer.
    virtual int can_paste_annotations(const std::shared_ptr<graphics::container_wnd>& container) = 0;
    // The clipboard itself (top-level clones), for the annotation actions.
    virtual const item_list& get_clipboard() const = 0;

    // The annotation information-box page type, made on first use; empty
    // while the annotations layer provides none.
    virtual std::shared_ptr<object> get_annotation_info_box_page_type() = 0;

    // ---- view types, controller types, renderer types ----
    virtual int register_view_type(const std::shared_ptr<graphics::view_type>& type, int add) = 0;
    virtual std::shared_ptr<graphics::view_type> find_view_type(const std::wstring& id) = 0;
    virtual const view_type_list& get_view_types() const = 0;

    // A new image container window inside `parent`; empty without a parent
    // or while the image containers are not built.
    virtual std::shared_ptr<graphics::container_wnd> make_container_window(const std::shared_ptr<base_wnd>& parent,
                                                                         int options) = 0;

    // ---- container redraws ----
    // Merges per container: an existing record takes the position (unless
    // -1) and the flag; otherwise a record is appended.
    virtual void request_container_redraw(const std::shared_ptr<graphics::container_wnd>& container, int position,
                                          int flag) = 0;
    // Appends every pending record to `out` in order and empties the list.
    virtual void take_container_redraws(redraw_list& out) = 0;

    virtual int register_container_controller_type(const std::shared_ptr<graphics::container_controller_type>& type,
                                                   int add) = 0;
    virtual std::shared_ptr<graphics::container_controller_type> find_container_controller_type(
        const std::wstring& name) = 0;
    virtual const controller_type_list& get_container_controller_types() const = 0;
    virtual int register_renderer_type(const std::shared_ptr<graphics::renderer_type>& type, int add) = 0;
    virtual std::shared_ptr<graphics::renderer_type> find_renderer_type(const std::wstring& name) = 0;
    virtual const renderer_type_list& get_renderer_types() const = 0;

    // ---- streamed images and video ----
    // Decodes the received parts of a streamed image into a new DICOM file
    // (empty on failure); any thread, no manager state.  `picture_size` and
    // `header_size` (two ints each, when given) receive the decoded and the
    // header's width and height.
    virtual void decode_streamed_image(std::shared_ptr<dicom_file>& out,
                                       const std::list<std::shared_ptr<dicom_stream_file>>& parts,
                                       int* picture_size, int* header_size) = 0;
    // Hands the decode of `image`'s received parts to the next decoder thread
    // (round robin); `owner` is the object the image belongs to.  Answers 1.
    virtual int queue_stream_decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image,
                                    int priority) = 0;
    // A new video player, or empty while no video layer is built.
    virtual std::shared_ptr<graphics::mpeg_decoder> create_video_decoder() = 0;
    // A new, hidden movie toolbar of that name (empty in the base).
    virtual std::shared_ptr<graphics::omovie_toolbar> create_movie_toolbar(const std::wstring& /*name*/)
    {
        return nullptr;
    }

    // Finds a layout's propagate, synchronization or scout item by name.
    using layout_lookup =
        std::function<std::shared_ptr<object>(const std::shared_ptr<graphics::view_layout>&, const std::wstring&)>;
    // A view layout for `owner` with one cell (created hidden in the owner);
    // the three functions answer the layout's item look-ups.  Empty here.
    virtual std::shared_ptr<graphics::view_layout> create_view_layout(const std::shared_ptr<base_wnd>& /*owner*/,
                                                                      layout_lookup /*propagate*/,
                                                                      layout_lookup /*synchro*/,
                                                                      layout_lookup /*scout*/)
    {
        return nullptr;
    }

    virtual void set_sync_orientation_tolerance(double tolerance) = 0;
    virtual double get_sync_orientation_tolerance() = 0;
};

} // namespace vemi
