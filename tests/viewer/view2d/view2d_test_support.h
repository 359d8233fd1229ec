/*
 * Builds a test world for the 2D view. A scripted application holds the graphic and DICOM
 * managers, keeps listeners and records message boxes. An annotation support set named "2D" offers
 * one cloning annotation kind. A series controller makes one 2D renderer per series image and
 * calls the view's callbacks. A controller type records each controller it makes. view_world wires
 * these together in a fixed order: the support set and the controller type are registered before
 * register_view_type_2D, and the view type is looked up only after that. Its destructor tears
 * layouts and the owner window down before it unregisters anything and releases the managers.
 */
#pragma once

// An application, a controller and a layout for the 2D view tests: the
// view type registered in a real graphic manager with the renderer types, a
// "2D CONTROLLER" whose controllers make one 2D renderer per image of the
// series given to them, and a named layout whose cell makes the 2D view.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/container_controller_type.h"
#include "graphics/annotation.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/controller_load_context.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/ographic_manager.h"
#include "graphics/oview_layout_node_wnd_mfc.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/renderers/renderer_2d_type.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_wnd.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::view2d_testing {

// The application the 2D view talks to. The manager, DICOM, settings and preference fields are
// returned exactly as tests or view_world set them, and stay null until set. The status text is
// always empty.
class view_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    // Clears the caller's site slot when one is passed, then returns user_set, so the view never
    // sees a site preference set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            site->reset();
        return user_set;
    }
    // Listeners are keyed by the (id, data) pair, so adding the same pair again replaces the
    // earlier callback. Adding always reports 1.
    int add_listener(int id, void* data, event_listener callback) override
    {
        listeners[{id, data}] = callback;
        return 1;
    }
    void remove_listener(int id, void* data) override { listeners.erase({id, data}); }
    // Walks a copy of the map so that callbacks can add or remove listeners while the broadcast
    // runs. The count check skips any listener that an earlier callback removed during this
    // broadcast. Only entries whose id matches are called. `self` keeps the application alive
    // across the callbacks. The result is always 0.
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        std::shared_ptr<application> self = shared_from_this();
        const auto copy = listeners;
        for (const auto& [key, callback] : copy)
            if (key.first == id && listeners.count(key))
                callback(self, id, key.second, a, b);
        return 0;
    }
    // Shows nothing. It records the text and the first button joined by "|", for example L"No
    // image to export.|OK", and always answers 1.
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& button1,
                         const std::wstring&, const std::wstring&, int) override
    {
        messages.push_back(text + L"|" + button1);
        return 1;
    }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command_id,
                                                int separator, const std::shared_ptr<menu>& sub_menu) override
    {
        return vemi::create_menu_item(id, text, command_id, separator, sub_menu);
    }

    // Only the message keys the 2D view shows in these tests, paired with their English texts.
    localisation_table table{localisation_table::map_type{
        {"GEN_OK", L"OK"},
        {"VIEWTYPE_2D_MSG_WAIT_DOWNLOAD_COMPLETE", L"Please wait until the download is completed."},
        {"VIEWTYPE_2D_MSG_STOP_PLAYING", L"Please stop playing first."},
        {"VIEWTYPE_2D_MSG_NO_IMG_TO_EXPORT", L"No image to export."},
    }};
    // Registered callbacks keyed by (event id, listener data).
    std::map<std::pair<int, void*>, event_listener> listeners;
    // One entry per message box asked for, in order.
    std::vector<std::wstring> messages;
    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<dicom_manager> dicom;
    std::shared_ptr<xml::pdoc> settings;
    std::shared_ptr<preference_set> user_set;
};

// An annotation that clones itself, as every real annotation kind does (the
// base kind does not).
class cloning_annotation final : public graphics::annotation
{
public:
    // The kind is held weakly, so an annotation never keeps its kind alive; clones get the same
    // kind while it still exists.
    explicit cloning_annotation(const std::wstring& name,
                                const std::shared_ptr<graphics::annotation_type>& type = nullptr)
        : annotation(type, L"2D", name), m_type(type)
    {
    }
    // The new annotation gets the same name and kind (null once the kind has expired), and then
    // copy_from brings over the rest of the state from this one.
    std::shared_ptr<graphics::item> clone() override
    {
        auto copy = std::make_shared<cloning_annotation>(name, m_type.lock());
        copy->copy_from(shared_from_this());
        return copy;
    }

private:
    std::weak_ptr<graphics::annotation_type> m_type;
};

// A test annotation kind of the support set "2D" (fixed payload: the base
// kind's data), making cloning annotations.
class note_type final : public graphics::annotation_type
{
public:
    explicit note_type(std::wstring id) : annotation_type(nullptr, 1, std::move(id), L"t", L"1.0.0", 1) {}
    std::shared_ptr<graphics::annotation> create_annotation(const std::wstring&, const std::wstring& name,
                                                            int* status) override
    {
        if (status)
            *status = 0;
        // Ignores the first argument and reports status 0. Each annotation is bound to this kind
        // through `self`, which is null unless the owner has set it.
        return std::make_shared<cloning_annotation>(name, self.lock());
    }
    // Set by note_support_set right after construction, because the kind cannot hand out a weak
    // reference to itself.
    std::weak_ptr<note_type> self;
};

// Support set "2D" with no tools, actions or annotation actions, and a single annotation kind.
class note_support_set final : public graphics::container_support_set
{
public:
    // Points the kind at its own shared pointer, so the annotations it creates refer back to it.
    note_support_set() { type->self = type; }
    // The one kind, "TEST_LINE".
    std::wstring get_name() const override { return L"2D"; }
    std::list<std::shared_ptr<graphics::container_tool>> get_tools() const override { return {}; }
    std::list<std::shared_ptr<graphics::container_action>> get_actions() const override { return {}; }
    std::list<std::shared_ptr<graphics::annotation_action>> get_annotation_actions() const override { return {}; }
    std::shared_ptr<graphics::container_tool> find_tool(const std::wstring&) const override { return {}; }
    std::shared_ptr<graphics::container_action> find_action(const std::wstring&) const override { return {}; }
    std::shared_ptr<graphics::annotation_action> find_annotation_action(const std::wstring&) const override
    {
        return {};
    }
    std::shared_ptr<graphics::annotation_type> find_annotation_type(const std::wstring& id) const override
    {
        // Exact id match only: "TEST_LINE" returns the kind, and any other id returns null.
        return id == type->get_id() ? type : nullptr;
    }
    std::shared_ptr<note_type> type = std::make_shared<note_type>(L"TEST_LINE");
};

// Holds series as the 2D controller does: one 2D renderer per image, the
// view's callbacks called on load (series, then each image) and before an
// unload.
class series_controller final : public graphics::container_controller
{
public:
    // Holds the application strongly and reaches the graphic manager through it when making
    // renderers.
    explicit series_controller(std::shared_ptr<application> app) : m_app(std::move(app)) {}

    // Reports no controller type.
    void get_type(std::shared_ptr<graphics::container_controller_type>& out) override { out.reset(); }
    void set_container(const std::shared_ptr<graphics::container_wnd>& c) override { container = c; }
    void get_container(std::shared_ptr<graphics::container_wnd>& out) override { out = container.lock(); }
    int get_user_value() override { return 0; }
    void* get_user_pointer() override { return nullptr; }
    void set_user_value(int) override {}
    void set_user_pointer(void*) override {}
    // Looks up "2D RENDERER" in the application's graphic manager. `out` is null when there is no
    // manager or no such renderer type.
    void create_renderer(std::shared_ptr<graphics::renderer>& out) override
    {
        const auto manager = m_app->get_graphic_manager();
        const auto type = manager ? manager->find_renderer_type(L"2D RENDERER") : nullptr;
        out = type ? type->create_renderer() : nullptr;
    }
    renderer_list* get_renderers() override { return &renderers; }
    int supports_series(const series_list&) override { return 1; }
    // Null or already-held series are ignored. The series is appended and the added callback fires
    // once before any renderer exists. Then every image gets its own renderer, and image_added
    // fires once per renderer with the view argument. A series of 3 images therefore gives 3
    // renderers and 3 image_added calls. A renderer that is not a renderer_2d is dropped, and no
    // callback fires for it.
    void add_series(const series_ptr& s, int, const void* view_argument, int) override
    {
        if (!s || contains_series(s))
            return;
        held.push_back(s);
        if (added)
            added(*this, s, added_target.lock());
        int count = 0;
        const auto* images = s->get_images(&count);
        for (int i = 0; i < count; ++i) {
            std::shared_ptr<graphics::renderer> r;
            create_renderer(r);
            auto r2 = std::dynamic_pointer_cast<graphics::renderer_2d>(r);
            if (!r2)
                continue;
            // The graphics image is tied to the opened image and placed in the renderer's images
            // group. It becomes both the main and the current image.
            auto picture = graphics::image::create(L"image");
            picture->set_application(m_app);
            picture->set_opened_image(images[i]);
            picture->set_parent(r2->get_images_group());
            r2->set_main_image(picture);
            r2->set_current_image(picture);
            r2->fit_to_view(100, 100); // kept fitted to its box from now on
            renderers.push_back(r);
            // The owner link lets remove_series later drop exactly this series' renderers.
            owners[r.get()] = s;
            if (image_added)
                image_added(*this, r, image_target.lock(), view_argument);
        }
        // The container shows its boxes again, now with these renderers.
        if (const auto c = container.lock())
            c->set_position(0, 0);
    }
    // Series this controller does not hold are ignored. The removed callback runs while the series
    // and its renderers are still present. Entries in `owners` stay after removal.
    void remove_series(const series_ptr& s, int, container_list*) override
    {
        if (!contains_series(s))
            return;
        if (removed)
            removed(*this, s, removed_target.lock());
        renderers.remove_if([&](const auto& r) { return owners[r.get()] == s; });
        held.remove(s);
    }
    void clear(int notify, int, container_list* affected) override
    {
        // Works on a copy because remove_series erases from `held` while the loop runs.
        const auto copy = held;
        for (const auto& s : copy)
            remove_series(s, notify, affected);
    }
    int contains_series(const series_ptr& s) override
    {
        return std::find(held.begin(), held.end(), s) != held.end() ? 1 : 0;
    }
    // Appends to `out` and keeps what it already holds.
    void get_series_list(series_list& out) override { out.insert(out.end(), held.begin(), held.end()); }
    // Driven by the `loading` field, so tests can simulate a series that is still loading.
    int has_series_in_state() override { return loading; }
    double get_load_progress() override { return 1.0; }
    void on_image_loaded(const std::shared_ptr<graphics::renderer>&) override {}
    int on_renderer_ready(const std::shared_ptr<graphics::renderer>&, const void*) override { return 0; }
    int preload_next() override { return 0; }
    // Each callback setter stores the function and its target weakly. The target is locked only
    // when the callback fires, and it arrives as null if it has expired by then.
    void set_series_removed_callback(series_callback c, const std::weak_ptr<object>& t) override
    {
        removed = c;
        removed_target = t;
    }
    void set_series_added_callback(series_callback c, const std::weak_ptr<object>& t) override
    {
        added = c;
        added_target = t;
    }
    void set_image_added_callback(image_callback c, const std::weak_ptr<object>& t) override
    {
        image_added = c;
        image_target = t;
    }
    void set_image_order_callback(order_callback, const std::weak_ptr<object>&) override {}
    int contains_study(const std::shared_ptr<opened_study>&) override { return 0; }
    int contains_patient(const std::shared_ptr<opened_patient>&) override { return 0; }
    // Counts the renderers of every held series together, so two single-image series also answer
    // 1.
    int has_several_images() override { return renderers.size() > 1 ? 1 : 0; }
    void get_sort_orders(std::list<std::wstring>&, std::list<std::wstring>&) override {}
    void apply_order(const void*) override {}
    int reorder_with_dialog(const void*) override { return 0; }
    int has_annotations(int) override { return 0; }
    int delete_selected_annotations(int, int) override { return 0; }
    int delete_annotations(int, int, int) override { return 0; }
    int supports_calibration() override { return 1; }
    int calibrate(const std::shared_ptr<graphics::container_wnd>&) override { return 0; }
    graphics::controller_load_context& get_load_context() override { return context; }
    int refresh_load_state() override { return 0; }
    bool is_busy() override { return busy; }
    bool can_reorder() override { return reorderable; }
    // Only counts calls, which lets tests check that the view asked for a reorder.
    void reorder(const std::shared_ptr<graphics::container_wnd>&) override { ++reorders; }

    // The container comes from set_container. It is held weakly and is used to reposition the
    // boxes after a series is added.
    std::weak_ptr<graphics::container_wnd> container;
    renderer_list renderers;
    series_list held;
    // Renderer to series, filled by add_series and read by remove_series.
    std::map<graphics::renderer*, series_ptr> owners;
    // Test switches read by has_series_in_state, is_busy and can_reorder. `reorders` counts
    // reorder calls.
    int loading = 0;
    bool busy = false;
    bool reorderable = false;
    int reorders = 0;
    series_callback added = nullptr;
    series_callback removed = nullptr;
    image_callback image_added = nullptr;
    std::weak_ptr<object> added_target, removed_target, image_target;
    graphics::controller_load_context context;

private:
    std::shared_ptr<application> m_app;
};

// The "2D CONTROLLER" type. It gives each controller the application, and it keeps every
// controller it makes in `made`.
class series_controller_type final : public graphics::container_controller_type
{
public:
    explicit series_controller_type(std::shared_ptr<application> app) : m_app(std::move(app)) {}
    std::wstring get_name() const override { return L"2D CONTROLLER"; }
    std::shared_ptr<graphics::container_controller> create_controller() override
    {
        // The application is held weakly here and locked anew for each controller.
        auto c = std::make_shared<series_controller>(m_app.lock());
        made.push_back(c);
        return c;
    }
    std::vector<std::shared_ptr<series_controller>> made;

private:
    std::weak_ptr<application> m_app;
};

// The owner window of the layouts: a hidden top-level dialog.
class owner_wnd final : public wnd
{
public:
    // Only binds the window to the application. view_world creates and destroys the real window.
    explicit owner_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
};

// A series of `count` images without files.
inline std::shared_ptr<opened_series> make_series(int count)
{
    // Each image is placed at index i of `count` and has no file behind it.
    auto s = opened_series::create();
    for (int i = 0; i < count; ++i)
        s->set_image(opened_image::create(), i, count);
    return s;
}

// An application with the view type, the drivers, the renderer types and
// the controller type; layouts made on a hidden owner window.
struct view_world
{
    // The managers are created and stored on the application before the drivers and renderer types
    // are registered. The view type is registered last, so the support set and the "2D CONTROLLER"
    // type already exist when it is registered. `type` is null if the registered view type is not
    // a view_type_2D.
    view_world()
    {
        app = std::make_shared<view_application>();
        app->dicom = create_dicom_manager(app);
        app->manager = create_graphic_manager(app);
        graphics::register_graphics_drivers(app);
        graphics::register_renderer_types(app);
        app->manager->register_container_support_set(support, 1);
        controllers = std::make_shared<series_controller_type>(app);
        app->manager->register_container_controller_type(controllers, 1);
        register_view_type_2D(app);
        type = std::dynamic_pointer_cast<view_type_2D>(app->manager->find_view_type(L"VIEWTYPE_2D"));
        owner = std::make_shared<owner_wnd>(app);
        // The owner window is created without a parent, as a dialog.
        owner->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);
    }
    // Runs in reverse order of construction. The layouts are released before their owner window is
    // destroyed. The view type and the support set are unregistered by passing 0 where
    // registration passed 1, and only then are the managers dropped.
    ~view_world()
    {
        // Nulls each layout but leaves the vector's entries in place.
        for (auto& l : layouts)
            l.reset();
        if (owner)
            owner->destroy_window();
        owner.reset();
        if (type)
            app->manager->register_view_type(type, 0);
        type.reset();
        app->manager->register_container_support_set(support, 0);
        app->manager.reset();
        app->dicom.reset();
    }
    // An opened image of the file at `path` (empty when it does not load).
    std::shared_ptr<opened_image> open_image(const std::filesystem::path& path)
    {
        auto file = app->dicom->create_file();
        // Returns null when no file object can be made or when loading the path fails.
        if (!file || !file->load(path.wstring(), 0, 0))
            return nullptr;
        auto image = opened_image::create();
        image->set_file(file, 1, -1, -1, 0);
        image->set_status(operation_result{0, 0, {}});
        return image;
    }
    // A layout named `name` whose one cell shows a 2D view; its view.
    // The lookups answer the layout's propagation, synchronization and scout
    // items (none without).
    std::shared_ptr<view_type_2D_wnd> make_view(const std::wstring& name, graphics::view_layout::lookup propagate = {},
                                                graphics::view_layout::lookup synchro = {},
                                                graphics::view_layout::lookup scout = {})
    {
        // The layout is created on the hidden owner window, with the standard cell window factory
        // and the three lookups.
        auto layout = graphics::make_view_layout(app, owner, &graphics::create_layout_node_wnd, std::move(propagate),
                                                 std::move(synchro), std::move(scout));
        if (!layout)
            return nullptr;
        layout->set_name(name);
        // Gives the layout a fixed 400 x 300 area, so its cell and the view have a size to lay out
        // in.
        layout->set_rect({0, 0, 400, 300});
        // Kept here so the layout outlives this call; the destructor releases it.
        layouts.push_back(layout);
        std::shared_ptr<graphics::view_layout_node> root;
        layout->get_root_node(root);
        std::shared_ptr<graphics::view_layout_node_wnd> cell;
        if (root)
            root->get_window(cell);
        std::shared_ptr<graphics::view_wnd> view;
        if (cell)
            cell->get_view(view);
        // Null when any step finds nothing, or when the cell's view is not a 2D view.
        return std::dynamic_pointer_cast<view_type_2D_wnd>(view);
    }
    // The controller of the view's active container. It is null when there is no view or no
    // container, or when the controller is not a series_controller.
    std::shared_ptr<series_controller> controller_of(const std::shared_ptr<view_type_2D_wnd>& view)
    {
        std::shared_ptr<graphics::container_controller> c;
        if (view && view->get_active_container())
            view->get_active_container()->get_controller(c);
        return std::dynamic_pointer_cast<series_controller>(c);
    }

    // `support` is made at construction and is registered in the constructor body. The other
    // fields are set in the constructor.
    std::shared_ptr<view_application> app;
    std::shared_ptr<note_support_set> support = std::make_shared<note_support_set>();
    std::shared_ptr<series_controller_type> controllers;
    std::shared_ptr<view_type_2D> type;
    std::shared_ptr<owner_wnd> owner;
    std::vector<std::shared_ptr<graphics::view_layout>> layouts;
};

} // namespace vemi::view2d_testing
