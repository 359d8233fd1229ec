#pragma once

#include "gui/gui_dialog.h"
#include "platform/tooltip.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class bitmap;
class gui_button;
class menu;
class mfc_dialog;

// The display scales that have their own widget pictures: 1.0 to 3.0 in
// steps of 0.25.  The index of `scale` among them (0 for exactly 1.0 ... 8
// for 3.0), compared exactly; -1 for any other scale.
int toolbar_widget_scale_index(double scale);

// The PNG resource `base_id` + k, k the index of `scale` (off the list:
// `off_list_index`).  Null when the resource is missing or unreadable: the
// button then shows no picture.
std::shared_ptr<bitmap> load_toolbar_widget_image(int base_id, double scale, int off_list_index = 0);

// Shows the popup of `model` (the first sub-menu of its conversion, owner
// drawn by `owner`, after every item's update handler ran) at the screen
// point (x, y) with the tpm alignment `flags` (the return-command flag is
// always added), and runs the chosen item's execute callback.  Answers the
// chosen command id, 0 when the popup was dismissed or could not be made.
int track_toolbar_widget_menu(menu& model, mfc_dialog* owner, unsigned flags, int x, int y);

// Copies `text` into a tooltip request's 80-character buffer: at most 79
// characters and the terminating zero, so a longer text is cut and never
// overruns.  True when a non-empty text was copied.
bool copy_tooltip_text(const std::wstring& text, wchar_t (&buffer)[80]);

// The button row of the icon widgets at display scale s: buttons int(32s)
// square, int(2s) apart, the first int(7s) from the left, vertically
// centred; the row asks for n x size + 7s + (n - 1) x gap + 5s.
struct toolbar_button_metrics
{
    double scale = 1.0;
    int size = 32;
    int gap = 2;
    int margin = 7;

    static toolbar_button_metrics at(double scale);
    // The preferred width of a row of n shown buttons (0 buttons: 12s - gap).
    double preferred_width(int n) const;
    // The y of a button in a client area `height` high.
    int top(int height) const { return (height - size) / 2; }
    // The x of the button at position i (0 the first) of the shown ones.
    int left(int i) const { return margin + i * (size + gap); }
};

// The dialog base of every toolbar widget: a child dialog that
// - lays its controls out after every size change (layout);
// - answers the wide tooltip requests of its controls with the texts given
//   by set_tooltip (79 characters at most; narrow requests get nothing),
//   its tips wrapping at tooltip_max_width;
// - ignores the commands IDOK and IDCANCEL (Enter and Escape never close a
//   widget) and hands button clicks to on_click;
// - makes buttons at run time: owner-drawn, flat, push-like, hidden, at
//   (0, 0, 20, 20), with control ids from 1234 up, never reused.
// GUI thread only.
class toolbar_widget_dialog : public gui_dialog
{
public:
    static constexpr int first_button_id = 1234;
    // The widest a tooltip may be, in pixels.
    static constexpr int tooltip_max_width = 200;
    // The window style of a button made at run time.
    static const std::uint32_t run_time_button_style;

    explicit toolbar_widget_dialog(int template_id);
    ~toolbar_widget_dialog() override;

    // The display scale of the logic window (1.0 without one).
    double scale() const;
    // The tooltip text of control `id` (empty: none).  The control becomes a
    // tool once both it and the dialog have windows.
    void set_tooltip(int id, const std::wstring& text);
    // The tooltip text given for control `id`, empty when none.
    std::wstring tooltip_text(int id) const;
    const platform::tooltip& tooltips() const { return m_tooltips; }

    // A new run-time button (see above), null when the dialog has no window
    // or the button cannot be made.  The dialog owns it.
    gui_button* add_button();
    // The run-time button with control id `id`, or null.
    gui_button* find_button(int id) const;
    // Destroys the run-time button `id` (its id is not given out again).
    void remove_button(int id);
    // The run-time buttons in the order they were made.
    const std::vector<std::unique_ptr<gui_button>>& run_time_buttons() const { return m_buttons; }
    // The control id the next run-time button will get.
    int next_button_id() const { return m_next_button_id; }

    // Places `row` (shown buttons, left to right) by the metrics of the
    // dialog's scale in its client height, keeping the z-order.
    void place_button_row(const std::vector<gui_button*>& row);

    platform::lresult on_message(platform::message& msg) override;

    // Places the controls for the current scale and size; nothing while the
    // controls have no window.
    virtual void layout() {}

protected:
    bool on_init_dialog() override;
    // A button was clicked (never IDOK or IDCANCEL).
    virtual void on_click(int /*id*/) {}
    // Moves control `c` to (x, y) with (cx, cy), truncated, keeping the
    // z-order; nothing without a window.
    static void place(platform::window& c, double x, double y, double cx, double cy);

private:
    platform::lresult answer_tooltip(platform::message& msg);

    platform::tooltip m_tooltips;
    std::map<int, std::wstring> m_tooltip_texts;
    std::vector<std::unique_ptr<gui_button>> m_buttons;
    int m_next_button_id = first_button_id;
};

} // namespace vemi
