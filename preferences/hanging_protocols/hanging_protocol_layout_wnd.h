#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

namespace db {
template <typename Char>
class hp_layout_base;
}
class hanging_protocol_layout_info_wnd;

// The logic of the layout editor's frame: OK and Cancel around the layout
// information window, which holds everything else.  OK refuses an empty
// name; Cancel asks only when an existing layout no longer equals its
// source.  GUI thread.
class hanging_protocol_layout_wnd : public wnd
{
public:
    using layout_pointer = std::shared_ptr<db::hp_layout_base<wchar_t>>;

    hanging_protocol_layout_wnd(std::shared_ptr<application> app, layout_pointer source, layout_pointer layout,
                                int site_flag);
    ~hanging_protocol_layout_wnd() override;

    void on_init() override;
    void on_ok();
    void on_cancel();

    std::shared_ptr<hanging_protocol_layout_info_wnd> info_wnd;
    layout_pointer layout;
    layout_pointer source_layout;
    int site_flag = 0;

protected:
    // Writes the name and the active flag as the user left them.
    void store_fields();
    std::wstring text(const char* key) const;
};

} // namespace vemi
