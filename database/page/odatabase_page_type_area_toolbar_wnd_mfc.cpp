/*
 * Puts the area toolbar on its dialog and carries out the item operations on that dialog's title
 * and button controls. create_window builds the dialog and applies the current theme. Each item
 * operation first looks up the dialog and does nothing when it is absent or when its control has
 * no window yet. get_item_text and is_item_shown read the same controls back.
 */
#include "database/page/odatabase_page_type_area_toolbar_wnd_mfc.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_area_toolbar.h"
#include "gui/gui_theme.h"

namespace vemi {

odatabase_page_type_area_toolbar_wnd_mfc::~odatabase_page_type_area_toolbar_wnd_mfc() = default;

int odatabase_page_type_area_toolbar_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    auto made = std::make_unique<dial_database_page_type_area_toolbar>(*this);
    // The raw pointer is taken before ownership moves into create_in, so the theme can still be
    // set afterwards.
    gui_dialog* dialog = made.get();
    if (!create_in(parent, std::move(made), 0, true, resource_module(nullptr),
                   dial_database_page_type_area_toolbar::template_id))
        return 0;
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // The theme is applied only after the dialog exists, and only when the application has one
    // with general_100 set.
    if (theme && theme->general_100)
        dialog->set_theme(theme->general_100);
    return 1;
}

dial_database_page_type_area_toolbar* odatabase_page_type_area_toolbar_wnd_mfc::dialog() const
{
    // Empty before the window is created, or when the dialog is of another type.
    return dynamic_cast<dial_database_page_type_area_toolbar*>(get_dialog());
}

void odatabase_page_type_area_toolbar_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    auto* d = dialog();
    if (!d)
        return;
    if (item == title_item && d->title().is_window())
        d->title().set_text(text);
    else if (item == button_item && d->button().is_window())
        d->button().set_text(text);
}

void odatabase_page_type_area_toolbar_wnd_mfc::show_item(int item, bool show)
{
    auto* d = dialog();
    // Only the button can be shown or hidden; the title item is ignored.
    if (!d || item != button_item || !d->button().is_window())
        return;
    // The button is shown without taking activation, then invalidated so it repaints.
    d->button().show(show ? platform::sw_show_na : platform::sw_hide);
    d->button().invalidate(true);
}

void odatabase_page_type_area_toolbar_wnd_mfc::set_item_image(int item, const std::shared_ptr<platform::bitmap>& image)
{
    // Only stores the image on the dialog; nothing is repainted here.
    if (auto* d = dialog(); d && item == button_item)
        d->image = image;
}

std::wstring odatabase_page_type_area_toolbar_wnd_mfc::get_item_text(int item) const
{
    auto* d = dialog();
    if (!d)
        return {};
    if (item == title_item && d->title().is_window())
        return d->title().get_text();
    if (item == button_item && d->button().is_window())
        return d->button().get_text();
    return {};
}

bool odatabase_page_type_area_toolbar_wnd_mfc::is_item_shown(int item) const
{
    auto* d = dialog();
    // Always false for the title item.
    return d && item == button_item && d->button().is_window() && d->button().is_visible();
}

std::shared_ptr<odatabase_page_type_area_toolbar_wnd> create_database_area_toolbar_wnd(
    const std::shared_ptr<application>& app)
{
    // The _mfc host is the toolbar made for every area.
    return std::make_shared<odatabase_page_type_area_toolbar_wnd_mfc>(app);
}

} // namespace vemi
