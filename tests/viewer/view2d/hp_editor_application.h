#pragma once

// An application for the 2D viewport editor outside the program: the English
// texts, the dark theme and the menu factories the editor's menus are made
// with.  Tests derive from it for the services they script.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"

#include <memory>
#include <string>

namespace vemi::view2d_testing {

class hp_editor_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command,
                                                int separator, const std::shared_ptr<menu>& sub) override
    {
        return vemi::create_menu_item(id, text, command, separator, sub);
    }

    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

} // namespace vemi::view2d_testing
