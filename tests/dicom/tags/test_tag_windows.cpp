// The tag browser and the tag picker as real dialogs, offscreen: captions,
// layouts at scales 1.0 and 2.0, the remembered browser size, the picker's
// choice and its Cancel.

#include "test_file_support.h"

#include "core/text/builtin_localisation.h"
#include "dicom/tags/dial_dicom_tag.h"
#include "dicom/tags/dial_dicom_tag_picker.h"
#include "dicom/tags/dicom_tag_picker_wnd_mfc.h"
#include "dicom/tags/dicom_tag_wnd_mfc.h"
#include "dicom/tags/tag_window_layout.h"
#include "gui/mfc_dialog.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/message_queue.h"
#include "platform/screens.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/host_widget.h"
#include "support/gui_loop.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using vemi::testing::pump_for;
using vemi::testing::soon;

// pydicom's test images. CT_small's Patient's Name is "CompressedSamples^CT1", and liver_1frame is
// the enhanced MR used by the sequence test.
const std::string ct_small = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";
const std::string liver_1frame = "/usr/lib/python3/dist-packages/pydicom/data/test_files/liver_1frame.dcm";

class tag_windows_test : public file_test
{
protected:
    // Each test gets a fresh English application with its own DICOM manager and temporary folder.
    // The remembered browser size is reset so a size left by one test cannot reach the next.
    void SetUp() override
    {
        file_test::SetUp();
        m_app = std::make_shared<file_test_application>(core::load_builtin_localisation_table(L"EN"));
        m_app->m_manager = create_dicom_manager(m_app);
        m_app->m_temporary_folder = m_temporary.root().wstring();
        set_remembered_tag_browser_size({});
    }
};

tag_window_rect placed(platform::dialog& d, int id)
{
    // A control that cannot be found gives a zero rect, which fails the comparison instead of
    // crashing.
    platform::window* w = platform::window_from_handle(d.item(id));
    if (!w)
        return {};
    const platform::rect r = w->window_rect();
    // The control's top-left corner is converted from screen to dialog client coordinates,
    // matching the coordinates the layout functions return.
    const platform::point p = d.screen_to_client({r.left, r.top});
    return {p.x, p.y, r.width(), r.height()};
}

void expect_browser_layout(dial_dicom_tag& d, double scale)
{
    const platform::rect client = d.client_rect();
    const platform::rect button = d.close_button().client_rect();
    // The expected layout is computed from the dialog's actual client size and Close button size,
    // so the test holds whatever size the window has.
    const tag_browser_layout l = layout_tag_browser(scale, client.width(), client.height(), button.width(),
                                                    button.height());
    // Control id 2 is the Close button.
    EXPECT_EQ(placed(d, 2), l.close_button);
    EXPECT_EQ(placed(d, tag_window_group_list_id), l.group_list);
    EXPECT_EQ(placed(d, tag_window_tag_list_id), l.tag_list);
    // 250 at scale 1.0, truncated after scaling, for example 500 at 2.0.
    EXPECT_EQ(l.group_list.width, int(250 * scale));
}

void expect_picker_layout(dial_dicom_tag_picker& d, double scale)
{
    const platform::rect client = d.client_rect();
    const platform::rect button = d.ok_button().client_rect();
    const tag_picker_layout l = layout_tag_picker(scale, client.width(), client.height(), button.width(),
                                                  button.height());
    // Control id 1 is OK.
    EXPECT_EQ(placed(d, 1), l.ok_button);
    // Cancel is placed by OK's size (the template's two buttons may differ
    // by a pixel once scaled) and keeps its own.
    const platform::rect cancel = d.cancel_button().client_rect();
    // Only Cancel's position comes from the layout; its width and height are its own.
    EXPECT_EQ(placed(d, 2), (tag_window_rect{l.cancel_button.x, l.cancel_button.y, cancel.width(), cancel.height()}));
    EXPECT_EQ(placed(d, tag_window_group_list_id), l.group_list);
    EXPECT_EQ(placed(d, tag_window_tag_list_id), l.tag_list);
    EXPECT_EQ(l.tag_list.x, int(270 * scale));
}

// A modeless window at `scale` for the windows under test to run over.
std::shared_ptr<wnd> make_parent(double scale)
{
    auto parent = std::make_shared<wnd>(nullptr);
    // A modeless dialog from template 1226, created at the given scale. Creation failure returns
    // null, which the tests assert against.
    if (!parent->create(nullptr, std::make_unique<mfc_dialog>(1226), 0, true, nullptr, 1226, L"", 8, scale))
        return nullptr;
    return parent;
}

TEST_F(tag_windows_test, the_browser_opens_laid_out_and_the_next_one_at_the_size_left)
{
    std::shared_ptr<odicom_tag_wnd> w = create_dicom_tag_wnd(m_app, load(ct_small));
    auto* side = dynamic_cast<odicom_tag_wnd_mfc*>(w.get());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(w->get_group_row_count(), 1); // nothing read before it opens
    bool checked = false;
    // soon runs the lambda once the modal loop is running. show_modal below blocks until the
    // lambda closes the window.
    soon([&] {
        dial_dicom_tag* d = side->dialog();
        ASSERT_NE(d, nullptr);
        // Shown, the browser measures its outer size.
        vemi::testing::pump_until([] { return get_remembered_tag_browser_size().width != 0; }, 2000ms);
        EXPECT_EQ(w->get_text(), L"DICOM Information");
        EXPECT_EQ(w->get_group_title_text(0), L"All existing tags");
        ASSERT_GT(w->get_group_row_count(), 2);
        EXPECT_EQ(w->get_group_number_text(1), L"[0002]");
        // A weight of 700 is bold.
        EXPECT_EQ(d->header_font().weight, 700);
        expect_browser_layout(*d, 1.0);
        const platform::rect outer = d->window_rect();
        EXPECT_EQ(get_remembered_tag_browser_size().width, outer.width());
        EXPECT_EQ(get_remembered_tag_browser_size().height, outer.height());

        // Resizing lays out again and is remembered.
        d->set_position(0, 0, 900, 520, platform::swp_no_move | platform::swp_no_zorder);
        pump_for(10ms);
        expect_browser_layout(*d, 1.0);
        EXPECT_EQ(get_remembered_tag_browser_size().width, 900);
        EXPECT_EQ(get_remembered_tag_browser_size().height, 520);
        checked = true;
        // Sends the command of control 2 as a click on Close would.
        platform::send_command(d->handle(), 2, 0, d->item(2)); // Close
    });
    // Closed by the dialog itself: the window's stored result, 0.
    EXPECT_EQ(w->show_modal(nullptr), 0);
    EXPECT_TRUE(checked);
    // After closing, the wrapper no longer holds the dialog.
    EXPECT_EQ(side->dialog(), nullptr);

    // The next browser opens at that size, centred (no owner: on the first
    // monitor's work area).
    std::shared_ptr<odicom_tag_wnd> next = create_dicom_tag_wnd(m_app, nullptr);
    auto* next_side = dynamic_cast<odicom_tag_wnd_mfc*>(next.get());
    checked = false;
    soon([&] {
        dial_dicom_tag* d = next_side->dialog();
        ASSERT_NE(d, nullptr);
        // Waits up to two seconds for the remembered size to be applied.
        vemi::testing::pump_until([&] { return d->window_rect().width() == 900; }, 2000ms);
        const platform::rect outer = d->window_rect();
        EXPECT_EQ(outer.width(), 900);
        EXPECT_EQ(outer.height(), 520);
        const std::vector<platform::screens::monitor> m = platform::screens::monitors();
        // Offscreen there may be no monitor, and then the centring check is skipped.
        if (!m.empty()) {
            // Within the few pixels the toolkit's frame placement may add.
            EXPECT_NEAR(outer.left + outer.width() / 2.0, m.front().work.left + m.front().work.width() / 2.0, 3);
            EXPECT_NEAR(outer.top + outer.height() / 2.0, m.front().work.top + m.front().work.height() / 2.0, 3);
        }
        expect_browser_layout(*d, 1.0);
        // A file-less browser: one group row, no tag row.
        EXPECT_EQ(next->get_group_row_count(), 1);
        checked = true;
        // The code passed to end_modal is what show_modal returns.
        next->end_modal(2);
    });
    EXPECT_EQ(next->show_modal(nullptr), 2);
    EXPECT_TRUE(checked);
}

TEST_F(tag_windows_test, the_browser_over_a_parent_takes_its_scale)
{
    std::shared_ptr<wnd> parent = make_parent(2.0);
    ASSERT_NE(parent, nullptr);
    std::shared_ptr<odicom_tag_wnd> w = create_dicom_tag_wnd(m_app, load(ct_small));
    auto* side = dynamic_cast<odicom_tag_wnd_mfc*>(w.get());
    bool checked = false;
    soon([&] {
        dial_dicom_tag* d = side->dialog();
        ASSERT_NE(d, nullptr);
        // The browser takes its scale from the parent it is shown over.
        EXPECT_EQ(w->get_scale(), 2.0);
        expect_browser_layout(*d, 2.0);
        EXPECT_EQ(platform::get_parent(d->handle()), parent->get_dialog()->handle());
        checked = true;
        w->end_modal(2);
    });
    EXPECT_EQ(w->show_modal(parent), 2);
    EXPECT_TRUE(checked);
    // The parent is modeless and must be destroyed by the test.
    parent->destroy_window();
}

TEST_F(tag_windows_test, the_picker_chooses_a_tag_with_ok_and_ignores_ok_without_a_row)
{
    std::shared_ptr<odicom_tag_picker_wnd> p = create_dicom_tag_picker_wnd(m_app);
    auto* side = dynamic_cast<odicom_tag_picker_wnd_mfc*>(p.get());
    ASSERT_NE(side, nullptr);
    bool checked = false;
    soon([&] {
        dial_dicom_tag_picker* d = side->dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(p->get_text(), L"DICOM Tags");
        EXPECT_EQ(p->get_group_number_text(0), L"[0002]");
        EXPECT_EQ(p->get_group_title_text(0), L"File Meta Elements");
        EXPECT_EQ(p->get_tag_row_count(), 10);
        // The buttons keep the template's captions.
        EXPECT_EQ(d->ok_button().get_text(), L"OK");
        EXPECT_EQ(d->cancel_button().get_text(), L"Cancel");
        expect_picker_layout(*d, 1.0);

        // OK with no tag row selected: the window stays.
        platform::send_command(d->handle(), 1, 0, d->item(1));
        EXPECT_NE(side->dialog(), nullptr);
        EXPECT_EQ(p->has_choice(), 0);

        // Picker row 3 is group 0010, following the picker's group table.
        p->select_group(3); // [0010]
        ASSERT_EQ(p->get_group_number_text(3), L"[0010]");
        int row = 0;
        while (row < p->get_tag_row_count() && p->get_tag_text(row) != L"[0010:0010]")
            ++row;
        ASSERT_LT(row, p->get_tag_row_count());
        checked = true;
        // choosing a row ends the dialog with 1, the value show_modal returns below.
        p->choose_tag(row);
    });
    EXPECT_EQ(p->show_modal(nullptr), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(p->has_choice(), 1);
    EXPECT_EQ(p->chosen_tag(), 0x00100010u);
    EXPECT_EQ(p->chosen_name(), L"Patient's Name");
}

// The running picker's dialog (pick_dicom_tag keeps its picker to itself):
// found among the toolkit's top-level windows.
dial_dicom_tag_picker* running_picker_dialog()
{
    // pick_dicom_tag's picker is reached only through the toolkit. Each host widget is asked for
    // its owner, and the first live picker dialog is returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<platform::host_widget*>(w))
            if (auto* d = dynamic_cast<dial_dicom_tag_picker*>(host->owner()); d && d->is_window())
                return d;
    return nullptr;
}

// The text a grid's cell shows now: the grid asks its owner for it.
std::wstring cell_text(gui_datagrid& grid, int row, int column_position)
{
    gui_datagrid_col_info* column = grid.get_column(column_position);
    if (!column || !grid.fill_cell)
        return L"<no column>";
    // The cell starts as "stale", so a fill_cell that writes no text is visible rather than
    // passing as empty.
    datagrid_item_info cell(column);
    cell.text = L"stale";
    grid.fill_cell(&grid, row, &cell);
    return cell.text;
}

int row_count(gui_datagrid& grid)
{
    // -1 stands for a grid without a body.
    return grid.body ? grid.body->item_count() : -1;
}

// A left click in the middle of a body row, as the body receives it.
void click_row(gui_datagrid& grid, int row)
{
    // x = 30 falls inside the first column. y is the middle of the row, so row 4 at a height of 20
    // gives 90.
    const int x = 30, y = row * grid.row_height + grid.row_height / 2;
    // Down and then up are handed straight to the body's on_message, without the system queue. The
    // key flags are copied from the message's wparam.
    for (const std::uint32_t number : {platform::wm::left_button_down, platform::wm::left_button_up}) {
        platform::message m = platform::make_message(grid.body->handle(), number,
                                                     number == platform::wm::left_button_down ? platform::mk_left_button : 0,
                                                     platform::make_lparam(x, y));
        m.position = {x, y};
        m.key_flags = std::uint32_t(m.w);
        grid.body->on_message(m);
    }
    // Lets the selection's follow-up work run before the caller checks it.
    pump_for(10ms);
}

struct column_case
{
    int position;
    const wchar_t* title;
    int width; // at scale 1.0
};

void expect_columns(gui_datagrid& grid, std::initializer_list<column_case> columns, double scale)
{
    ASSERT_EQ(grid.columns.size(), columns.size());
    for (const column_case& c : columns) {
        SCOPED_TRACE(c.position);
        gui_datagrid_col_info* col = grid.get_column(c.position);
        EXPECT_EQ(col->title, c.title);
        // Widths scale by truncation, for example 150 at 2.0 gives 300.
        EXPECT_EQ(col->width, int(c.width * scale));
        EXPECT_EQ(col->min_width, int(20 * scale));
        EXPECT_EQ(col->sortable, 0);
    }
    EXPECT_EQ(grid.header_height, int(20 * scale));
    EXPECT_EQ(grid.row_height, int(20 * scale));
    EXPECT_EQ(grid.has_border, 1);
    EXPECT_EQ(grid.virtual_rows, 1);
}

TEST_F(tag_windows_test, the_browsers_grids_list_the_groups_and_follow_the_selection)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        std::shared_ptr<wnd> parent = make_parent(scale);
        ASSERT_NE(parent, nullptr);
        std::shared_ptr<odicom_tag_wnd> w = create_dicom_tag_wnd(m_app, load(ct_small));
        auto* side = dynamic_cast<odicom_tag_wnd_mfc*>(w.get());
        bool checked = false;
        soon([&] {
            dial_dicom_tag* d = side->dialog();
            ASSERT_NE(d, nullptr);
            gui_datagrid& groups = d->group_grid();
            gui_datagrid& tags = d->tag_grid();
            expect_columns(groups, {{0, L"Group", 50}, {1, L"Description", 250}}, scale);
            expect_columns(tags, {{0, L"Group:Element", 150}, {1, L"Description", 200}, {2, L"Value", 400}},
                           scale);
            EXPECT_EQ(groups.header_visible, 0);
            EXPECT_EQ(tags.header_visible, 1);
            EXPECT_EQ(groups.header->window_font()->weight, 700);
            EXPECT_EQ(tags.header->window_font()->weight, 700);

            // Opening: "All existing tags" selected, every top-level row listed.
            const dicom_tag_browser& model = w->browser();
            // The extra row is "All existing tags" above the model's groups.
            ASSERT_EQ(row_count(groups), int(model.groups().size()) + 1);
            EXPECT_EQ(d->get_selected_group_row(), 0);
            EXPECT_EQ(cell_text(groups, 0, 1), L"All existing tags");
            EXPECT_EQ(cell_text(groups, 1, 0), L"[0002]");
            EXPECT_EQ(cell_text(groups, 1, 1), L"File Meta Elements");
            EXPECT_EQ(row_count(tags), model.get_tag_row_count(0));
            EXPECT_EQ(cell_text(tags, 0, 0).substr(0, 6), L"[0002:");

            // A click on [0010] (rows: all, 0002, 0008, 0009, 0010) lists its rows.
            ASSERT_EQ(cell_text(groups, 4, 0), L"[0010]");
            click_row(groups, 4);
            EXPECT_EQ(d->get_selected_group_row(), 4);
            // Grid row 4 is the model's groups()[3], because the model's list has no "All" row.
            EXPECT_EQ(row_count(tags), int(model.groups()[3].rows.size()));
            EXPECT_EQ(cell_text(tags, 0, 0), L"[0010:0010]");
            EXPECT_EQ(cell_text(tags, 0, 1), L"Patient's Name");
            EXPECT_EQ(cell_text(tags, 0, 2), L"CompressedSamples^CT1");
            // And back to all of them.
            click_row(groups, 0);
            EXPECT_EQ(row_count(tags), model.get_tag_row_count(0));
            checked = true;
            w->end_modal(2);
        });
        EXPECT_EQ(w->show_modal(parent), 2);
        EXPECT_TRUE(checked);
        parent->destroy_window();
    }
}

// In an enhanced MR the functional group sequences open from the keyboard
// and the mouse: Right and Enter open the selected row, Left closes it, a
// double click does either; Enter leaves the browser open.
TEST_F(tag_windows_test, the_browser_opens_sequences_by_keys_and_double_click_and_enter_keeps_it_open)
{
    std::shared_ptr<odicom_tag_wnd> w = create_dicom_tag_wnd(m_app, load(liver_1frame));
    auto* side = dynamic_cast<odicom_tag_wnd_mfc*>(w.get());
    ASSERT_NE(side, nullptr);
    bool checked = false;
    soon([&] {
        dial_dicom_tag* d = side->dialog();
        ASSERT_NE(d, nullptr);
        gui_datagrid& groups = d->group_grid();
        gui_datagrid& tags = d->tag_grid();
        int group_row = -1;
        // Finds the row of the functional groups, 5200, wherever the file's groups place it.
        for (int r = 1; r < row_count(groups); ++r)
            if (cell_text(groups, r, 0) == L"[5200]")
                group_row = r;
        ASSERT_GT(group_row, 0);
        EXPECT_EQ(cell_text(groups, group_row, 1), L"Functional Groups");
        click_row(groups, group_row);
        // At the top level, group 5200 shows two rows.
        ASSERT_EQ(row_count(tags), 2);
        click_row(tags, 0);
        // The simulated keys go to the focused window, so the tag body needs focus.
        tags.body->set_focus();
        pump_for(10ms);

        namespace vk = platform::input::vk;
        platform::simulate::key_press(vk::right);
        pump_for(20ms);
        // Opening the selected sequence adds its item row, 2 becomes 3, and the opened row is
        // marked with "- ".
        ASSERT_EQ(row_count(tags), 3) << "Right opens the shared functional groups";
        EXPECT_EQ(cell_text(tags, 0, 0), L"- [5200:9229]");
        EXPECT_EQ(cell_text(tags, 1, 1), L"Item 1");
        platform::simulate::key_press(vk::left);
        pump_for(20ms);
        EXPECT_EQ(row_count(tags), 2) << "Left closes it";

        // Enter opens the row again. It does not act as the dialog's default button, so the
        // browser stays.
        platform::simulate::key_press(vk::return_);
        pump_for(20ms);
        EXPECT_EQ(row_count(tags), 3) << "Enter opens it";
        EXPECT_NE(side->dialog(), nullptr) << "Enter does not close the browser";

        // A double click on the item row opens the item.
        click_row(tags, 1);
        platform::message m = platform::make_message(tags.body->handle(), platform::wm::left_button_double_click,
                                                     platform::mk_left_button,
                                                     platform::make_lparam(30, tags.row_height + tags.row_height / 2));
        m.position = {30, tags.row_height + tags.row_height / 2};
        m.key_flags = platform::mk_left_button;
        tags.body->on_message(m);
        pump_for(20ms);
        ASSERT_EQ(row_count(tags), 5);
        EXPECT_EQ(cell_text(tags, 2, 1), L"Plane Orientation Sequence");
        checked = true;
        w->end_modal(2);
    });
    EXPECT_EQ(w->show_modal(nullptr), 2);
    EXPECT_TRUE(checked);
}

TEST_F(tag_windows_test, the_pickers_grids_list_37_groups_and_ok_takes_the_selected_tag)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        std::shared_ptr<wnd> parent = make_parent(scale);
        ASSERT_NE(parent, nullptr);
        std::uint32_t tag = 0;
        std::wstring name;
        bool checked = false;
        soon([&] {
            // pick_dicom_tag creates and runs its own picker, so the lambda waits up to two
            // seconds for that dialog to appear.
            vemi::testing::pump_until([] { return running_picker_dialog() != nullptr; }, 2000ms);
            dial_dicom_tag_picker* d = running_picker_dialog();
            ASSERT_NE(d, nullptr);
            gui_datagrid& groups = d->group_grid();
            gui_datagrid& tags = d->tag_grid();
            expect_columns(groups, {{0, L"Group", 50}, {1, L"Description", 250}}, scale);
            expect_columns(tags, {{0, L"Group:Element", 150}, {1, L"Description", 400}}, scale);
            EXPECT_EQ(groups.header_visible, 0);
            EXPECT_EQ(tags.header_visible, 1);

            // Opening: [0002] selected, its 10 tags listed, none selected; OK inert.
            EXPECT_EQ(row_count(groups), 37);
            EXPECT_EQ(cell_text(groups, 36, 0), L"[5400]");
            EXPECT_EQ(d->get_selected_group_row(), 0);
            EXPECT_EQ(row_count(tags), 10);
            EXPECT_EQ(d->get_selected_tag_row(), -1);
            EXPECT_EQ(cell_text(tags, 0, 0), L"[0002:0000]");
            EXPECT_EQ(cell_text(tags, 0, 1), L"Group Length");
            // OK while no tag row is selected leaves the same dialog running.
            platform::send_command(d->handle(), 1, 0, d->item(1));
            EXPECT_EQ(running_picker_dialog(), d);

            // Group 0020 (row 5): 309 tags, the first selected at once.
            click_row(groups, 5);
            EXPECT_EQ(d->get_selected_group_row(), 5);
            EXPECT_EQ(row_count(tags), 309);
            EXPECT_EQ(d->get_selected_tag_row(), 0);

            // Group 0010 (row 3), then the row of [0010:0010], then OK.
            click_row(groups, 3);
            int row = 0;
            while (row < row_count(tags) && cell_text(tags, row, 0) != L"[0010:0010]")
                ++row;
            ASSERT_LT(row, row_count(tags));
            d->select_tag_row(row);
            checked = true;
            // OK with a selected row makes pick_dicom_tag return 1 and fill tag and name.
            platform::send_command(d->handle(), 1, 0, d->item(1));
        });
        EXPECT_EQ(pick_dicom_tag(m_app, parent, tag, name), 1);
        EXPECT_TRUE(checked);
        EXPECT_EQ(tag, 0x00100010u);
        EXPECT_EQ(name, L"Patient's Name");
        parent->destroy_window();
    }
}

// A pixel as a COLORREF (0x00BBGGRR).
platform::colorref colour_at(platform::bitmap& b, int x, int y)
{
    // 0xFFFFFFFF is the answer when the bitmap cannot be locked.
    if (!b.lock())
        return 0xFFFFFFFF;
    // Four bytes per pixel, with rows stride bytes apart. As the packing shows, byte 2 is red,
    // byte 1 green and byte 0 blue.
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * 4;
    const platform::colorref c = platform::colorref(p[2]) | platform::colorref(p[1]) << 8 | platform::colorref(p[0]) << 16;
    b.unlock();
    return c;
}

// An application with the dark theme current.
class themed_application final : public file_test_application
{
public:
    using file_test_application::file_test_application;
    // get_current_theme is const but must return a non-const pointer to the member theme, hence
    // the const_cast.
    gui_theme* get_current_theme() const override { return const_cast<gui_dark_black_theme*>(&theme); }
    gui_dark_black_theme theme;
};

TEST_F(tag_windows_test, both_windows_give_their_grids_the_themes_datagrid_skin)
{
    auto themed = std::make_shared<themed_application>(core::load_builtin_localisation_table(L"EN"));
    // The skin the grids are expected to take, read from the theme's general_100 part. Its colours
    // are used by index below.
    gui_theme_datagrid* skin = themed->theme.general_100->get_datagrid();
    ASSERT_NE(skin, nullptr);
    auto expect_skin = [&](gui_datagrid& g) {
        EXPECT_EQ(g.even_row_color, skin->colors[0]);
        EXPECT_EQ(g.odd_row_color, skin->colors[1]);
        EXPECT_EQ(g.text_color, skin->colors[4]);
        EXPECT_EQ(g.selected_text_color, skin->colors[5]);
        EXPECT_EQ(g.header_text_color, skin->colors[6]);
        EXPECT_EQ(g.grid_line_color, skin->colors[11]);
        EXPECT_NE(g.selection_bitmap, nullptr);
        EXPECT_NE(g.header_bitmap, nullptr);
        EXPECT_NE(g.sorted_header_bitmap, nullptr);
    };
    std::shared_ptr<odicom_tag_wnd> w = create_dicom_tag_wnd(themed, nullptr);
    auto* side = dynamic_cast<odicom_tag_wnd_mfc*>(w.get());
    // The picture is saved next to the build output so it can be inspected.
    const std::string shot = std::string(VEMI_BINARY_DIR) + "/tag_browser_offscreen.png";
    soon([&] {
        dial_dicom_tag* d = side->dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->get_theme(), themed->theme.general_100);
        expect_skin(d->group_grid());
        expect_skin(d->tag_grid());
        pump_for(50ms);
        platform::bitmap picture = d->grab_client();
        picture.save(shot, platform::image_file_type::png);
        // The group list's second row (odd) is painted in the skin's odd-row
        // colour; the first (selected) is not.
        const tag_window_rect list = placed(*d, tag_window_group_list_id);
        // The y positions assume 20-pixel rows at scale 1.0 and a 1-pixel border. The middle of
        // row 1 is at +1 + 20 + 10 and the middle of row 0 at +1 + 10; x = +150 lies inside the
        // list.
        const int x = list.x + 150, odd_y = list.y + 1 + 20 + 10, selected_y = list.y + 1 + 10;
        EXPECT_EQ(colour_at(picture, x, odd_y), skin->colors[1]);
        EXPECT_NE(colour_at(picture, x, selected_y), skin->colors[0]);
        EXPECT_NE(colour_at(picture, x, selected_y), skin->colors[1]);
        w->end_modal(2);
    });
    // The return value is not checked; only the skin checks inside the lambda matter.
    w->show_modal(nullptr);
    std::shared_ptr<odicom_tag_picker_wnd> p = create_dicom_tag_picker_wnd(themed);
    auto* picker_side = dynamic_cast<odicom_tag_picker_wnd_mfc*>(p.get());
    soon([&] {
        dial_dicom_tag_picker* d = picker_side->dialog();
        ASSERT_NE(d, nullptr);
        expect_skin(d->group_grid());
        expect_skin(d->tag_grid());
        p->end_modal(0);
    });
    p->show_modal(nullptr);
}

TEST_F(tag_windows_test, in_french_the_caption_and_column_titles_change_but_not_the_tags_nor_the_buttons)
{
    // With the French table the caption and column titles change. The tag texts stay English
    // because they come from the dictionary's own table, and the buttons keep the template's
    // captions.
    auto french = std::make_shared<file_test_application>(core::load_builtin_localisation_table(L"FR"));
    std::shared_ptr<odicom_tag_picker_wnd> p = create_dicom_tag_picker_wnd(french);
    auto* side = dynamic_cast<odicom_tag_picker_wnd_mfc*>(p.get());
    bool checked = false;
    soon([&] {
        dial_dicom_tag_picker* d = side->dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(p->get_text(), L"Balises DICOM");
        EXPECT_EQ(d->tag_grid().get_column(0)->title, L"Groupe:\u00C9l\u00E9ment");
        EXPECT_EQ(d->ok_button().get_text(), L"OK");
        EXPECT_EQ(d->cancel_button().get_text(), L"Cancel");
        EXPECT_EQ(cell_text(d->group_grid(), 0, 1), L"File Meta Elements");
        EXPECT_EQ(cell_text(d->tag_grid(), 0, 1), L"Group Length");
        checked = true;
        p->end_modal(0);
    });
    EXPECT_EQ(p->show_modal(nullptr), 0);
    EXPECT_TRUE(checked);
}

TEST_F(tag_windows_test, pick_dicom_tag_cancelled_answers_0_and_leaves_the_outputs)
{
    std::shared_ptr<wnd> parent = make_parent(2.0);
    ASSERT_NE(parent, nullptr);
    // Sentinel values, so the test can see that Cancel writes nothing to the outputs.
    std::uint32_t tag = 0x12345678;
    std::wstring name = L"untouched";
    bool checked = false;
    soon([&] {
        vemi::testing::pump_until([] { return running_picker_dialog() != nullptr; }, 2000ms);
        dial_dicom_tag_picker* d = running_picker_dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->get_logic_window(), nullptr);
        // The picker's logic window takes the parent's scale of 2.0.
        EXPECT_EQ(d->get_logic_window()->get_scale(), 2.0);
        expect_picker_layout(*d, 2.0);
        checked = true;
        platform::send_command(d->handle(), 2, 0, d->item(2)); // Cancel
    });
    EXPECT_EQ(pick_dicom_tag(m_app, parent, tag, name), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(tag, 0x12345678u);
    EXPECT_EQ(name, L"untouched");
    parent->destroy_window();

    // The application interface's own answer, for applications without the
    // picker.
    EXPECT_EQ(m_app->application::pick_dicom_tag(nullptr, tag, name), 0);
    EXPECT_EQ(name, L"untouched");
}

} // namespace
} // namespace vemi::test
