/*
 * Builds a menu from the entries, hands it to gui_menu for owner drawing and tracks it, turning
 * the returned command back into an entry position.
 */
#include "gui/choice_popup.h"

#include "gui/gui_menu.h"
#include "gui/mfc_dialog.h"
#include "platform/menu.h"

#include <memory>

namespace vemi {

int track_choice_popup(mfc_dialog* owner, const platform::rect& control, const std::vector<std::wstring>& entries,
                       int first_command)
{
    if (!owner || entries.empty())
        return -1;
    auto popup = std::make_unique<platform::menu>();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Separators take no command but still use up an index. With 46000 as the first command
        // and entries A, SEPARATOR, B, entry B carries 46002, and choosing it answers 2.
        if (entries[i] == L"SEPARATOR")
            popup->append_separator();
        else
            popup->append_string(first_command + int(i), entries[i]);
    }
    gui_menu themed;
    themed.attach_owner_drawn(std::move(popup), owner);
    if (!themed.get_menu())
        return -1;
    const int chosen =
        themed.get_menu()->track(platform::tpm::right_align | platform::tpm::vcenter_align | platform::tpm::return_cmd,
                                 control.right, (control.top + control.bottom) / 2, owner->handle());
    const int index = chosen - first_command;
    // Any command outside the list, or one that lands on a separator position, answers -1.
    if (index < 0 || index >= int(entries.size()) || entries[std::size_t(index)] == L"SEPARATOR")
        return -1;
    return index;
}

} // namespace vemi
