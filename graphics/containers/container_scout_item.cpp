/*
 * Decides the reference-line settings of a set of registered containers from the one image that a
 * chosen reference container shows. update reads that image's geometry matrix and its single
 * calibrated region to get a physical size, then gives each live registration either those
 * settings or a disabled identity setting through set_scout_line. Changed containers are either
 * collected into a caller's list or redrawn at once. Registrations are weak, so find_registered
 * and update drop dead ones when they meet them. set_mode stores the mode and runs update straight
 * away, with no list.
 */
#include "graphics/containers/container_scout_item.h"

#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/geometry_reading.h"
#include "graphics/geometry.h"

#include <algorithm>
#include <cmath>

namespace vemi::graphics {

namespace {

// True when one of the container's first `boxes` image boxes shows `r`.
bool in_a_box(container_wnd& container, const std::shared_ptr<renderer>& r, int boxes)
{
    // Only boxes 0 to boxes-1 are checked, so a grid of 2 by 3 passes 6; a count of zero or less
    // returns false.
    for (int i = 0; i < boxes; ++i) {
        std::shared_ptr<renderer> held;
        container.get_box_renderer(held, i);
        // The null check stops an empty box from matching a null `r`.
        if (held && held == r)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<container_scout_item> create_container_scout_item(std::shared_ptr<application> app,
                                                                  const std::wstring& name)
{
    return std::make_shared<container_scout_item>(std::move(app), name);
}

container_scout_item::container_scout_item(std::shared_ptr<application> app, std::wstring name)
    : base(std::move(app)), m_name(std::move(name))
{
}

container_scout_item::~container_scout_item() = default;

void container_scout_item::get_reference_container(container_ptr& out) { out = m_reference.lock(); }

void container_scout_item::set_reference_container(const container_ptr& container) { m_reference = container; }

void container_scout_item::set_mode(int mode)
{
    m_mode = mode;
    update(nullptr, nullptr);
}

container_scout_item::registration* container_scout_item::find_registered(const container_ptr& container)
{
    // Expired registrations are erased during the walk, so a later search does not meet them
    // again.
    for (auto it = m_containers.begin(); it != m_containers.end();) {
        const auto c = it->lock();
        if (!c) {
            it = m_containers.erase(it);
            continue;
        }
        if (c == container)
            return &*it;
        ++it;
    }
    return nullptr;
}

void container_scout_item::register_container(const container_ptr& container, int add)
{
    // A null container is ignored, and one already registered is not appended twice.
    if (add) {
        if (container && !find_registered(container))
            m_containers.push_back(container);
        return;
    }
    // Removing the reference container also forgets it as the reference, so the next update gives
    // every container the disabled setting.
    if (container && m_reference.lock() == container)
        m_reference.reset();
    // Only the first live match is erased; expired registrations are skipped here, not removed.
    const auto it = std::find_if(m_containers.begin(), m_containers.end(),
                                 [&](const registration& r) { return !r.expired() && r.lock() == container; });
    if (it != m_containers.end())
        m_containers.erase(it);
}

void container_scout_item::update(const container_ptr&, container_list* list)
{
    int enabled = 0;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_series> series;
    matrix4 matrix = identity_matrix4();
    double size[2] = {0.0, 0.0};

    // With mode 0, or with no live reference or no controller, `enabled` stays 0 and every
    // container gets the disabled setting.
    const auto reference = m_reference.lock();
    std::shared_ptr<container_controller> controller;
    if (reference)
        reference->get_controller(controller);
    if (m_mode != 0 && controller) {
        // The reference image: the one a single-box container shows, however
        // it came there (wheel, keys, slider, cine, synchronization); in a
        // grid of boxes, the one selected image while a box shows it.  Paged
        // off, it stays selected but stands for no line: the image now in its
        // box was not chosen, and a line never shows a slice the reference
        // container does not show.
        std::list<std::shared_ptr<renderer>> shown;
        int rows = 0, columns = 0;
        reference->get_matrix(rows, columns);
        std::shared_ptr<renderer> single;
        if (rows == 1 && columns == 1)
            reference->get_box_renderer(single, 0);
        if (single)
            shown.push_back(single);
        else
            reference->collect_selected_renderers(shown);
        // A lone selected renderer outside every box is dropped. In a 2 by 2 grid whose selected
        // renderer has been paged out of the 4 boxes, `shown` empties and the lines are disabled;
        // two selected renderers also leave none.
        if (shown.size() == 1 && !single && !in_a_box(*reference, shown.front(), rows * columns))
            shown.clear();
        if (shown.size() == 1) {
            if (const auto opened = current_opened_image(shown.front())) {
                // Series and study are taken even when the geometry read fails, but they are only
                // used while `enabled` stays 1.
                enabled = read_geometry(opened, matrix.data()) ? 1 : 0;
                series = opened->get_series();
                study = series ? series->get_study() : nullptr;
                if (enabled) {
                    enabled = 0;
                    const auto info = opened->get_region_info();
                    // The region test passes only when there is exactly one non-null region,
                    // spatial format 0 or 1, and units 3 on both axes.
                    if (info && info->regions.size() == 1 && info->regions.front()) {
                        const auto& region = *info->regions.front();
                        if ((region.spatial_format == 0 || region.spatial_format == 1) && region.units_x == 3 &&
                            region.units_y == 3) {
                            enabled = 1;
                            // Size is the absolute pixel spacing times the pixel count times 10;
                            // for example, delta_x 0.05 and width 512 give 256.
                            size[0] = std::fabs(region.delta_x) * info->width * 10.0;
                            size[1] = std::fabs(region.delta_y) * info->height * 10.0;
                        }
                    }
                }
            }
        }
    }
    // With the study requirement on (1 by default), an image whose series has no study gives no
    // lines.
    if (enabled && m_require_study && !study)
        enabled = 0;

    const matrix4 identity = identity_matrix4();
    for (auto it = m_containers.begin(); it != m_containers.end();) {
        const auto c = it->lock();
        if (!c) {
            it = m_containers.erase(it);
            continue;
        }
        ++it;
        int changed = 0;
        // The reference container itself always receives the disabled setting, even when the
        // others are enabled.
        if (c != reference && enabled)
            changed = c->set_scout_line(1, study, series, matrix.data(), size);
        else
            changed = c->set_scout_line(0, {}, {}, identity.data(), nullptr);
        // A container whose settings did not change is neither listed nor redrawn.
        if (!changed)
            continue;
        if (list) {
            if (std::find(list->begin(), list->end(), c) == list->end())
                list->push_back(c);
        } else {
            // Setting the current position again with 1 redraws the container without moving it.
            c->set_position(c->get_position(), 1);
        }
    }
}

} // namespace vemi::graphics
