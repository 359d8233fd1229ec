// The fonts and colours editor's logic over plain fields: what it shows of
// group "VIEWER_FONTS_COLORS", what each control writes back, when it
// announces a change, and the bytes of the set it edited.
#include "core/values/property_base.h"
#include "db/byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "preferences/property_sets/fonts_and_colors_wnd.h"
#include "preferences/property_sets/property_set_factories.h"
#include "support/temp_folder.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <map>

namespace vemi::testing {
namespace {

using fcw = fonts_and_colors_wnd;

// Controls as the dialog keeps them: a choice list shows a text of its
// list, the slider a position 0 to 255.
class fonts_host final : public fonts_and_colors_wnd
{
public:
    using fonts_and_colors_wnd::fonts_and_colors_wnd;
    // A choice list takes an index into its entries; an index out of range leaves the shown text
    // unchanged. Any other item is a check box, and every value but 1 stores 0.
    void set_control_value(int item, int value) override
    {
        if (choices.count(item)) {
            if (value >= 0 && value < int(choices[item].size()))
                shown[item] = choices[item][std::size_t(value)];
            return;
        }
        checks[item] = value == 1 ? 1 : 0;
    }
    void set_control_text(int item, const std::wstring& text) override { texts[item] = text; }
    // Returns the index of the shown text in the list, or -1 when the text is not there, as after
    // a load that matched nothing. A check box never set also gives -1.
    int get_control_value(int item) override
    {
        if (choices.count(item)) {
            const auto& list = choices[item];
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] == shown[item])
                    return int(i);
            return -1;
        }
        return checks.count(item) ? checks[item] : -1;
    }
    void set_control_color(int item, rgb c) override { colours[item] = c; }
    // Only the mask slider has a level. It is held as a 0 to 255 position through level_position
    // and read back as position / 255.
    void set_control_level(int item, float level) override
    {
        if (item == mask_slider)
            position = level_position(level);
    }
    rgb get_control_color(int item) override { return colours[item]; }
    float get_control_level(int item) override { return item == mask_slider ? float(position) / 255.0f : -1.0f; }
    void add_control_choice(int item, const std::wstring& text) override { choices[item].push_back(text); }
    void clear_control_choices(int item) override { choices[item].clear(); }

    // The user picks `text` in list `item`.
    void choose(int item, const std::wstring& text)
    {
        shown[item] = text;
        store_choice(item);
    }

    std::map<int, std::wstring> shown, texts;
    std::map<int, int> checks;
    std::map<int, rgb> colours;
    std::map<int, std::vector<std::wstring>> choices;
    // -1 until the editor sets the slider's level.
    int position = -1;
};

using group_pointer = std::shared_ptr<property_map_base<wchar_t>>;

void put_color(property_map_base<wchar_t>& g, const wchar_t* key, color value)
{
    auto p = property_base<wchar_t>::create(property_type::color);
    p->set_color(value);
    g.put_property(key, p);
}

// The group as the start-up makes it, unsorted so that its bytes follow the
// order below.
std::shared_ptr<db::property_set_base<wchar_t>> fonts_set(group_pointer* out = nullptr)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS",
                                                                  L"Fonts and Colors");
    auto g = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", false, -1, 0);
    g->set_string(L"DFNW", L"Tahoma");
    g->set_int(L"DFSW", 12);
    put_color(*g, L"DFCW", 0xFFFFFFFF);
    g->set_string(L"AFNW", L"Arial");
    g->set_int(L"AFSW", 12);
    g->set_string(L"DBFNW", L"Microsoft sans Serif");
    g->set_int(L"DBFSW", 8);
    g->set_string(L"DFNM", L"Helvetica");
    g->set_int(L"DFSM", 16);
    put_color(*g, L"DFCM", 0xFFFFFFFF);
    g->set_string(L"AFNM", L"Lucida Grande");
    g->set_int(L"AFSM", 14);
    g->set_string(L"DBFNM", L"Helvetica");
    g->set_int(L"DBFSM", 8);
    put_color(*g, L"LC", 0xFF0000FF);
    put_color(*g, L"MC", 0xFF00FF00);
    put_color(*g, L"SC", 0xFFFFFF00);
    g->set_float(L"MT", 0.25f);
    g->set_int(L"LW", 2);
    g->set_int(L"ROI", 25);
    set->add_group(g);
    if (out)
        *out = g;
    return set;
}

// Every entry the editor edits lives in this one group.
std::shared_ptr<property_base<wchar_t>> entry(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    return set.get_property(L"VIEWER_FONTS_COLORS", key);
}

// Gives -100 for a missing entry and -200 when the entry is not an int (error set).
std::int32_t int_of(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = entry(set, key);
    const std::int32_t v = p ? p->get_int(error) : -100;
    return error ? -200 : v;
}

// Returns "<missing>" when the key is absent; a type error is not checked.
std::wstring string_of(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = entry(set, key);
    return p ? p->get_string(error) : L"<missing>";
}

// Leaves 0 when the key is absent.
color color_of(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    color c = 0;
    if (const auto p = entry(set, key))
        p->get_color(c, error);
    return c;
}

// Counts events with id 102, the editor's change announcements.
int count_102(const editor_application& app)
{
    int n = 0;
    for (const auto& e : app.events)
        n += e.id == 102 ? 1 : 0;
    return n;
}

} // namespace

TEST(fonts_and_colors_logic, loads_the_windows_clients_and_the_shared_values)
{
    auto app = std::make_shared<editor_application>();
    auto set = fonts_set();
    fonts_host w(app, set, 1);
    w.on_init();
    EXPECT_EQ(w.texts[fcw::check_std], L"Standard Deviation");
    EXPECT_EQ(w.texts[fcw::database_label], L"Database");
    EXPECT_EQ(w.choices[fcw::client_list], (std::vector<std::wstring>{L"Windows clients", L"Macintosh OSX client1"}));
    // The database sizes run from 6 to 72 across the same 17-entry size list.
    EXPECT_EQ(w.choices[fcw::dicom_size].size(), 17u);
    EXPECT_EQ(w.choices[fcw::database_size].front(), L"6");
    EXPECT_EQ(w.choices[fcw::database_size].back(), L"72");
    EXPECT_EQ(w.choices[fcw::line_width].size(), 10u);
    EXPECT_EQ(w.shown[fcw::client_list], L"Windows clients");
    EXPECT_EQ(w.shown[fcw::dicom_font], L"Tahoma");
    EXPECT_EQ(w.shown[fcw::annotation_font], L"Arial");
    // The database font controls are filled like the others even though the dialog keeps them
    // hidden.
    EXPECT_EQ(w.shown[fcw::database_font], L"Microsoft sans Serif") << "hidden, filled all the same";
    EXPECT_EQ(w.shown[fcw::dicom_size], L"12");
    EXPECT_EQ(w.shown[fcw::database_size], L"8");
    EXPECT_EQ(w.shown[fcw::line_width], L"2");
    // Colours are read with red in the low byte: LC 0xFF0000FF gives {255, 0, 0}, and SC
    // 0xFFFFFF00 gives {0, 255, 255}.
    EXPECT_EQ(w.colours[fcw::line_color], (fcw::rgb{255, 0, 0}));
    EXPECT_EQ(w.colours[fcw::scout_color], (fcw::rgb{0, 255, 255}));
    EXPECT_EQ(w.colours[fcw::dicom_color], (fcw::rgb{255, 255, 255}));
    EXPECT_EQ(w.position, 64) << "MT 0.25";
    // ROI 25: area, average, standard deviation.
    const std::pair<int, int> ticks[] = {{fcw::check_area, 1},  {fcw::check_center, 0}, {fcw::check_minmax, 0},
                                         {fcw::check_total, 0}, {fcw::check_average, 1}, {fcw::check_std, 1}};
    for (const auto& [item, state] : ticks)
        EXPECT_EQ(w.checks[item], state) << item;
    EXPECT_EQ(count_102(*app), 0) << "loading announces nothing";
}

TEST(fonts_and_colors_logic, slider_positions_and_levels)
{
    struct level_case
    {
        double level;
        int position;
    };
    for (const level_case& c : {level_case{0.25f, 64}, level_case{0.0, 0}, level_case{1.0, 255},
                                level_case{-0.5, 0}, level_case{3.0, 255}, level_case{0.5, 127},
                                level_case{127.6 / 255.0, 128}, level_case{0.2, 51}})
        EXPECT_EQ(fcw::level_position(c.level), c.position) << c.level;

    auto app = std::make_shared<editor_application>();
    auto set = fonts_set();
    fonts_host w(app, set, 1);
    w.on_init();
    w.position = 64;
    w.store_mask_level();
    int error = 0;
    // store_mask_level writes position / 255 and announces it once.
    EXPECT_EQ(entry(*set, L"MT")->get_float(error), 64.0f / 255.0f);
    EXPECT_EQ(count_102(*app), 1);
    w.load_values();
    // Reading back gives 64 / 255 * 255 = 64, so the slider does not drift.
    EXPECT_EQ(w.position, 64) << "64 / 255 comes back to 64";

    // An MT of another type puts the slider at 0 and takes no write.
    auto other = fonts_set();
    // MT is replaced by an int of the same name, so it is no longer a float.
    auto g = other->find_group(L"VIEWER_FONTS_COLORS");
    g->remove_property(L"MT");
    g->set_int(L"MT", 1);
    fonts_host v(app, other, 1);
    v.on_init();
    EXPECT_EQ(v.position, 0);
    v.position = 200;
    v.store_mask_level();
    // The int MT is left as it was despite position 200.
    EXPECT_EQ(int_of(*other, L"MT"), 1);
}

// Bit values as these steps show: area 1, centre 32, minimum/maximum and total together 6. So 25 -
// 1 = 24, 24 + 32 = 56 and 56 + 6 = 62. Each of the four writes is announced.
TEST(fonts_and_colors_logic, statistics_set_and_clear_their_bits)
{
    auto app = std::make_shared<editor_application>();
    auto set = fonts_set();
    fonts_host w(app, set, 1);
    w.on_init();
    w.checks[fcw::check_area] = 0;
    w.store_statistic(fcw::check_area);
    EXPECT_EQ(int_of(*set, L"ROI"), 24);
    w.checks[fcw::check_center] = 1;
    w.store_statistic(fcw::check_center);
    EXPECT_EQ(int_of(*set, L"ROI"), 56);
    w.checks[fcw::check_minmax] = 1;
    w.store_statistic(fcw::check_minmax);
    w.checks[fcw::check_total] = 1;
    w.store_statistic(fcw::check_total);
    EXPECT_EQ(int_of(*set, L"ROI"), 62);
    EXPECT_EQ(count_102(*app), 4);

    // Without an int "ROI" the boxes are inert: nothing loaded, nothing written.
    for (const bool as_string : {false, true}) {
        group_pointer g;
        auto bare = fonts_set(&g);
        g->remove_property(L"ROI");
        if (as_string)
            g->set_string(L"ROI", L"25");
        fonts_host v(app, bare, 1);
        v.on_init();
        EXPECT_EQ(v.checks.count(fcw::check_area), 0u);
        v.checks[fcw::check_area] = 1;
        v.store_statistic(fcw::check_area);
        EXPECT_EQ(string_of(*bare, L"ROI"), as_string ? L"25" : L"<missing>");
    }
    EXPECT_EQ(count_102(*app), 4);
}

TEST(fonts_and_colors_logic, client_kinds_fonts_and_sizes)
{
    auto app = std::make_shared<editor_application>();
    auto set = fonts_set();
    fonts_host w(app, set, 1);
    w.on_init();
    // Picking the Macintosh client switches client_kind to 1 and refills the font lists and values
    // from the M keys (DFNM Helvetica, AFNM Lucida Grande, DFSM 16). It only reloads the controls,
    // so nothing is written or announced.
    w.choose(fcw::client_list, L"Macintosh OSX client1");
    EXPECT_EQ(w.client_kind, 1);
    EXPECT_EQ(w.choices[fcw::dicom_font],
              (std::vector<std::wstring>{L"Futura", L"Helvetica", L"Lucida Grande", L"Menlo"}));
    EXPECT_EQ(w.shown[fcw::dicom_font], L"Helvetica");
    EXPECT_EQ(w.shown[fcw::annotation_font], L"Lucida Grande");
    EXPECT_EQ(w.shown[fcw::dicom_size], L"16");
    EXPECT_EQ(count_102(*app), 0) << "a client kind writes nothing";

    w.choose(fcw::dicom_font, L"Menlo");
    w.choose(fcw::annotation_size, L"72");
    // With client_kind 1, writes go to the M keys only; the W keys keep their values.
    EXPECT_EQ(string_of(*set, L"DFNM"), L"Menlo");
    EXPECT_EQ(int_of(*set, L"AFSM"), 72);
    EXPECT_EQ(string_of(*set, L"DFNW"), L"Tahoma");
    EXPECT_EQ(int_of(*set, L"AFSW"), 12);
    EXPECT_EQ(count_102(*app), 2);

    // The host reloads on 102: back to Windows clients.
    w.load_values();
    EXPECT_EQ(w.client_kind, 0);
    EXPECT_EQ(w.shown[fcw::client_list], L"Windows clients");
    EXPECT_EQ(w.shown[fcw::dicom_font], L"Tahoma");
    w.choose(fcw::dicom_font, L"Courier New");
    w.choose(fcw::line_width, L"10");
    EXPECT_EQ(string_of(*set, L"DFNW"), L"Courier New");
    EXPECT_EQ(int_of(*set, L"LW"), 10);

    // Values outside the lists, names differing in case, keys of another
    // type: the controls keep their text and nothing is written.
    group_pointer g;
    // Each odd entry fails a different way. "tahoma" differs from a list entry only in case, 13 is
    // not a listed size, 11 is past the ten line widths, and AFNW is now an int. The host's shown
    // texts stay empty.
    auto odd = fonts_set(&g);
    g->set_string(L"DFNW", L"tahoma");
    g->set_int(L"AFSW", 13);
    g->set_int(L"LW", 11);
    g->remove_property(L"AFNW");
    g->set_int(L"AFNW", 3);
    fonts_host v(app, odd, 0);
    v.on_init();
    EXPECT_EQ(v.shown[fcw::dicom_font], L"");
    EXPECT_EQ(v.shown[fcw::annotation_size], L"");
    EXPECT_EQ(v.shown[fcw::line_width], L"");
    EXPECT_EQ(v.shown[fcw::annotation_font], L"");
    v.choose(fcw::annotation_font, L"Arial");
    // A font picked for an entry that is not a string leaves the int in place.
    EXPECT_EQ(int_of(*odd, L"AFNW"), 3);
    v.choose(fcw::dicom_font, L"Wingdings");
    // A name outside the font list is not written.
    EXPECT_EQ(string_of(*odd, L"DFNW"), L"tahoma");
    // Notify flag 0: the write is kept, nothing is announced.
    v.choose(fcw::dicom_font, L"Arial");
    EXPECT_EQ(string_of(*odd, L"DFNW"), L"Arial");
    // Four announcements in all: Menlo, 72, Courier New and 10. The write under flag 0 adds none.
    EXPECT_EQ(count_102(*app), 4);
}

TEST(fonts_and_colors_logic, colours_are_written_opaque_and_announced)
{
    auto app = std::make_shared<editor_application>();
    group_pointer g;
    auto set = fonts_set(&g);
    // Alpha 16 is stored so the test can see that the write replaces it.
    put_color(*g, L"LC", 0x100000FF); // alpha 16
    fonts_host w(app, set, 1);
    w.on_init();
    w.colours[fcw::line_color] = {255, 0, 0};
    w.store_color(fcw::line_color);
    EXPECT_EQ(color_of(*set, L"LC"), 0xFF0000FFu) << "alpha back to 255";
    w.colours[fcw::mask_color] = {1, 2, 3};
    w.store_color(fcw::mask_color);
    // {1, 2, 3} packs as 0xFF030201, with red in the low byte and alpha 255.
    EXPECT_EQ(color_of(*set, L"MC"), 0xFF030201u);
    w.choose(fcw::client_list, L"Macintosh OSX client1");
    w.colours[fcw::dicom_color] = {10, 20, 30};
    w.store_color(fcw::dicom_color);
    // Under the Macintosh client the DICOM colour goes to DFCM, and DFCW keeps white.
    EXPECT_EQ(color_of(*set, L"DFCM"), 0xFF1E140Au);
    EXPECT_EQ(color_of(*set, L"DFCW"), 0xFFFFFFFFu);
    ASSERT_EQ(count_102(*app), 3);
    // Each announcement carries the set as its item_base pointer in a and the edited group in b.
    for (const auto& e : app->events) {
        const db::item_base<wchar_t>* base = set.get();
        EXPECT_EQ(e.a, reinterpret_cast<std::intptr_t>(base));
        EXPECT_EQ(e.b, reinterpret_cast<std::intptr_t>(g.get()));
    }

    // Before on_init no event; another set loads at once.
    auto before = std::make_shared<editor_application>();
    // v shares the set with w but never runs on_init. Its write still lands, but nothing is
    // announced.
    fonts_host v(before, set, 1);
    v.colours[fcw::scout_color] = {0, 0, 0};
    v.store_color(fcw::scout_color);
    EXPECT_EQ(color_of(*set, L"SC"), 0xFF000000u);
    EXPECT_EQ(count_102(*before), 0);
    // set_property_set loads the new set straight away, so SC's cyan shows without another
    // on_init.
    w.set_property_set(fonts_set(), 1);
    EXPECT_EQ(w.colours[fcw::scout_color], (fcw::rgb{0, 255, 255}));
}

TEST(fonts_and_colors_logic, factory_answers_for_its_own_set_only)
{
    auto app = std::make_shared<editor_application>();
    // The factory builds an editor only for the set named PS_FONTS_COLORS; PS_GENERAL gives null.
    EXPECT_NE(create_fonts_and_colors_wnd(app, fonts_set(), 1), nullptr);
    auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
    EXPECT_EQ(create_fonts_and_colors_wnd(app, general, 1), nullptr);
}

TEST(fonts_and_colors_logic, edited_set_saves_as_golden_bytes_twice)
{
    auto app = std::make_shared<editor_application>();
    auto ps = fonts_set();
    fonts_host w(app, ps, 1);
    w.on_init();
    // The edits here are DFSW 14, ROI 24, MT 128 / 255 and SC red, and each appears in the payload
    // below.
    w.choose(fcw::dicom_size, L"14");
    w.checks[fcw::check_area] = 0;
    w.store_statistic(fcw::check_area);
    w.position = 128;
    w.store_mask_level();
    w.colours[fcw::scout_color] = {255, 0, 0};
    w.store_color(fcw::scout_color);

    const auto colour = [](test::byte_builder& b, std::uint8_t r, std::uint8_t g, std::uint8_t bl) -> auto& {
        return b.u8(r).u8(g).u8(bl).u8(255);
    };
    test::byte_builder payload;
    // One group, then its name, a 0 byte and its 20 entries in insertion order. Each entry is a
    // key, a type code and a value. Strings follow 15, ints 2, colours 18 (bytes red, green, blue,
    // 255) and the float 8.
    payload.i32(1).text("VIEWER_FONTS_COLORS").u8(0).i32(20);
    payload.text("DFNW").i32(15).text("Tahoma").text("DFSW").i32(2).i32(14);
    colour(payload.text("DFCW").i32(18), 255, 255, 255);
    payload.text("AFNW").i32(15).text("Arial").text("AFSW").i32(2).i32(12);
    payload.text("DBFNW").i32(15).text("Microsoft sans Serif").text("DBFSW").i32(2).i32(8);
    payload.text("DFNM").i32(15).text("Helvetica").text("DFSM").i32(2).i32(16);
    colour(payload.text("DFCM").i32(18), 255, 255, 255);
    payload.text("AFNM").i32(15).text("Lucida Grande").text("AFSM").i32(2).i32(14);
    payload.text("DBFNM").i32(15).text("Helvetica").text("DBFSM").i32(2).i32(8);
    colour(payload.text("LC").i32(18), 255, 0, 0);
    colour(payload.text("MC").i32(18), 0, 255, 0);
    colour(payload.text("SC").i32(18), 255, 0, 0);
    // The float is stored as its 32-bit IEEE pattern.
    payload.text("MT").i32(8).i32(std::bit_cast<std::int32_t>(128.0f / 255.0f));
    payload.text("LW").i32(2).i32(2).text("ROI").i32(2).i32(24);
    const auto expected = test::byte_builder()
                              .header(6, "PS_FONTS_COLORS", "PS", "1.0.0.0", -1)
                              .text("Fonts and Colors")
                              .i32(1)
                              .text("")
                              .i32(-1)
                              .u8(0)
                              .sized(payload.bytes)
                              .bytes;
    EXPECT_EQ(test::written(*ps), expected);

    // The edited set is saved to local_user_preferences.cfg, loaded back through
    // create_preference_item and saved again. Both the reloaded item's bytes and the two files
    // must match, so a load and save changes nothing.
    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"PS"].push_back(ps);
    test::temp_folder first;
    test::temp_folder second;
    ASSERT_TRUE(db::save_preference_set_file(*set, first.path()));
    const auto back = db::load_preference_set_file(first.path() / "local_user_preferences.cfg",
                                                   [](const std::wstring& type, const std::wstring& version) {
                                                       return db::create_preference_item<wchar_t>(type, version);
                                                   });
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->groups[L"PS"].size(), 1u);
    EXPECT_EQ(test::written(*back->groups[L"PS"][0]), expected);
    ASSERT_TRUE(db::save_preference_set_file(*back, second.path()));
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(first.path() / "local_user_preferences.cfg"),
              bytes(second.path() / "local_user_preferences.cfg"));
}

} // namespace vemi::testing
