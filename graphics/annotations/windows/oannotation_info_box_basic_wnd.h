#pragma once

#include "graphics/annotations/windows/oannotation_info_box_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi::graphics {

// The basic sub-page of the annotation page: name (one annotation only),
// colour with its default flag and line width with its default flag of the
// selection.  Every edit is written into each selected annotation and
// announced with 2811.  The page keeps no copy of the selection: each
// operation looks for it again.  The control operations are the host's.
// GUI thread only.
class oannotation_info_box_basic_wnd : public oannotation_info_box_sub_page
{
public:
    // Control codes.
    static constexpr int check_box = 1;
    static constexpr int colour_button = 2;
    static constexpr int name_edit = 3;
    static constexpr int width_selector = 5;
    static constexpr int name_label = 6;
    static constexpr int colour_label = 7;
    static constexpr int width_label = 8;

    static constexpr int event_session_changed = 101;
    static constexpr int event_preference_changed = 102;
    static constexpr int event_annotations_modified = 2811;

    // Commands of the width menu: the default, then 1 to 10.
    static constexpr int command_default_width = 45000;
    static constexpr int command_last_width = 45010;

    using oannotation_info_box_sub_page::oannotation_info_box_sub_page;
    ~oannotation_info_box_basic_wnd() override;

    // ---- control operations (the host's; these do nothing) ----
    // Code 1: check state (0, 1, 2 mixed); code 5: -1 empty, 0 the default
    // text, n "%d".
    virtual void set_value(int /*code*/, int /*value*/) {}
    // Code 2: the colour button (bytes red, green, blue, alpha).
    virtual void set_color(int /*code*/, std::uint32_t /*colour*/) {}
    virtual void set_text(int /*code*/, const std::wstring& /*text*/) {}
    virtual void enable_control(int /*code*/, int /*flag*/) {}
    // Code 1: the check state; code 5: the width selector's value; else -1.
    virtual int get_value(int /*code*/) { return -1; }
    virtual void get_text(int /*code*/, std::wstring& out) { out.clear(); }
    // The colour button's colour (bytes red, green, blue, alpha).
    virtual std::uint32_t get_color(int /*code*/) { return 0; }

    // Labels from the localisation table and the preference listeners.
    void initialise();
    // Removes the listeners.
    void finish();

    void refresh(const std::shared_ptr<renderer>& r, const info_box_annotation_list& list) override;
    void refresh(const info_box_annotation_list& list);
    // The selection as the information box finds it; the container is
    // empty when nothing is selected.
    void find_selection(std::shared_ptr<container_wnd>& container, info_box_annotation_list& out);
    // Writes the property into `list`; broadcasts 2811 when one changed.
    // Answers 1.
    int apply(const std::shared_ptr<container_wnd>& container, info_box_property property,
              const info_box_annotation_list& list, int flag, const std::uint32_t* colour, double width,
              const std::wstring& text);

    // Edits on the selection of this moment (nothing without one).
    void apply_color(int flag, const std::uint32_t* colour);
    void apply_line_width();
    void apply_name();
    // The check box was clicked.
    void on_check_box_clicked();
    // The colour chooser answered `chosen` (bytes red, green, blue; empty
    // when cancelled): a colour that differs from the button's is applied.
    void on_colour_chosen(const std::uint32_t* chosen);
    // A command of the width menu (0: none).
    void on_width_command(int command);

    // The localised "Default" of the width selector.
    std::wstring default_width_text() const;

    // The listener of 101 and 102; always 0.
    static int on_preferences_changed(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                      std::intptr_t b);

private:
    // apply on the selection of this moment; nothing without one.
    void apply_to_selection(info_box_property property, int flag, const std::uint32_t* colour, double width,
                            const std::wstring& text);

    int m_listening = 0;
};

} // namespace vemi::graphics
