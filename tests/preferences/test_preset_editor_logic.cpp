// The preset editors' logic over a fake control host: the shortcut
// mappings, the name checks, the window level's OK with its number rules,
// and the convolution filter's matrix handling.
#include "fake_editor_host.h"

#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/window_level_base.h"
#include "preferences/editors/point_table_editor_wnd.h"
#include "preferences/editors/convolution_filter_wnd.h"
#include "preferences/editors/window_level_1_0_0_0_wnd.h"
#include "platform/control_messages.h"

#include "db/preferences/color_lut_base.h"

namespace vemi::testing {
namespace {

using wl_host = fake_preset_host<window_level_1_0_0_0_wnd>;
using cf_host = fake_preset_host<convolution_filter_wnd>;
using wl_code = window_level_1_0_0_0_wnd;
using cf_code = convolution_filter_wnd;

std::shared_ptr<db::owindow_level_base_1_0_0_0<wchar_t>> make_wl(const std::wstring& id, const std::wstring& name)
{
    return db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", id, name);
}

// The masks agree with Alt = 4, Ctrl = 2 and Shift = 1 over the choice order checked in
// OpensWithTheItemAndTheChoices; for example choice 5, Ctrl+Shift, is 2 + 1 = 3. An out-of-range
// choice maps to mask 0, and an unknown mask maps to choice -1.
TEST(PresetShortcutMapping, ChoicesAndMasksBothWays)
{
    struct row
    {
        int choice;
        int mask;
    };
    constexpr row rows[] = {{0, 0}, {1, 4}, {2, 2}, {3, 1}, {4, 6}, {5, 3}, {6, 5}, {7, 7}};
    for (const row& r : rows) {
        EXPECT_EQ(modifier_choice_to_mask(r.choice), r.mask) << r.choice;
        EXPECT_EQ(modifier_mask_to_choice(r.mask), r.choice) << r.mask;
    }
    for (const int choice : {-1, 8, 100})
        EXPECT_EQ(modifier_choice_to_mask(choice), 0) << choice;
    for (const int mask : {8, 9, 255, -1})
        EXPECT_EQ(modifier_mask_to_choice(mask), -1) << mask;
    const std::vector<int> keys = {0x41, 0x42, 0x70};
    struct key_row
    {
        int choice;
        int key;
    };
    // Choice 0 is the empty entry and gives -1. Choice n gives keys[n - 1], so with three keys
    // choice 4 is past the end and also gives -1.
    constexpr key_row key_rows[] = {{0, -1}, {-1, -1}, {1, 0x41}, {3, 0x70}, {4, -1}};
    for (const key_row& r : key_rows)
        EXPECT_EQ(key_from_choice(keys, r.choice), r.key) << r.choice;
}

// Window level fixture. The siblings list holds the edited item itself plus "Bone", and the host
// is given the address of this fixture's vector, or null so that no name checks run. The vector
// therefore lives exactly as long as the fixture.
struct wl_fixture
{
    std::shared_ptr<editor_application> app = std::make_shared<editor_application>();
    std::shared_ptr<db::owindow_level_base_1_0_0_0<wchar_t>> item = make_wl(L"wl-1", L"Lung");
    std::vector<std::shared_ptr<db::preference_item_base<wchar_t>>> siblings;
    std::shared_ptr<wl_host> host;

    explicit wl_fixture(bool with_siblings = true)
    {
        siblings = {item, make_wl(L"wl-2", L"Bone")};
        host = std::make_shared<wl_host>(app, item, with_siblings ? &siblings : nullptr, 0);
    }
    void open()
    {
        host->on_init();
    }
};

// The modifier mask 3 (Ctrl+Shift) shows as choice 5. The key chooser's index is one past the
// key's position in key_codes because of the leading empty entry.
TEST(WindowLevelEditorLogic, OpensWithTheItemAndTheChoices)
{
    wl_fixture f;
    f.item->set_center(40.12345);
    f.item->set_width(400);
    f.item->shortcut_modifiers = 3;
    f.item->shortcut_key = 0x41; // A
    f.item->description = L"lungs";
    f.open();
    auto& t = f.host->c.texts;
    EXPECT_EQ(t[wl_code::name_edit], L"Lung");
    EXPECT_EQ(t[wl_code::description_edit], L"lungs");
    EXPECT_EQ(t[wl_code::centre_edit], L"40.123");
    EXPECT_EQ(t[wl_code::width_edit], L"400.000");
    EXPECT_EQ(t[wl_code::ok_button], L"OK");
    EXPECT_EQ(t[15], L"Width");
    EXPECT_EQ(f.host->c.states[wl_code::active_check], 1);
    EXPECT_EQ(f.host->modifiers, (std::vector<std::wstring>{L"", L"Alt", L"Ctrl", L"Shift", L"Alt+Ctrl",
                                                            L"Ctrl+Shift", L"Alt+Shift", L"Alt+Ctrl+Shift"}));
    // One more key entry than key codes: entry 0 is the empty "no key" entry.
    ASSERT_EQ(f.host->keys.size(), f.host->key_codes.size() + 1);
    EXPECT_EQ(f.host->keys[0], L"");
    EXPECT_EQ(f.host->c.states[wl_code::modifier_chooser], 5);
    const int key_entry = f.host->c.states[wl_code::key_chooser];
    ASSERT_GT(key_entry, 0);
    EXPECT_EQ(f.host->key_codes[std::size_t(key_entry - 1)], 0x41);
}

// Mask 9 and key 0x0FFF have no entry, so both choosers show -1. OK then stores mask 0 and key -1,
// the same values that choice -1 maps to.
TEST(WindowLevelEditorLogic, UnknownKeyAndMaskShowNothingAndStoreNone)
{
    wl_fixture f;
    f.item->shortcut_modifiers = 9;
    f.item->shortcut_key = 0x0FFF;
    f.open();
    EXPECT_EQ(f.host->c.states[wl_code::modifier_chooser], -1);
    EXPECT_EQ(f.host->c.states[wl_code::key_chooser], -1);
    f.host->on_ok();
    EXPECT_EQ(f.host->c.ended, 1);
    EXPECT_EQ(f.item->shortcut_modifiers, 0);
    EXPECT_EQ(f.item->shortcut_key, -1);
}

// One OK attempt. stored_centre and stored_width count only when message is null, and focus is the
// control that should get focus after a refusal (-1 when accepted).
struct wl_ok_case
{
    const wchar_t* centre;
    const wchar_t* width;
    double stored_centre; // when accepted
    double stored_width;
    const wchar_t* message; // null: accepted
    int focus;
};

TEST(WindowLevelEditorLogic, OkReadsTheNumbers)
{
    const wchar_t* bad_centre = L"The center value is not valid.";
    const wchar_t* bad_width = L"The width value is not valid.";
    // The first row shows the shown "40.123" leaving the full 40.12345 in place, while "40.1230"
    // (the same number but different text) stores 40.123. Rejections cover a second dot, no
    // digits, a lone sign or dot, and overflow. The width must also be above zero.
    const wl_ok_case cases[] = {
        {L"40.123", L"400.000", 40.12345, 400, nullptr, -1}, // shown text keeps the full value
        {L"40.1230", L"400", 40.123, 400, nullptr, -1},
        {L"1e3", L"2.5e1", 1000, 25, nullptr, -1},
        {L"-7.5", L"1", -7.5, 1, nullptr, -1},
        {L"1.2.3", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L"e5", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L"", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L"-", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L".", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L"1e999", L"400", 0, 0, bad_centre, wl_code::centre_edit},
        {L"40", L"0", 0, 0, bad_width, wl_code::width_edit},
        {L"40", L"-5", 0, 0, bad_width, wl_code::width_edit},
        {L"40", L"1e400", 0, 0, bad_width, wl_code::width_edit},
    };
    // A fresh fixture per case keeps one case's writes and messages out of the next.
    for (const wl_ok_case& c : cases) {
        wl_fixture f;
        f.item->set_center(40.12345);
        f.item->set_width(400);
        f.open();
        f.host->c.texts[wl_code::centre_edit] = c.centre;
        f.host->c.texts[wl_code::width_edit] = c.width;
        f.host->c.texts[wl_code::name_edit] = L"Lung 2";
        f.host->on_ok();
        if (!c.message) {
            EXPECT_EQ(f.host->c.ended, 1) << c.centre << " " << c.width;
            EXPECT_EQ(f.item->get_center(), c.stored_centre) << c.centre;
            EXPECT_EQ(f.item->get_width(), c.stored_width) << c.width;
            EXPECT_EQ(f.item->name, L"Lung 2");
            EXPECT_TRUE(f.app->messages.empty());
        } else {
            EXPECT_EQ(f.host->c.ended, -1) << c.centre << " " << c.width;
            // One message box per refusal, with the single button spec "OK|".
            EXPECT_EQ(f.app->messages, std::vector<std::wstring>{c.message}) << c.centre << " " << c.width;
            EXPECT_EQ(f.app->buttons, std::vector<std::wstring>{L"OK|"});
            EXPECT_EQ(f.host->c.focus, c.focus);
            // A refused OK leaves the name unwritten too, so all fields are checked before any is
            // stored.
            EXPECT_EQ(f.item->get_center(), 40.12345) << "nothing written";
            EXPECT_EQ(f.item->name, L"Lung") << "nothing written";
        }
    }
}

struct name_case
{
    bool siblings;
    const wchar_t* name;
    const wchar_t* message; // null: accepted
};

TEST(WindowLevelEditorLogic, NameChecks)
{
    // The rows show the name compared exactly against the other siblings: empty is refused, the
    // item's own name passes, and case and leading spaces count.
    const name_case cases[] = {
        {false, L"", nullptr},                                  // no siblings: no checks
        {true, L"", L"Invalid name."},
        {true, L"Lung", nullptr},                               // its own name
        {true, L"Bone", L"This preset name is already defined."}, // another preset's
        {true, L"bone", nullptr},                               // case matters
        {true, L" Bone", nullptr},                              // no trimming
    };
    for (const name_case& c : cases) {
        wl_fixture f(c.siblings);
        f.open();
        f.host->c.texts[wl_code::name_edit] = c.name;
        f.host->on_ok();
        if (c.message) {
            EXPECT_EQ(f.app->messages, std::vector<std::wstring>{c.message}) << c.name;
            EXPECT_EQ(f.host->c.focus, wl_code::name_edit);
            EXPECT_EQ(f.host->c.ended, -1);
        } else {
            EXPECT_EQ(f.host->c.ended, 1) << c.name;
            EXPECT_EQ(f.item->name, c.name);
        }
    }
}

// on_enter runs the same path as on_ok. A refusal keeps the editor open and leaves the typed text
// as it was.
TEST(WindowLevelEditorLogic, EnterRunsOkAndAFailureKeepsTheEditorOpen)
{
    wl_fixture f;
    f.open();
    f.host->c.texts[wl_code::width_edit] = L"abc";
    f.host->on_enter();
    EXPECT_EQ(f.host->c.ended, -1);
    EXPECT_EQ(f.host->c.texts[wl_code::width_edit], L"abc") << "the typed text stays";
    f.host->c.texts[wl_code::width_edit] = L"90";
    f.host->on_enter();
    EXPECT_EQ(f.host->c.ended, 1);
    EXPECT_EQ(f.item->get_width(), 90);
}

TEST(WindowLevelEditorLogic, WritesEveryPropertyOnOk)
{
    wl_fixture f;
    f.open();
    f.host->c.texts[wl_code::description_edit] = L"new";
    f.host->c.states[wl_code::active_check] = 0;
    // Choice 4 maps to mask 4 + 2 = 6, and key choice 2 maps to key_codes[1] because of the empty
    // first entry.
    f.host->c.states[wl_code::modifier_chooser] = 4; // Alt+Ctrl
    f.host->c.states[wl_code::key_chooser] = 2;
    f.host->on_ok();
    EXPECT_EQ(f.item->description, L"new");
    EXPECT_EQ(f.item->active, 0);
    EXPECT_EQ(f.item->shortcut_modifiers, 6);
    EXPECT_EQ(f.item->shortcut_key, f.host->key_codes[1]);
}

// ---- convolution filter ----

struct cf_fixture
{
    std::shared_ptr<editor_application> app = std::make_shared<editor_application>();
    std::shared_ptr<db::oconvolution_filter_base_1_0_0_0<wchar_t>> item =
        db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"cf-1", L"Sharpen");
    // Null siblings, so the convolution filter editor skips the name checks.
    std::shared_ptr<cf_host> host = std::make_shared<cf_host>(app, item, nullptr, 1);

    // Copies size x size coefficients, so it follows the item's current dimension.
    std::vector<double> kernel() const
    {
        double n = 0;
        const double* k = item->get_kernel(n);
        return std::vector<double>(k, k + item->get_size() * item->get_size());
    }
    double normalisation() const
    {
        double n = 0;
        item->get_kernel(n);
        return n;
    }
    // Cells are addressed in the fake host as first_cell plus the row-major 5 x 5 index 0 to 24,
    // not through cell_id.
    std::wstring& cell(int i) { return host->c.texts[cf_code::first_cell + i]; }
    // Each announcement the editor sends is recorded as one app event.
    int announced() const { return int(app->events.size()); }
};

TEST(ConvolutionFilterEditorLogic, FormatsKernelValues)
{
    struct row
    {
        double value;
        const wchar_t* text;
    };
    // Whole numbers show with no decimals and everything else with three, so 1e-4 shows "0.000"
    // rather than "0".
    const row rows[] = {{1, L"1"}, {-1, L"-1"}, {0, L"0"}, {0.5, L"0.500"}, {-0.25, L"-0.250"}, {0.001, L"0.001"},
                        {8, L"8"}, {1e-4, L"0.000"}};
    for (const row& r : rows)
        EXPECT_EQ(format_kernel_value(r.value), r.text) << r.value;
}

TEST(ConvolutionFilterEditorLogic, CellIdsAndTheInnerBlock)
{
    // These ids do not follow one step over the index, so each pair is checked on its own.
    EXPECT_EQ(cf_code::cell_id(0), 2469);
    EXPECT_EQ(cf_code::cell_id(1), 2471);
    EXPECT_EQ(cf_code::cell_id(2), 2473);
    EXPECT_EQ(cf_code::cell_id(12), 2483);
    EXPECT_EQ(cf_code::cell_id(13), 2485);
    EXPECT_EQ(cf_code::cell_id(24), 2496);
    // inner_cell(k) is 5 (k / 3 + 1) + k % 3 + 1; for example k = 4 gives 12, the centre.
    const int inner[] = {6, 7, 8, 11, 12, 13, 16, 17, 18};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(cf_code::inner_cell(k), inner[k]) << k;
}

// A new filter opens as a 3 x 3 identity: centre 1, other inner cells 0, normalisation 1, and the
// 16 ring cells blank and disabled.
TEST(ConvolutionFilterEditorLogic, OpensThreeByThreeWithTheRingDisabledAndEmpty)
{
    cf_fixture f;
    f.host->on_init();
    EXPECT_EQ(f.host->c.states[cf_code::radio_3x3], 1);
    EXPECT_EQ(f.host->c.states[cf_code::radio_5x5], 0);
    for (int i = 0; i < 25; ++i) {
        const bool inner = i == 6 || i == 7 || i == 8 || i == 11 || i == 12 || i == 13 || i == 16 || i == 17 ||
                           i == 18;
        if (!inner) {
            EXPECT_EQ(f.cell(i), L"") << i;
            EXPECT_FALSE(f.host->c.enabled[cf_code::first_cell + i]) << i;
        }
    }
    EXPECT_EQ(f.cell(12), L"1");
    EXPECT_EQ(f.cell(6), L"0");
    EXPECT_EQ(f.host->c.texts[cf_code::normalisation_edit], L"1");
}

// The kernel 1 to 25 makes every cell's text its index plus one, for example cell 5 shows "6".
TEST(ConvolutionFilterEditorLogic, DimensionSwitchKeepsTheCentreBlock)
{
    cf_fixture f;
    std::vector<double> five(25);
    for (int i = 0; i < 25; ++i)
        five[std::size_t(i)] = i + 1;
    f.item->set_kernel(5, five.data(), 7);
    f.host->on_init();
    EXPECT_EQ(f.cell(5), L"6") << "row 0, column 1 holds coefficient 5";
    // Going to 3 x 3 keeps the centre block at indices 6, 7, 8, 11, 12, 13, 16, 17 and 18, whose
    // values are 7, 8, 9, 12, 13, 14, 17, 18 and 19.
    f.host->on_dimension_changed(cf_code::radio_3x3);
    EXPECT_EQ(f.item->get_size(), 3);
    EXPECT_EQ(f.kernel(), (std::vector<double>{7, 8, 9, 12, 13, 14, 17, 18, 19}));
    EXPECT_EQ(f.cell(0), L"");
    // Going back to 5 x 5 puts the block in its old place and sets the ring to zero. The
    // normalisation 7 survives both switches.
    f.host->on_dimension_changed(cf_code::radio_5x5);
    EXPECT_EQ(f.item->get_size(), 5);
    std::vector<double> expected(25, 0.0);
    for (const int i : {6, 7, 8, 11, 12, 13, 16, 17, 18})
        expected[std::size_t(i)] = i + 1;
    EXPECT_EQ(f.kernel(), expected);
    EXPECT_EQ(f.normalisation(), 7);
    EXPECT_EQ(f.announced(), 2) << "one 102 a switch";
    EXPECT_EQ(f.app->events[0].id, 102);
    // The static_cast to item_base is needed because the event carries the address of that base
    // subobject, which can differ from the derived object's address.
    EXPECT_EQ(f.app->events[0].a, std::intptr_t(static_cast<db::item_base<wchar_t>*>(f.item.get())));
}

// In 3 x 3 mode cell 6 is kernel[0] and cell 12 is kernel[4]. A typed cell is stored and announced
// only when its text differs from the text shown for the stored value.
TEST(ConvolutionFilterEditorLogic, TypedCellsAreStoredAtOnce)
{
    cf_fixture f;
    f.host->on_init();
    f.cell(6) = L"0.5";
    f.host->on_cell_changed(6);
    EXPECT_EQ(f.kernel()[0], 0.5);
    EXPECT_EQ(f.announced(), 1);
    f.cell(12) = L"2";
    f.host->on_cell_changed(12);
    EXPECT_EQ(f.kernel()[4], 2);
    f.cell(12) = L"2.";
    f.host->on_cell_changed(12);
    EXPECT_EQ(f.kernel()[4], 2);
    EXPECT_EQ(f.announced(), 3) << "\"2.\" differs from the shown \"2\": announced again";
    f.cell(12) = L"2";
    f.host->on_cell_changed(12);
    EXPECT_EQ(f.announced(), 3) << "the shown text changes nothing";
    // Unparsable, empty, lone-sign and overflowing texts leave the coefficient as it was and
    // announce nothing; the count is still 3 below.
    for (const wchar_t* bad : {L"abc", L"1e999", L"", L"-"}) {
        f.cell(12) = bad;
        f.host->on_cell_changed(12);
        EXPECT_EQ(f.kernel()[4], 2) << bad;
    }
    // Ring cells are outside the 3 x 3 kernel, so typing in one changes nothing.
    f.cell(0) = L"9"; // the ring in 3 x 3 mode
    f.host->on_cell_changed(0);
    EXPECT_EQ(f.announced(), 3);
    f.host->c.texts[cf_code::normalisation_edit] = L"1e-3";
    f.host->on_normalisation_changed();
    EXPECT_EQ(f.normalisation(), 0.001);
    f.host->refresh_matrix();
    EXPECT_EQ(f.host->c.texts[cf_code::normalisation_edit], L"0.001");
}

TEST(ConvolutionFilterEditorLogic, CalculateSumsTheCoefficients)
{
    struct calc_case
    {
        std::vector<double> kernel;
        double sum;
    };
    // The normalisation becomes the plain sum of the coefficients, for example 1 + 2 + 1 + 2 + 4 +
    // 2 + 1 + 2 + 1 = 16. A sum of 0 is stored as it is.
    const calc_case cases[] = {
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
        {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0},
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
    };
    for (const calc_case& c : cases) {
        cf_fixture f;
        f.item->set_kernel(3, c.kernel.data(), 5);
        f.host->on_init();
        f.host->on_calculate();
        EXPECT_EQ(f.normalisation(), c.sum);
        EXPECT_EQ(f.host->c.texts[cf_code::normalisation_edit], format_kernel_value(c.sum));
        EXPECT_EQ(f.announced(), 1);
    }
}

TEST(ConvolutionFilterEditorLogic, ValidationRefusesWithOneKey)
{
    struct bad_case
    {
        int size;
        int code;
        const wchar_t* text;
    };
    // Every refusal here shows the one message text the name check uses and moves focus to the
    // offending control: a blank cell inside the active matrix, an unparsable cell, or an
    // overflowing normalisation.
    const bad_case cases[] = {
        {3, cf_code::first_cell + 12, L""},  // an inner cell in 3 x 3 mode
        {5, cf_code::first_cell + 0, L""},   // any cell in 5 x 5 mode
        {3, cf_code::first_cell + 6, L"x"},
        {3, cf_code::normalisation_edit, L"1e999"},
    };
    for (const bad_case& c : cases) {
        cf_fixture f;
        // The comma operator runs on_init before the switch to 5 x 5, so the ring is enabled and
        // empty when OK runs.
        if (c.size == 5)
            f.host->on_init(), f.host->on_dimension_changed(cf_code::radio_5x5);
        else
            f.host->on_init();
        f.host->c.texts[cf_code::name_edit] = L"Sharpen";
        f.host->c.texts[c.code] = c.text;
        f.host->on_ok();
        EXPECT_EQ(f.host->c.ended, -1) << c.code;
        EXPECT_EQ(f.app->messages, std::vector<std::wstring>{L"Invalid name."}) << c.code;
        EXPECT_EQ(f.host->c.focus, c.code);
    }
    cf_fixture ok;
    ok.host->on_init();
    ok.host->c.texts[cf_code::name_edit] = L"Sharpen";
    ok.host->on_ok();
    EXPECT_EQ(ok.host->c.ended, 1) << "the empty ring passes in 3 x 3 mode";
}

// The colour LUT editor refuses the sibling's name "Cold", stays open, then accepts "Warm" and
// writes it to the item.
TEST(ColourLutEditorLogic, OkWritesOnlyTheProperties)
{
    auto app = std::make_shared<editor_application>();
    auto lut = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"cl-1", L"Hot");
    auto other = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"cl-2", L"Cold");
    std::vector<std::shared_ptr<db::preference_item_base<wchar_t>>> siblings = {lut, other};
    auto host = std::make_shared<fake_preset_host<color_lut_1_0_0_0_wnd>>(app, lut, &siblings, 0);
    host->on_init();
    EXPECT_EQ(host->c.texts[color_lut_1_0_0_0_wnd::name_edit], L"Hot");
    host->c.texts[color_lut_1_0_0_0_wnd::name_edit] = L"Cold";
    host->on_ok();
    EXPECT_EQ(app->messages, std::vector<std::wstring>{L"This preset name is already defined."});
    host->c.texts[color_lut_1_0_0_0_wnd::name_edit] = L"Warm";
    host->on_ok();
    EXPECT_EQ(host->c.ended, 1);
    EXPECT_EQ(lut->name, L"Warm");
}

} // namespace
} // namespace vemi::testing
