#pragma once

#include "platform/control.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
class report_base;
}
namespace platform {
class bitmap;
struct draw_item_struct;
} // namespace platform
class dial_report_toolbar;
class localisation_table;

// What a history button shows and how the row uses it.  Kinds 2 to 4 are
// report buttons: full_report when fully shown, cut_left or cut_right when
// narrowed at an end of an overflowing row.
enum history_button_kind : std::int32_t
{
    scroll_left = 0,
    scroll_right = 1,
    cut_left = 2,
    cut_right = 3,
    full_report = 4,
    new_report = 5,
};

// One owner-drawn button of the history row: black (orange when selected)
// with its text in light grey (white), a grey separator at its right and
// bottom.  A right click on the selected saved report offers "Delete
// Report".  Child of the toolbar.  GUI thread.
class but_report_hst : public platform::control
{
public:
    static constexpr int delete_command = 45000;

    but_report_hst();
    ~but_report_hst() override;

    history_button_kind kind = full_report;
    std::shared_ptr<db::report_base> report;
    // 0 while the layout shows the button.
    int hidden = 1;
    int selected = 0;

    // The text by kind: "<", ">", "+"; for a report button "New Report" for
    // an unsaved report, else its modification (or creation) date and time
    // without seconds; empty without a report.
    std::wstring label(const localisation_table& texts) const;
    // The button's picture at w x h pixels, in its font.
    std::unique_ptr<platform::bitmap> render(int w, int h);
    // Paints through an off-screen picture; nothing without a dc or with an
    // empty item rectangle.
    void draw_item(const platform::draw_item_struct& item);
    // The delete menu at the screen point (x, y), only on the selected
    // full report of status other than -1; its choice posts
    // delete_report_command to the toolbar.
    void on_context_menu(int x, int y);
    // Whether the delete menu is offered now.
    bool offers_delete() const;

    platform::lresult on_message(platform::message& msg) override;
};

// The toolbar's history row: the three fixed buttons ("<", ">", "+") and a
// report button per report of the shown study, made on demand and kept
// while the toolbar lives.  Command ids: first_id < id < next_id (the fixed
// buttons 6124 to 6126, report buttons from 6127).  GUI thread.
class report_history_bar
{
public:
    using report_list = std::list<std::shared_ptr<db::report_base>>;

    // Makes the three fixed buttons as hidden children of the toolbar.
    explicit report_history_bar(dial_report_toolbar& toolbar);
    // Deletes the three fixed buttons (and any report button left).
    ~report_history_bar();
    report_history_bar(const report_history_bar&) = delete;
    report_history_bar& operator=(const report_history_bar&) = delete;

    std::unique_ptr<but_report_hst> scroll_left_button;
    std::unique_ptr<but_report_hst> scroll_right_button;
    std::unique_ptr<but_report_hst> new_report_button;
    // The report buttons made so far (`capacity` entries).
    std::vector<std::unique_ptr<but_report_hst>> buttons;
    int capacity = 0;
    // How many report buttons carry a report of the current list.
    int used = 0;
    int first_id = 6123;
    int next_id = 6124;

    // A new hidden owner-drawn child of the toolbar with id next_id, the
    // toolbar's font and `kind`.
    std::unique_ptr<but_report_hst> create_button(dial_report_toolbar& toolbar, history_button_kind kind);
    // Gives button i the i-th report (making buttons as needed); surplus
    // buttons drop theirs; with clear_selection nothing stays selected.
    // Nothing is shown or repainted.
    void set_reports(dial_report_toolbar& toolbar, const report_list& reports, bool clear_selection);
    // The first used button shown in full; -1 when none.
    int first_visible() const;
    // The first used button selected; -1 when none.
    int selected_index() const;
    // Index among the used buttons; -1 when absent.
    int index_of(const but_report_hst* button) const;
    // The used button with the command id; null when none.
    but_report_hst* button_of_id(int id) const;
    // The report of the selected button; empty when none.
    std::shared_ptr<db::report_base> selected_report() const;
    // Clicks the used button that holds this very record; nothing when
    // none does.
    void select_report(dial_report_toolbar& toolbar, const std::shared_ptr<db::report_base>& report);
    // Destroys the fixed buttons' windows and deletes every report button.
    void clear();
    bool owns_command(int id) const { return id >= first_id && id < next_id; }
};

} // namespace vemi
