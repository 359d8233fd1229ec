/*
 * Keeps the positions of registered containers in step with a source container. Modes 1 and 2
 * follow slice geometry, and modes 3 and 4 follow position indices; modes 2 and 4 also keep a
 * per-container offset to a group reference. synchronize sorts the entries into groups (by study
 * when limited, and by orientation in mode 2) and drops entries that cannot take part.
 * resolve_list picks one reference per group and makes the others follow it. update then runs
 * update_from from a source of each group, which moves the other members and sets their sync
 * markers. Entries hold weak container references, and dead ones are pruned when met. Changed
 * containers are gathered once each with add_once, and announce broadcasts container_changed_event
 * for each of them.
 */
#include "graphics/containers/container_synchro_item.h"

#include "core/application.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_list_helpers.h"
#include "graphics/containers/geometry_reading.h"
#include "graphics/geometry.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vemi::graphics {
namespace {

using container_ptr = container_synchro_item::container_ptr;
using container_list = container_synchro_item::container_list;

using container_lists::add_once;

// Linear search by pointer equality.
bool contains(const container_list& list, const container_ptr& c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

using container_lists::controller_of;

// Compares only the upper-left 3 by 3 block, exactly, so translation elements 12 to 14 never
// count.
bool orientation_equal(const double a[16], const double b[16])
{
    static constexpr int elements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (const int i : elements)
        if (a[i] != b[i])
            return false;
    return true;
}

// Dot product of three elements; on `m + 8` it uses elements 8 to 10, the direction used as the
// slice normal below.
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An offset still to be measured counts as none where it is used.
double measured(double offset) { return offset == DBL_MAX ? 0.0 : offset; }

} // namespace

const unsigned char container_synchro_item::marker_colour[4] = {240, 190, 0, 50};

std::shared_ptr<container_synchro_item> create_container_synchro_item(std::shared_ptr<application> app,
                                                                      const std::wstring& name)
{
    return std::make_shared<container_synchro_item>(std::move(app), name);
}

container_synchro_item::container_synchro_item(std::shared_ptr<application> app, std::wstring name)
    : base(std::move(app)), m_name(std::move(name))
{
}

container_synchro_item::~container_synchro_item() = default;

void container_synchro_item::get_reference_container(container_ptr& out) { out = m_reference.lock(); }

void container_synchro_item::set_reference_container(const container_ptr& container) { m_reference = container; }

// Falls back to 1.0 when there is no application or manager; a tolerance of exactly 1.0 switches
// the orientation tests to exact equality.
double container_synchro_item::tolerance() const
{
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    return manager ? manager->get_sync_orientation_tolerance() : 1.0;
}

// Each non-null container goes out as its raw pointer value; a missing application sends nothing.
void container_synchro_item::announce(const container_list& containers)
{
    const auto& app = get_application();
    if (!app)
        return;
    for (const auto& c : containers)
        if (c)
            app->broadcast(container_changed_event, reinterpret_cast<std::intptr_t>(c.get()), 0);
}

// Offsets are reset to 0.0, not DBL_MAX, so resolve_list keeps them instead of measuring them
// again.
void container_synchro_item::set_mode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    for (const auto& e : m_entries)
        e->offset = 0.0;
    synchronize(nullptr, 1, nullptr);
    update(nullptr, nullptr);
}

void container_synchro_item::set_option(int limit_to_same_study)
{
    m_limit_to_same_study = limit_to_same_study;
    synchronize(nullptr, 1, nullptr);
    update(nullptr, nullptr);
}

// Only mode 2 resynchronizes on a page change; all other modes do nothing here.
void container_synchro_item::update_for_page(const std::shared_ptr<object>&)
{
    if (m_mode == 2)
        synchronize(nullptr, 1, nullptr);
}

// Returns 1, after resynchronizing and updating everything, only when the container's controller
// holds at least one of the given series.
int container_synchro_item::resynchronize_after_calibration(const container_ptr& container,
                                                            const std::list<std::shared_ptr<opened_series>>& series)
{
    const auto controller = controller_of(container);
    if (!controller)
        return 0;
    const bool holds = std::any_of(series.begin(), series.end(),
                                   [&](const auto& s) { return s && controller->contains_series(s); });
    if (!holds)
        return 0;
    synchronize(nullptr, 1, nullptr);
    update(nullptr, nullptr);
    return 1;
}

// Erases entries of dead containers while searching.
container_synchro_item::entry_ptr container_synchro_item::find_entry(const container_ptr& container)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto c = (*it)->container.lock();
        if (!c) {
            it = m_entries.erase(it);
            continue;
        }
        if (c == container)
            return *it;
        ++it;
    }
    return nullptr;
}

void container_synchro_item::get_containers(container_list& out)
{
    for (const auto& e : m_entries)
        if (auto c = e->container.lock())
            out.push_back(std::move(c));
}

// Offsets count only in modes 2 and 4, and only for resolved followers; a group reference and an
// unresolved entry give 0.
double container_synchro_item::get_offset(const container_ptr& container)
{
    if (m_mode != 2 && m_mode != 4)
        return 0.0;
    const auto e = find_entry(container);
    return e && e->resolved && e->has_reference ? e->offset : 0.0;
}

// An unresolved entry gives 0 even when it requested the reference role.
int container_synchro_item::is_reference_entry(const container_ptr& container)
{
    const auto e = find_entry(container);
    return e && e->resolved && !e->has_reference ? 1 : 0;
}

void container_synchro_item::get_entry_reference(const container_ptr& container, container_ptr& out)
{
    out.reset();
    const auto e = find_entry(container);
    if (e && e->has_reference)
        out = e->reference.lock();
}

// The container is listed first, even when null or removed, so it is always announced. Adding
// marks the entry unresolved again; a requested reference gets offset 0, otherwise `offset` is
// kept, and DBL_MAX there asks resolve_list to measure it. synchronize runs with notify 0 so that
// the list is announced only once, here.
void container_synchro_item::add_container(const container_ptr& container, int add, int reference_requested,
                                           int notify, container_list* affected, double offset)
{
    container_list local;
    container_list& list = affected ? *affected : local;
    list.push_back(container);
    auto entry = find_entry(container);
    if (add) {
        if (container)
            container->sync_changed(1);
        if (!entry && container) {
            entry = std::make_shared<container_synchro_entry>();
            entry->container = container;
            m_entries.push_back(entry);
        }
        if (entry) {
            entry->resolved = 0;
            entry->reference_requested = reference_requested;
            entry->offset = reference_requested ? 0.0 : offset;
        }
    } else if (entry) {
        m_entries.remove(entry);
    }
    synchronize(container, 0, &list);
    if (notify)
        announce(list);
}

// Returns 3 when any renderer lacks a current image or no renderer has an opened image, 2 when
// renderers disagree, 0 when none has geometry, and 1 with the shared matrix in `out`. For
// example, two slices with the same rotation at different places give 1, because translation is
// zeroed before the comparison.
int container_synchro_item::get_series_orientation(const container_ptr& container, double out[16])
{
    const auto controller = controller_of(container);
    const auto* renderers = controller ? controller->get_renderers() : nullptr;
    if (!renderers)
        return 0;
    bool any_image = false;
    bool decided = false;
    bool with_matrix = false;
    double reference[16];
    for (const auto& r : *renderers) {
        const auto item = r ? r->get_current_image() : nullptr;
        // The first renderer without a current image ends the scan with 3, before any comparison.
        if (!item)
            return 3;
        const auto opened = item->get_opened_image();
        if (!opened)
            continue;
        any_image = true;
        double m[16];
        const bool has = read_geometry(opened, m);
        if (has)
            m[12] = m[13] = m[14] = 0.0;
        if (!decided) {
            decided = true;
            with_matrix = has;
            if (has)
                std::copy(m, m + 16, reference);
            continue;
        }
        if (has != with_matrix)
            return 2;
        // Mixed presence of geometry, or a differing element after zeroing the translation, means
        // no single orientation.
        if (has && !std::equal(m, m + 16, reference))
            return 2;
    }
    if (!any_image)
        return 3;
    if (!with_matrix)
        return 0;
    std::copy(reference, reference + 16, out);
    return 1;
}

// Uses the image of the first view renderer, else the first controller renderer's image; with
// neither, study_of gets null.
std::shared_ptr<opened_study> container_synchro_item::get_container_study(const container_ptr& container)
{
    if (!container)
        return nullptr;
    std::shared_ptr<renderer> r;
    container->get_view_renderer(r, 0);
    auto item = r ? r->get_current_image() : nullptr;
    if (!item) {
        const auto controller = controller_of(container);
        const auto* renderers = controller ? controller->get_renderers() : nullptr;
        if (renderers && !renderers->empty() && renderers->front())
            item = renderers->front()->get_current_image();
    }
    return study_of(item);
}

// DBL_MAX means no offset can be given. In mode 4 the offset is the position difference: c at 12
// and r at 5 give 7. In mode 2 both boxes must share orientation, and the offset is the parameter
// of c's origin along the line through r's origin in r's normalized direction from elements 8 to
// 10.
double container_synchro_item::compute_offset(const container_ptr& c, const container_ptr& r)
{
    if (!c || !r)
        return DBL_MAX;
    if (m_mode == 4)
        return static_cast<double>(c->get_position()) - static_cast<double>(r->get_position());
    if (m_mode != 2)
        return DBL_MAX;
    double mc[16];
    double mr[16];
    if (!read_box_geometry(c, mc) || !read_box_geometry(r, mr) || !orientation_equal(mc, mr))
        return DBL_MAX;
    point3 n{mr[8], mr[9], mr[10]};
    normalize_vector3(n);
    double t = 0.0;
    if (!line_parameter3d({mr[12], mr[13], mr[14]}, n, {mc[12], mc[13], mc[14]}, t))
        return DBL_MAX;
    return t;
}

void container_synchro_item::synchronize(const container_ptr& source, int notify, container_list* affected)
{
    container_list local;
    container_list& list = affected ? *affected : local;
    const auto source_entry = source ? find_entry(source) : nullptr;

    if (m_mode == 1 || m_mode == 3) {
        for (const auto& e : m_entries) {
            const auto c = e->container.lock();
            // An entry that is already a resolved reference is left alone; every other entry
            // becomes a resolved reference with offset 0 and is listed.
            if (e->resolved && !e->has_reference)
                continue;
            e->has_reference = 0;
            e->reference.reset();
            e->offset = 0.0;
            e->resolved = 1;
            add_once(list, c);
        }
    } else {
        int source_is_reference = 0;
        // A resolved source counts as reference when it follows nobody; an unresolved source
        // counts when it requested the role.
        if (source_entry)
            source_is_reference = source_entry->resolved ? (source_entry->has_reference == 0 ? 1 : 0)
                                                         : source_entry->reference_requested;
        std::vector<std::shared_ptr<opened_study>> studies;
        // An entry whose controller has no series, or any series without a study, leaves
        // synchronization entirely and is listed. Entries without a controller stay and add no
        // study.
        if (m_limit_to_same_study) {
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                const auto c = (*it)->container.lock();
                if (!c) {
                    it = m_entries.erase(it);
                    continue;
                }
                const auto controller = controller_of(c);
                if (!controller) {
                    ++it;
                    continue;
                }
                container_controller::series_list series;
                controller->get_series_list(series);
                const bool unknown = series.empty() ||
                                     std::any_of(series.begin(), series.end(), [](const auto& s) {
                                         return !s || !s->get_study();
                                     });
                if (unknown) {
                    it = m_entries.erase(it);
                    add_once(list, c);
                    continue;
                }
                const auto study = series.back()->get_study();
                if (std::find(studies.begin(), studies.end(), study) == studies.end())
                    studies.push_back(study);
                ++it;
            }
        }
        // Mode 2 removes containers with no geometry (0) or mixed orientation (2). Those without
        // images yet (3) stay, so they can be handled by resolve_group.
        if (m_mode == 2) {
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                const auto c = (*it)->container.lock();
                if (!c) {
                    it = m_entries.erase(it);
                    continue;
                }
                double m[16];
                const int orientation = get_series_orientation(c, m);
                if (orientation == 0 || orientation == 2) {
                    it = m_entries.erase(it);
                    add_once(list, c);
                    continue;
                }
                ++it;
            }
        }
        // Groups by the study of each controller's first series; a study that no entry's first
        // series matches gives an empty group, and resolve_list ignores it.
        if (m_limit_to_same_study) {
            for (const auto& study : studies) {
                container_list group;
                for (const auto& e : m_entries) {
                    const auto c = e->container.lock();
                    const auto controller = controller_of(c);
                    if (!controller)
                        continue;
                    container_controller::series_list series;
                    controller->get_series_list(series);
                    if (!series.empty() && series.front() && series.front()->get_study() == study)
                        group.push_back(c);
                }
                resolve_group(source, source_is_reference, group, list);
            }
        } else {
            container_list group;
            get_containers(group);
            resolve_group(source, source_is_reference, group, list);
        }
    }
    if (notify)
        announce(list);
}

void container_synchro_item::resolve_group(const container_ptr& source, int source_is_reference,
                                           const container_list& group, container_list& affected)
{
    // Only mode 2 splits a group by orientation; mode 4 resolves the whole group as one list.
    if (m_mode != 2) {
        resolve_list(source, source_is_reference, group, affected);
        return;
    }
    const double tol = tolerance();
    struct orientation_class
    {
        double matrix[16];
        container_list members;
    };
    // With tolerance 1.0 a class needs all 16 elements equal; otherwise a matrix joins the first
    // class whose elements 8 to 10 give a dot product of at least `tol`. With `tol` 0.99,
    // directions (0,0,1) and (0,0.1,0.995) give 0.995 and share a class.
    std::vector<orientation_class> classes;
    container_list without_images;
    for (const auto& c : group) {
        double m[16];
        const int result = get_series_orientation(c, m);
        if (result == 1) {
            auto match = std::find_if(classes.begin(), classes.end(), [&](const orientation_class& k) {
                if (tol == 1.0)
                    return std::equal(m, m + 16, k.matrix);
                return dot3(m + 8, k.matrix + 8) >= tol;
            });
            if (match == classes.end()) {
                orientation_class k;
                std::copy(m, m + 16, k.matrix);
                classes.push_back(std::move(k));
                match = classes.end() - 1;
            }
            match->members.push_back(c);
        } else if (result == 3) {
            without_images.push_back(c);
        }
    }
    // A resolved container without images becomes unresolved; a former reference asks for the role
    // again, while a follower does not, and offsets stay.
    for (const auto& c : without_images) {
        const auto e = find_entry(c);
        if (!e || !e->resolved)
            continue;
        e->resolved = 0;
        e->reference_requested = e->has_reference == 0 ? 1 : 0;
        e->reference.reset();
        add_once(affected, c);
    }
    for (const auto& k : classes)
        resolve_list(source, source_is_reference, k.members, affected);
}

void container_synchro_item::resolve_list(const container_ptr& source, int source_is_reference,
                                          const container_list& list, container_list& affected)
{
    if (list.empty())
        return;
    container_list candidates;
    for (const auto& c : list) {
        const auto e = find_entry(c);
        if (e && ((!e->resolved && e->reference_requested) || (e->resolved && !e->has_reference)))
            candidates.push_back(c);
    }
    // Reference choice: the source when it claims the role and is a candidate, else the first
    // candidate, else the first member.
    container_ptr reference;
    if (source_is_reference && source && contains(candidates, source))
        reference = source;
    else if (!candidates.empty())
        reference = candidates.front();
    else
        reference = list.front();

    // The chosen reference is listed only when its state actually changes.
    if (const auto e = find_entry(reference)) {
        if (!e->resolved) {
            e->resolved = 1;
            e->has_reference = 0;
            e->reference.reset();
            e->offset = 0.0;
            add_once(affected, reference);
        } else if (e->has_reference) {
            e->has_reference = 0;
            e->reference.reset();
            e->offset = 0.0;
            add_once(affected, reference);
        }
    }
    for (const auto& c : list) {
        if (c == reference)
            continue;
        const auto e = find_entry(c);
        if (!e)
            continue;
        if (!e->resolved) {
            e->resolved = 1;
            add_once(affected, c);
        } else if (!e->has_reference || e->reference.lock() != reference) {
            add_once(affected, c);
        }
        e->has_reference = 1;
        e->reference = reference;
        // Offsets are measured only once, when still DBL_MAX; an unmeasurable one is stored as 0.
        if (e->offset == DBL_MAX) {
            const double measured_offset = compute_offset(c, reference);
            e->offset = measured_offset == DBL_MAX ? 0.0 : measured_offset;
        }
    }
}

void container_synchro_item::update(const container_ptr& source, container_list* list)
{
    const double tol = tolerance();
    // With a source, only that source's group is updated.
    if (source) {
        update_from(source, list, tol);
        return;
    }
    const auto reference = m_reference.lock();
    if (m_mode == 2 || m_mode == 4) {
        // Copies the entries, because update_from can erase from m_entries through find_entry.
        std::vector<entry_ptr> entries(m_entries.begin(), m_entries.end());
        for (const auto& e : entries) {
            if (e->has_reference)
                continue;
            const auto c = e->container.lock();
            if (!c)
                continue;
            // Each group reference drives its group, unless the stored reference container follows
            // it; then that container is the source.
            bool reference_in_set = reference == c;
            for (const auto& other : entries) {
                if (reference && other->has_reference && other->reference.lock() == c &&
                    other->container.lock() == reference)
                    reference_in_set = true;
            }
            update_from(reference_in_set ? reference : c, list, tol);
        }
        return;
    }
    // Modes 1 and 3, limited by study, run once per study from the stored reference when it is a
    // member, else from the first member.
    if (m_limit_to_same_study) {
        std::vector<std::pair<std::shared_ptr<opened_study>, container_list>> by_study;
        for (const auto& e : m_entries) {
            const auto c = e->container.lock();
            const auto study = c ? get_container_study(c) : nullptr;
            if (!study)
                continue;
            auto it = std::find_if(by_study.begin(), by_study.end(), [&](const auto& p) { return p.first == study; });
            if (it == by_study.end()) {
                by_study.push_back({study, {}});
                it = by_study.end() - 1;
            }
            it->second.push_back(c);
        }
        for (const auto& [study, members] : by_study)
            update_from(reference && contains(members, reference) ? reference : members.front(), list, tol);
        return;
    }
    if (reference)
        update_from(reference, list, tol);
}

void container_synchro_item::update_from(const container_ptr& source, container_list* list, double tol)
{
    const auto source_entry = find_entry(source);
    if (!source_entry)
        return;
    double ms[16];
    const bool by_position = m_mode == 1 || m_mode == 2;
    if (by_position && !read_box_geometry(source, ms))
        return;
    // A follower source drives its own reference's group, so in modes 2 and 4 both the reference
    // and its fellow followers are targets.
    container_ptr group_reference = source;
    if (source_entry->has_reference)
        if (auto r = source_entry->reference.lock())
            group_reference = std::move(r);
    std::shared_ptr<opened_study> study;
    if (m_mode == 1 || m_mode == 3)
        study = get_container_study(source);
    const double source_offset = measured(source_entry->offset);

    const std::vector<entry_ptr> entries(m_entries.begin(), m_entries.end());
    for (const auto& e : entries) {
        const auto c = e->container.lock();
        if (!c || c == source)
            continue;
        if (m_mode == 2 || m_mode == 4) {
            const bool member = c == group_reference || (e->has_reference && e->reference.lock() == group_reference);
            if (!member)
                continue;
        }
        if ((m_mode == 1 || m_mode == 3) && m_limit_to_same_study) {
            if (!study || get_container_study(c) != study)
                continue;
        }
        const auto controller = controller_of(c);
        if (!controller)
            continue;

        bool has_target = false;
        int target = 0;
        int outside = 1;
        if (by_position) {
            point3 n{ms[8], ms[9], ms[10]};
            normalize_vector3(n);
            point3 p{ms[12], ms[13], ms[14]};
            // The source origin is shifted along the normal by the offset difference: source
            // offset 2 and target offset 5 move it 3 units.
            if (m_mode == 2) {
                const double shift = measured(e->offset) - source_offset;
                p = {p.x + shift * n.x, p.y + shift * n.y, p.z + shift * n.z};
            }
            const auto* renderers = controller->get_renderers();
            double best = 0.0;
            double smallest = 0.0;
            double largest = 0.0;
            int index = 0;
            if (renderers) {
                for (const auto& r : *renderers) {
                    // Skipped renderers do not advance `index`, so the target counts only non-null
                    // renderers without a host.
                    if (!r || r->get_host())
                        continue;
                    double m[16];
                    if (read_geometry(current_opened_image(r), m)) {
                        // Below tolerance 1.0, both elements 0 to 2 and elements 8 to 10 must give
                        // a dot product of at least `tol`.
                        const bool agrees = tol == 1.0 ? orientation_equal(m, ms)
                                                       : dot3(m, ms) >= tol && dot3(m + 8, ms + 8) >= tol;
                        double t = 0.0;
                        if (agrees && line_parameter3d(p, n, {m[12], m[13], m[14]}, t)) {
                            if (!has_target) {
                                smallest = largest = t;
                            } else {
                                smallest = std::min(smallest, t);
                                largest = std::max(largest, t);
                            }
                            // The target is the renderer whose slice lies closest to the shifted
                            // source plane.
                            if (!has_target || std::fabs(t) < best) {
                                best = std::fabs(t);
                                target = index;
                            }
                            has_target = true;
                        }
                    }
                    ++index;
                }
            }
            // Outside when every slice lies strictly on one side: t from 2 to 9 gives 18 > 0,
            // while -3 to 4 is inside.
            outside = has_target ? (largest * smallest > 0 ? 1 : 0) : 1;
        } else if (m_mode == 3 || m_mode == 4) {
            has_target = true;
            // Source 10 with offsets 2 (source) and 5 (target) wants 13; with 12 positions the
            // target becomes 11 and is marked outside.
            std::int64_t wanted = source->get_position();
            if (m_mode == 4) {
                const double difference =
                    std::clamp(measured(e->offset) - source_offset, double(std::numeric_limits<int>::min()),
                               double(std::numeric_limits<int>::max()));
                wanted += static_cast<std::int64_t>(difference);
            }
            const int count = c->get_position_count();
            if (wanted < 0) {
                target = 0;
                outside = 1;
            } else if (wanted >= count) {
                target = std::max(count - 1, 0);
                outside = 1;
            } else {
                target = static_cast<int>(wanted);
                outside = 0;
            }
        }

        const int marker = c->get_sync_marker(nullptr);
        if (has_target) {
            // When the marker already matches, only the position moves, with 0; otherwise the
            // marker is set and the position is set with 1.
            if (outside == marker) {
                if (c->get_position() != target) {
                    c->set_position(target, 0);
                    if (list)
                        add_once(*list, c);
                }
            } else {
                c->set_sync_marker(outside, marker_colour, 0);
                c->set_position(target, 1);
                if (list)
                    add_once(*list, c);
            }
        } else {
            // The marker is set to `on`, and the container is redrawn in place only when that
            // changes the marker.
            const int on = m_mode == 3 || m_mode == 4 ? 1 : 0;
            c->set_sync_marker(on, marker_colour, 0);
            if (on != marker) {
                c->set_position(c->get_position(), 1);
                if (list)
                    add_once(*list, c);
            }
        }
    }
}

} // namespace vemi::graphics
