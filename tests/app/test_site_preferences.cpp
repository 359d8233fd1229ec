// The site preference file the build writes beside vemi: read back through
// the preference file reader it holds the image texts (one annotation set
// with a default, a CT and an MR layout) and the common CT window presets;
// the application reads it from its folder, and a user's own file wins.

#include "app_test_support.h"

#include "app/process_lifecycle.h"
#include "core/menu/menu.h"
#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/renderer_2d.h"
#include "platform/bitmap.h"
#include "support/temp_folder.h"
#include "viewer/menu_test_support.h"
#include "viewer/view2d/view_type_2D_image_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

using site_annotation_set = db::annotation_set_base<wchar_t>;
using site_window_level = db::window_level_base<wchar_t>;

const fs::path generated_site_file = VEMI_SITE_PREFERENCES_FILE;

std::shared_ptr<db::wide_preference_set> read_site_preferences(const fs::path& path)
{
    return db::load_preference_set_file(path, [](const std::wstring& type, const std::wstring& version) {
        return db::create_preference_item<wchar_t>(type, version);
    });
}

// What a content item stands for: "tag:GGGGEEEE", "dynamic:<code>" or
// "text:<text>".
std::string site_content_key(const db::annotation_content_item_base<wchar_t>& content)
{
    char buffer[32];
    if (const auto* tag = dynamic_cast<const db::annotation_content_dicom_tag_item_base<wchar_t>*>(&content)) {
        std::snprintf(buffer, sizeof buffer, "tag:%08X", tag->get_tag());
        return buffer;
    }
    if (const auto* live = dynamic_cast<const db::annotation_content_dynamic_text_item_base<wchar_t>*>(&content))
        return "dynamic:" + std::to_string(live->get_code());
    std::string text;
    for (wchar_t c : content.get_text(nullptr))
        text += char(c);
    return "text:" + text;
}

// Every content key of a layout with the position it stands at.
std::multimap<std::string, int> site_layout_contents(const site_annotation_set::modality_pointer& layout)
{
    std::multimap<std::string, int> out;
    for (int p = 0; p < 8; ++p)
        for (const auto& line : layout->get_container(p)->get_items())
            for (const auto& content : line->get_contents())
                out.emplace(site_content_key(*content), p);
    return out;
}

struct site_expected_window
{
    const wchar_t* name;
    double center;
    double width;
};

constexpr site_expected_window site_ct_windows[] = {
    {L"Brain", 40, 80},         {L"Subdural", 75, 215}, {L"Stroke", 40, 40},  {L"Lung", -600, 1500},
    {L"Mediastinum", 50, 350},  {L"Abdomen", 50, 400},  {L"Liver", 30, 150}, {L"Bone", 400, 1800},
};

TEST(site_preferences, the_generated_file_holds_the_ct_window_presets)
{
    const auto set = read_site_preferences(generated_site_file);
    ASSERT_TRUE(set) << generated_site_file << " does not read as a preference file";
    EXPECT_TRUE(set->unknown_items.empty());
    const auto group = set->groups.find(L"WL");
    ASSERT_NE(group, set->groups.end());
    ASSERT_EQ(group->second.size(), std::size(site_ct_windows));
    std::vector<std::wstring> ids;
    for (std::size_t i = 0; i < std::size(site_ct_windows); ++i) {
        SCOPED_TRACE(i);
        const auto level = std::dynamic_pointer_cast<site_window_level>(group->second[i]);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->name, site_ct_windows[i].name);
        EXPECT_EQ(level->get_center(), site_ct_windows[i].center);
        EXPECT_EQ(level->get_width(), site_ct_windows[i].width);
        EXPECT_NE(level->active, 0) << "an inactive preset is not offered";
        EXPECT_FALSE(level->id().empty());
        ids.push_back(level->id());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two presets share an id";
}

TEST(site_preferences, the_generated_file_holds_one_annotation_set_with_ct_mr_and_default_layouts)
{
    const auto set = read_site_preferences(generated_site_file);
    ASSERT_TRUE(set);
    const auto group = set->groups.find(L"AS");
    ASSERT_NE(group, set->groups.end());
    ASSERT_EQ(group->second.size(), 1u);
    const auto texts = std::dynamic_pointer_cast<site_annotation_set>(group->second.front());
    ASSERT_TRUE(texts);
    EXPECT_NE(texts->active, 0);
    EXPECT_FALSE(texts->id().empty());

    std::vector<std::wstring> names;
    for (const auto& entry : texts->get_modalities())
        names.push_back(entry->get_modality());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"CT", L"Default", L"MR"}));
    const auto fallback = texts->get_default_modality();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->get_modality(), L"Default");

    // The renderer takes the layout of the image's modality when it has
    // lines, else the default one: each of the three shows the patient top
    // left, the study top right, series and image bottom left, window and
    // zoom bottom right.
    const std::pair<const char*, int> wanted[] = {
        {"tag:00100010", 0}, // patient's name
        {"tag:00100020", 0}, // patient ID
        {"tag:00100030", 0}, // birth date
        {"tag:00080020", 2}, // study date
        {"tag:00081030", 2}, // study description
        {"tag:00200011", 6}, // series number
        {"tag:00200013", 6}, // instance (image) number
        {"dynamic:2", 4},    // window level
        {"dynamic:4", 4},    // zoom
    };
    for (const wchar_t* modality : {L"CT", L"MR", L"Default"}) {
        SCOPED_TRACE(std::string(modality, modality + std::wcslen(modality)));
        const auto layout = texts->find_modality(modality);
        ASSERT_TRUE(layout);
        EXPECT_NE(layout->get_orientation(), 0);
        if (layout != fallback) {
            EXPECT_EQ(layout->get_same_as_default(), 0) << "a layout of its own does not follow the default's";
        }
        const auto contents = site_layout_contents(layout);
        for (const auto& [key, position] : wanted) {
            const auto found = contents.equal_range(key);
            ASSERT_NE(found.first, found.second) << key << " is missing";
            EXPECT_EQ(found.first->second, position) << key;
        }
    }
    // The file serves every language: its own texts are abbreviations and
    // units read alike in English, French and Japanese, never a word of
    // one language (the birth date once stood after "Born:").
    const std::set<std::string> neutral = {"text:ID:", "text:Se:", "text:Im:", "text:Thk:",
                                           "text:mm",  "text:kV",  "text:TR:", "text:TE:"};
    for (const auto& entry : texts->get_modalities())
        for (const auto& [key, position] : site_layout_contents(entry))
            if (key.rfind("text:", 0) == 0) {
                EXPECT_EQ(neutral.count(key), 1u) << key << " at " << position;
            }
    // The two modality layouts add their acquisition values.
    EXPECT_EQ(site_layout_contents(texts->find_modality(L"CT")).count("tag:00180060"), 1u) << "kVp";
    EXPECT_EQ(site_layout_contents(texts->find_modality(L"MR")).count("tag:00180080"), 1u) << "repetition time";
}

// The application reads the file from its own folder into the site set and
// its default set; a user's own file, read first, keeps an item of the same
// id and adds its own.
TEST(site_preferences, the_application_reads_the_site_file_and_the_users_file_wins)
{
    temp_folder folder;
    fs::copy_file(generated_site_file, folder / db::site_preferences_file);
    {
        auto own = db::wide_preference_set::create();
        auto lung = std::dynamic_pointer_cast<site_window_level>(db::create_preference_item<wchar_t>(L"WL", L"1.0.0.0"));
        const auto site = read_site_preferences(generated_site_file);
        ASSERT_TRUE(site && lung);
        std::wstring lung_id;
        for (const auto& item : site->groups[L"WL"])
            if (item->name == L"Lung")
                lung_id = item->id();
        ASSERT_FALSE(lung_id.empty());
        lung->header().id = lung_id;
        lung->name = L"My Lung";
        lung->set_center(-500);
        lung->set_width(1200);
        own->groups[L"WL"].push_back(lung);
        ASSERT_TRUE(db::save_preference_set_file(*own, folder.path()));
    }

    auto app = make_app(folder.path());
    std::shared_ptr<db::wide_preference_set> site;
    app->get_preference_set(&site);
    ASSERT_TRUE(site) << "the site file was not read from the program's folder";
    EXPECT_EQ(site->groups[L"WL"].size(), std::size(site_ct_windows));

    const auto defaults = app->get_default_preference_set();
    std::map<std::wstring, std::pair<double, double>> offered;
    int lungs = 0;
    for (const auto& item : defaults->groups[L"WL"]) {
        const auto level = std::dynamic_pointer_cast<site_window_level>(item);
        ASSERT_TRUE(level);
        offered[level->name] = {level->get_center(), level->get_width()};
        lungs += level->name.find(L"Lung") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(lungs, 1) << "the site's lung preset of the user's id came in beside the user's";
    EXPECT_EQ(offered[L"My Lung"], (std::pair<double, double>{-500, 1200}));
    EXPECT_EQ(offered[L"Brain"], (std::pair<double, double>{40, 80}));
    EXPECT_EQ(offered[L"Bone"], (std::pair<double, double>{400, 1800}));
    ASSERT_EQ(defaults->groups[L"AS"].size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<site_annotation_set>(defaults->groups[L"AS"].front()));
    app->shutdown();
}

// ---- through the program's start-up ----------------------------------------

// The program started over a folder of its own, as vemi starts: the folder
// holds the site file when `with_site_file`.
struct site_program
{
    temp_folder folder;
    process_state state;

    explicit site_program(bool with_site_file)
    {
        if (with_site_file)
            fs::copy_file(generated_site_file, folder / db::site_preferences_file);
        fs::create_directories(folder / "tmp");
        write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                          (folder / "tmp").string() + "</string></dict>");
        state.options.executable_folder = folder.wide();
        state.options.locale = locale_of("en_GB.UTF-8");
        start_application(state);
    }
    ~site_program()
    {
        if (state.app)
            shutdown_application(state);
    }
};

// A CT slice (pydicom's, 128 x 128, patient "CompressedSamples^CT1") drawn
// by the 2D renderer the start-up registered, 512 x 512, with or without the
// image texts; the renderer finds its annotation set in the application's
// preferences.  Empty when it cannot be drawn.
std::shared_ptr<platform::bitmap> draw_ct_slice(const std::shared_ptr<oapplication>& app, bool image_texts)
{
    const fs::path path = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";
    auto file = app->get_dicom_manager()->create_file();
    if (!file || !file->load(path.wstring(), 0, 0))
        return nullptr;
    auto source = opened_image::create();
    source->set_file(file, 1, -1, -1, 0);
    source->set_status(operation_result{0, 0, {}});
    if (!source->create_image(0, nullptr, nullptr))
        return nullptr;
    const auto type = app->get_graphic_manager()->find_renderer_type(L"2D RENDERER");
    auto renderer = type ? std::dynamic_pointer_cast<graphics::renderer_2d>(type->create_renderer()) : nullptr;
    if (!renderer)
        return nullptr;
    auto picture = graphics::image::create(L"image");
    picture->set_application(app);
    picture->set_opened_image(source);
    picture->set_parent(renderer->get_images_group());
    renderer->set_main_image(picture);
    renderer->set_current_image(picture);
    const int white = static_cast<int>(0xFFFFFFFFu);
    renderer->set_font(0, L"DejaVu Sans", 12, &white);
    renderer->set_auto_hide(0);
    renderer->set_show_dicom_info(image_texts ? 1 : 0, nullptr);
    renderer->set_mode(0, 1.0);
    if (!renderer->fit_to_view(512, 512))
        return nullptr;
    return renderer->render_to_bitmap(512, 512);
}

// The pixels that differ between the two pictures within the rectangle.
int differing_pixels(platform::bitmap& a, platform::bitmap& b, int x0, int y0, int x1, int y1)
{
    if (!a.lock() || !b.lock())
        return -1;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += std::memcmp(a.bits() + y * a.stride() + 4 * x, b.bits() + y * b.stride() + 4 * x, 3) != 0;
    a.unlock();
    b.unlock();
    return count;
}

TEST(site_preferences, a_fresh_program_folder_draws_the_image_texts_from_the_site_file)
{
    for (const bool with_site_file : {true, false}) {
        SCOPED_TRACE(with_site_file ? "with the site file" : "without it");
        site_program program(with_site_file);
        ASSERT_TRUE(program.state.app);
        const auto with_texts = draw_ct_slice(program.state.app, true);
        const auto without_texts = draw_ct_slice(program.state.app, false);
        ASSERT_TRUE(with_texts && without_texts);
        // The patient's name and ID lie in the top left corner, the study
        // date top right, the window and zoom bottom right.
        const int top_left = differing_pixels(*with_texts, *without_texts, 0, 0, 200, 90);
        const int top_right = differing_pixels(*with_texts, *without_texts, 312, 0, 512, 90);
        const int bottom_right = differing_pixels(*with_texts, *without_texts, 312, 422, 512, 512);
        if (with_site_file) {
            EXPECT_GT(top_left, 100) << "no patient texts top left";
            EXPECT_GT(top_right, 30) << "no study texts top right";
            EXPECT_GT(bottom_right, 30) << "no window texts bottom right";
            // The picture stays beside the test output for a look.
            with_texts->save(fs::path(VEMI_BINARY_DIR) / "site_preferences_texts.png", platform::image_file_type::png);
        } else {
            EXPECT_EQ(top_left + top_right + bottom_right, 0) << "texts without an annotation set";
        }
    }
}

TEST(site_preferences, the_image_menu_offers_the_site_window_presets)
{
    site_program program(true);
    ASSERT_TRUE(program.state.app);
    const auto root = create_menu(program.state.app, L"ROOT", L"ROOT");
    build_image_menu(root);
    const auto levels = root->find_item(L"IMAGE|WINDOW_LEVELS");
    ASSERT_TRUE(levels);
    update_image_menu_entry(*program.state.app, levels, nullptr, nullptr);
    const std::wstring rows = menu_testing::dump(levels->get_sub_menu());
    for (const auto& window : site_ct_windows) {
        SCOPED_TRACE(std::string(window.name, window.name + std::wcslen(window.name)));
        EXPECT_NE(rows.find(L"|CPRESET|"), std::wstring::npos) << "no row of the site's presets";
        EXPECT_NE(rows.find(std::wstring(L"'    ") + window.name + L"'"), std::wstring::npos);
    }
}

} // namespace
} // namespace vemi::test
