// Pictures of image boxes pasted into a report page: the size the page asks
// for, the PNG in the report's "images" folder, the page's empty slot.

#include "core/text/text_utils.h"
#include "core/text/localisation_table.h"
#include "entities/entities_test_support.h"
#include "graphics/fake_container.h"
#include "platform/bitmap.h"
#include "platform/web/web_view.h"
#include "report_window_support.h"
#include "reports/ohtlm_helper.h"
#include "reports/report_image_paste.h"
#include "support/message_pump.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Width and height from a PNG file's header; -1 each when it is no PNG.
std::pair<int, int> png_file_size(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {-1, -1};
    const auto big_endian = [&head](int at) {
        return int(std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 |
                   std::uint32_t(head[at + 2]) << 8 | std::uint32_t(head[at + 3]));
    };
    return {big_endian(16), big_endian(20)};
}

std::vector<fs::path> files_in(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path());
    return out;
}

// A 512 x 512 image in a 2D renderer, the fixture page with one empty image
// slot in a web view, and a report folder.
struct paste_fixture
{
    paste_fixture()
    {
        test::write_dicom_file(folder.narrow("image.dcm"), {{DCM_Columns, "512"}, {DCM_Rows, "512"}});
        opened = session.open(folder.path("image.dcm"));
        fs::create_directory(report_folder());
        view.set_geometry(0, 0, 800, 700);
        view.show(true);
        // The fixture page, and the pictures pasted into the report folder.
        view.set_allowed_folders({(fixtures_folder() / "pages").wstring(), report_folder().wstring()});
    }
    fs::path report_folder() const { return folder.path("OSTMP_report"); }
    // The page loaded anew (its slot empty again) with the BODY attribute
    // set, or removed for a null value.
    bool load_page(const wchar_t* attribute, const wchar_t* value)
    {
        if (!view.load_file((fixtures_folder() / "pages" / "binding.html").wstring()))
            return false;
        helper.attach(&view);
        const std::wstring change = value ? L"document.body.setAttribute('" + std::wstring(attribute) + L"', '" +
                                                std::wstring(value) + L"')"
                                          : L"document.body.removeAttribute('" + std::wstring(attribute) + L"')";
        std::wstring json;
        return view.run_script(L"JSON.stringify((" + change + L", true))", platform::web_view::world::page, json);
    }
    bool paste()
    {
        return paste_report_picture(session.app, helper, nullptr, *session.renderer,
                                    report_folder().wstring());
    }
    std::vector<fs::path> pictures() const { return files_in(report_folder() / "images"); }

    test::temp_folder folder;
    render_tool::session session;
    bool opened = false;
    platform::web_view view;
    ohtlm_helper helper;
};

TEST(report_paste, the_picture_has_the_size_the_page_asks_for)
{
    paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    const struct
    {
        const wchar_t* size; // null: no attribute
        int width;
        int height;
    } cases[] = {{L"ORIGINAL", 512, 512}, {L"4000PX|100", 4000, 100}, {L"10", 32, 32},
                 {nullptr, 256, 256},     {L"9000", 8192, 8192}};
    for (const auto& c : cases) {
        const std::wstring what = c.size ? c.size : L"(none)";
        SCOPED_TRACE(to_utf8(what));
        ASSERT_TRUE(f.load_page(L"vemi_image_size", c.size));
        const auto before = f.pictures();
        ASSERT_TRUE(f.paste()) << to_utf8(what);
        const auto after = f.pictures();
        ASSERT_EQ(after.size(), before.size() + 1) << to_utf8(what);
        fs::path added;
        for (const auto& p : after)
            if (std::find(before.begin(), before.end(), p) == before.end())
                added = p;
        EXPECT_EQ(added.extension(), ".png");
        EXPECT_EQ(png_file_size(added), std::make_pair(c.width, c.height)) << to_utf8(what);
        // The page's slot shows the file.
        std::wstring source;
        // A page just given a picture of 8192 x 8192 pixels can stay busy
        // past one answer wait on a loaded machine; it then counts as not
        // answering until its late answer comes, and is asked again after.
        bool read = f.helper.get_image_source(L"OSELT_IMG_1", source);
        if (!read && vemi::testing::pump_until([&f] { return f.view.is_answering(); }, 60s))
            read = f.helper.get_image_source(L"OSELT_IMG_1", source);
        EXPECT_TRUE(read) << "the page answers: " << f.view.is_answering();
        EXPECT_EQ(fs::path(source), added);
        fs::remove(added);
    }
}

TEST(report_paste, nothing_is_left_behind_when_the_picture_has_no_place)
{
    paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    ASSERT_TRUE(f.load_page(L"vemi_image_size", L"64"));
    // The one empty slot takes the first picture; the second finds none and
    // its file goes.
    ASSERT_TRUE(f.paste());
    EXPECT_EQ(f.pictures().size(), 1u);
    EXPECT_FALSE(f.paste());
    EXPECT_EQ(f.pictures().size(), 1u);

    // No report folder at all: nothing is written.
    EXPECT_FALSE(paste_report_picture(f.session.app, f.helper, nullptr, *f.session.renderer, L""));

    // The "images" folder cannot be made (a file holds its name): the paste
    // fails, and no picture lands in the report folder or the working
    // folder.
    paste_fixture g;
    ASSERT_TRUE(g.opened);
    std::ofstream(g.report_folder() / "images") << "not a folder";
    ASSERT_TRUE(g.load_page(L"vemi_image_size", L"64"));
    const auto working_before = files_in(fs::current_path());
    EXPECT_FALSE(g.paste());
    EXPECT_EQ(files_in(g.report_folder()).size(), 1u);
    EXPECT_EQ(files_in(fs::current_path()), working_before);
    std::wstring source;
    EXPECT_TRUE(g.helper.get_image_source(L"OSELT_IMG_1", source));
    EXPECT_EQ(source, L"");
}

// A renderer that records how its copies are dressed and drawn; its image
// is the session's 512 x 512 one.
class dress_log_renderer final : public graphics::renderer
{
public:
    struct log
    {
        int fonts[2] = {0, 0};
        int rulers = -1, dicom = -1, annotations = -1;
        int mode = -1;
        double text_scale = 0;
        bool fitted = false;
        int width = 0, height = 0;
    };
    dress_log_renderer(std::shared_ptr<application> app, std::shared_ptr<graphics::image> shown,
                       std::shared_ptr<log> record)
        : renderer(std::move(app)), m_shown(std::move(shown)), m_log(std::move(record))
    {
    }
    std::shared_ptr<renderer> clone() override
    {
        return std::make_shared<dress_log_renderer>(get_application(), m_shown, m_log);
    }
    std::shared_ptr<graphics::image> get_current_image() override { return m_shown; }
    std::wstring get_font(int, int* size, int*) override
    {
        if (size)
            *size = 20;
        return L"DejaVu Sans";
    }
    void set_font(int index, const std::wstring&, int size, const int*) override { m_log->fonts[index & 1] = size; }
    void set_show_dicom_info(int shown, const annotation_set_ptr&) override { m_log->dicom = shown; }
    void set_show_annotations(int shown) override { m_log->annotations = shown; }
    void set_show_rulers(int shown) override { m_log->rulers = shown; }
    void set_mode(int mode, double text_scale) override
    {
        m_log->mode = mode;
        m_log->text_scale = text_scale;
    }
    int fit_to_view(double, double) override
    {
        m_log->fitted = true;
        return 1;
    }
    std::shared_ptr<platform::bitmap> render_to_bitmap(int width, int height) override
    {
        m_log->width = width;
        m_log->height = height;
        return std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    }

private:
    std::shared_ptr<graphics::image> m_shown;
    std::shared_ptr<log> m_log;
};

// A container showing all three layers in a 300 x 200 view.
class showing_container final : public graphics::testing::quiet_container
{
public:
    using quiet_container::quiet_container;
    void get_view_viewport(int, double& x, double& y, double& w, double& h) override
    {
        x = y = 0;
        w = 300.7;
        h = 200;
    }
    int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set) override
    {
        if (set)
            set->reset();
        return 1;
    }
    int get_graphics_shown() override { return 1; }
    int get_rulers_shown() override { return 1; }
};

TEST(report_paste, the_copy_takes_the_fonts_switches_and_mode_the_page_asks_for)
{
    paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    const auto container = std::make_shared<showing_container>(f.session.app);
    const struct
    {
        const wchar_t *size, *fonts, *flags, *type;
        int font0, font1;
        const char* shown; // R rulers, D DICOM texts, A annotations
        bool fitted;
        int width, height;
    } cases[] = {
        {L"", L"100", L"", L"", 72, 72, "", false, 256, 256},
        {L"", L"0", L"", L"", 1, 1, "", false, 256, 256},
        {L"256|128", L"AUTO", L"RULERS", L"SNAPSHOT", 10, 5, "R", false, 256, 128},
        {L"VIEW", L"12|AUTO", L"AUTO", L"RENDER", 12, 11, "RDA", true, 300, 300},
        {L"1024|512", L"X", L"DICOM|ANNOTATIONS|OTHER", L"", 40, 20, "DA", false, 1024, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(std::wstring(c.size) + L" / " + c.fonts + L" / " + c.flags + L" / " + c.type));
        auto record = std::make_shared<dress_log_renderer::log>();
        dress_log_renderer source(f.session.app, f.session.picture, record);
        report_picture_request request;
        request.size = c.size;
        request.font_size = c.fonts;
        request.flags = c.flags;
        request.type = c.type;
        ASSERT_TRUE(render_report_picture(f.session.app, container.get(), source, request));
        EXPECT_EQ(record->fonts[0], c.font0);
        EXPECT_EQ(record->fonts[1], c.font1);
        const std::string shown = c.shown;
        EXPECT_EQ(record->rulers, shown.find('R') != std::string::npos ? 1 : 0);
        EXPECT_EQ(record->dicom, shown.find('D') != std::string::npos ? 1 : 0);
        EXPECT_EQ(record->annotations, shown.find('A') != std::string::npos ? 1 : 0);
        EXPECT_EQ(record->mode, 3);
        EXPECT_EQ(record->text_scale, 1.0);
        EXPECT_EQ(record->fitted, c.fitted);
        EXPECT_EQ(record->width, c.width);
        EXPECT_EQ(record->height, c.height);
    }
}

// A container whose selected and key images are the test's renderers.
class paste_container final : public graphics::testing::quiet_container
{
public:
    using renderer_list = std::list<std::shared_ptr<graphics::renderer>>;
    using quiet_container::quiet_container;
    int has_selected_renderer() override { return selected.empty() ? 0 : 1; }
    void collect_selected_renderers(renderer_list& out) override { out.insert(out.end(), selected.begin(), selected.end()); }
    int has_key_images() override { return key.empty() ? 0 : 1; }
    void collect_key_image_renderers(renderer_list& out) override { out.insert(out.end(), key.begin(), key.end()); }
    renderer_list selected, key;
};

// The report window creating a report on "IMAGES" (two empty image slots,
// pictures of 96 x 64) for the fixture's CT study, and a 512 x 512 image
// in a renderer.
struct window_paste_fixture : report_window_fixture
{
    window_paste_fixture()
    {
        auto images = template_of(L"IMAGES", L"1.0");
        images->rule() = L"<root><key>MOD</key><string>CT</string></root>";
        manager->update_template(conn, images, 1);
        study->get_record()->modalities = L"CT";
        test::write_dicom_file(folder.narrow("image.dcm"), {{DCM_Columns, "512"}, {DCM_Rows, "512"}});
        opened = session.open(folder.path("image.dcm"));
        container = std::make_shared<paste_container>(app);
    }
    std::shared_ptr<graphics::renderer> image() const { return session.renderer; }
    // The images folder of the current report.
    std::vector<fs::path> pictures()
    {
        std::wstring report_folder;
        int status = 0;
        manager->get_report_folder(report_folder, patient, window->current_report, 0, status);
        return report_folder.empty() ? std::vector<fs::path>() : files_in(fs::path(report_folder) / "images");
    }
    std::wstring slot(const wchar_t* id)
    {
        std::wstring source;
        EXPECT_TRUE(window->page_binding.get_image_source(id, source));
        return source;
    }
    std::wstring text(const char* key) const { return app->get_localisation_table()[key]; }

    render_tool::session session;
    bool opened = false;
    std::shared_ptr<paste_container> container;
};

// After the new report's page loads, the container handed to the window is
// offered: the question's buttons follow what the container has, and the
// answer picks the images pasted, in order, until the page has no room.
TEST(report_paste, the_paste_source_is_offered_after_the_new_report_loads)
{
    const struct
    {
        const char* what;
        int selected; // renderers of each kind
        int key;
        int answer;
        const char* buttons; // S selected images, K key images, after "None"
        std::size_t pasted;
    } cases[] = {
        {"both kinds, selected chosen", 3, 1, 2, "SK", 2}, {"both kinds, key chosen", 3, 1, 3, "SK", 1},
        {"both kinds, none", 3, 1, 1, "SK", 0},           {"selected only", 1, 0, 2, "S", 1},
        {"key only", 0, 2, 2, "K", 2},                    {"nothing to offer", 0, 0, 2, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window_paste_fixture f;
        ASSERT_TRUE(f.opened) << f.session.error;
        for (int i = 0; i < c.selected; ++i)
            f.container->selected.push_back(f.image());
        for (int i = 0; i < c.key; ++i)
            f.container->key.push_back(f.image());
        f.window->answers.push_back(c.answer);
        f.window->set_paste_source(f.container);
        ASSERT_TRUE(f.window->set_study(f.study, true));
        ASSERT_TRUE(f.loaded_in(report_mode_editing));
        ASSERT_TRUE(f.run_tasks_until([&] { return f.window->paste_source == nullptr; }));
        const std::string buttons = c.buttons;
        if (buttons.empty()) {
            EXPECT_TRUE(f.window->asked.empty());
        } else {
            ASSERT_EQ(f.window->asked.size(), 1u);
            const auto& q = f.window->asked[0];
            EXPECT_EQ(q.text, f.text("DIAL_REPORT_CREATE_PASTE_IMAGE_MSG"));
            EXPECT_EQ(q.button1, f.text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_NO"));
            const std::wstring selected = f.text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_CONTANIER_SELECT_IMAGES");
            const std::wstring key = f.text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_CONTANIER_KEY_IMAGES");
            EXPECT_EQ(q.button2, buttons[0] == 'S' ? selected : key);
            EXPECT_EQ(q.button3, buttons.size() > 1 ? key : std::wstring());
        }
        const auto pictures = f.pictures();
        EXPECT_EQ(pictures.size(), c.pasted);
        for (const auto& p : pictures)
            EXPECT_EQ(png_file_size(p), std::make_pair(96, 64));
        EXPECT_EQ(f.slot(L"OSELT_IMG_1").empty(), c.pasted < 1);
        EXPECT_EQ(f.slot(L"OSELT_IMG_2").empty(), c.pasted < 2);
        if (&c == &cases[0]) {
            // The source is used once: the next load offers nothing.
            f.window->reload_report();
            ASSERT_TRUE(f.loaded_in(report_mode_editing));
            EXPECT_EQ(f.window->asked.size(), 1u);
        }
    }
}

TEST(report_paste, only_a_loaded_report_being_edited_takes_pictures)
{
    window_paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    // No report shown.
    EXPECT_FALSE(f.window->paste_image(f.container, f.image()));
    ASSERT_TRUE(f.window->set_study(f.study, true));
    // Not loaded yet.
    EXPECT_FALSE(f.window->paste_image(f.container, f.image()));
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_TRUE(f.window->paste_image(f.container, f.image()));
    EXPECT_EQ(f.pictures().size(), 1u);
    // Reading mode.
    f.window->mode = report_mode_reading;
    EXPECT_FALSE(f.window->paste_image(f.container, f.image()));
    f.window->mode = report_mode_editing;
    EXPECT_TRUE(f.window->paste_image(f.container, f.image()));
    // The page is full: the third picture leaves no file.
    EXPECT_FALSE(f.window->paste_image(f.container, f.image()));
    EXPECT_EQ(f.pictures().size(), 2u);
}

} // namespace
} // namespace vemi::report_testing
