#pragma once

#include <string>

namespace vemi {

// What the logic window of a progress dialog asks of its dialog: the seven
// operations its host (progress_wnd_host) implements.  Controls and bars
// are the logic window's own numbers; an unknown number changes nothing.
// GUI thread only.
class progress_dialog_slots
{
public:
    virtual ~progress_dialog_slots() = default;

    // Sizes the window for the failure list shown or hidden and places it.
    virtual void relayout() = 0;
    virtual void enable_control(int control, bool enable) = 0;
    virtual void set_control_text(int control, const std::wstring& text) = 0;
    virtual void set_progress_range(int bar, int low, int high) = 0;
    virtual void set_progress_pos(int bar, int position) = 0;
    // A visible failure-list column `width` pixels wide at scale 1; its key
    // (0 when the list does not exist).
    virtual int add_list_column(const std::wstring& title, int width) = 0;
    // Re-reads the failure list's row count and redraws it.
    virtual void refresh_list() = 0;
};

} // namespace vemi
