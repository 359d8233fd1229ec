#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {
class container_controller;
}

namespace vemi::viewer {

struct arrange_parameters;

// The arrange images window: edits an arrange_parameters record in a modal
// dialog (template 2037) and answers whether the user chose Arrange.  The
// sort type lists and the parameters belong to the caller and must outlive
// the modal run; the controller's renderer count bounds the range.  The
// controls are addressed by their reorder_control index.  GUI thread.
class ocontainer_reorder_wnd : public wnd
{
public:
    enum reorder_control
    {
        type_label = 0,
        sort_type_button = 1,
        separate_box = 2,
        ascending_radio = 3,
        descending_radio = 4,
        reload_box = 5,
        from_slider = 6,
        to_slider = 7,
        from_edit = 8,
        to_edit = 9,
        skip_button = 10,
        from_label = 11,
        to_label = 12,
        skip_label = 13,
        arrange_button = 14,
        cancel_button = 15,
        control_count = 16
    };
    // The commands of the sort type and skip menus: this plus the index.
    static constexpr int first_menu_command = 46000;
    // The skip menu offers 0 to this - 1; the parameters are clamped to 0 ..
    // this.
    static constexpr int skip_menu_size = 10;

    ocontainer_reorder_wnd(std::shared_ptr<application> app, const std::list<std::wstring>& sort_type_ids,
                           const std::list<std::wstring>& sort_type_titles, arrange_parameters& parameters,
                           std::shared_ptr<graphics::container_controller> controller);
    ~ocontainer_reorder_wnd() override;

    // ---- control access (the dialog side) ----
    virtual void enable_control(int control, bool enable) = 0;
    virtual void set_control_text(int control, const std::wstring& text) = 0;
    virtual void get_control_text(int control, std::wstring& out) = 0;
    // 1: selects the sort type of that index (its title on the button, an
    // empty text outside the titles); 2 and 5: the check box; 3: checks
    // ascending when non-zero, then descending when not 1; 10: the number
    // on the skip button.  Other controls: nothing.
    virtual void set_control_value(int control, int value) = 0;
    // 1: the selected sort type index; 2, 3 and 5: checked; 10: the skip
    // button's number (0 when not a number).  Other controls: -1.
    virtual int get_control_value(int control) = 0;
    // Control 1: appends a title to the sort type menu.
    virtual void add_list_item(int control, const std::wstring& text) = 0;
    // Sliders 6 and 7 only; get_slider_pos answers -1 for other controls.
    virtual void set_slider_range(int slider, int minimum, int maximum) = 0;
    virtual void set_slider_pos(int slider, int position) = 0;
    virtual int get_slider_pos(int slider) = 0;
    // Runs the dialog modally over `parent`: 1 after Arrange, 0 after Cancel.
    virtual int show_modal(const std::shared_ptr<wnd>& parent) = 0;

    // Texts, titles, the selected sort type, the clamped range (written
    // back: from and to into 0 .. count - 1 with to >= from, skip into
    // 0 .. 10), the boxes, sliders, edits and the range controls enabled
    // with "And reload images".
    void on_init() override;

    // ---- the user's actions ----
    // A sort type menu entry.
    void choose_sort_type(int index);
    // A skip menu entry.
    void choose_skip(int count);
    // "And reload images" clicked: the range controls follow its state.
    void reload_clicked();
    // A slider moved: its edit shows it, and the other slider and edit
    // follow when the range would be crossed.
    void slider_moved(int slider);
    // The From or To edit lost the focus, or Enter was pressed in it: a
    // number (digits after an optional "-", saturating) is clamped to
    // 1 .. count and pushes the other end along; any other text is replaced
    // by the edit's slider position.
    void validate_range_edit(int edit);
    // Arrange (1) writes the choice into the parameters (from, to and skip
    // only with "And reload images"); Cancel (0) writes nothing.  Then the
    // run ends with `result`.
    void finish(int result);

    int get_image_count() const;
    arrange_parameters& get_parameters() { return m_parameters; }

protected:
    virtual void end_run(int result) { end_modal(result); }

private:
    std::wstring text(const char* key) const;
    void set_range_controls_enabled(bool enabled);
    void show_number(int control, int value);

    const std::list<std::wstring>& m_ids;
    const std::list<std::wstring>& m_titles;
    arrange_parameters& m_parameters;
    std::shared_ptr<graphics::container_controller> m_controller;
};

// The arrange images window over its dialog.
std::shared_ptr<ocontainer_reorder_wnd> create_ocontainer_reorder_wnd_mfc(
    const std::shared_ptr<application>& app, const std::list<std::wstring>& sort_type_ids,
    const std::list<std::wstring>& sort_type_titles, arrange_parameters& parameters,
    std::shared_ptr<graphics::container_controller> controller);

} // namespace vemi::viewer
