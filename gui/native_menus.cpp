/*
 * Wraps platform menus so a model menu can convert itself through platform_native_menu_factory,
 * then shows the result as a tracked popup and runs the chosen item by its command id.
 */
#include "gui/native_menus.h"

#include "platform/menu.h"

namespace vemi {

platform_native_menu::platform_native_menu() : m_menu(std::make_unique<platform::menu>())
{
}

platform_native_menu::~platform_native_menu() = default;

void platform_native_menu::append_string(int command_id, const std::wstring& label, bool checked, bool grayed)
{
    // After release the menu is gone, so appends become no-ops.
    if (m_menu)
        m_menu->append_string(command_id, label, (checked ? platform::mf::checked : 0u) |
                                                     (grayed ? platform::mf::grayed : 0u));
}

void platform_native_menu::append_separator()
{
    if (m_menu)
        m_menu->append_separator();
}

void platform_native_menu::append_popup(std::unique_ptr<native_menu> popup, const std::wstring& text)
{
    // A popup from another factory fails the cast and is dropped when `popup` goes out of scope.
    auto* inner = dynamic_cast<platform_native_menu*>(popup.get());
    if (!m_menu || !inner)
        return;
    // Ownership of the inner platform menu moves into this menu.
    m_menu->append_popup(inner->release(), text);
}

void platform_native_menu::set_menu_data(int data)
{
    if (m_menu)
        m_menu->set_menu_data(std::uintptr_t(data));
}

std::unique_ptr<platform::menu> platform_native_menu::release()
{
    return std::move(m_menu);
}

std::unique_ptr<native_menu> platform_native_menu_factory::create_menu()
{
    return std::make_unique<platform_native_menu>();
}

int show_model_menu(menu& model, unsigned align_flags, int x, int y, platform::window_handle owner)
{
    platform_native_menu_factory factory;
    std::unique_ptr<native_menu> converted = model.create_win32_menu(factory);
    auto* outer = dynamic_cast<platform_native_menu*>(converted.get());
    if (!outer)
        return 0;
    // The conversion's first sub-menu is what gets shown.
    platform::menu* popup = outer->get().sub_menu(0);
    if (!popup)
        return 0;
    // With return_cmd the track call answers the chosen id, 0 when dismissed, instead of posting a
    // command.
    const int chosen = popup->track(align_flags | platform::tpm::return_cmd, x, y, owner);
    if (chosen > 0)
        if (const std::shared_ptr<menu_item> item = model.find_item_by_command(chosen))
            item->execute();
    return chosen;
}

} // namespace vemi
