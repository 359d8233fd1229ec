// The About window offscreen: its texts, the logo painted at (15, 20) over
// the theme's background, the window icon, the visit button handing the web
// address to the desktop (a fake opener here: no browser starts) and the
// root menu's "About VEMI" opening it.

#include "app_test_support.h"

#include "app/dial_about.h"
#include "app/oabout_wnd_mfc.h"
#include "app/process_lifecycle.h"
#include "core/menu/menu.h"
#include "core/runtime/status_messages.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message_queue.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "support/gui_loop.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::test {
namespace {

using vemi::testing::soon;

// Installs a fake desktop opener for the test's life.
struct opened_urls
{
    // Every address the fake opener receives, in call order; the tests compare it to see whether
    // the visit button reached the desktop and how many times.
    std::vector<std::wstring> urls;
    opened_urls()
    {
        // The lambda captures this, so the object must outlive every call to the opener; the
        // destructor clears the opener before that can fail.
        platform::shell::set_url_opener([this](const std::wstring& url) {
            urls.push_back(url);
            return true;
        });
    }
    // Setting an empty function removes the fake, so a later test cannot push into a destroyed
    // vector.
    ~opened_urls() { platform::shell::set_url_opener({}); }
};

// The pixel (x, y) of a bgra32 image as 0xRRGGBB.
std::uint32_t pixel(platform::bitmap& image, int x, int y)
{
    // A failed lock answers 0xFFFFFFFF, which no 0xRRGGBB value can equal, so every colour
    // comparison fails instead of reading unlocked memory.
    if (!image.lock())
        return 0xFFFFFFFF;
    // Rows lie stride bytes apart, which may exceed 4 * width; the ptrdiff_t cast keeps y * stride
    // from overflowing int.
    const std::uint8_t* p = image.bits() + std::ptrdiff_t(y) * image.stride() + 4 * x;
    // The bytes are stored blue, green, red, alpha: p[2] fills bits 16-23, p[1] bits 8-15 and p[0]
    // bits 0-7, and alpha is dropped. Bytes FF BE 78 give 0x78BEFF.
    const std::uint32_t rgb = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    image.unlock();
    return rgb;
}

std::shared_ptr<oapplication> themed_app(const temp_folder& folder, const std::string& locale = "en_GB.UTF-8")
{
    auto app = make_app(folder.path(), locale);
    // The painted background comes from this theme, and the logo pixel checks compare against it.
    app->register_theme(new gui_dark_black_theme(), 1);
    return app;
}

TEST(about, version_line_without_a_trailing_build_part)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    struct version_case
    {
        const wchar_t* version;
        const wchar_t* build;
        const wchar_t* text;
    };
    // The build part is added only when it is non-empty; an empty version still keeps "Version "
    // with its trailing space.
    const version_case cases[] = {{L"1.0.0.0", L"20261212", L"Version 1.0.0.0 Build 20261212"},
                                  {L"1.0.0.0", L"", L"Version 1.0.0.0"},
                                  {L"", L"", L"Version "}};
    for (const auto& c : cases)
        EXPECT_EQ(about_version_text(*app, c.version, c.build), c.text);
    app->shutdown();
}

TEST(about, texts_logo_icon_and_visit_offscreen)
{
    temp_folder folder;
    auto app = themed_app(folder);
    opened_urls opened;
    auto about = std::make_shared<oabout_wnd_mfc>(app, about_constants{L"VEMI Test Line", L"", L"https://example.org/vemi"});

    std::wstring caption, first, second, notice, visit, close, unknown;
    int icon = 0;
    platform::bitmap image;
    std::size_t opened_while_open = 0;
    bool still_open_after_visit = false;
    // soon runs the lambda once the modal loop is running, so the dialog exists. With no dialog,
    // end_modal(-2) ends the run so do_modal cannot hang, and the expected 2 then fails.
    soon([&] {
        auto* d = dynamic_cast<dial_about*>(about->get_dialog());
        if (!d) {
            ADD_FAILURE() << "no About dialog";
            about->end_modal(-2);
            return;
        }
        // Repaints before the texts are read and the client area is grabbed, so the grab shows the
        // current state.
        d->update_now();
        caption = about->get_text();
        first = about->get_item_text(oabout_wnd::first_text);
        second = about->get_item_text(oabout_wnd::second_text);
        notice = about->get_item_text(oabout_wnd::notice);
        visit = about->get_item_text(oabout_wnd::visit_button);
        close = about->get_item_text(oabout_wnd::close_button);
        // Item 6 is none of the window's items: the test expects setting it to leave its text
        // empty.
        about->set_item_text(6, L"nothing");
        unknown = about->get_item_text(6);
        icon = d->icon();
        image = d->grab_client();
        // The visit button: the address goes to the desktop, the window stays.
        platform::send(d->handle(), platform::wm::command,
                       platform::make_wparam(dial_about::visit_id, platform::bn::clicked), 0);
        // Read right after the click while the window is still open, so a count of 1 shows that
        // send called the opener synchronously and not on close.
        opened_while_open = opened.urls.size();
        still_open_after_visit = about->is_window();
        // The close button ends the run.
        platform::send(d->handle(), platform::wm::command,
                       platform::make_wparam(dial_about::close_id, platform::bn::clicked), 0);
    });
    EXPECT_EQ(about->do_modal(nullptr), 2);
    EXPECT_FALSE(about->is_window());

    EXPECT_EQ(caption, L"About VEMI");
    // Built the way about_version_text builds it, so the check holds whether or not the build has
    // a date.
    std::wstring version = L"Version " + get_file_version();
    if (!get_build_date().empty())
        version += L" Build " + get_build_date();
    EXPECT_EQ(first, L"VEMI Test Line\n" + version);
    EXPECT_EQ(second, L"VEMI is a viewer for DICOM medical images.");
    EXPECT_EQ(notice, L"Not for use in primary diagnosis.");
    EXPECT_EQ(visit, L"Visit https://example.org/vemi");
    EXPECT_EQ(close, L"Close");
    EXPECT_EQ(unknown, L"");
    EXPECT_EQ(icon, 128);
    EXPECT_EQ(opened_while_open, 1u);
    EXPECT_TRUE(still_open_after_visit);
    EXPECT_EQ(opened.urls, (std::vector<std::wstring>{L"https://example.org/vemi"}));

    // The logo at (15, 20), 96 x 96 at its own size: the dark field of its
    // rounded square, the light ring, the blue cross at its centre; the
    // theme's background around it.
    ASSERT_GT(image.width(), 15 + 96);
    ASSERT_GT(image.height(), 20 + 96);
    const int x0 = dial_about::logo_x, y0 = dial_about::logo_y;
    // Offsets from the logo origin: (48, 48) is the centre cross, (10, 30) and (21, 30) lie in the
    // field, and (67, 29) lies on the ring, 19 pixels right of and above the centre.
    EXPECT_EQ(pixel(image, x0 + 48, y0 + 48), 0x78BEFFu) << "the cross";
    EXPECT_EQ(pixel(image, x0 + 10, y0 + 30), 0x24344Eu) << "the field";
    EXPECT_EQ(pixel(image, x0 + 48 - 27, y0 + 30), 0x24344Eu);
    const std::uint32_t ring = pixel(image, x0 + 48 + 19, y0 + 48 - 19);
    EXPECT_EQ(ring, 0xEBF0F5u) << "the ring";
    const std::uint32_t outside = pixel(image, 4, 4);
    EXPECT_NE(outside, 0x24344Eu) << "the background around the logo";
    // x0 + 100 is 4 pixels past the 96-pixel logo edge; an enlarged logo would put the cross
    // colour there.
    EXPECT_NE(pixel(image, x0 + 100, y0 + 48), 0x78BEFFu) << "the logo keeps its own size";
    const std::filesystem::path out = std::filesystem::path(VEMI_BINARY_DIR) / "app_output";
    std::filesystem::create_directories(out);
    image.save(out / "about_offscreen.png", platform::image_file_type::png);
    app->shutdown();
}

TEST(about, enter_and_escape_end_the_run_and_the_french_texts)
{
    temp_folder folder;
    auto app = themed_app(folder, "fr_FR.UTF-8");
    opened_urls opened;
    // Built with default constants, so only the prefix of the visit text is checked.
    auto about = create_about_window(app);
    std::wstring caption, close, visit;
    soon([&] {
        caption = about->get_text();
        close = dynamic_cast<oabout_wnd&>(*about).get_item_text(oabout_wnd::close_button);
        visit = dynamic_cast<oabout_wnd&>(*about).get_item_text(oabout_wnd::visit_button);
        // id_ok acts like Enter and ends the run with 1; id_cancel below acts like Escape and
        // gives 2.
        platform::send(about->get_dialog()->handle(), platform::wm::command, platform::id_ok, 0);
    });
    EXPECT_EQ(about->do_modal(nullptr), 1);
    EXPECT_EQ(caption, L"\u00C0 propos de VEMI");
    EXPECT_EQ(close, L"Fermer");
    EXPECT_EQ(visit.rfind(L"Visiter ", 0), 0u) << visit;
    soon([&] { platform::send(about->get_dialog()->handle(), platform::wm::command, platform::id_cancel, 0); });
    EXPECT_EQ(about->do_modal(nullptr), 2);
    // Neither run clicked the visit button, so the opener was never called.
    EXPECT_TRUE(opened.urls.empty());
    app->shutdown();
}

TEST(about, the_root_menus_about_item_opens_it)
{
    temp_folder folder;
    // The settings point the temporary folder at a subfolder of the test folder, so the started
    // application writes nothing outside it.
    std::filesystem::create_directories(folder / "tmp");
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                      (folder / "tmp").string() + "</string></dict>");
    process_state state;
    state.options.executable_folder = folder.wide();
    state.options.locale = locale_of("en_GB.UTF-8");
    start_application(state);
    ASSERT_TRUE(state.app);
    const auto root = state.app->build_root_menu();
    ASSERT_TRUE(root);
    const auto item = root->find_item(L"VEMI|ABOUT");
    ASSERT_TRUE(item);
    std::wstring caption;
    int runs = 0;
    // execute blocks in the modal run, so the check is queued with soon. It finds the window by
    // its visible title among the top-level widgets, because the menu item returns no handle to
    // it, and closing it lets execute return.
    soon([&] {
        ++runs;
        // The About window is the visible top-level window of that title;
        // closing it ends its run.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("About VEMI")) {
                caption = w->windowTitle().toStdWString();
                w->close();
            }
    });
    item->execute();
    // One run shows the queued check ran exactly once before execute returned.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(caption, L"About VEMI");
    EXPECT_EQ(shutdown_application(state), 1);
}

} // namespace
} // namespace vemi::test
