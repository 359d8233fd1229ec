/*
 * Tests that the export page of the information box writes the selected annotations of a scripted
 * scene to an XML file, and that it asks and reports correctly around that file. SetUp runs a
 * Python script that writes a DICOM image into a temporary folder, then loads that image into a
 * renderer and gives the page a selection finder over `selection`. make_scene then adds the
 * annotations and fills that selection. The page subclass replaces the save dialog with a stored
 * path. The app subclass records each message box and answers it with a preset button. Each test
 * sets those two values, calls export_selection, and checks the written bytes and the recorded
 * messages.
 */
#include "annotation_fakes.h"
#include "info_box_page_selection.h"
#include "marker_fixture.h"

#include "graphics/annotations/windows/oannotation_info_box_export_wnd.h"

#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "graphics/annotations/windows/dial_annotation_info_box_export.h"
#include "graphics/annotations/windows/oannotation_info_box_export_wnd_mfc.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_angle.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_polygon.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The export page of the information box: a scripted scene written into a
// file, compared byte for byte, read back with Python's xml.etree, and the
// questions and failures around the file.
namespace vemi::graphics::testing {
namespace {

// One recorded message box call. The overwrite and failure tests compare its text, its three
// button labels and its default button field by field.
struct export_page_message
{
    std::wstring text;
    std::wstring b1, b2, b3;
    int default_button = 0;
};

// The application for these tests. It serves the built-in English table, so captions and messages
// can be compared with English literals. It loads documents only while `documents` is true, and it
// records every message box before returning `answer`.
class export_page_app final : public container_test_app
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::shared_ptr<xml::pdoc> load_pdoc(const std::wstring& path) override
    {
        // With `documents` false, export_selection gets no document;
        // no_document_is_an_error_and_writes_nothing expects "Failed to create the new file." and
        // no file in that case.
        return documents ? xml::load_pdoc(nullptr, path) : nullptr;
    }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& b1,
                         const std::wstring& b2, const std::wstring& b3, int default_button) override
    {
        // Every call is recorded before it is answered. That is why the overwrite test sees one
        // record per export and the failure test sees two: the question, then the failure.
        messages.push_back({text, b1, b2, b3, default_button});
        return answer;
    }

    gui_theme* get_current_theme() const override { return theme.get(); }

    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
    std::vector<export_page_message> messages;
    // In the overwrite test, answer 1 is the one that replaces the old file, while 0 and 2 keep
    // it. The failure tests set it to 1 so the question goes on to the save.
    int answer = 1;
    bool documents = true;
};

// The page under test with its dialogs replaced. choose_file counts its calls and hands back
// `chosen`, so an empty `chosen` plays a cancelled dialog. set_text keeps each caption by its
// control code. enable_control does nothing.
class recorded_export_page final : public oannotation_info_box_export_wnd
{
public:
    using oannotation_info_box_export_wnd::oannotation_info_box_export_wnd;
    void choose_file(std::wstring& out) override
    {
        ++dialogs;
        out = chosen;
    }
    void set_text(int code, const std::wstring& text) override { captions[code] = text; }
    void enable_control(int, int) override {}

    std::wstring chosen;
    int dialogs = 0;
    std::map<int, std::wstring> captions;
};

// Reads the whole file in binary, so line endings and every byte compare exactly against the
// expected document.
std::string export_page_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scene of write_export_scene.py on its image (128 x 64, 0.5 mm, pixel
// values (column + row) % 256): points in centimetres are the pixel
// positions x 0.05.
struct export_page_fixture : ::testing::Test
{
    // The page and the renderer share this app. Message boxes raised by the page therefore land in
    // `app->messages`.
    std::shared_ptr<export_page_app> app = std::make_shared<export_page_app>();
    std::shared_ptr<recorded_export_page> page = std::make_shared<recorded_export_page>(app);
    std::shared_ptr<cell_renderer> view = std::make_shared<cell_renderer>(app);
    // A fresh folder that holds the script's scene.dcm and every file the tests write.
    test::temp_folder folder;
    std::shared_ptr<opened_image> source;
    // Filled only by make_scene through collect_annotations. The caption test exports before
    // make_scene and sees no dialog, then exports after it and sees one.
    oannotation_info_box_export_wnd::annotation_list selection;

    void SetUp() override
    {
        // The DICOM manager must exist before create_file below.
        app->dicom = create_dicom_manager(app);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_export_scene.py\" write \"" +
                                    folder.narrow("") + "\"";
        // The script's exit code is asserted, so a missing interpreter or a script error stops the
        // test before the load is tried.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        auto file = app->dicom->create_file();
        ASSERT_TRUE(file && file->load(folder.wide("scene.dcm"), 0, 0));
        source = opened_image::create();
        // The loaded file becomes an opened image. Frame 0 of that image is then given to the
        // picture, so the annotations have pixel data under them.
        source->set_file(file, 1, -1, -1, 0);
        view->picture->set_opened_image(source);
        view->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
        page->selection_finder = fixed_info_box_selection(view, selection);
    }

    // Maps a pixel position to image coordinates, with x over 128 columns and y flipped over 64
    // rows. Example: at(10, 20) gives x = 10/128 − 0.5 = −0.421875 and y = (64 − 20)/64 − 0.5 =
    // 0.1875. The export writes this point as {0.5, 1.0} cm, which is 10 × 0.05 and 20 × 0.05.
    point3 at(double x, double y) const { return {x / 128.0 - 0.5, (64.0 - y) / 64.0 - 0.5, 0}; }

    // The scripted scene: m1 on the defaults with a length marker under
    // it, a line with its own red colour, width 3 and a name holding markup
    // and a control character, an angle, a triangle and a rectangle counting
    // only the values from 60 to 80.  Everything is selected; the selection
    // is the renderer's, in its order.
    void make_scene()
    {
        // These types are kept in fixture members rather than locals so that they outlive
        // make_scene.
        line_type = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1);
        length_type = create_annotation_2d_length_marker_type(app, L"2D_LENGTH_MARKER", L"Length Marker", 0);
        angle_type = create_annotation_2d_angle_type(app, L"2D_ANGLE", L"Angle", 1);
        polygon_type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
        // m1 runs 100 pixels from x 10 to 110. The marker placed on it below therefore reports
        // Length 5.000000, which is 100 × 0.05 cm.
        auto first = line_type->create_annotation(L"2D", L"m1", nullptr);
        first->get_line_element(0)->start = at(10, 20);
        first->get_line_element(0)->end = at(110, 20);
        // The name is built in two pieces because L"\x01c" would read as a single hex escape. In
        // the expected document the markup is escaped and the control character is gone, giving
        // "a&lt;&amp;&gt;bc".
        auto second = line_type->create_annotation(L"2D", std::wstring(L"a<&>b\x01") + L"c", nullptr);
        second->get_line_element(0)->start = at(20, 40);
        second->get_line_element(0)->end = at(60, 10);
        const std::uint32_t red = 0xFF0000FFu;
        // Giving this line its own colour and width makes it export Default Color and Default Line
        // Width as 0, followed by Line Color "255, 0, 0" and Line Width "3.000000".
        second->set_line_colour(0, &red);
        second->set_line_width(0, 3);
        auto angle = angle_type->create_annotation(L"2D", L"angle", nullptr);
        // The two elements share the vertex at(40, 44), yet the expected document lists three
        // points, so the shared vertex is written once: {2.0, 2.2}.
        angle->add_line_element(at(20, 60), at(40, 44));
        angle->add_line_element(at(40, 44), at(64, 58));
        // Closes the ring: element i joins corner i to corner (i + 1) % n, so the last element
        // returns to the first corner. A triangle therefore gets three elements and exports three
        // points.
        const auto polygon = [&](const wchar_t* name, const std::vector<point2>& corners) {
            auto p = polygon_type->create_annotation(L"2D", name, nullptr);
            for (std::size_t i = 0; i < corners.size(); ++i) {
                const point2& from = corners[i];
                const point2& to = corners[(i + 1) % corners.size()];
                p->add_line_element(at(from.x, from.y), at(to.x, to.y));
            }
            return p;
        };
        // The triangle's Area Value of 1.43 cm² is the shoelace area of its points (3.5, 0.5),
        // (5.5, 0.7) and (4.2, 2.0). Its Center Position {4.4, 1.066667} is the mean of those
        // three points.
        auto triangle = polygon(L"triangle", {{70, 10}, {110, 14}, {84, 40}});
        auto band = polygon(L"band", {{4, 48}, {30, 48}, {30, 62}, {4, 62}});
        // The thresholds belong to the polygon class, so a cast is needed to reach them. The
        // ASSERT stops the test if the created annotation is not a polygon.
        auto band_surface = std::dynamic_pointer_cast<oannotation_2d_polygon>(band);
        ASSERT_TRUE(band_surface);
        // With the thresholds on, the band exports Min Value 60 and Max Value 80, plus the Min
        // Threshold and Max Threshold keys, which the triangle does not have. Its Area Value of
        // 0.69 cm² is below the 1.3 × 0.7 = 0.91 cm² of its outline. It equals Total over Mean,
        // 19421 / 70.365942 = 276 pixels, times 0.05 × 0.05 cm.
        band_surface->min_threshold_enabled = 1;
        band_surface->min_threshold = 60;
        band_surface->max_threshold_enabled = 1;
        band_surface->max_threshold = 80;
        for (const auto& a : {first, second, angle, triangle, band})
            ASSERT_TRUE(view->picture->add_annotation(a, nullptr));
        // The marker has an empty name, which the expected document writes as <string/>.
        auto marker = std::dynamic_pointer_cast<oannotation_2d_length_marker>(
            length_type->create_annotation(L"2D", L"", nullptr));
        ASSERT_TRUE(marker);
        marker->parent_element = 0;
        // The marker measures the whole of element 0 of m1 and is added with m1 as its parent.
        // update_segments must run before is_valid reports 1.
        marker->segments.push_back(marker_images::whole(first, 0));
        ASSERT_TRUE(view->picture->add_annotation(marker, first));
        marker->update_segments(view, {});
        ASSERT_EQ(marker->is_valid(), 1);
        // All six annotations are selected. collect_annotations lists them in the renderer's
        // order, and the document follows that order, with the marker second, right after m1.
        for (const auto& a : {first, std::static_pointer_cast<annotation>(marker), second, angle, triangle, band})
            a->set_selected(1, view);
        view->collect_annotations(selection, 1);
        ASSERT_EQ(selection.size(), 6u);
    }

    std::string path(const char* name) { return folder.narrow(name); }

    // Annotations hold their type weakly.
    std::shared_ptr<annotation_type> line_type;
    std::shared_ptr<annotation_type> length_type;
    std::shared_ptr<annotation_type> angle_type;
    std::shared_ptr<annotation_type> polygon_type;
};

// The document of the scene, spelled out.
const char* const export_page_expected =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<root><key>Annotations</key><array>"
    "<dict><key>Name</key><string>m1</string><key>Type ID</key><string>2D_LINE</string>"
    "<key>Default Color</key><integer>1</integer><key>Default Line Width</key><integer>1</integer>"
    "<key>Points</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{0.500000, 1.000000}</string><string>{5.500000, 1.000000}</string></array></dict></dict>"
    "<dict><key>Name</key><string/><key>Type ID</key><string>2D_LENGTH_MARKER</string>"
    "<key>Default Color</key><integer>1</integer><key>Default Line Width</key><integer>1</integer>"
    "<key>Measure</key><dict><key>Unit</key><string>Centimeters</string><key>Length</key><string>5.000000</string>"
    "</dict><key>Segments</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{0.500000, 1.000000}</string><string>{5.500000, 1.000000}</string></array></dict></dict>"
    "<dict><key>Name</key><string>a&lt;&amp;&gt;bc</string><key>Type ID</key><string>2D_LINE</string>"
    "<key>Default Color</key><integer>0</integer><key>Line Color</key><string>255, 0, 0</string>"
    "<key>Default Line Width</key><integer>0</integer><key>Line Width</key><string>3.000000</string>"
    "<key>Points</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{1.000000, 2.000000}</string><string>{3.000000, 0.500000}</string></array></dict></dict>"
    "<dict><key>Name</key><string>angle</string><key>Type ID</key><string>2D_ANGLE</string>"
    "<key>Default Color</key><integer>1</integer><key>Default Line Width</key><integer>1</integer>"
    "<key>Points</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{1.000000, 3.000000}</string><string>{2.000000, 2.200000}</string>"
    "<string>{3.200000, 2.900000}</string></array></dict></dict>"
    "<dict><key>Name</key><string>triangle</string><key>Type ID</key><string>2D_POLYGON</string>"
    "<key>Default Color</key><integer>1</integer><key>Default Line Width</key><integer>1</integer>"
    "<key>Points</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{3.500000, 0.500000}</string><string>{5.500000, 0.700000}</string>"
    "<string>{4.200000, 2.000000}</string></array></dict>"
    "<key>Surface</key><dict><key>Center Unit</key><string>Centimeters</string>"
    "<key>Center Position</key><string>{4.400000, 1.066667}</string>"
    "<key>Area Unit</key><string>cm2</string><key>Area Value</key><string>1.430000</string>"
    "<key>Min Value</key><string>80.000000</string><key>Max Value</key><string>124.000000</string>"
    "<key>Mean</key><string>109.147249</string><key>Standard Deviation</key><string>10.831274</string>"
    "<key>Total</key><string>67453.000000</string></dict></dict>"
    "<dict><key>Name</key><string>band</string><key>Type ID</key><string>2D_POLYGON</string>"
    "<key>Default Color</key><integer>1</integer><key>Default Line Width</key><integer>1</integer>"
    "<key>Points</key><dict><key>Unit</key><string>Centimeters</string><key>Coordinates</key><array>"
    "<string>{0.200000, 2.400000}</string><string>{1.500000, 2.400000}</string>"
    "<string>{1.500000, 3.100000}</string><string>{0.200000, 3.100000}</string></array></dict>"
    "<key>Surface</key><dict><key>Center Unit</key><string>Centimeters</string>"
    "<key>Center Position</key><string>{0.850000, 2.750000}</string>"
    "<key>Area Unit</key><string>cm2</string><key>Area Value</key><string>0.690000</string>"
    "<key>Min Value</key><string>60.000000</string><key>Max Value</key><string>80.000000</string>"
    "<key>Mean</key><string>70.365942</string><key>Standard Deviation</key><string>5.808552</string>"
    "<key>Total</key><string>19421.000000</string><key>Min Threshold</key><string>60.000000</string>"
    "<key>Max Threshold</key><string>80.000000</string></dict></dict>"
    "</array></root>";

// The script's own reading of a written file: "ok" when it agrees with the
// scene the script computes.
const char* const export_page_python_expected = "ok\n";

std::string export_page_run_python(const std::string& script_path, const std::string& file)
{
    // The script runs in check mode on the written file. Its standard output is captured line by
    // line into `out`.
    const std::string command = "/usr/bin/python3 \"" + script_path + "\" check \"" + file + "\"";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        // A nonzero exit appends a marker so that the comparison with "ok\n" fails visibly. A
        // failed popen leaves `out` empty, which fails that comparison as well.
        if (pclose(p) != 0)
            out += "<python failed>";
    }
    return out;
}

// A locale with a decimal comma, made for the test when none is installed.
std::string export_page_comma_locale(const test::temp_folder& folder)
{
    // Installed locales are tried first. setlocale is put back to "C" right away because it
    // changes the whole process, and the test switches to the locale itself later.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            std::setlocale(LC_NUMERIC, "C");
            return name;
        }
    const std::string dir = folder.narrow("locales");
    std::filesystem::create_directories(dir);
    // Otherwise a de_DE locale is compiled into the temporary folder. If localedef fails, the
    // empty result makes the calling test stop with "no locale with a decimal comma".
    const std::string command = "localedef -i de_DE -f UTF-8 \"" + dir + "/de_DE.UTF-8\" >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    // LOCPATH points later setlocale calls at the compiled locale. The test unsets it again at its
    // end.
    setenv("LOCPATH", dir.c_str(), 1);
    return "de_DE.UTF-8";
}

using export_page = export_page_fixture;

TEST_F(export_page, writes_the_scene_byte_for_byte_under_every_locale)
{
    make_scene();
    const std::string comma = export_page_comma_locale(folder);
    ASSERT_FALSE(comma.empty()) << "no locale with a decimal comma";
    const char* locales[] = {"C", comma.c_str()};
    int run = 0;
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        ASSERT_TRUE(std::setlocale(LC_NUMERIC, locale));
        if (std::string(locale) != "C") {
            char probe[16];
            // Proves that the locale really formats with a decimal comma. Otherwise the second
            // pass would repeat the "C" case and test nothing new.
            std::snprintf(probe, sizeof probe, "%0.1lf", 1.5);
            EXPECT_STREQ(probe, "1,5");
        }
        // Each pass writes its own file, scene0.xml then scene1.xml, so the second pass never
        // meets the overwrite question.
        const std::string file = path(("scene" + std::to_string(run++) + ".xml").c_str());
        // The path is widened one char at a time, which carries only ASCII paths unchanged.
        page->chosen = std::wstring(file.begin(), file.end());
        page->export_selection();
        // "C" is restored right after the export, before any assertion can leave the loop, so the
        // locale does not stay changed for later tests.
        std::setlocale(LC_NUMERIC, "C");
        EXPECT_TRUE(app->messages.empty());
        EXPECT_EQ(export_page_read(file), export_page_expected);
        EXPECT_EQ(export_page_run_python(VEMI_SOURCE_DIR "/tests/graphics/annotations/write_export_scene.py", file),
                  export_page_python_expected);
    }
    unsetenv("LOCPATH");
}

TEST_F(export_page, the_caption_and_the_save_dialog)
{
    // on_init sets the caption of control code 1.
    page->on_init();
    EXPECT_EQ(page->captions[1], L"Export XML");
    EXPECT_EQ(std::wstring(oannotation_info_box_export_wnd::file_filter), L"xml(*.xml)|*.xml|all(*.*)|*.*||");
    // No selection: no dialog.
    page->export_selection();
    EXPECT_EQ(page->dialogs, 0);
    // Cancelled: nothing written, nothing said.
    make_scene();
    // An empty `chosen` plays a cancelled dialog.
    page->chosen.clear();
    page->export_selection();
    EXPECT_EQ(page->dialogs, 1);
    EXPECT_TRUE(app->messages.empty());
}

TEST_F(export_page, an_existing_file_is_replaced_only_after_the_question)
{
    make_scene();
    const std::string file = path("old.xml");
    page->chosen = std::wstring(file.begin(), file.end());
    const struct
    {
        int answer;
        bool replaced;
    } rows[] = {{2, false}, {0, false}, {1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        // The old contents are rewritten on every row, so every export meets an existing file and
        // asks first.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "old contents, longer than nothing";
        app->messages.clear();
        app->answer = row.answer;
        page->export_selection();
        ASSERT_EQ(app->messages.size(), 1u);
        const auto& m = app->messages.front();
        EXPECT_EQ(m.text, page->chosen + L"\n\nThis file already exist. Do you want to overwrite it?");
        EXPECT_EQ(m.b1, L"Overwrite");
        EXPECT_EQ(m.b2, L"Cancel");
        EXPECT_EQ(m.b3, L"");
        // The default button is 2, the Cancel button.
        EXPECT_EQ(m.default_button, 2);
        EXPECT_EQ(export_page_read(file),
                  row.replaced ? std::string(export_page_expected) : "old contents, longer than nothing");
    }
    // No temporary file stays behind.
    int entries = 0;
    // Counts leftover .tmp files after all three rows, including the rows that declined to
    // overwrite.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.narrow("")))
        entries += e.path().extension() == ".tmp";
    EXPECT_EQ(entries, 0);
}

TEST_F(export_page, a_failed_save_says_so_and_keeps_the_old_file)
{
    make_scene();
    app->answer = 1;
    // A missing folder.
    const std::string missing = path("nowhere/out.xml");
    page->chosen = std::wstring(missing.begin(), missing.end());
    page->export_selection();
    // Only one message appears: the file does not exist, so no question comes before the failure.
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->messages.back().text, L"Failed to save the xml file.");
    EXPECT_EQ(app->messages.back().b1, L"OK");
    EXPECT_EQ(app->messages.back().default_button, 1);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A folder the temporary file cannot be written in: read-only, or, for
    // a user whom permissions do not stop, a name too long to take the
    // temporary file's suffix.
    const std::string locked = path("locked");
    std::filesystem::create_directories(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // The folder is locked before the check. A user whom permissions do not stop can still write,
    // and for that user a 250-character name is used instead, so the temporary file's longer name
    // is refused under the 255-byte name limit.
    const bool permissions_hold = access(locked.c_str(), W_OK) != 0;
    const std::string file = locked + "/" + (permissions_hold ? std::string("old.xml") : std::string(250, 'n'));
    // The folder is unlocked so the old file can be created, then locked again only when
    // permissions hold.
    chmod(locked.c_str(), 0755);
    std::ofstream(file) << "keep me";
    ASSERT_EQ(export_page_read(file), "keep me");
    if (permissions_hold) {
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    }
    app->messages.clear();
    page->chosen = std::wstring(file.begin(), file.end());
    page->export_selection();
    // The folder is unlocked before any ASSERT can return, so the temporary folder can still be
    // removed.
    chmod(locked.c_str(), 0755);
    ASSERT_EQ(app->messages.size(), 2u); // the question, then the failure
    EXPECT_EQ(app->messages.back().text, L"Failed to save the xml file.");
    EXPECT_EQ(export_page_read(file), "keep me");
    // The folder holds only the old file, so no temporary file stays behind after the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
}

TEST_F(export_page, no_document_is_an_error_and_writes_nothing)
{
    make_scene();
    app->documents = false;
    const std::string file = path("new.xml");
    page->chosen = std::wstring(file.begin(), file.end());
    page->export_selection();
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->messages.back().text, L"Failed to create the new file.");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(export_page, texts_lose_what_xml_cannot_hold)
{
    const struct
    {
        std::wstring in;
        std::wstring out;
    } rows[] = {
        {L"plain", L"plain"},
        {std::wstring(L"a\x01\x08\x0b\x0c\x1f") + L"b", L"ab"},
        {L"tab\tline\nreturn\r", L"tab\tline\nreturn\r"},
        {std::wstring(L"x") + wchar_t(0xFFFE) + wchar_t(0xFFFF) + wchar_t(0xD800) + L"y", L"xy"},
        {L"<&>\u00e9\u65e5", L"<&>\u00e9\u65e5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(xml_safe_text(row.in), row.out);
}

TEST_F(export_page, the_dialog_button_asks_for_a_new_file_and_writes_it)
{
    make_scene();
    auto window = create_annotation_info_box_export_wnd(app);
    // The real window shares the page's selection finder, so it exports the same six annotations.
    window->selection_finder = page->selection_finder;
    auto parent = info_box_page_parent::make(app);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(window->create_page(parent), 1);
    dial_annotation_info_box_export* d = window->dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->button().get_text(), L"Export XML");

    auto answer = std::make_shared<info_box_save_answer>();
    const std::string file = path("from_the_button.xml");
    answer->path = std::wstring(file.begin(), file.end());
    // The responder stands in for the platform's common dialogs and records each request. It is
    // cleared after the click so later code gets the default behaviour.
    platform::common_dialogs::set_responder(answer);
    // A command message carrying the button id, the clicked notification and the button's handle,
    // sent the way a click would send it.
    platform::send_message(d->handle(), platform::wm::command,
                           platform::make_wparam(dial_annotation_info_box_export::button_id, platform::bn::clicked),
                           platform::lparam(d->button().handle().value));
    platform::common_dialogs::set_responder(nullptr);
    ASSERT_EQ(answer->asked.size(), 1u);
    EXPECT_EQ(answer->asked[0].what, platform::common_dialogs::kind::save_file);
    EXPECT_EQ(answer->asked[0].filter, L"xml(*.xml)|*.xml|all(*.*)|*.*||");
    EXPECT_EQ(answer->asked[0].default_extension, L"xml");
    EXPECT_EQ(answer->asked[0].initial_name, L"*.xml");
    EXPECT_TRUE(app->messages.empty());
    EXPECT_EQ(export_page_read(file), export_page_expected);
    // The window is destroyed before its parent page.
    window->destroy_window();
    parent->destroy_window();
}

} // namespace
} // namespace vemi::graphics::testing
