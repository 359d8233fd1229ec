// The general options editor's logic over plain fields: what it loads from
// group "VIEWER" of "PS_GENERAL" and what each control writes back.

#include "core/text/builtin_localisation.h"
#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "preferences/property_sets/general_options_wnd.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::testing {
namespace {

// Fake control host that keeps every control's state in maps keyed by control id, so a test can
// set what the editor will read back and inspect what it wrote. set_control_value drops values a
// real radio group or list could not show, which is why an out-of-range stored value leaves no
// entry in values at all.
class general_host final : public general_options_wnd
{
public:
    using general_options_wnd::general_options_wnd;
    void set_control_value(int id, int value) override
    {
        // The ask_save radios accept only 0, 1 or 2 and never consult choices, so the SAVE value 7
        // from general_set is dropped and values.count(ask_save) stays 0.
        if (id == ask_save) {
            if (value >= 0 && value <= 2)
                values[id] = value;
            return;
        }
        // A control that has choices rejects an index past its last added choice; a control with
        // no choices takes any value. FILTER 5 being dropped shows the filter list gets at most
        // five entries.
        if (choices.count(id) && (value < 0 || value >= int(choices[id].size())))
            return;
        values[id] = value;
    }
    void set_control_text(int id, const std::wstring& text) override { texts[id] = text; }
    std::wstring get_control_text(int id) override { return texts[id]; }
    // -1 stands for "nothing selected" on a control that was never set, and this lookup does not
    // insert an entry.
    int get_control_value(int id) override { return values.count(id) ? values[id] : -1; }
    void add_control_choice(int id, const std::wstring& text) override { choices[id].push_back(text); }
    void enable_control(int id, int enable) override { enabled[id] = enable; }
    void show_control(int id, int show) override { shown[id] = show; }
    void focus_control(int) override {}
    // Tests read these maps through operator[], which inserts 0 for an absent id, so a check such
    // as shown == 0 also passes when show_control was never called for that id.
    std::map<int, int> values, enabled, shown;
    std::map<int, std::wstring> texts;
    std::map<int, std::vector<std::wstring>> choices;
};

// Builds a "PS_GENERAL" set with one "VIEWER" group holding uchar keys. EXPCUSTOM is never added,
// and AUTO_HIDE_RES is added only when with_size is true, and then as an int, so tests can cover
// keys that are missing.
std::shared_ptr<db::property_set_base<wchar_t>> general_set(bool with_size)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER", false, -1, 0);
    viewer->set_uchar(L"FILTER", 5);
    viewer->set_uchar(L"SORTST", 1);
    viewer->set_uchar(L"SORTSR", 0);
    viewer->set_uchar(L"WHEEL", 1);
    viewer->set_uchar(L"SAVE", 7);
    viewer->set_uchar(L"EXPTEMP", 0);
    viewer->set_uchar(L"AUTO_HIDE", 1);
    if (with_size)
        viewer->set_int(L"AUTO_HIDE_RES", 200);
    set->add_group(viewer);
    return set;
}

// Returns -100 when the key is missing, which no stored value in these tests can equal. The read
// error is ignored.
int stored(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = set.get_property(L"VIEWER", key);
    if (!p)
        return -100;
    // Only AUTO_HIDE_RES is stored as int32, so the property's own type picks the getter.
    return p->type() == property_type::int32 ? p->get_int(error) : p->get_uchar(error);
}

} // namespace

TEST(general_options_logic, loads_the_group_and_keeps_controls_for_values_out_of_range)
{
    auto app = std::make_shared<editor_application>();
    auto set = general_set(true);
    general_host w(app, set, 1);
    w.on_init();
    EXPECT_EQ(w.values.count(general_options_wnd::filter), 0u) << "FILTER 5 leaves the list as it was";
    EXPECT_EQ(w.values[general_options_wnd::study_order], 1);
    EXPECT_EQ(w.values[general_options_wnd::wheel], 1);
    EXPECT_EQ(w.values.count(general_options_wnd::ask_save), 0u) << "SAVE 7 changes no radio";
    EXPECT_EQ(w.shown[general_options_wnd::ask_save], 0) << "the radios stay hidden";
    EXPECT_EQ(w.values[general_options_wnd::custom_export], 1) << "a missing EXPCUSTOM shows checked";
    EXPECT_EQ(w.enabled[general_options_wnd::define_templates_button], 0);
    EXPECT_EQ(w.texts[general_options_wnd::pixel_size], L"200");
    w.on_choice(general_options_wnd::filter, 0);
    EXPECT_EQ(stored(*set, L"FILTER"), 0);
    // on_check reads the box's state back through get_control_value, so the new state goes into
    // the fake first.
    w.values[general_options_wnd::export_templates] = 1;
    w.on_check(general_options_wnd::export_templates);
    EXPECT_EQ(stored(*set, L"EXPTEMP"), 1);
    EXPECT_EQ(w.enabled[general_options_wnd::define_templates_button], 1);
    w.values[general_options_wnd::auto_hide] = 0;
    w.on_check(general_options_wnd::auto_hide);
    EXPECT_EQ(stored(*set, L"AUTO_HIDE"), 0);
    EXPECT_EQ(w.enabled[general_options_wnd::pixel_size], 0);
    // always_save is one of the ask_save radios, and choosing it stores 1 in SAVE.
    w.on_check(general_options_wnd::always_save);
    EXPECT_EQ(stored(*set, L"SAVE"), 1);
    EXPECT_EQ(stored(*set, L"EXPCUSTOM"), -100) << "a missing key takes no write";
    // Unchecking shows that, with EXPCUSTOM absent, neither state of the box creates the key.
    w.values[general_options_wnd::custom_export] = 0;
    w.on_check(general_options_wnd::custom_export);
    EXPECT_EQ(stored(*set, L"EXPCUSTOM"), -100);
}

TEST(general_options_logic, typed_pixel_sizes)
{
    struct size_case
    {
        const wchar_t* typed;
        int stored;
        const wchar_t* shown;
    };
    auto app = std::make_shared<editor_application>();
    auto set = general_set(true);
    general_host w(app, set, 1);
    w.on_init();
    // All cases run in order on one editor. After "0" the stored value is 0, so each rejected
    // entry ("-5", "12a", "+5", the empty text and the overflowing number) leaves 0 stored and
    // rewrites the edit with "0".
    for (const size_case& c : {size_case{L"300", 300, L"300"}, size_case{L"0", 0, L"0"}, size_case{L"-5", 0, L"0"},
                               size_case{L"12a", 0, L"0"}, size_case{L"+5", 0, L"0"}, size_case{L"", 0, L"0"},
                               size_case{L"99999999999", 0, L"0"}, size_case{L"2147483647", 2147483647, L"2147483647"}}) {
        w.texts[general_options_wnd::pixel_size] = c.typed;
        w.commit_pixel_size();
        EXPECT_EQ(stored(*set, L"AUTO_HIDE_RES"), c.stored) << std::string(c.typed, c.typed + std::wcslen(c.typed));
        // Accepted entries keep their typed text, so the shown text is checked only after a
        // rejection.
        if (c.stored != 0 || std::wstring(c.typed) == L"0")
            continue;
        EXPECT_EQ(w.texts[general_options_wnd::pixel_size], c.shown);
    }
    // Without AUTO_HIDE_RES the edit shows 150, a rejected entry empties the edit, and even a
    // valid entry writes nothing because the key does not exist.
    auto without = general_set(false);
    general_host v(app, without, 1);
    v.on_init();
    EXPECT_EQ(v.texts[general_options_wnd::pixel_size], L"150");
    v.texts[general_options_wnd::pixel_size] = L"abc";
    v.commit_pixel_size();
    EXPECT_EQ(v.texts[general_options_wnd::pixel_size], L"") << "nothing stored to restore";
    v.texts[general_options_wnd::pixel_size] = L"300";
    v.commit_pixel_size();
    EXPECT_EQ(stored(*without, L"AUTO_HIDE_RES"), -100);
}

// parse_edit_integer accepts a lone "-" as 0 and the full int32 range down to INT32_MIN. A value
// one past INT32_MAX, or a sign that is not in front, gives nullopt.
TEST(general_options_logic, edit_integers)
{
    EXPECT_EQ(parse_edit_integer(L"-"), std::optional<std::int32_t>(0));
    EXPECT_EQ(parse_edit_integer(L"-2147483648"), std::optional<std::int32_t>(INT32_MIN));
    EXPECT_EQ(parse_edit_integer(L"2147483648"), std::nullopt);
    EXPECT_EQ(parse_edit_integer(L"1-2"), std::nullopt);
}

} // namespace vemi::testing
