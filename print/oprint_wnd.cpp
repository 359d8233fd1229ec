/*
 * Provides the print preview window and its toolbar and layout children. oprint_wnd owns an
 * options window made by the print controller, the toolbar and the layout window, which holds a
 * white, page-mode container built by the owner's controller type. Layout and font choices go from
 * the toolbar through oprint_wnd to the container's grid and text size, the font size also being
 * saved in the print manager. Print either runs the platform print module, whose callbacks compose
 * the container's images into cells once per print and draw each page with margins and a page
 * counter, or asks for a DICOM printer and runs the progress window. Cell pictures come from the
 * owner's render_image or, failing that, from a GDIPLUS driver rendering a clone of each renderer.
 */
#include "print/oprint_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/dicom_printer_base.h"
#include "graphics/container_controller_type.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/driver.h"
#include "graphics/graphic_manager.h"
#include "graphics/print_controller.h"
#include "graphics/print_manager.h"
#include "graphics/print_module.h"
#include "graphics/print_option_wnd.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/pen.h"
#include "gui/mfc_dialog.h"
#include "print/oprint_module.h"
#include "print/oprint_process_wnd.h"
#include "print/oprint_select_printer_wnd.h"
#include "print/print_cell.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <cmath>

namespace vemi {

namespace {

// The application event for a container's page change; on_page_changed filters it by this layout's
// container.
constexpr int event_container_page_changed = 2823;
// The first page link steps back, the last steps forward, and those between pick a page from the
// page bar.
constexpr int first_page_link = 1240;
constexpr int last_page_link = 1246;

// An empty translation falls back to the given text, as does a missing application.
std::wstring print_text(const std::shared_ptr<application>& app, const char* key, const wchar_t* fallback)
{
    if (!app)
        return fallback;
    const std::wstring text = app->get_localisation_table()[key];
    return text.empty() ? std::wstring(fallback) : text;
}

std::shared_ptr<print_manager> print_manager_of(const std::shared_ptr<application>& app)
{
    return app ? app->get_print_manager() : nullptr;
}

} // namespace

// ---- oprint_layout_wnd ----

oprint_layout_wnd::oprint_layout_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oprint_layout_wnd::~oprint_layout_wnd() = default;

// Null when the parent is not a print window.
std::shared_ptr<oprint_wnd> oprint_layout_wnd::get_print_wnd() const
{
    return std::dynamic_pointer_cast<oprint_wnd>(get_parent());
}

void oprint_layout_wnd::on_init()
{
    const auto window = get_print_wnd();
    const auto owner = window ? window->get_owner() : nullptr;
    const auto& app = get_application();
    // The controller type comes from the owner, and only when the application has a graphic
    // manager.
    const auto type = owner && app && app->get_graphic_manager() ? owner->get_controller_type() : nullptr;
    const auto controller = type ? type->create_controller() : nullptr;
    if (controller)
        container = make_container(controller);
    if (container) {
        // Nothing the user does here reaches the containers of the views.
        propagation = graphics::container_propagate_item::create(app, L"PRINT");
        // Clearing every property's flags keeps changes made in the preview inside this container.
        for (const auto& property : propagation->get_properties())
            property->set_flags(0, 0, nullptr);
        const std::uint32_t white = 0xFFFFFFFFu;
        container->set_colour(0, &white);
        container->set_propagate_item(propagation);
        // Drawn as on paper: no movie bar or highlight follows the cursor.
        container->set_render_mode(1, 1.0);
        container->set_page_mode(1);
        container->set_maximize_enabled(0);
    }
    // Also called without a container; it then returns at once.
    arrange_container();
    if (app && container)
        m_listening = app->add_listener(event_container_page_changed, this, &oprint_layout_wnd::on_page_changed) != 0;
}

int oprint_layout_wnd::on_page_changed(std::shared_ptr<application>&, int, void* data, std::intptr_t a,
                                       std::intptr_t)
{
    // A static callback: data is the registered window, and a carries the container whose page
    // changed.
    auto* self = static_cast<oprint_layout_wnd*>(data);
    const auto* changed = reinterpret_cast<const graphics::container_wnd*>(a);
    // Page changes of other containers are ignored.
    if (self && self->container && changed == self->container.get())
        self->update_page_bar();
    return 0;
}

void oprint_layout_wnd::on_destroy()
{
    if (m_listening)
        if (const auto& app = get_application())
            app->remove_listener(event_container_page_changed, this);
    // Cleared so a second destroy does not remove the listener again.
    m_listening = false;
}

void oprint_layout_wnd::on_size(int, double, double)
{
    arrange_container();
}

void oprint_layout_wnd::arrange_container()
{
    wnd_rect client;
    const auto window = container ? container->get_window() : nullptr;
    if (!window || !get_client_rect(client))
        return;
    int rows = 1;
    int columns = 1;
    container->get_grid(rows, columns);
    // The container is placed in the client area to suit its rows and columns.
    const print_rect place = arrange_print_container(client.width, client.height, rows, columns);
    window->set_position(place.x, place.y, place.width, place.height);
    // At least one column avoids a division by zero; e.g. a width of 601 with 3 columns gives (601
    // − 4) / 3 = 199 per cell.
    const int c = std::max(columns, 1);
    const double scale = print_preview_text_scale((place.width - (c + 1)) / c, rows, columns);
    // Fonts and render mode are touched only when the scale changes, not on every resize.
    if (scale != text_scale) {
        text_scale = scale;
        // After a font size was chosen, re-applying it rescales the fonts as well; before that
        // only the render mode takes the new scale.
        if (m_font_points > 0)
            set_text_size(m_font_points);
        else
            container->set_render_mode(1, text_scale);
    }
    update_page_bar();
}

void oprint_layout_wnd::set_text_size(int points)
{
    m_font_points = points;
    const auto& app = get_application();
    if (!container || !app)
        return;
    // The cells show the printed cell shrunken: the texts take the size and
    // the margins the place they take on paper.
    const int size = std::max(1, int(points * text_scale));
    // E.g. 10 points at a scale of 0.35 gives 3, and any scale below 0.1 gives 1, never 0. Faces
    // are set only when the application names one.
    if (const std::wstring face = app->get_default_font(); !face.empty())
        container->set_font(0, face, size);
    if (const std::wstring face = app->get_annotation_font(); !face.empty())
        container->set_font(1, face, size);
    container->set_render_mode(1, text_scale);
    // Re-shows the current page so the new fonts and mode take effect.
    container->show_page(container->get_current_page(), 1);
}

void oprint_layout_wnd::on_page_link(int id)
{
    // Ids outside the page links are ignored.
    if (!container || id < first_page_link || id > last_page_link)
        return;
    if (id == first_page_link) {
        container->previous_page();
    } else if (id == last_page_link) {
        container->next_page();
    } else {
        const int pages = container->get_page_count();
        const print_page_bar bar = layout_print_page_bar(pages, container->get_current_page());
        const int number = id - first_page_link; // 1 to 5
        // Links beyond the bar's count do nothing; e.g. with bar.first 4, the second numbered link
        // shows page 5.
        if (number <= bar.count)
            container->show_page(bar.first + number - 1, 0);
    }
    // Refreshed after every link, as the bar depends on the current page.
    update_page_bar();
}

// ---- oprint_toolbar_wnd ----

oprint_toolbar_wnd::oprint_toolbar_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oprint_toolbar_wnd::~oprint_toolbar_wnd() = default;

std::shared_ptr<oprint_wnd> oprint_toolbar_wnd::get_print_wnd() const
{
    return std::dynamic_pointer_cast<oprint_wnd>(get_parent());
}

void oprint_toolbar_wnd::on_init()
{
    const auto& app = get_application();
    // Each label falls back to English when no translation exists.
    set_item_text(layout_label, print_text(app, "DIAL_PRINT_STATIC_LAYOUT", L"Layout"));
    set_item_text(font_label, print_text(app, "DIAL_PRINT_STATIC_FONT", L"Font"));
    set_item_text(print_button, print_text(app, "DIAL_PRINT_BUT_PRINT", L"Print"));
    set_item_text(close_button, print_text(app, "GEN_CLOSE", L"Close"));
    // Kept so that an index from the chooser and a name from set_layout can be matched to the same
    // list.
    layouts = print_layout_names();
    for (const int size : print_font_sizes())
        add_item(font_chooser, std::to_wstring(size));
    for (const auto& name : layouts)
        add_item(layout_chooser, name);
    const auto window = get_print_wnd();
    const auto owner = window ? window->get_owner() : nullptr;
    // An owner with a fixed layout leaves the grid unchangeable here.
    if (owner && owner->is_layout_fixed())
        enable_item(layout_chooser, false);
}

void oprint_toolbar_wnd::on_layout_chosen(int index)
{
    if (index < 0 || index >= int(layouts.size()))
        return;
    // The entry is shown first, then its shown text is passed on as the layout name.
    set_item_text(layout_chooser, layouts[std::size_t(index)]);
    if (const auto window = get_print_wnd())
        window->set_layout(get_item_text(layout_chooser));
}

void oprint_toolbar_wnd::on_font_chosen(int index)
{
    const auto& sizes = print_font_sizes();
    if (index < 0 || index >= int(sizes.size()))
        return;
    select_item(font_chooser, index);
    // The entries come from print_font_sizes as numbers, so the text converts back to the size.
    const std::wstring text = get_item_text(font_chooser);
    if (const auto window = get_print_wnd(); window && !text.empty())
        window->set_font_size(std::stoi(text));
}

void oprint_toolbar_wnd::on_print(const std::function<int()>& ask)
{
    const auto window = get_print_wnd();
    if (!window)
        return;
    const auto manager = print_manager_of(get_application());
    // Without DICOM printers the platform print runs straight away, with no question.
    if (!manager || manager->get_dicom_printers().empty()) {
        window->print(0);
        return;
    }
    // ask gives 0 for the platform print and 1 for a DICOM printer; any other value, or no ask,
    // prints nothing.
    const int chosen = ask ? ask() : -1;
    if (chosen == 0 || chosen == 1)
        window->print(chosen);
}

void oprint_toolbar_wnd::on_close()
{
    if (const auto window = get_print_wnd())
        window->end_modal(0);
}

// ---- oprint_wnd ----

oprint_wnd::oprint_wnd(std::shared_ptr<application> app, std::shared_ptr<print_controller> owner,
                       std::shared_ptr<graphics::container_wnd> source)
    : print_wnd(std::move(app)), m_owner(std::move(owner)), m_source(std::move(source))
{
}

oprint_wnd::~oprint_wnd() = default;

std::shared_ptr<print_module> oprint_wnd::get_print_module() const
{
    return m_print_module;
}

void oprint_wnd::get_layout_containers(container_list& out) const
{
    // Only the layout's single container is added; none when it has no container.
    if (m_layout && m_layout->container)
        out.push_back(m_layout->container);
}

void oprint_wnd::on_init()
{
    const auto& app = get_application();
    set_text(print_text(app, "DIAL_PRINT_TITLE", L"Print"));
    const auto self = std::static_pointer_cast<base_wnd>(shared_from_this());
    if (m_owner)
        m_options = m_owner->create_option_wnd();
    if (m_options && !m_options->create_modeless(self, 0, 1))
        m_options.reset();
    m_toolbar = make_toolbar();
    m_layout = make_layout();
    const auto manager = print_manager_of(app);
    // 12 points without a print manager.
    set_font_size(manager ? manager->get_font_size() : 12);
    // Children are placed before the first layout is set, so the container has its size when the
    // grid is applied.
    arrange_children();
    // Starts on the default layout; set_layout also selects it in the toolbar when it is listed.
    set_layout(L"STANDARD\\1.1");
    if (m_options)
        m_options->initialize();
}

void oprint_wnd::on_destroy()
{
    // The children are destroyed before the print module is released.
    for (const std::shared_ptr<wnd>& child :
         {std::static_pointer_cast<wnd>(m_options), std::static_pointer_cast<wnd>(m_toolbar),
          std::static_pointer_cast<wnd>(m_layout)})
        if (child)
            child->destroy_window();
    if (m_print_module) {
        // The module holds this window as its client, so the link is cut to end that shared
        // ownership.
        m_print_module->close();
        m_print_module->client.reset();
        m_print_module.reset();
    }
}

void oprint_wnd::on_size(int, double, double)
{
    arrange_children();
}

void oprint_wnd::arrange_children()
{
    wnd_rect client;
    if (!get_client_rect(client))
        return;
    // Space on the left is kept only for owners that ask for the strip.
    const double left = m_owner && m_owner->wants_left_strip() ? left_strip : 0.0;
    wnd_rect r;
    // A missing child, or one whose rectangle cannot be read, takes no height.
    const double options_height = m_options && m_options->get_window_rect(r) ? r.height : 0.0;
    const double toolbar_height = m_toolbar && m_toolbar->get_window_rect(r) ? r.height : 0.0;
    const print_children_places p =
        arrange_print_children(client.width, client.height, left, options_height, toolbar_height);
    if (m_options)
        m_options->set_position(p.options.x, p.options.y, p.options.width, p.options.height);
    if (m_toolbar)
        m_toolbar->set_position(p.toolbar.x, p.toolbar.y, p.toolbar.width, p.toolbar.height);
    if (m_layout)
        m_layout->set_position(p.layout.x, p.layout.y, p.layout.width, p.layout.height);
}

void oprint_wnd::set_layout(const std::wstring& name)
{
    int columns = 0;
    int rows = 0;
    // A name that does not parse leaves the grid and toolbar as they are; only the page bar is
    // refreshed.
    if (parse_print_layout(name, columns, rows)) {
        // Parsing gives columns first, while set_grid takes rows first.
        if (m_layout && m_layout->container)
            m_layout->container->set_grid(rows, columns, 0);
        if (m_toolbar) {
            const auto& names = m_toolbar->layouts;
            const auto it = std::find(names.begin(), names.end(), name);
            // The toolbar follows a layout set from code as well as from the chooser.
            if (it != names.end())
                m_toolbar->select_item(oprint_toolbar_wnd::layout_chooser, int(it - names.begin()));
        }
        if (m_layout)
            m_layout->arrange_container();
    }
    if (m_layout)
        m_layout->update_page_bar();
}

void oprint_wnd::clear_images(int redraw)
{
    const auto container = m_layout ? m_layout->container : nullptr;
    std::shared_ptr<graphics::container_controller> controller;
    if (container)
        container->get_controller(controller);
    if (!controller)
        return;
    controller->clear(1, 1, nullptr);
    // With redraw, the container returns to page 0.
    if (redraw)
        container->show_page(0, 1);
}

void oprint_wnd::add_image(const std::shared_ptr<graphics::renderer>& image, int last)
{
    const auto container = m_layout ? m_layout->container : nullptr;
    std::shared_ptr<graphics::container_controller> controller;
    if (container)
        container->get_controller(controller);
    auto* list = controller ? controller->get_renderers() : nullptr;
    if (!list)
        return;
    // A null image with last set only refreshes the page and bar.
    if (image)
        list->push_back(image);
    // The page is shown once after the last image of a batch, not after each one.
    if (last) {
        container->show_page(0, 1);
        m_layout->update_page_bar();
    }
}

void oprint_wnd::set_font_size(int points)
{
    const auto& app = get_application();
    // Saved only on a real change, together with the default DICOM printer.
    if (const auto manager = print_manager_of(app); manager && manager->get_font_size() != points) {
        manager->set_font_size(points);
        manager->save_settings(manager->get_default_dicom_printer());
    }
    if (m_toolbar)
        m_toolbar->select_item(oprint_toolbar_wnd::font_chooser, print_font_size_index(points));
    if (m_layout)
        m_layout->set_text_size(points);
}

void oprint_wnd::print(int kind)
{
    // Kind 1 is a DICOM printer; any other kind uses the platform print module.
    if (kind == 1) {
        print_on_dicom_printer();
        return;
    }
    // The module is made once and reused for later prints.
    if (!m_print_module) {
        const auto manager = print_manager_of(get_application());
        m_print_module = manager ? manager->create_print_module() : nullptr;
        if (!m_print_module)
            return;
        // The static callbacks find this window again through this client link.
        m_print_module->client = shared_from_this();
        m_print_module->end_preview_callback = [](const print_module::module_ptr&) { return 0; };
        m_print_module->prepare_printing_callback = &oprint_wnd::prepare_pages;
        m_print_module->print_page_callback = &oprint_wnd::page_started;
        m_print_module->before_print_callback = [](const print_module::module_ptr&) { return 1; };
        m_print_module->draw_callback = &oprint_wnd::draw_on;
    }
    // The print dialog runs over this window.
    if (auto* platform_module = dynamic_cast<oprint_module*>(m_print_module.get()))
        platform_module->owner_window = get_dialog() ? get_dialog()->handle() : platform::window_handle{};
    m_print_module->print();
    // Focus returns to the preview after the print dialog.
    if (auto* dialog = get_dialog())
        dialog->set_focus();
}

void oprint_wnd::print_on_dicom_printer()
{
    const auto& app = get_application();
    const auto self = std::static_pointer_cast<base_wnd>(shared_from_this());
    const auto selection = create_select_printer_wnd(app);
    // Anything but Print in the selection window cancels the DICOM print.
    if (!selection || selection->do_modal(self) != 1)
        return;
    container_list containers;
    get_layout_containers(containers);
    const auto progress = create_print_process_wnd(app);
    if (!progress)
        return;
    // Without exactly one container a null container is passed, which yields an empty job.
    progress->container = containers.size() == 1 ? containers.front() : nullptr;
    progress->printer = selection->printer;
    progress->font_size = selection->font_size;
    progress->copies = selection->copies;
    progress->original_resolution = selection->original_resolution;
    if (m_source) {
        double x = 0, y = 0, w = 0, h = 0;
        // The viewport of view 0 of the source container becomes the reference rectangle of the
        // job.
        m_source->get_view_viewport(0, x, y, w, h);
        progress->reference_rect[0] = x;
        progress->reference_rect[1] = y;
        progress->reference_rect[2] = w;
        progress->reference_rect[3] = h;
    }
    progress->do_modal(self);
}

// ---- the print module's callbacks ----

namespace {

std::shared_ptr<oprint_wnd> print_client(const std::shared_ptr<print_module>& module)
{
    return module ? std::dynamic_pointer_cast<oprint_wnd>(module->client) : nullptr;
}

} // namespace

int oprint_wnd::prepare_pages(const std::shared_ptr<print_module>& module, print_info& info)
{
    // The callbacks are static; the window is reached through the module's client.
    const auto w = print_client(module);
    if (!w)
        return 0;
    container_list containers;
    w->get_layout_containers(containers);
    // Printing is declined unless there is exactly one layout container.
    if (containers.size() != 1)
        return 0;
    // At least one page, even for an empty container.
    info.max_page = std::max(containers.front()->get_position_count(), 1);
    // Cleared so that draw_page composes the pages again for this print.
    w->m_pages.clear();
    return 1;
}

void oprint_wnd::page_started(const std::shared_ptr<print_module>& module, platform::dc&, print_info& info)
{
    if (const auto w = print_client(module)) {
        // The page number, printable rectangle and device resolution are kept for draw_on.
        w->current_page = info.current_page;
        w->draw_rect[0] = info.draw_rect.left;
        w->draw_rect[1] = info.draw_rect.top;
        w->draw_rect[2] = info.draw_rect.right;
        w->draw_rect[3] = info.draw_rect.bottom;
        w->m_device_dpi_x = info.dpi_x;
        w->m_device_dpi_y = info.dpi_y;
    }
}

void oprint_wnd::draw_on(const std::shared_ptr<print_module>& module, platform::dc* d)
{
    const auto w = print_client(module);
    // Draws only on a printing device context.
    if (w && d && d->is_printing())
        w->draw_page(*d);
}

// ---- composition and drawing ----

void oprint_wnd::draw_page(platform::dc& d)
{
    // The page is the printable rectangle widened by one unit on each side; draw_rect is then
    // narrowed to the margins below.
    platform::rect page{draw_rect[0] - 1, draw_rect[1] - 1, draw_rect[2] + 1, draw_rect[3] + 1};
    // Device resolution falls back to the context's vertical value, and horizontal falls back to
    // vertical.
    const int device_dpi_y = m_device_dpi_y > 0 ? m_device_dpi_y : d.pixels_per_inch_y();
    const int device_dpi_x = m_device_dpi_x > 0 ? m_device_dpi_x : device_dpi_y;
    // E.g. 600 dpi on paper over 96 dpi on screen gives 6.25; the screen value is at least 1.
    dpi_ratio = double(device_dpi_y) / double(std::max(screen_dpi_y(), 1));
    platform::font text_font;
    text_font.face = L"MS Shell Dlg";
    // A negative height asks for a character height; 10 points at 600 dpi gives −83.
    text_font.height = -int(std::lround(10.0 * device_dpi_y / 72.0));
    text_font.weight = 700;
    const platform::font old_font = d.select_font(text_font);
    platform::rect measured{draw_rect[0], draw_rect[1], draw_rect[2], draw_rect[3]};
    // One line of text is measured, not drawn, to get the height kept free for the page counter.
    d.draw_text(L"0", measured, platform::dt_calcrect | platform::dt_wordbreak);
    const int text_height = measured.height();
    const platform::pen old_pen = d.select_pen(platform::pen{});
    const float page_width = float(page.width());
    // Both margins are taken from the page width: 5% at the sides and 2.5% at top and bottom, e.g.
    // 240 and 120 units for a width of 4800.
    const int mx = int(0.05f * page_width);
    const int my = int(0.025f * page_width);
    draw_rect[0] = page.left + mx;
    draw_rect[1] = page.top + my;
    draw_rect[2] = page.right - mx;
    draw_rect[3] = page.bottom - my;
    // Composed once per print, on the first page drawn after prepare_pages cleared the pages.
    if (m_pages.empty())
        compose_pages(device_dpi_x, text_height);
    // A page number outside the composed pages draws only the counter.
    if (current_page >= 1 && current_page <= int(m_pages.size()))
        for (const print_page_cell& cell : m_pages[std::size_t(current_page - 1)])
            draw_cell(d, cell, device_dpi_x, device_dpi_y);
    // The counter sits in a band one text line high at the bottom of the page.
    platform::rect counter{page.left, page.bottom - text_height, page.right, page.bottom};
    d.set_bk_mode(platform::background_mode::transparent);
    d.draw_text(print_page_counter(current_page, int(m_pages.size())), counter,
                platform::dt_center | platform::dt_wordbreak);
    // The context's previous font and pen are restored.
    d.select_font(old_font);
    d.select_pen(old_pen);
}

void oprint_wnd::compose_pages(int device_dpi_x, int text_height)
{
    container_list containers;
    get_layout_containers(containers);
    const auto container = containers.size() == 1 ? containers.front() : nullptr;
    if (!container)
        return;
    std::shared_ptr<graphics::container_controller> controller;
    container->get_controller(controller);
    std::vector<std::shared_ptr<graphics::renderer>> images;
    if (const auto* list = controller ? controller->get_renderers() : nullptr)
        images.assign(list->begin(), list->end());
    int rows = 1;
    int columns = 1;
    container->get_matrix(rows, columns);
    // A gap of 1.5 mm in device units, e.g. 35 at 600 dpi.
    const int gap = int(float(device_dpi_x) * 1.5f / 25.4f);
    // The text height is taken off the bottom for the page counter.
    m_pages = compose_print_pages(images, rows, columns, draw_rect[0], draw_rect[1], draw_rect[2] - draw_rect[0],
                                  draw_rect[3] - draw_rect[1] - text_height, gap, container->get_position_count());
}

void oprint_wnd::draw_cell(platform::dc& d, const print_page_cell& cell, int device_dpi_x, int device_dpi_y)
{
    const int width = cell.right - cell.left;
    const int height = cell.bottom - cell.top;
    // Without an image or a picture only the cell frame is drawn.
    if (const auto picture = cell.image ? render_element(cell.image, width, height) : nullptr) {
        // Placed on the grid of 1/300 inch.
        const double ux = device_dpi_x / 300.0;
        const double uy = device_dpi_y / 300.0;
        // At 600 dpi the unit is 2, so a left edge of 101 becomes int(50.5) × 2 = 100.
        const int x = int(std::lround(int(cell.left / ux) * ux));
        const int y = int(std::lround(int(cell.top / uy) * uy));
        const int w = int(std::lround(int(width / ux) * ux));
        const int h = int(std::lround(int(height / uy) * uy));
        // Nearest neighbour stretching keeps the rendered pixels unblended.
        d.set_stretch_mode(platform::stretch_mode::nearest);
        d.stretch_blt(x, y, w, h, *picture, 0, 0, picture->width(), picture->height());
    }
    // The frame uses the default pen selected in draw_page.
    d.move_to(cell.left, cell.top);
    d.line_to(cell.right, cell.top);
    d.line_to(cell.right, cell.bottom);
    d.line_to(cell.left, cell.bottom);
    d.line_to(cell.left, cell.top);
}

std::shared_ptr<platform::bitmap> oprint_wnd::render_element(const std::shared_ptr<graphics::renderer>& r, int width,
                                                             int height)
{
    if (!r || width <= 0 || height <= 0)
        return nullptr;
    // The owner may supply its own picture; only without one is the driver used.
    if (m_owner)
        if (auto own = m_owner->render_image(std::static_pointer_cast<print_wnd>(shared_from_this()), r, width,
                                             height, dpi_ratio, 0))
            return own;
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    const auto registered = manager ? manager->find_driver(L"GDIPLUS") : nullptr;
    const auto driver = registered ? registered->create_instance() : nullptr;
    // The clone is changed below, so the renderer on screen keeps its fonts and switches.
    const auto clone = driver ? r->clone() : nullptr;
    if (!clone)
        return nullptr;
    const auto printing = print_manager_of(app);
    // E.g. 12 points at a ratio of 6.25 gives 75.
    const int text_size = int((printing ? printing->get_font_size() : 12) * dpi_ratio);
    // Kind 0 is the default font and kind 1 the annotation font; a renderer without a face gets
    // the application's, and only kind 0 also takes the application's colour.
    for (int kind = 0; kind < 2; ++kind) {
        int size = 0;
        int colour = int(0xFF000000u);
        std::wstring face = clone->get_font(kind, &size, &colour);
        if (face.empty()) {
            std::uint32_t app_colour = 0xFF000000u;
            face = kind == 0 ? app->get_default_font(&size, &app_colour) : app->get_annotation_font(&size);
            if (kind == 0)
                colour = int(app_colour);
        }
        // Every kind gets the same print size, whatever size it had.
        clone->set_font(kind, face, text_size, &colour);
    }
    graphics::renderer::annotation_set_ptr own_set;
    // Everything is shown by default, with the renderer's own annotation set; a layout container's
    // switches then replace these.
    r->get_show_dicom_info(&own_set);
    clone->set_show_dicom_info(1, own_set);
    clone->set_show_annotations(1);
    clone->set_show_rulers(1);
    clone->set_show_overlays(1);
    clone->set_mode(3, dpi_ratio);
    container_list containers;
    get_layout_containers(containers);
    if (const auto container = containers.empty() ? nullptr : containers.front()) {
        graphics::renderer::annotation_set_ptr set;
        const int dicom = container->get_dicom_annotations_shown(&set);
        clone->set_show_dicom_info(dicom, set);
        clone->set_show_overlays(container->get_overlays_shown());
        clone->set_show_rulers(container->get_rulers_shown());
        clone->set_show_annotations(container->get_graphics_shown());
        clone->set_smoothing(container->get_filter_mode());
    }
    // A 32-bit premultiplied picture of exactly the cell's size.
    auto picture = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    // A failed drawing gives no picture.
    if (!draw_print_renderer(driver, clone, picture))
        return nullptr;
    return picture;
}

} // namespace vemi
