/*
 * Connects the core's cursor and folder-chooser seams to platform calls, and
 * install_window_layer_services registers one instance of each. A cursor handle is a heap copy of
 * a platform cursor: make_cursor_handle creates it and release deletes it. The folder chooser
 * fills a folder request, replaces the title with the owner application's localised text when
 * there is one, and parents the dialog on the owner's dialog window.
 */
#include "gui/platform_services.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/common_dialogs.h"
#include "platform/cursor.h"
#include "platform/window.h"

namespace vemi {

void platform_cursor_calls::set_current(cursor_handle handle)
{
    // A null handle, which make_cursor_handle gives for a null cursor, leaves the current cursor
    // unchanged.
    if (handle)
        platform::set_cursor(*static_cast<platform::cursor*>(handle));
}

void platform_cursor_calls::release(cursor_handle handle)
{
    delete static_cast<platform::cursor*>(handle);
}

cursor_handle make_cursor_handle(const platform::cursor& shape)
{
    if (shape.is_null())
        return nullptr;
    return new platform::cursor(shape);
}

std::wstring platform_folder_chooser::choose_folder(const std::wstring& title, const std::wstring& initial_folder,
                                                    const std::shared_ptr<wnd>& owner)
{
    platform::common_dialogs::request r;
    r.what = platform::common_dialogs::kind::folder;
    r.title = title;
    // The title in the user's language, where the table has it.
    if (const auto app = owner ? owner->get_application() : nullptr)
        if (std::wstring localised = app->get_localisation_table()["GEN_SELECT_DIRECTORY"]; !localised.empty())
            r.title = std::move(localised);
    r.initial_folder = initial_folder;
    // Without an owner or an owner dialog, the request keeps its default owner.
    if (owner && owner->get_dialog())
        r.owner = owner->get_dialog()->handle();
    return platform::common_dialogs::choose_folder(r);
}

void install_window_layer_services()
{
    set_cursor_platform(std::make_shared<platform_cursor_calls>());
    set_folder_chooser(std::make_shared<platform_folder_chooser>());
}

} // namespace vemi
