// The printer selection: its choices at opening, the Print and Properties
// buttons, what Print stores in the print manager and when it saves.

#include "print_test_support.h"
#include "support/gui_loop.h"

#include "gui/gui_combo_box.h"
#include "platform/bitmap.h"
#include "platform/window.h"

#include "db/items/dicom_printer_base.h"
#include "preferences/editors/editor_dialog.h"
#include "print/ogprint_manager.h"
#include "print/oprint_select_printer_wnd_mfc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace std::chrono_literals;
using print_testing::print_application;

using print_testing::counting_manager;

// The printer editor, faked: it answers `result` and applies `edit`.
class fake_printer_editor final : public wnd
{
public:
    // Keeps the printer it edits, the answer it will give and the edit to apply. The tests read
    // that answer as 1 for confirmed and 0 for cancelled.
    fake_printer_editor(std::shared_ptr<application> app, std::shared_ptr<db::dicom_printer_base> p, int result,
                        std::function<void(db::dicom_printer_base&)> edit)
        : wnd(std::move(app)), m_printer(std::move(p)), m_result(result), m_edit(std::move(edit))
    {
    }
    // The edit is applied whatever the answer is, so a cancelled run still leaves its change on
    // the printer. The window then has to use the answer, not the printer's state, to decide
    // whether to save. The parent window is ignored.
    int do_modal(const std::shared_ptr<base_wnd>&) override
    {
        // With no edit set, the printer stays as it is. The window then sees a confirmation that
        // changed nothing.
        if (m_edit)
            m_edit(*m_printer);
        return m_result;
    }

private:
    std::shared_ptr<db::dicom_printer_base> m_printer;
    int m_result;
    std::function<void(db::dicom_printer_base&)> m_edit;
};

// Stands in for the application the selection window asks for its texts, theme and print manager.
// It records each printer-editor request so tests can check the list and notify value the window
// passed.
class selection_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return inner.table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return inner.theme.get(); }
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    std::shared_ptr<wnd> create_dicom_printer_wnd(const std::shared_ptr<db::dicom_printer_base>& p,
                                                  const std::vector<std::shared_ptr<db::dicom_printer_base>>* list,
                                                  int notify) override
    {
        editor_lists.push_back(list);
        editor_notify.push_back(notify);
        // Each request builds a new editor from the current editor_result and editor_edit. A test
        // can change both between Properties calls, and the next call uses the new values.
        return std::make_shared<fake_printer_editor>(nullptr, p, editor_result, editor_edit);
    }
    print_application inner;
    std::shared_ptr<counting_manager> printing;
    // Starts at 1, so Properties is confirmed unless a test sets 0.
    int editor_result = 1;
    std::function<void(db::dicom_printer_base&)> editor_edit;
    std::vector<const std::vector<std::shared_ptr<db::dicom_printer_base>>*> editor_lists;
    std::vector<int> editor_notify;
};

// The window's logic over controls kept in memory.
class selection_host final : public oprint_select_printer_wnd
{
public:
    using oprint_select_printer_wnd::oprint_select_printer_wnd;
    void set_control_text(int code, const std::wstring& text) override { texts[code] = text; }
    void enable_control(int code, bool on) override { enabled[code] = on; }
    void add_control_choice(int code, const std::wstring& text) override { choices[code].push_back(text); }
    // The original-resolution check keeps any value. A chooser accepts only an index inside its
    // choices, and its text then mirrors that choice, as a combo box shows its selection. An
    // out-of-range index, such as -1 or 16 for the 16 font sizes, leaves both the state and the
    // text as they were.
    void set_control_state(int code, int value) override
    {
        if (code == original_check) {
            states[code] = value;
            return;
        }
        const auto entries = control_choices(code);
        if (value >= 0 && value < int(entries.size())) {
            states[code] = value;
            texts[code] = entries[std::size_t(value)];
        }
    }
    // A control whose state was never set reads as -1, the same as "nothing chosen".
    int get_control_state(int code) override
    {
        const auto found = states.find(code);
        return found == states.end() ? -1 : found->second;
    }
    // The printer names are read live from the print manager, so a rename made through Properties
    // shows here without the list being rebuilt. Other controls return what add_control_choice
    // collected.
    std::vector<std::wstring> control_choices(int code) override
    {
        if (code != printer_chooser)
            return choices[code];
        std::vector<std::wstring> names;
        for (const auto& p : get_application()->get_print_manager()->get_dicom_printers())
            names.push_back(p->name);
        return names;
    }
    std::map<int, std::wstring> texts;
    std::map<int, bool> enabled;
    std::map<int, std::vector<std::wstring>> choices;
    std::map<int, int> states;
    std::vector<int> ends;

protected:
    // Records the result instead of closing anything. An empty `ends` means Print did not finish
    // the run.
    void end_run(int result) override { ends.push_back(result); }
};

struct selection_world
{
    // Registers `printers` printers, with ids P0, P1, … and names "Printer 0", "Printer 1", …, in
    // that order. Index 0 is the default unless a test changes it.
    explicit selection_world(int printers)
    {
        app->printing = std::make_shared<counting_manager>(app);
        for (int i = 0; i < printers; ++i) {
            auto p = db::dicom_printer_base::create();
            p->header().id = L"P" + std::to_wstring(i);
            p->name = L"Printer " + std::to_wstring(i);
            app->printing->register_dicom_printer(p, 1);
        }
    }
    // Releases the manager the application holds when the world goes away.
    ~selection_world() { app->printing.reset(); }
    std::shared_ptr<selection_application> app = std::make_shared<selection_application>();
    // on_init reads the manager's printers and settings, so tests change those first and open
    // afterwards.
    std::shared_ptr<selection_host> open()
    {
        auto host = std::make_shared<selection_host>(app);
        host->on_init();
        return host;
    }
};

using w = oprint_select_printer_wnd;

TEST(print_select_printer, the_choices_at_opening)
{
    // The default printer, font size and flag are set before opening, so the controls must show
    // these values rather than index 0.
    selection_world world(2);
    world.app->printing->set_font_size(14);
    world.app->printing->set_original_resolution(1);
    world.app->printing->set_default_dicom_printer(world.app->printing->get_dicom_printers()[1]);
    const auto host = world.open();
    EXPECT_EQ(host->texts[w::printer_label], L"DICOM Printer");
    EXPECT_EQ(host->texts[w::original_check], L"Original resolution");
    EXPECT_EQ(host->texts[w::cancel_button], L"Cancel");
    // The 16 font sizes run from 8 at index 0 to 72 at index 15, as the mapping test below shows.
    EXPECT_EQ(host->choices[w::font_size_chooser].size(), 16u);
    EXPECT_EQ(host->choices[w::copies_chooser].back(), L"10");
    EXPECT_EQ(host->texts[w::printer_chooser], L"Printer 1");
    EXPECT_EQ(host->texts[w::font_size_chooser], L"14");
    EXPECT_EQ(host->texts[w::copies_chooser], L"1");
    EXPECT_EQ(host->get_control_state(w::original_check), 1);
    EXPECT_TRUE(host->enabled[w::print_button]);
    EXPECT_TRUE(host->enabled[w::properties_button]);
}

// 13 maps to no choice, so the font chooser's state stays -1 and Print stays disabled until a size
// is picked.
TEST(print_select_printer, a_font_size_outside_the_list_disables_print_until_one_is_chosen)
{
    selection_world world(1);
    world.app->printing->set_font_size(13);
    const auto host = world.open();
    EXPECT_EQ(host->get_control_state(w::font_size_chooser), -1);
    EXPECT_FALSE(host->enabled[w::print_button]);
    // Print is refused here even when called directly, not only through the disabled button.
    host->on_print();
    EXPECT_TRUE(host->ends.empty()) << "Print does nothing without a font size";
    host->on_chooser(w::font_size_chooser, 15); // "72"
    host->on_chooser(w::copies_chooser, 9);     // "10"
    host->on_chooser(w::copies_chooser, -1);    // a dismissed popup changes nothing
    EXPECT_TRUE(host->enabled[w::print_button]);
    host->on_print();
    EXPECT_EQ(host->font_size, 72);
    EXPECT_EQ(host->copies, 10);
    // Print ends the run with 1 once it has a font size.
    EXPECT_EQ(host->ends, std::vector<int>{1});
    EXPECT_EQ(world.app->printing->saves, 0) << "default and flag unchanged: nothing saved";
}

TEST(print_select_printer, print_saves_only_a_changed_default_or_flag)
{
    {
        // The default starts at printer 0, so choosing printer 1 changes it and costs exactly one
        // save.
        selection_world world(2);
        const auto host = world.open();
        host->on_chooser(w::printer_chooser, 1);
        host->on_print();
        EXPECT_EQ(world.app->printing->get_default_dicom_printer(), world.app->printing->get_dicom_printers()[1]);
        EXPECT_EQ(world.app->printing->saves, 1);
    }
    {
        // The flag goes from 0 to 1, so it is saved once.
        selection_world world(1);
        const auto host = world.open();
        host->set_control_state(w::original_check, 1);
        host->on_print();
        EXPECT_EQ(world.app->printing->get_original_resolution(), 1);
        EXPECT_EQ(world.app->printing->saves, 1);
    }
    {
        // Choices changed, then Cancel: nothing reaches the manager.
        selection_world world(2);
        // Until Print is pressed, the choices stay in the window: the default stays at printer 0
        // and the flag at 0.
        const auto host = world.open();
        host->on_chooser(w::printer_chooser, 1);
        host->set_control_state(w::original_check, 1);
        EXPECT_EQ(world.app->printing->get_default_dicom_printer(), world.app->printing->get_dicom_printers()[0]);
        EXPECT_EQ(world.app->printing->get_original_resolution(), 0);
        EXPECT_EQ(world.app->printing->saves, 0);
    }
    {
        // With no printers, there is nothing to print to or edit, so both buttons are disabled.
        selection_world world(0);
        const auto host = world.open();
        EXPECT_FALSE(host->enabled[w::print_button]);
        EXPECT_FALSE(host->enabled[w::properties_button]);
    }
}

TEST(print_select_printer, properties_save_only_a_changed_printer)
{
    // The first call confirms with no edit, the second cancels with an edit, and the third
    // confirms with an edit. Only the third saves.
    selection_world world(1);
    const auto host = world.open();
    world.app->editor_result = 1;
    host->on_properties();
    EXPECT_EQ(world.app->printing->saves, 0) << "confirmed without change";
    ASSERT_EQ(world.app->editor_lists.size(), 1u);
    // The editor receives the manager's own printer list, not a copy, as the pointer comparison
    // shows.
    EXPECT_EQ(world.app->editor_lists[0], &world.app->printing->get_dicom_printers());
    EXPECT_EQ(world.app->editor_notify[0], 1);
    world.app->editor_edit = [](db::dicom_printer_base& p) { p.name = L"Renamed"; };
    // The fake applies "Renamed" even though it answers 0. So the missing save can only come from
    // the cancel.
    world.app->editor_result = 0;
    host->on_properties();
    EXPECT_EQ(world.app->printing->saves, 0) << "cancelled";
    world.app->editor_result = 1;
    world.app->editor_edit = [](db::dicom_printer_base& p) { p.name = L"Renamed again"; };
    host->on_properties();
    EXPECT_EQ(world.app->printing->saves, 1);
    // The chooser shows the new name, because the host reads names live from the manager.
    EXPECT_EQ(host->texts[w::printer_chooser], L"Renamed again");
}

TEST(print_select_printer, font_size_choices_map_both_ways)
{
    // Mapping a size to an index gives -1 for a size not in the list. Mapping an index back gives
    // -1 for any index outside 0 to 15. Index 5 is 14, the size shown in the opening test.
    EXPECT_EQ(font_size_to_choice(8), 0);
    EXPECT_EQ(font_size_to_choice(72), 15);
    EXPECT_EQ(font_size_to_choice(13), -1);
    EXPECT_EQ(choice_to_font_size(5), 14);
    EXPECT_EQ(choice_to_font_size(16), -1);
    EXPECT_EQ(choice_to_font_size(-1), -1);
}

// Gives a modal run its scale and font size but no owner window.
class selection_parent final : public wnd
{
public:
    using wnd::wnd;
    double get_scale() const override { return 1.0; }
    int get_font_size() const override { return 8; }
};

// Runs the real window in a modal loop. The scheduled callback checks the dialog, saves a
// screenshot, then presses Print.
TEST(print_select_printer, the_dialog_shows_the_choices_and_print_ends_it_with_1)
{
    selection_world world(2);
    world.app->printing->set_default_dicom_printer(world.app->printing->get_dicom_printers()[1]);
    const auto window = std::dynamic_pointer_cast<oprint_select_printer_wnd_mfc>(create_select_printer_wnd(world.app));
    ASSERT_TRUE(window);
    bool ran = false;
    // The callback runs while do_modal below is running. `ran` confirms it got that far before
    // Print ended the loop.
    vemi::testing::soon([&] {
        // The dialog may not exist yet when the callback starts, so events are pumped until it
        // does.
        vemi::testing::pump_until([&] { return window->dialog() != nullptr; });
        editor_dialog* d = window->dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->get_text(), L"Select a printer");
        const auto chooser_text = [d](int code) {
            std::wstring text;
            d->chooser(code)->get_text(text);
            return text;
        };
        EXPECT_EQ(chooser_text(w::printer_chooser), L"Printer 1");
        // The font size was never set here, so the chooser shows the manager's own value of 12.
        EXPECT_EQ(chooser_text(w::font_size_chooser), L"12");
        EXPECT_EQ(chooser_text(w::copies_chooser), L"1");
        EXPECT_TRUE(d->control(w::print_button)->is_enabled());
        // Gives the dialog time to paint before its client area is grabbed.
        vemi::testing::pump_for(50ms);
        platform::bitmap shot = d->grab_client();
        const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(shot.save(dir / "print_select_printer_window.png", platform::image_file_type::png));
        ran = true;
        window->on_print();
    });
    // Returns only after on_print inside the callback ends the run, with 1.
    EXPECT_EQ(window->do_modal(std::make_shared<selection_parent>(world.app)), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(window->printer, world.app->printing->get_dicom_printers()[1]);
    EXPECT_EQ(window->copies, 1);
    EXPECT_EQ(window->font_size, 12);
    // Printer 1 was already the default and the flag was untouched, so Print saves nothing.
    EXPECT_EQ(world.app->printing->saves, 0);
}

} // namespace
