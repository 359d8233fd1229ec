/*
 * Builds the output actions of a container: copying the one selected image to the clipboard,
 * opening its DICOM tag browser, running the view type's custom or templated export, and printing.
 * find_single_image is the test shared by the clipboard and information actions. It applies the
 * active-renderer rule, requires exactly one selected renderer whose current image has an opened
 * image with a file, and hands back that renderer and file. The export and print actions instead
 * look outward, to the view window holding the container and to the print controller of the image
 * container. Only the export action has state: a flag fixed at construction that picks custom or
 * templated export.
 */
#include "viewer/container/actions/container_output_actions.h"

#include "core/application.h"
#include "dicom/tags/dicom_tag_wnd.h"
#include "entities/opened_image.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/image.h"
#include "graphics/print_controller.h"
#include "graphics/renderer.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "viewer/container/actions/container_action_rules.h"
#include "viewer/container/actions/container_window_search.h"
#include "viewer/container/ocontainer_wnd.h"

#include <new>

namespace vemi::viewer {

namespace {

using container_ptr = std::shared_ptr<graphics::container_wnd>;

// Follows the chain renderer, current image, opened image, and stops with an empty result at the
// first missing link, so callers test only what comes back.
std::shared_ptr<opened_image> opened_image_of(const std::shared_ptr<graphics::renderer>& box)
{
    const auto current = box ? box->get_current_image() : nullptr;
    return current ? current->get_opened_image() : nullptr;
}

class ocontainer_action_clipboard final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override { return find_single_image(container) ? 1 : 0; }
    int execute(const container_ptr& container, int) override
    {
        const auto box = find_single_image(container);
        const auto image = opened_image_of(box);
        if (!image)
            return 0;
        // Both sizes start at -1 and are set back to -1 when get_size fails, so a failed or
        // half-written read falls into the `< 1` bail-out below instead of being used to draw.
        int columns = -1;
        int rows = -1;
        if (!image->get_size(&columns, &rows))
            columns = rows = -1;
        if (columns < 1 || rows < 1)
            return 0;
        // Draws at the image's own pixel size rather than the box's screen size: a 512 x 512 image
        // shown in a 200 x 200 box still gives a 512 x 512 picture.
        std::shared_ptr<platform::bitmap> picture;
        try {
            picture = box->render_to_bitmap(columns, rows);
        } catch (const std::bad_alloc&) {
            // An image too large to draw off screen: nothing to offer.
            return 0;
        }
        // A missing or null picture means there is nothing to copy; the clipboard is left as it
        // was.
        if (!picture || picture->is_null())
            return 0;
        // The picture's colours are premultiplied by its alpha: dropping the
        // alpha lays it over opaque black.
        const platform::bitmap opaque = picture->converted(platform::pixel_format::bgr24);
        if (opaque.is_null())
            return 0;
        platform::clipboard::set_bitmap(opaque);
        // Answers 0 whether or not a bitmap reached the clipboard, so the caller cannot tell a
        // copy from a refusal.
        return 0;
    }
};

class ocontainer_action_information final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override { return find_single_image(container) ? 1 : 0; }
    int execute(const container_ptr& container, int) override
    {
        std::shared_ptr<dicom_file> file;
        // The file is checked again even though find_single_image only succeeds with a file, so a
        // refused or fileless image opens no browser.
        if (!find_single_image(container, &file) || !file)
            return 0;
        // The browser is shown modally, owned by the container's window; when creation yields
        // nothing, execute still answers 0.
        const auto browser = create_dicom_tag_wnd(get_application(), file);
        if (browser)
            browser->show_modal(container->get_window());
        return 0;
    }
};

// The view window above the container (empty when none).
std::shared_ptr<graphics::view_wnd> find_parent_view_window(const container_ptr& container)
{
    return find_holder_of_kind<graphics::view_wnd>(container);
}

// The view's type (empty without one).
std::shared_ptr<graphics::view_type> type_of(const std::shared_ptr<graphics::view_wnd>& view)
{
    // The view is asked only when present, so a container with no view window gets an empty type,
    // and export_allowed then refuses.
    std::shared_ptr<graphics::view_type> type;
    if (view)
        view->get_view_type(type, 0);
    return type;
}

// The view's type allows the export.
bool export_allowed(const std::shared_ptr<graphics::view_wnd>& view, bool custom)
{
    const auto type = type_of(view);
    if (!type)
        return false;
    // A nonzero answer from the chosen capability means allowed: can_export_custom for the custom
    // action, can_export_template for the templated one.
    return (custom ? type->can_export_custom() : type->can_export_template()) != 0;
}

class ocontainer_action_export final : public graphics::ocontainer_action
{
public:
    ocontainer_action_export(std::shared_ptr<application> app, std::wstring id, std::wstring title, bool custom)
        : ocontainer_action(std::move(app), std::move(id), std::move(title)), m_custom(custom)
    {
    }
    int is_enabled(const container_ptr& container) override
    {
        // The controller checks below apply only when the container has a controller; without one,
        // only the view type's permission decides.
        if (!rule_active_renderer(container))
            return 0;
        std::shared_ptr<graphics::container_controller> controller;
        container->get_controller(controller);
        if (controller) {
            const auto* renderers = controller->get_renderers();
            // Refused when there are no renderers or an empty list, while a series is still in
            // state, or while the container plays.
            if (!renderers || renderers->empty() || controller->has_series_in_state() || container->is_playing())
                return 0;
        }
        return export_allowed(find_parent_view_window(container), m_custom) ? 1 : 0;
    }
    int execute(const container_ptr& container, int) override
    {
        const auto view = find_parent_view_window(container);
        // The view and its permission are checked again at execute time, so a call that comes
        // without a fresh is_enabled does nothing; the answer is then 1.
        if (!view || !export_allowed(view, m_custom))
            return 1;
        // The view's type exports what the view shows, its dialogs over the
        // view.
        const auto type = type_of(view);
        // The custom export's return value is not read, so that path always answers 1; only the
        // templated export passes on the view's answer.
        int result = 1;
        if (m_custom)
            type->export_custom(view, nullptr, view);
        else
            result = type->export_with_templates(view, nullptr, view, 0);
        // Reactivation happens only for an ocontainer_wnd, and only once the export call has
        // returned.
        if (const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container))
            image_container->activate();
        return result;
    }

private:
    // true for the custom export and false for the templated one; set by the two factories and
    // never changed.
    bool m_custom;
};

// Empty when the container is not an ocontainer_wnd or its print controller is not a
// print_controller, which disables printing and makes execute answer 0.
std::shared_ptr<print_controller> print_controller_of(const container_ptr& container)
{
    const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container);
    return image_container ? std::dynamic_pointer_cast<print_controller>(image_container->get_print_controller())
                           : nullptr;
}

class ocontainer_action_print final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        const auto controller = print_controller_of(container);
        // The controller decides whether this particular container can be printed, since the
        // container is passed to can_print.
        return controller && controller->can_print(container) ? 1 : 0;
    }
    int execute(const container_ptr& container, int) override
    {
        const auto controller = print_controller_of(container);
        return controller ? controller->print(container) : 0;
    }
};

} // namespace

std::shared_ptr<graphics::renderer> find_single_image(const container_ptr& container, std::shared_ptr<dicom_file>* file)
{
    // The out-parameter is cleared first, so every early return below leaves it empty rather than
    // holding a file from an earlier call.
    if (file)
        file->reset();
    if (!rule_active_renderer(container))
        return nullptr;
    std::list<std::shared_ptr<graphics::renderer>> selected;
    container->collect_selected_renderers(selected);
    // Zero selected renderers fails this test, and so do two or more, so multi-selections never
    // enable clipboard or information.
    if (selected.size() != 1)
        return nullptr;
    const auto image = opened_image_of(selected.front());
    const auto found = image ? image->get_file() : nullptr;
    if (!found)
        return nullptr;
    // The file is written only on full success, together with returning the renderer, so a
    // non-empty file always comes with a non-empty box.
    if (file)
        *file = found;
    return selected.front();
}

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_clipboard(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_clipboard>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_information(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_information>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_custom_export(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_export>(std::move(app), std::move(id), std::move(title), true);
}

container_action_ptr create_container_action_template_export(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_export>(std::move(app), std::move(id), std::move(title), false);
}

container_action_ptr create_container_action_print(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_print>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
