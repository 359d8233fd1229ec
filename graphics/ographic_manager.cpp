/*
 * Implements the application's graphic manager: name-keyed registries of drivers, support sets,
 * view types, controller types and renderer types, an annotation clipboard, a per-container redraw
 * queue and the stream decoder threads. All five registries share register_named and find_named,
 * which match entries by name_of (the id for view types) and keep insertion order. Copy and paste
 * both run through item_clone_map: sources are collected, cloned, then relinked, so the clipboard
 * holds only clones whose source had no cloned parent. Objects built by other layers come from a
 * copy of graphic_manager_factories taken at construction, and decoder results reach the GUI
 * thread through the thread window made in the constructor.
 */
#include "graphics/ographic_manager.h"

#include "graphics/oview_layout_node_wnd_mfc.h"
#include "graphics/view_layout.h"

#include "core/application.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation.h"
#include "graphics/annotation_clones.h"
#include "graphics/annotation_trees.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/ographic_thread_wnd.h"
#include "graphics/oview_layout_node_wnd_mfc.h"
#include "graphics/renderer.h"
#include "graphics/renderer_type.h"
#include "graphics/streamed_image.h"
#include "graphics/view_layout.h"
#include "graphics/view_type.h"

#include <algorithm>

namespace vemi {
namespace {

// Event codes broadcast on support set and view type registration, and the item type id that
// clipboard_support_set_name accepts as an annotation.
constexpr int support_set_added = 2750;
constexpr int support_set_removed = 2751;
constexpr int view_type_added = 2610;
constexpr int view_type_removed = 2611;
constexpr int annotation_type = 4;

std::wstring name_of(const std::shared_ptr<graphics::driver>& d) { return d->get_name(); }
std::wstring name_of(const std::shared_ptr<graphics::container_support_set>& s) { return s->get_name(); }
std::wstring name_of(const std::shared_ptr<graphics::container_controller_type>& t) { return t->get_name(); }
std::wstring name_of(const std::shared_ptr<graphics::renderer_type>& t) { return t->get_name(); }
// View types are keyed by their id, so find_view_type and duplicate checks compare ids, not
// display names.
std::wstring name_of(const std::shared_ptr<graphics::view_type>& t)
{
    std::wstring id;
    t->get_id(id);
    return id;
}

// Returns the first non-empty entry whose key equals `name`, or empty; because register_named
// refuses taken names, at most one entry matches when every entry was added through it.
template <class T>
std::shared_ptr<T> find_named(const std::list<std::shared_ptr<T>>& list, const std::wstring& name)
{
    for (const std::shared_ptr<T>& entry : list)
        if (entry && name_of(entry) == name)
            return entry;
    return nullptr;
}

// add 1: appends unless the name is taken (answers 0 then); add 0: removes
// the entry holding that very object.  `changed` tells whether the list did.
template <class T>
int register_named(std::list<std::shared_ptr<T>>& list, const std::shared_ptr<T>& entry, int add, bool& changed)
{
    changed = false;
    if (add) {
        // A null entry or a taken name makes the add answer 0 without touching the list; a removal
        // always answers 1, even when the object was not listed.
        if (!entry || find_named(list, name_of(entry)))
            return 0;
        list.push_back(entry);
        changed = true;
        return 1;
    }
    // Removal matches the pointer itself, so a different object that carries the same name stays
    // listed.
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end()) {
        list.erase(found);
        changed = true;
    }
    return 1;
}

} // namespace

// A function-local static, so the factories exist before any layer sets them at start-up, whatever
// the order of static initialisation.
graphic_manager_factories& default_graphic_manager_factories()
{
    static graphic_manager_factories factories;
    return factories;
}

int stream_decoder_thread_count(const std::shared_ptr<xml::pdoc>& settings)
{
    const std::shared_ptr<xml::dictionary> system = settings ? settings->get_dictionary(L"System") : nullptr;
    const int value = system ? system->get_integer(L"Stream Decoder Threads") : 0;
    // Example: an absent group or key reads as 0 and gives 2; a setting of 7 gives 4, and -3 gives
    // 1.
    if (value == 0)
        return 2;
    return std::clamp(value, 1, 4);
}

ographic_manager::ographic_manager(std::shared_ptr<application> app, const graphic_manager_factories& factories)
    : graphic_manager(std::move(app)), m_factories(factories)
{
    // The thread window is made first because the decoder threads are started with it as their
    // receiver; it may be empty when the dialog cannot be made.
    m_thread_window = create_graphic_thread_wnd(m_application);
    const int count = stream_decoder_thread_count(m_application ? m_application->get_system_settings() : nullptr);
    m_decoder_threads.start(m_application, count, m_thread_window);
    m_sync_orientation_tolerance = 1.0;
}

ographic_manager::~ographic_manager()
{
    // The decoder threads are stopped before the window they post to is destroyed.
    m_decoder_threads.stop();
    if (m_thread_window) {
        m_thread_window->destroy_window();
        m_thread_window.reset();
    }
    m_info_box_page_type.reset();
}

int ographic_manager::get_decoder_thread_count() const { return int(m_decoder_threads.thread_count()); }

// ---- registries ----

int ographic_manager::register_driver(const std::shared_ptr<graphics::driver>& d, int add)
{
    bool changed = false;
    return register_named(m_drivers, d, add, changed);
}

std::shared_ptr<graphics::driver> ographic_manager::find_driver(const std::wstring& name)
{
    return find_named(m_drivers, name);
}

int ographic_manager::register_container_support_set(const std::shared_ptr<graphics::container_support_set>& set,
                                                     int add)
{
    bool changed = false;
    const int answer = register_named(m_support_sets, set, add, changed);
    // An add broadcasts only when it appended; a removal broadcasts whether or not the set was
    // listed.
    if (m_application && (add ? changed : true))
        m_application->broadcast(add ? support_set_added : support_set_removed,
                                 reinterpret_cast<std::intptr_t>(set.get()), 0);
    return answer;
}

std::shared_ptr<graphics::container_support_set> ographic_manager::find_container_support_set(
    const std::wstring& name)
{
    return find_named(m_support_sets, name);
}

int ographic_manager::register_view_type(const std::shared_ptr<graphics::view_type>& type, int add)
{
    bool changed = false;
    const int answer = register_named(m_view_types, type, add, changed);
    // Unlike support sets, view types broadcast only when the list actually changed.
    if (changed && m_application)
        m_application->broadcast(add ? view_type_added : view_type_removed,
                                 reinterpret_cast<std::intptr_t>(type.get()), 0);
    return answer;
}

std::shared_ptr<graphics::view_type> ographic_manager::find_view_type(const std::wstring& id)
{
    return find_named(m_view_types, id);
}

int ographic_manager::register_container_controller_type(
    const std::shared_ptr<graphics::container_controller_type>& type, int add)
{
    bool changed = false;
    return register_named(m_controller_types, type, add, changed);
}

std::shared_ptr<graphics::container_controller_type> ographic_manager::find_container_controller_type(
    const std::wstring& name)
{
    return find_named(m_controller_types, name);
}

int ographic_manager::register_renderer_type(const std::shared_ptr<graphics::renderer_type>& type, int add)
{
    bool changed = false;
    return register_named(m_renderer_types, type, add, changed);
}

std::shared_ptr<graphics::renderer_type> ographic_manager::find_renderer_type(const std::wstring& name)
{
    return find_named(m_renderer_types, name);
}

// ---- annotation clipboard ----

int ographic_manager::copy_annotations(const annotation_list& annotations)
{
    // Any earlier copy is dropped, even when the new selection yields nothing to copy.
    m_clipboard.clear();
    graphics::item_clone_map map;
    const item_list given(annotations.begin(), annotations.end());
    item_list sources;
    // Expands the given annotations through collect_annotation_trees (flag 1); clone_sources then
    // fills `clones`, whose entries are read at each source's index below.
    graphics::collect_annotation_trees(given, 1, sources);
    map.sources.assign(sources.begin(), sources.end());
    graphics::clone_sources(map);
    for (std::size_t k = 0; k < map.sources.size(); ++k) {
        const std::shared_ptr<graphics::item>& source = map.sources[k];
        const std::shared_ptr<graphics::item>& clone = map.clones[k];
        if (!clone)
            continue;
        // Example: with sources [A, B] where B is a child of A, A's clone A' has no cloned parent
        // and goes to the clipboard, while B' is parented under A'.
        const std::shared_ptr<graphics::item> parent_clone = map.find_clone(source->get_parent());
        if (parent_clone)
            clone->set_parent(parent_clone);
        else
            m_clipboard.push_back(clone);
        // relink_clones reads `current` to learn which source this clone came from, so it must be
        // set before every call.
        map.current = source;
        // A clone that cannot relink is taken back out: detached from its parent clone, or removed
        // from the clipboard when it was a top-level clone.
        if (!clone->relink_clones(map)) {
            if (parent_clone)
                clone->set_parent(nullptr);
            else
                m_clipboard.remove(clone);
        }
    }
    // Always answers 1, whether or not anything was copied.
    return 1;
}

int ographic_manager::paste_annotations(const std::shared_ptr<graphics::image>& target)
{
    if (!target)
        return 1;
    graphics::item_clone_map map;
    item_list sources;
    // The clipboard is cloned again rather than moved, so the same contents can be pasted any
    // number of times.
    graphics::collect_annotation_trees(m_clipboard, 1, sources);
    map.sources.assign(sources.begin(), sources.end());
    graphics::clone_sources(map);
    graphics::attach_clones(map, target);
    return 1;
}

int ographic_manager::paste_annotations_into_renderer(const std::shared_ptr<graphics::renderer>& r)
{
    if (!r)
        return 1;
    // Only the renderer's current image receives the paste; without one nothing happens and
    // intersections are not updated.
    if (const std::shared_ptr<graphics::image> current = r->get_current_image()) {
        paste_annotations(current);
        r->update_annotation_intersections();
    }
    return 1;
}

std::wstring ographic_manager::clipboard_support_set_name() const
{
    std::wstring common;
    bool any = false;
    // Only items with type id 4 that also cast to annotation count; other items are skipped.
    for (const std::shared_ptr<graphics::item>& i : m_clipboard) {
        if (!i || i->get_type_id() != annotation_type)
            continue;
        const auto a = std::dynamic_pointer_cast<graphics::annotation>(i);
        if (!a)
            continue;
        const std::wstring name = a->get_support_set_name();
        if (!any) {
            common = name;
            any = true;
        } else if (name != common) {
            // Two different names mean no single support set can take the whole clipboard, so the
            // answer is empty.
            return {};
        }
    }
    // Example: names X, X give X; X, Y give empty; a clipboard without annotations gives empty.
    return any ? common : std::wstring();
}

int ographic_manager::can_paste_annotations(const std::shared_ptr<graphics::container_wnd>& container)
{
    if (m_clipboard.empty() || !container)
        return 0;
    const std::wstring name = clipboard_support_set_name();
    if (name.empty())
        return 0;
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    // The container must use the very support set the copied annotations came from, by name, and
    // have a non-zero annotation flag.
    if (!set || set->get_name() != name || container->get_annotation_flag() == 0)
        return 0;
    // The result is the container's own answer about selected renderers, passed on as it is.
    return container->has_selected_renderer();
}

int ographic_manager::paste_annotations_into_container(const std::shared_ptr<graphics::container_wnd>& container,
                                                       int redraw)
{
    // Repeats every check of can_paste_annotations, so a caller need not check first.
    if (!can_paste_annotations(container))
        return 0;
    std::list<std::shared_ptr<graphics::renderer>> selected;
    container->collect_selected_renderers(selected);
    for (const std::shared_ptr<graphics::renderer>& r : selected)
        paste_annotations_into_renderer(r);
    // When `redraw` is non-zero the container's current position is applied again.
    if (redraw)
        container->set_position(container->get_position());
    return 1;
}

std::shared_ptr<object> ographic_manager::get_annotation_info_box_page_type()
{
    // Made at most once; an empty factory result leaves the cache empty, so the next call tries
    // again.
    if (!m_info_box_page_type && m_factories.info_box_page_type)
        m_info_box_page_type = m_factories.info_box_page_type(m_application);
    return m_info_box_page_type;
}

std::shared_ptr<graphics::container_wnd> ographic_manager::make_container_window(
    const std::shared_ptr<base_wnd>& parent, int options)
{
    // Empty without a parent window or without a container factory.
    if (!parent || !m_factories.container_window)
        return nullptr;
    return m_factories.container_window(m_application, parent, options);
}

// ---- redraws ----

void ographic_manager::request_container_redraw(const std::shared_ptr<graphics::container_wnd>& container,
                                                int position, int flag)
{
    // At most one pending record per container: a later request overwrites the flag, and the
    // position unless it is -1.
    for (const std::shared_ptr<container_redraw_info>& record : m_pending_redraws) {
        if (record->get_container() == container) {
            // Example: requests (c, 5, 0) then (c, -1, 1) leave one record with position 5 and
            // flag 1.
            if (position != -1)
                record->position = position;
            record->flag = flag;
            return;
        }
    }
    auto record = std::make_shared<container_redraw_info>();
    // A first request stores its position as given, -1 included.
    record->position = position;
    record->flag = flag;
    record->container = container;
    m_pending_redraws.push_back(std::move(record));
}

void ographic_manager::take_container_redraws(redraw_list& out)
{
    // Moves every pending record onto the end of `out` and leaves the pending list empty, so each
    // request is handed out once.
    out.splice(out.end(), m_pending_redraws);
}

// ---- decoding and video ----

void ographic_manager::decode_streamed_image(std::shared_ptr<dicom_file>& out,
                                             const std::list<std::shared_ptr<dicom_stream_file>>& parts,
                                             int* picture_size, int* header_size)
{
    graphics::decode_streamed_image(m_application, out, parts, picture_size, header_size);
}

int ographic_manager::queue_stream_decode(const std::shared_ptr<object>& owner,
                                          const std::shared_ptr<opened_image>& image, int priority)
{
    // The decode runs on a pool thread; its result comes back through the thread window as an
    // application broadcast. Always answers 1.
    m_decoder_threads.queue_stream_decode(owner, image, priority);
    return 1;
}

std::shared_ptr<graphics::mpeg_decoder> ographic_manager::create_video_decoder()
{
    // Empty when no video layer has set its factory.
    return m_factories.video_decoder ? m_factories.video_decoder(m_application) : nullptr;
}

std::shared_ptr<graphics::omovie_toolbar> ographic_manager::create_movie_toolbar(const std::wstring& name)
{
    return graphics::omovie_toolbar::create(name);
}

std::shared_ptr<graphic_manager> create_graphic_manager(const std::shared_ptr<application>& app)
{
    // The manager copies the factories now, so changing the defaults later does not affect a
    // manager already made.
    return std::make_shared<ographic_manager>(app, default_graphic_manager_factories());
}

std::shared_ptr<graphics::view_layout> ographic_manager::create_view_layout(const std::shared_ptr<base_wnd>& owner,
                                                                          layout_lookup propagate,
                                                                          layout_lookup synchro, layout_lookup scout)
{
    // Layout nodes are made as windows by create_layout_node_wnd; the three lookups are handed on
    // unchanged.
    return graphics::make_view_layout(m_application, owner, &graphics::create_layout_node_wnd, std::move(propagate),
                                      std::move(synchro), std::move(scout));
}

} // namespace vemi
