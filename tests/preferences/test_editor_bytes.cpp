// What the editors leave in their items, as bytes: a window level preset
// and a convolution filter confirmed through the editors' logic write the
// golden bytes built from the layout, and a preference set holding them
// saves to the same file twice and reads back equal.
#include "fake_editor_host.h"

#include "db/byte_builder.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/window_level_base.h"
#include "preferences/editors/convolution_filter_wnd.h"
#include "preferences/editors/window_level_1_0_0_0_wnd.h"
#include "support/temp_folder.h"

#include <bit>
#include <fstream>
#include <iterator>

namespace vemi::testing {
namespace {

// The layout stores doubles by their 64-bit pattern, so the expected payload is built from the
// same bits through an i64.
std::int64_t double_bits(double value) { return std::bit_cast<std::int64_t>(value); }

// Reads the whole file in binary mode so that the two saves can be compared byte for byte.
std::vector<char> file_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EditorBytes, ConfirmedItemsWriteTheirLayoutAndSaveTheSameTwice)
{
    auto app = std::make_shared<editor_application>();
    auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"wl-1", L"Lung");
    // A null list and 0 as the last argument, so this editor's OK sends no event.
    fake_preset_host<window_level_1_0_0_0_wnd> wl_editor(app, wl, nullptr, 0);
    wl_editor.on_init();
    wl_editor.c.texts[window_level_1_0_0_0_wnd::name_edit] = L"Head";
    wl_editor.c.texts[window_level_1_0_0_0_wnd::description_edit] = L"CT head";
    wl_editor.c.texts[window_level_1_0_0_0_wnd::centre_edit] = L"40.5";
    wl_editor.c.texts[window_level_1_0_0_0_wnd::width_edit] = L"80";
    // The modifier and key choosers are driven by their selection index; the key code expected in
    // the bytes comes from the host's key_codes table, not from a literal.
    wl_editor.c.states[window_level_1_0_0_0_wnd::modifier_chooser] = 2; // Ctrl
    wl_editor.c.states[window_level_1_0_0_0_wnd::key_chooser] = 1;
    wl_editor.on_ok();
    ASSERT_EQ(wl_editor.c.ended, 1);
    const int key = wl_editor.key_codes[0];

    // The payload holds centre then width, 40.5 and 80.0, as raw bit patterns, and is nested into
    // the item bytes through sized().
    test::byte_builder wl_payload;
    wl_payload.i64(double_bits(40.5)).i64(double_bits(80.0));
    // The common part: a header with id, type, version and -1, then the name, an i32 (1 here, 0
    // for the filter, whose active check is cleared), the description, the key code and the
    // modifier byte 2.
    const auto wl_expected = test::byte_builder()
                                 .header(6, "wl-1", "WL", "1.0.0.0", -1)
                                 .text("Head")
                                 .i32(1)
                                 .text("CT head")
                                 .i32(key)
                                 .u8(2)
                                 .sized(wl_payload.bytes)
                                 .bytes;
    EXPECT_EQ(test::written(*wl), wl_expected);

    auto cf = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"cf-1", L"Edge");
    fake_preset_host<convolution_filter_wnd> cf_editor(app, cf, nullptr, 1);
    cf_editor.on_init();
    // The editor's cells form a 5 x 5 grid, and a 3 x 3 filter uses its centre block, so cell 6
    // (row 1, column 1) is coefficient 0 and cell 12 is the centre, coefficient 4.
    cf_editor.c.texts[convolution_filter_wnd::first_cell + 6] = L"-1"; // coefficient 0
    cf_editor.on_cell_changed(6);
    // With only -1 at coefficient 0 and the default 1 at the centre, the sum is -1 + 1 = 0, so
    // calculate sets the normalisation to 0.
    cf_editor.on_calculate(); // 0 + ... = 0: normalisation 0
    cf_editor.c.states[convolution_filter_wnd::active_check] = 0;
    cf_editor.on_ok();
    ASSERT_EQ(cf_editor.c.ended, 1);
    test::byte_builder cf_payload;
    // The filter payload is the size 3, the normalisation bits, then nine coefficients written
    // byte by byte instead of through i64: -1 at index 0, 1 at index 4 and 0 elsewhere.
    cf_payload.i32(3).i64(double_bits(0.0));
    for (int i = 0; i < 9; ++i) {
        const double c = i == 0 ? -1.0 : i == 4 ? 1.0 : 0.0;
        // Shifting by 8 * k for k from 0 to 7 writes the lowest byte first.
        for (int k = 0; k < 8; ++k) // raw little-endian
            cf_payload.u8(static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(c) >> (8 * k)));
    }
    const auto cf_expected = test::byte_builder()
                                 .header(6, "cf-1", "CF", "1.0.0.0", -1)
                                 .text("Edge")
                                 .i32(0)
                                 .text("")
                                 .i32(-1)
                                 .u8(0)
                                 .sized(cf_payload.bytes)
                                 .bytes;
    EXPECT_EQ(test::written(*cf), cf_expected);

    // Two saves of the same set into separate folders must give identical, non-empty files, so the
    // written file depends only on the items.
    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"WL"].push_back(wl);
    set->groups[L"CF"].push_back(cf);
    test::temp_folder first;
    test::temp_folder second;
    ASSERT_TRUE(db::save_preference_set_file(*set, first.path()));
    ASSERT_TRUE(db::save_preference_set_file(*set, second.path()));
    const auto saved = file_bytes(first.path() / "local_user_preferences.cfg");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, file_bytes(second.path() / "local_user_preferences.cfg"));
    // Loading needs a factory that turns each stored type and version into a fresh item; the
    // loaded items must then write exactly the bytes expected before saving.
    const auto back = db::load_preference_set_file(first.path() / "local_user_preferences.cfg",
                                                   [](const std::wstring& type, const std::wstring& version) {
                                                       return db::create_preference_item<wchar_t>(type, version);
                                                   });
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->groups[L"WL"].size(), 1u);
    ASSERT_EQ(back->groups[L"CF"].size(), 1u);
    EXPECT_EQ(test::written(*back->groups[L"WL"][0]), wl_expected);
    EXPECT_EQ(test::written(*back->groups[L"CF"][0]), cf_expected);
}

} // namespace
} // namespace vemi::testing
