/*
 * Gives annotation commands their default start and end: execute makes the action the container's
 * current one and fires the start hook when asked, and finish fires the end hook before clearing
 * the current action. It also picks an annotation name not yet used in a renderer's current image.
 */
#include "graphics/annotation_action.h"

#include "graphics/annotation.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <set>
#include <utility>

namespace vemi::graphics {

annotation_action::annotation_action(std::shared_ptr<application> app, int menu, std::wstring id, std::wstring title,
                                     int hooks)
    : in_menu(menu), uses_container_hooks(hooks), m_application(std::move(app)), m_id(std::move(id)),
      m_title(std::move(title))
{
}

annotation_action::~annotation_action() = default;

int annotation_action::is_available(const container_ptr&, int) { return 0; }

int annotation_action::execute(const container_ptr& c, int cell)
{
    active = 1;
    if (c) {
        // weak_from_this yields an empty pointer when the action is not held by a shared_ptr, so
        // the container would then get no current action.
        c->set_current_annotation_action(weak_from_this().lock());
        if (uses_container_hooks)
            c->on_annotation_action_start(cell);
    }
    return 1;
}

void annotation_action::finish(const container_ptr& c, int cell, int)
{
    // Cleared before the null check, so the action reads as inactive even without a container.
    active = 0;
    if (!c)
        return;
    if (uses_container_hooks)
        c->on_annotation_action_end(cell);
    c->set_current_annotation_action(nullptr);
}

std::wstring make_unique_annotation_name(const std::shared_ptr<renderer>& r)
{
    const std::shared_ptr<image> current = r ? r->get_current_image() : nullptr;
    if (!current)
        return {};
    image::annotation_list all;
    current->collect_annotations(all, 2, r);
    std::set<std::wstring> used;
    for (const auto& a : all)
        if (a)
            used.insert(a->get_name());
    // Counts up from 1 and stops at the first free name: with m1 and m3 taken, the answer is m2.
    for (unsigned n = 1;; ++n) {
        std::wstring name = L"m" + std::to_wstring(n);
        if (!used.count(name))
            return name;
    }
}

} // namespace vemi::graphics
