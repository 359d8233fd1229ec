/*
 * Carries out the annotation and image-information toolbar actions and the factories that make
 * them. Show toggles the page type's annotation flag when a viewer page frame's page type keeps
 * one, and otherwise the container's graphics. Delete, copy and paste act through the controller
 * or the application's graphic manager. The four font actions step the application's annotation or
 * default font size along fixed ladders. The information actions also show or hide the information
 * texts, in the view layout above the container or in the container alone.
 */
#include "viewer/container/actions/container_annotation_actions.h"

#include "core/application.h"
#include "core/pages/annotation_display_switch.h"
#include "core/pages/page.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/annotation.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/graphic_manager.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "gui/base_wnd.h"
#include "viewer/container/actions/container_action_bases.h"
#include "viewer/container/actions/container_annotation_propagate.h"
#include "viewer/container/actions/container_window_search.h"

#include <array>
#include <cstdint>

namespace vemi::viewer {

namespace {

using container_ptr = std::shared_ptr<graphics::container_wnd>;

// The ladders, current size to new size position by position.
struct font_ladder
{
    // Sizes to look up; the entry at the same index in `next` is the new size.
    std::array<int, 17> current;
    std::array<int, 17> next;
    // The number of used entries; ladders of 16 leave their 17th slot at zero, and the loop never
    // reaches that slot.
    int length;
};

// Indexed by the four action constants below. For example, size 12 becomes 14 with
// annotation_bigger and 11 with annotation_smaller. At the ends, 72 stays 72 when growing, and 8
// stays 8 with annotation_smaller but becomes 6 with information_smaller.
constexpr font_ladder ladders[4] = {
    {{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 72},
     16},
    {{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {8, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48},
     16},
    {{6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 72},
     17},
    {{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48},
     16},
};

constexpr int annotation_bigger = 0;
constexpr int annotation_smaller = 1;
constexpr int information_bigger = 2;
constexpr int information_smaller = 3;

std::shared_ptr<graphics::renderer> annotation_active_renderer(const container_ptr& container)
{
    std::shared_ptr<graphics::renderer> out;
    // Does not check `container`; the callers run it only after rule_active_renderer has passed,
    // which rules out an empty container.
    container->get_action_target(out);
    return out;
}

std::shared_ptr<graphic_manager> graphic_manager_of(const std::shared_ptr<application>& app)
{
    // A null application gives no manager, and the actions then do nothing.
    return app ? app->get_graphic_manager() : nullptr;
}

// The annotation flag of the viewer page type above the container; null
// when no viewer page window is above it or its page type keeps none.
annotation_display_switch* page_annotation_switch(const container_ptr& container, std::shared_ptr<page_type>& keep)
{
    // `keep` holds the page type, so the raw pointer returned stays valid only while the caller
    // keeps `keep` alive.
    const auto frame = find_holder_of_kind<viewer_page_frame>(container);
    const auto shown = frame ? frame->get_frame_page() : nullptr;
    keep = shown ? shown->get_type() : nullptr;
    return dynamic_cast<annotation_display_switch*>(keep.get());
}

// Shows or hides the image information texts in the layout above the
// container, else in the container alone.
void show_image_information(const container_ptr& container, const std::shared_ptr<graphics::view_layout>& layout,
                            int show)
{
    // A layout takes the change for all its boxes; without one, only this container changes.
    if (layout)
        layout->set_show_dicom_info(show, 1);
    else
        container->set_dicom_annotations_shown(show, nullptr, 1, 1);
}

class ocontainer_action_annotation_show final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const container_ptr& container, int) override
    {
        std::shared_ptr<page_type> type;
        // A page-type flag takes precedence; the container's own graphics are toggled only when no
        // such flag is found.
        if (annotation_display_switch* flag = page_annotation_switch(container, type)) {
            flag->set_show_annotations(flag->get_show_annotations() ? 0 : 1, 1);
            return 1;
        }
        container->set_graphics_shown(container->get_graphics_shown() ? 0 : 1, 1, 0);
        return 1;
    }
};

class ocontainer_action_annotation_delete final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override
    {
        // Needs the active renderer, graphics that are shown, and annotations on that renderer.
        if (!rule_active_renderer(container) || !container->get_graphics_shown())
            return 0;
        const auto r = annotation_active_renderer(container);
        return r && r->has_annotations(1) ? 1 : 0;
    }
    int execute(const container_ptr& container, int) override
    {
        std::shared_ptr<graphics::container_controller> controller;
        container->get_controller(controller);
        // Without a controller nothing is deleted, but the action still reports that it ran.
        if (controller)
            controller->delete_selected_annotations(1, 1);
        return 1;
    }
};

class ocontainer_action_annotation_copy final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override
    {
        if (!rule_active_renderer(container) || !container->get_graphics_shown())
            return 0;
        std::list<std::shared_ptr<graphics::renderer>> selected;
        container->collect_selected_renderers(selected);
        // Enabled when any selected renderer has annotations, even if the active renderer has
        // none.
        for (const auto& r : selected)
            if (r && r->has_annotations(1))
                return 1;
        return 0;
    }
    int execute(const container_ptr& container, int) override
    {
        annotation_list selected;
        find_annotation_source(container, selected);
        if (const auto manager = graphic_manager_of(get_application()))
            manager->copy_annotations(selected);
        return 1;
    }
};

class ocontainer_action_annotation_paste final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        const auto manager = graphic_manager_of(get_application());
        // Whether anything can be pasted is left to the graphic manager, which is asked per
        // container.
        return manager && manager->can_paste_annotations(container) ? 1 : 0;
    }
    int execute(const container_ptr& container, int) override
    {
        if (const auto manager = graphic_manager_of(get_application()))
            manager->paste_annotations_into_container(container, 1);
        return 1;
    }
};

class ocontainer_action_annotation_font final : public active_renderer_action
{
public:
    ocontainer_action_annotation_font(std::shared_ptr<application> app, std::wstring id, std::wstring title,
                                      int which)
        : active_renderer_action(std::move(app), std::move(id), std::move(title)), m_which(which)
    {
    }
    int execute(const container_ptr&, int) override
    {
        const auto& app = get_application();
        if (!app)
            return 1;
        int size = 0;
        const std::wstring face = app->get_annotation_font(&size);
        // A size that is not on the ladder comes back unchanged, so the font is then left alone;
        // for example, 13 stays 13.
        const int next = font_ladder_step(m_which, size);
        if (next != size)
            app->set_annotation_font(face, next);
        return 1;
    }

private:
    int m_which;
};

class ocontainer_action_information_font final : public active_renderer_action
{
public:
    ocontainer_action_information_font(std::shared_ptr<application> app, std::wstring id, std::wstring title,
                                       int which)
        : active_renderer_action(std::move(app), std::move(id), std::move(title)), m_which(which)
    {
    }
    int execute(const container_ptr& container, int) override
    {
        const auto& app = get_application();
        if (!app)
            return 1;
        int size = 0;
        std::uint32_t colour = 0xFF000000u;
        const std::wstring face = app->get_default_font(&size, &colour);
        const auto layout = find_parent_view_layout(container);
        // Whether the texts are shown is read from the container, even when a layout above it
        // would take the change.
        const bool shown = container->get_dicom_annotations_shown(nullptr) != 0;
        // "Smaller" at the foot of its ladder hides the texts instead.
        const bool at_foot = m_which == information_smaller && size == 6;
        // While the texts are hidden, the first press of either action only shows them and leaves
        // the size alone.
        if (!shown && !at_foot) {
            show_image_information(container, layout, 1);
            return 1;
        }
        // At the foot, 6 is not on the information_smaller ladder, so the size stays 6 and only
        // the texts are hidden below.
        const int next = font_ladder_step(m_which, size);
        if (next != size)
            app->set_default_font(face, next, &colour);
        if (at_foot)
            show_image_information(container, layout, 0);
        return 1;
    }

private:
    int m_which;
};

} // namespace

int font_ladder_step(int which, int size)
{
    // An index outside 0 to 3 returns the size unchanged.
    if (which < 0 || which > 3)
        return size;
    const font_ladder& ladder = ladders[which];
    for (int i = 0; i < ladder.length; ++i)
        if (ladder.current[std::size_t(i)] == size)
            return ladder.next[std::size_t(i)];
    return size;
}

std::shared_ptr<graphics::view_layout> find_parent_view_layout(const container_ptr& container)
{
    std::shared_ptr<graphics::view_layout> layout;
    // The predicate stops as soon as a layout-node window whose node has a layout is found; node
    // windows without a node or a layout are passed over.
    find_window_holding(container, [&layout](const std::shared_ptr<base_wnd>& w) {
        const auto node_window = std::dynamic_pointer_cast<graphics::view_layout_node_wnd>(w);
        if (!node_window)
            return false;
        std::shared_ptr<graphics::view_layout_node> node;
        node_window->get_node(node);
        if (node)
            node->get_layout(layout);
        return layout != nullptr;
    });
    return layout;
}

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_annotation_show(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_annotation_show>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_annotation_delete(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_annotation_delete>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_annotation_copy(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_annotation_copy>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_annotation_paste(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_annotation_paste>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_annotation_font_bigger(
    container_action_app app, std::wstring id, std::wstring title)
{
    // Each font factory fixes which ladder its action uses; these two use the annotation ladders.
    return make_container_action<ocontainer_action_annotation_font>(std::move(app), std::move(id), std::move(title),
                                                                    annotation_bigger);
}

container_action_ptr create_container_action_annotation_font_smaller(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_annotation_font>(std::move(app), std::move(id), std::move(title),
                                                                    annotation_smaller);
}

container_action_ptr create_container_action_font_bigger(container_action_app app, std::wstring id, std::wstring title)
{
    // The information-font factories use the information ladders, where smaller can hide the
    // texts.
    return make_container_action<ocontainer_action_information_font>(std::move(app), std::move(id), std::move(title),
                                                                     information_bigger);
}

container_action_ptr create_container_action_font_smaller(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_information_font>(std::move(app), std::move(id), std::move(title),
                                                                     information_smaller);
}

} // namespace vemi::viewer
