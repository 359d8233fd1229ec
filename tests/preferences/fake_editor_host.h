/*
 * Supplies fake hosts for the editors' logic. fake_preset_host wraps whichever preset logic class
 * it is given as template argument, and fake_printer_host wraps the DICOM printer editor. Both
 * route their control calls into a fake_controls record, so a test sets or reads values directly
 * and then checks focus and the end result.
 */
#pragma once

// A control host for the editors' logic: every control operation reads and
// writes plain maps, so the logic runs without a dialog.

#include "editor_fixture.h"

#include "preferences/editors/dicom_printer_1_0_0_0_wnd.h"
#include "preferences/editors/preset_editor_wnd.h"

#include <map>

namespace vemi::testing {

struct fake_controls
{
    std::map<int, std::wstring> texts;
    std::map<int, int> states;
    std::map<int, bool> enabled;
    // The last control given focus, or -1 if none was.
    int focus = -1;
    int ended = -1; // the end_modal result, -1 while open
};

template <typename Logic>
class fake_preset_host final : public Logic
{
public:
    using Logic::Logic;
    fake_controls c;
    std::vector<std::wstring> modifiers;
    std::vector<std::wstring> keys;

    void enable_control(int code, bool on) override { c.enabled[code] = on; }
    void set_control_state(int code, int state) override { c.states[code] = state; }
    void set_control_text(int code, const std::wstring& text) override { c.texts[code] = text; }
    int get_control_state(int code) override
    {
        const auto it = c.states.find(code);
        // A control never set reads state -1, and text reads empty.
        return it == c.states.end() ? -1 : it->second;
    }
    void get_control_text(int code, std::wstring& out) override
    {
        const auto it = c.texts.find(code);
        out = it == c.texts.end() ? std::wstring() : it->second;
    }
    void focus_control(int code) override { c.focus = code; }
    void add_modifier_choice(const std::wstring& text) override { modifiers.push_back(text); }
    void add_key_choice(const std::wstring& text) override { keys.push_back(text); }
    void end_modal(int result) override
    {
        c.ended = result;
        // Records the result first, then lets the logic's own end_modal run so its handling still
        // happens.
        Logic::end_modal(result);
    }
};

class fake_printer_host final : public dicom_printer_1_0_0_0_wnd
{
public:
    using dicom_printer_1_0_0_0_wnd::dicom_printer_1_0_0_0_wnd;
    fake_controls c;

    // Added items are dropped; shown reads the entries from the logic's own value list instead.
    void add_control_item(int, const std::wstring&) override {}
    void enable_control(int index, bool on) override { c.enabled[index] = on; }
    void select_control(int index, int position) override { c.states[index] = position; }
    void set_control_text(int index, const std::wstring& text) override { c.texts[index] = text; }
    int get_control_selection(int index) override
    {
        const auto it = c.states.find(index);
        return it == c.states.end() ? -1 : it->second;
    }
    std::wstring get_control_text(int index) override
    {
        const auto it = c.texts.find(index);
        return it == c.texts.end() ? std::wstring() : it->second;
    }
    void focus_control(int index) override { c.focus = index; }
    void end_modal(int result) override
    {
        c.ended = result;
        dicom_printer_1_0_0_0_wnd::end_modal(result);
    }
    // The text shown on a value button.
    std::wstring shown(int index)
    {
        const value_list* list = list_of(index);
        const int p = get_control_selection(index);
        // Empty when the index has no list, or when its selection is unset (-1) or past the list's
        // end. With three shown entries, selection 2 gives shown[2] and selection 3 gives empty.
        return list && p >= 0 && p < int(list->shown.size()) ? list->shown[std::size_t(p)] : std::wstring();
    }
};

} // namespace vemi::testing
