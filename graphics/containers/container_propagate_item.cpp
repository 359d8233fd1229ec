/*
 * Copies display properties (colour LUT, opacity table, convolution filter, window, and camera
 * position, rotation, field of view and flip) from one renderer to others, in its own container or
 * across containers. Each property carries flags whose mode part picks the target containers (the
 * source container, every registered container, or the source's synchronization group) and whose
 * limit part keeps targets to images of the source's series, study or patient. The item holds its
 * containers and the current container only weakly, pruning expired ones as it walks them.
 * propagate_from_renderer groups the requested keys by flags, chooses targets per group and calls
 * apply_properties, which does the copying; adopt_properties runs the other way and lets a new
 * renderer take values from a matching existing one.
 */
#include "graphics/containers/container_propagate_item.h"

#include "dicom/data/dicom_file.h"
#include "dicom/image/modality_output.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_list_helpers.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/geometry_reading.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace vemi::graphics {
namespace {

using container_ptr = container_propagate_item::container_ptr;
using container_list = container_propagate_item::container_list;
using renderer_ptr = container_propagate_item::renderer_ptr;
using renderer_list = container_propagate_item::renderer_list;

// Splits a "|"-separated key string, dropping empty pieces: "WL||POS|" gives {"WL", "POS"} and an
// empty string gives an empty vector, since the first find returns npos with end 0.
std::vector<std::wstring> split_keys(const std::wstring& keys)
{
    std::vector<std::wstring> out;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const auto bar = keys.find(L'|', start);
        const auto end = bar == std::wstring::npos ? keys.size() : bar;
        // Skips empty pieces from doubled, leading or trailing bars.
        if (end > start)
            out.push_back(keys.substr(start, end - start));
        if (bar == std::wstring::npos)
            break;
        start = bar + 1;
    }
    return out;
}

bool has_key(const std::vector<std::wstring>& keys, const wchar_t* key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

using container_lists::add_once;

using container_lists::controller_of;

// The opened image's place in the patient tree.
struct lineage
{
    std::shared_ptr<opened_series> series;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
};

// Each level is empty when the level above it is empty, so a null image gives three empty
// pointers.
lineage lineage_of(const std::shared_ptr<opened_image>& image)
{
    lineage out;
    out.series = image ? image->get_series() : nullptr;
    out.study = out.series ? out.series->get_study() : nullptr;
    out.patient = out.study ? out.study->get_patient() : nullptr;
    return out;
}

// What an image's modality transform gives, as its opened image read it
// with the file's information.
modality_output output_of(const std::shared_ptr<image>& item)
{
    const auto opened = item ? item->get_opened_image() : nullptr;
    return opened ? opened->get_modality_output() : modality_output::none;
}

// Whether a window chosen on an image whose values are of kind `source`
// suits an image of kind `target`.  A window is in modality units, so
// images of one kind share it, whatever the range of each (every slice of
// a PET series carries its own Rescale Slope).  Colour images share only
// among themselves.  A grey image of another kind keeps its own window: a
// window for one kind would hide it (signed beside non-negative values, a
// Modality LUT Sequence beside a rescale, a 1-bit image).  A grey image
// whose kind is not known shares with every grey image, as before.
bool can_share_window(modality_output source, modality_output target)
{
    // Tracing the checks: an unknown kind on either side refuses; equal kinds share; colour with
    // anything else refuses; otherwise sharing needs one side to be plain grey, so two different
    // non-grey kinds refuse.
    if (source == modality_output::none || target == modality_output::none)
        return false;
    if (source == target)
        return true;
    if (source == modality_output::colour || target == modality_output::colour)
        return false;
    return source == modality_output::grey || target == modality_output::grey;
}

// Groups keys whose properties have identical flags, joining them with "|" in order of first
// appearance; keys without a property are dropped. With WL and CL both at flags 17 and POS at
// other flags, the result is {(17, "WL|CL"), (POS flags, "POS")}.
std::vector<std::pair<int, std::wstring>> group_by_flags(const container_propagate_item& item,
                                                         const std::vector<std::wstring>& keys)
{
    std::vector<std::pair<int, std::wstring>> groups;
    for (const auto& key : keys) {
        const auto* p = item.find_property(key);
        if (!p)
            continue;
        // Linear search is fine here, as the number of groups is at most the number of properties.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == p->flags; });
        if (it == groups.end())
            groups.emplace_back(p->flags, key);
        else
            it->second += L"|" + key;
    }
    return groups;
}

// Series, study and patient counts of a controller's series list.
struct shown_counts
{
    std::size_t series = 0;
    std::size_t studies = 0;
    std::size_t patients = 0;
};

// A series without a study adds a null entry to both sets, so it counts as one study and one
// patient.
shown_counts count_shown(container_controller& controller)
{
    container_controller::series_list series;
    controller.get_series_list(series);
    std::set<const void*> studies;
    std::set<const void*> patients;
    for (const auto& s : series) {
        const auto study = s ? s->get_study() : nullptr;
        // Sets of raw pointers count distinct studies and patients without keeping them alive
        // longer.
        studies.insert(study.get());
        patients.insert(study ? study->get_patient().get() : nullptr);
    }
    return {series.size(), studies.size(), patients.size()};
}

// True when the container shows one series, or one study under limit 16, or one patient under
// limit 8; then one renderer stands for every image the limit would allow.
bool one_renderer_enough(const shown_counts& n, int limit)
{
    return n.series == 1 || (limit == 16 && n.studies == 1) || (limit == 8 && n.patients == 1);
}

// The pointer that decides whether two images fall under the same limit: the patient for 8, the
// study for 16, the series for anything else.
const void* limit_key(const lineage& l, int limit)
{
    switch (limit) {
    case 8:
        return l.patient.get();
    case 16:
        return l.study.get();
    default:
        return l.series.get();
    }
}

} // namespace

propagate_property::propagate_property(std::weak_ptr<container_propagate_item> owner_, std::wstring key_,
                                       std::wstring title_, int flags_)
    : owner(std::move(owner_)), key(std::move(key_)), title(std::move(title_)), flags(flags_)
{
}

// Returns 0 when nothing changed or the owning item is gone, 1 otherwise.
int propagate_property::set_flags(int new_flags, int redraw, container_list* changed)
{
    if (new_flags == flags)
        return 0;
    flags = new_flags;
    // With no mode the new flags are only stored; nothing is propagated.
    if ((flags & container_propagate_item::mode_mask) == 0)
        return 1;
    const auto item = owner.lock();
    if (!item)
        return 0;
    // Each registered container then propagates this key from one renderer per series, with the
    // current container moved to the front so it is processed first.
    container_list containers;
    item->get_containers(containers);
    container_ptr current;
    item->get_current_container(current);
    if (current) {
        const auto it = std::find(containers.begin(), containers.end(), current);
        if (it != containers.end()) {
            containers.erase(it);
            containers.push_front(current);
        }
    }
    const std::wstring own_key = key;
    for (const auto& c : containers)
        item->propagate_from_renderer(c, nullptr, own_key, redraw, changed);
    return 1;
}

std::shared_ptr<container_propagate_item> container_propagate_item::create(std::shared_ptr<application> app,
                                                                           const std::wstring& name)
{
    // The item must be owned by a shared_ptr before add_property runs, because each property keeps
    // weak_from_this() as its owner; properties added in the constructor would get an empty owner.
    auto item = std::make_shared<container_propagate_item>(std::move(app), name);
    static const wchar_t* const properties[][2] = {
        {L"POS", L"Position"},     {L"ROT", L"Rotation"},   {L"FOV", L"FOV"},
        {L"FLIP", L"Flip"},        {L"WL", L"Window Level"}, {L"CL", L"Color Lut"},
        {L"OT", L"Opacity Table"}, {L"CF", L"Convolution Filter"},
    };
    // All eight standard properties start with the same flags, so they fall into one group until
    // set_flags changes some of them.
    for (const auto& p : properties)
        item->add_property(p[0], p[1], 17);
    return item;
}

container_propagate_item::container_propagate_item(std::shared_ptr<application> app, std::wstring name)
    : base(std::move(app)), m_name(std::move(name))
{
}

container_propagate_item::~container_propagate_item() = default;

int container_propagate_item::add_property(const std::wstring& key, const std::wstring& title, int flags)
{
    // Refuses empty keys or titles and duplicate keys, returning 0.
    if (key.empty() || title.empty() || find_property(key))
        return 0;
    m_properties.push_back(std::make_unique<propagate_property>(weak_from_this(), key, title, flags));
    return 1;
}

propagate_property* container_propagate_item::find_property(const std::wstring& key) const
{
    for (const auto& p : m_properties)
        if (p->key == key)
            return p.get();
    return nullptr;
}

// add non-zero lists the container once; zero unlists it and clears the current container when it
// was that one. An expired or empty container only triggers the pruning.
void container_propagate_item::register_container(const std::weak_ptr<container_wnd>& container, int add)
{
    const auto c = container.lock();
    bool listed = false;
    // Drops expired entries while checking whether c is already listed.
    for (auto it = m_containers.begin(); it != m_containers.end();) {
        const auto live = it->lock();
        if (!live) {
            it = m_containers.erase(it);
            continue;
        }
        if (live == c)
            listed = true;
        ++it;
    }
    if (!c)
        return;
    if (add) {
        if (!listed)
            m_containers.push_back(c);
        return;
    }
    if (listed)
        m_containers.remove_if([&](const std::weak_ptr<container_wnd>& w) { return w.lock() == c; });
    if (m_current.lock() == c)
        m_current.reset();
}

// Appends to out without clearing it, and erases expired entries as it goes.
void container_propagate_item::get_containers(container_list& out)
{
    for (auto it = m_containers.begin(); it != m_containers.end();) {
        auto live = it->lock();
        if (!live) {
            it = m_containers.erase(it);
            continue;
        }
        out.push_back(std::move(live));
        ++it;
    }
}

void container_propagate_item::set_current_container(const container_ptr& container) { m_current = container; }

void container_propagate_item::get_current_container(container_ptr& out) { out = m_current.lock(); }

// Collects the renderers an action on this property applies to. Returns 1 when the result is not
// every renderer of the container's controller (or there is no controller), 0 when it covers them
// all or the mode is 0.
int container_propagate_item::get_action_renderers(const container_ptr& container, const std::wstring& key,
                                                   renderer_list& out)
{
    const auto* p = find_property(key);
    if (!p || !container)
        return 0;
    const int mode = p->flags & mode_mask;
    const int limit = p->flags & limit_mask;
    // With no mode the action works on the selected renderers only.
    if (mode == 0) {
        container->collect_selected_renderers(out);
        return 0;
    }
    const auto controller = controller_of(container);
    std::size_t appended = 0;
    // Without a limit one renderer always suffices; with a limit but no controller the selected
    // renderers are used.
    bool one_enough = !limit;
    if (limit) {
        if (controller)
            one_enough = one_renderer_enough(count_shown(*controller), limit);
        if (!one_enough) {
            renderer_list selected;
            container->collect_selected_renderers(selected);
            std::set<const void*> met;
            for (const auto& r : selected) {
                const auto opened = current_opened_image(r);
                if (!opened)
                    continue;
                // Keeps the first selected renderer for each distinct patient, study or series,
                // per the limit; renderers without an opened image are skipped.
                if (met.insert(limit_key(lineage_of(opened), limit)).second) {
                    out.push_back(r);
                    ++appended;
                }
            }
        }
    }
    if (one_enough) {
        renderer_ptr target;
        container->get_action_target(target);
        // A hosted renderer is not one of the list's images, so the first hostless renderer of the
        // controller is used instead.
        if (target && !target->get_host()) {
            out.push_back(target);
            ++appended;
        } else if (controller) {
            if (const auto* renderers = controller->get_renderers()) {
                for (const auto& r : *renderers) {
                    if (r && !r->get_host()) {
                        out.push_back(r);
                        ++appended;
                        break;
                    }
                }
            }
        }
    }
    if (!controller)
        return 1;
    const auto* renderers = controller->get_renderers();
    const std::size_t total = renderers ? renderers->size() : 0;
    // A null renderer list counts as zero renderers, so any appended renderer then makes the
    // answer 1.
    return appended != total ? 1 : 0;
}

// Mirrors get_action_renderers: visible renderers suffice when one renderer stands for all,
// otherwise a selection is needed.
int container_propagate_item::has_action_renderers(const container_ptr& container, const std::wstring& key)
{
    const auto* p = find_property(key);
    if (!p || !container)
        return 0;
    const int mode = p->flags & mode_mask;
    const int limit = p->flags & limit_mask;
    if (mode == 0)
        return container->has_selected_renderer();
    if (!limit)
        return container->has_visible_renderer();
    const auto controller = controller_of(container);
    if (!controller)
        return container->has_selected_renderer();
    return one_renderer_enough(count_shown(*controller), limit) ? container->has_visible_renderer()
                                                                : container->has_selected_renderer();
}

// Lets renderer r, new in container, take the values of an existing renderer showing a related
// image, one flags group at a time; groups whose mode is neither 1 nor 2 are skipped.
void container_propagate_item::adopt_properties(const container_ptr& container, const renderer_ptr& r)
{
    if (!container || !r)
        return;
    const lineage own = lineage_of(current_opened_image(r));
    std::vector<std::wstring> all_keys;
    for (const auto& p : m_properties)
        all_keys.push_back(p->key);
    for (const auto& [flags, keys] : group_by_flags(*this, all_keys)) {
        const int mode = flags & mode_mask;
        const int limit = flags & limit_mask;
        container_list candidates;
        if (mode == 1) {
            candidates.push_back(container);
        } else if (mode == 2) {
            get_containers(candidates);
            // The container itself is searched first, then the other registered containers.
            candidates.remove(container);
            candidates.push_front(container);
        } else {
            continue;
        }
        // Accepts another renderer with an opened image that has a file, when it shows r's series
        // or, under the limit, r's study or patient; limit 0 accepts any image, and other limits
        // only the same series.
        auto accepts = [&](const renderer_ptr& other) {
            if (!other || other == r || !other->get_current_image())
                return false;
            const auto opened = other->get_current_image()->get_opened_image();
            if (!opened || !opened->get_file())
                return false;
            const lineage l = lineage_of(opened);
            if (own.series && l.series == own.series)
                return true;
            switch (limit) {
            case 16:
                return own.study && l.study == own.study;
            case 8:
                return own.patient && l.patient == own.patient;
            case 0:
                return true;
            default:
                return false;
            }
        };
        // The first accepted renderer ends the search; found_in records its container as the
        // source container.
        renderer_ptr found;
        container_ptr found_in;
        auto search = [&](const container_ptr& x) {
            const auto controller = controller_of(x);
            const auto* renderers = controller ? controller->get_renderers() : nullptr;
            if (!renderers)
                return false;
            for (const auto& other : *renderers) {
                if (accepts(other)) {
                    found = other;
                    found_in = x;
                    return true;
                }
            }
            return false;
        };
        // Containers that hold r's series are searched in the first pass; the others wait for a
        // second pass and are searched only when the limit allows their study or patient.
        container_list second_pass;
        for (const auto& x : candidates) {
            const auto controller = controller_of(x);
            if (!controller)
                continue;
            if (own.series && controller->contains_series(own.series)) {
                if (search(x))
                    break;
            } else {
                second_pass.push_back(x);
            }
        }
        if (!found) {
            for (const auto& x : second_pass) {
                const auto controller = controller_of(x);
                bool eligible = false;
                switch (limit) {
                case 16:
                    eligible = own.study && controller->contains_study(own.study);
                    break;
                case 8:
                    eligible = own.patient && controller->contains_patient(own.patient);
                    break;
                case 0:
                    eligible = true;
                    break;
                default:
                    break;
                }
                if (eligible && search(x))
                    break;
            }
        }
        // Values go only to r itself, under the keys of this group.
        if (found) {
            renderer_list targets{r};
            apply_properties(found_in, found, container, &targets, keys);
        }
    }
}

// Copies the listed keys from source's current image and camera to each target renderer in
// target_container. Returns 1 when anything was given, 0 when the source has no image or nothing
// applied.
int container_propagate_item::apply_properties(const container_ptr& source_container, renderer_ptr source,
                                               const container_ptr& target_container, renderer_list* targets,
                                               const std::wstring& keys)
{
    const auto key_list = split_keys(keys);
    const auto source_image = source ? source->get_current_image() : nullptr;
    if (!source_image)
        return 0;
    int answer = 0;
    const auto target_controller = controller_of(target_container);
    // Nothing is given without a target controller and list, though the source image is still
    // read.
    const bool can_give = target_controller && targets;

    // Applies give to each target's current image, the source included when it is in the list.
    auto give_to_images = [&](auto&& give) {
        if (!can_give)
            return;
        for (const auto& t : *targets) {
            const auto item = t ? t->get_current_image() : nullptr;
            if (!item)
                continue;
            give(*item);
            answer = 1;
        }
    };
    if (has_key(key_list, L"CL")) {
        const auto preset = source_image->get_color_lut();
        give_to_images([&](image& i) { i.set_color_lut(preset); });
    }
    if (has_key(key_list, L"OT")) {
        const auto preset = source_image->get_opacity_table();
        give_to_images([&](image& i) { i.set_opacity_table(preset); });
    }
    if (has_key(key_list, L"CF")) {
        const auto preset = source_image->get_convolution_filter();
        give_to_images([&](image& i) { i.set_convolution_filter(preset); });
    }
    double centre = 0.0;
    double width = 0.0;
    // The window is copied only when the source has one; a window-level preset is given as is,
    // otherwise the bare centre and width.
    if (has_key(key_list, L"WL") && source_image->get_window(centre, width)) {
        const auto preset = source_image->get_window_level();
        if (can_give) {
            const modality_output source_output = output_of(source_image);
            for (const auto& t : *targets) {
                const auto item = t ? t->get_current_image() : nullptr;
                const auto opened = item ? item->get_opened_image() : nullptr;
                // Targets without a file, or whose value kind cannot share the source's window,
                // keep their own window.
                if (!opened || !opened->get_file() || !can_share_window(source_output, output_of(item)))
                    continue;
                if (preset)
                    item->set_window_level(preset, 0);
                else
                    item->set_window_values(centre, width);
            }
            // Set even when every target was skipped.
            answer = 1;
        }
    }
    const bool geometry = has_key(key_list, L"POS") || has_key(key_list, L"ROT") || has_key(key_list, L"FOV") ||
                          has_key(key_list, L"FLIP");
    const auto source_camera = source->get_camera();
    const auto source_opened = source_image->get_opened_image();
    // Camera keys need both a source camera and an opened source image.
    if (geometry && source_camera && source_opened && can_give) {
        double ms[16];
        const bool source_matrix = read_geometry(source_opened, ms);
        double sx = 0, sy = 0, sw = 0, sh = 0;
        double tx = 0, ty = 0, tw = 0, th = 0;
        // Without a source container the source width stays 0, which turns off FOV copying below.
        if (source_container)
            source_container->get_view_viewport(0, sx, sy, sw, sh);
        target_container->get_view_viewport(0, tx, ty, tw, th);
        for (const auto& t : *targets) {
            if (!t || t == source)
                continue;
            const auto cam = t->get_camera();
            const auto opened = current_opened_image(t);
            if (!cam || !opened)
                continue;
            if (has_key(key_list, L"POS")) {
                double mt[16];
                const bool target_matrix = read_geometry(opened, mt);
                // Position is copied only when both images lack geometry, or both have it and the
                // dot products of entries 0 to 2 and of entries 8 to 10 of the two matrices are
                // each within 1e-4 of 1.
                bool same_plane = source_matrix == target_matrix;
                if (same_plane && source_matrix) {
                    const double rows = mt[0] * ms[0] + mt[1] * ms[1] + mt[2] * ms[2];
                    const double normals = mt[8] * ms[8] + mt[9] * ms[9] + mt[10] * ms[10];
                    same_plane = std::fabs(1.0 - rows) <= 1e-4 && std::fabs(1.0 - normals) <= 1e-4;
                }
                if (same_plane) {
                    cam->translation.x = source_camera->translation.x;
                    cam->translation.y = source_camera->translation.y;
                }
            }
            if (has_key(key_list, L"ROT"))
                cam->rotation = source_camera->rotation;
            // Keeps the same scale in pixels per unit: source ortho width 200 over a 400-wide
            // viewport, target viewport 800, gives 800 * 200 / 400 = 400.
            if (has_key(key_list, L"FOV") && cam->orthographic && source_camera->orthographic && sw >= 1 &&
                tw >= 1)
                cam->ortho_width = tw * source_camera->ortho_width / sw;
            if (has_key(key_list, L"FLIP")) {
                cam->scale.x = source_camera->scale.x;
                cam->scale.y = source_camera->scale.y;
            }
            // camera_int_3 is copied for every geometry target, whichever geometry keys are
            // listed, before the matrix is rebuilt.
            cam->camera_int_3 = source_camera->camera_int_3;
            cam->update_matrix();
            answer = 1;
        }
    }
    return answer;
}

// Propagates from each renderer in turn, sharing redraw and the changed list.
void container_propagate_item::propagate_from_renderers(const container_ptr& container,
                                                        const renderer_list& renderers, const std::wstring& keys,
                                                        int redraw, container_list* changed)
{
    for (const auto& r : renderers)
        propagate_from_renderer(container, r, keys, redraw, changed);
}

void container_propagate_item::propagate_from_renderer(const container_ptr& container, const renderer_ptr& source,
                                                       const std::wstring& keys, int redraw,
                                                       container_list* changed)
{
    if (!container)
        return;
    // With no source renderer, the first renderer of each series in the container acts as source;
    // renderers without an opened image are skipped.
    if (!source) {
        const auto controller = controller_of(container);
        const auto* renderers = controller ? controller->get_renderers() : nullptr;
        if (!renderers)
            return;
        std::vector<const void*> series_met;
        renderer_list kept;
        for (const auto& r : *renderers) {
            const auto opened = current_opened_image(r);
            if (!opened)
                continue;
            const void* series = opened->get_series().get();
            if (std::find(series_met.begin(), series_met.end(), series) != series_met.end())
                continue;
            series_met.push_back(series);
            kept.push_back(r);
        }
        for (const auto& r : kept)
            propagate_from_renderer(container, r, keys, redraw, changed);
        return;
    }
    const auto source_image = source->get_current_image();
    if (!source_image)
        return;
    // The source lineage, against which targets are checked under each group's limit.
    const lineage own = lineage_of(source_image->get_opened_image());
    container_list changed_here;
    for (const auto& [flags, group_keys] : group_by_flags(*this, split_keys(keys))) {
        const int mode = flags & mode_mask;
        const int limit = flags & limit_mask;
        container_list targets;
        // Mode 4 targets every member of the synchronization group when the container belongs to
        // it, else only the container; mode 2 targets every registered container; any other mode,
        // 0 included, only the container.
        if (mode == 4) {
            std::shared_ptr<container_synchro_item> synchro;
            container->get_synchro_item(synchro);
            container_list members;
            if (synchro)
                synchro->get_containers(members);
            if (std::find(members.begin(), members.end(), container) != members.end())
                targets = members;
            else
                targets.push_back(container);
        } else if (mode == 2) {
            get_containers(targets);
        } else {
            targets.push_back(container);
        }
        for (const auto& x : targets) {
            const auto controller = controller_of(x);
            if (!controller)
                continue;
            renderer_list chosen;
            if (const auto* renderers = controller->get_renderers()) {
                for (const auto& r : *renderers) {
                    if (!r)
                        continue;
                    // When the source has no patient, study or series for the limit, wanted is
                    // null and no renderer of this container is chosen.
                    if (limit) {
                        const lineage l = lineage_of(current_opened_image(r));
                        const void* wanted = limit_key(own, limit);
                        if (!wanted || limit_key(l, limit) != wanted)
                            continue;
                    }
                    // Mode 0 only reaches renderers whose frame is visible.
                    if (mode == 0 && !r->get_frame_visible())
                        continue;
                    chosen.push_back(r);
                }
            }
            // The source container passed on is always the one propagation started from.
            if (apply_properties(container, source, x, &chosen, group_keys))
                add_once(changed_here, x);
        }
    }
    // Setting each changed container's own position again with 1 is how it gets redrawn.
    if (redraw)
        for (const auto& x : changed_here)
            x->set_position(x->get_position(), 1);
    // The caller's list gets each changed container once, after any already in it.
    if (changed)
        for (const auto& x : changed_here)
            add_once(*changed, x);
}

} // namespace vemi::graphics
