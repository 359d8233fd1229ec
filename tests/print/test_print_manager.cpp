// The print manager: its registry rules, the "Print" settings it reads and
// the settings it writes back.

#include "print_test_support.h"
#include "support/temp_folder.h"

#include "db/items/dicom_printer_base.h"
#include "print/ogprint_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vemi;
using print_testing::print_application;
using vemi::test::temp_folder;

// Builds one printer entry as a plist dict with ID, Name, SCPAE "FILMS" and IP 127.0.0.1. `extra`
// is pasted raw before the closing tag, so it must already be well-formed key/value pairs, such as
// a Port integer. Cases that need one of the four base fields changed, such as a long AE title or
// a host name, write the entry out whole instead.
std::string printer_item(const std::string& id, const std::string& name, const std::string& extra = {})
{
    return "<dict><key>ID</key><string>" + id + "</string><key>Name</key><string>" + name +
           "</string><key>SCPAE</key><string>FILMS</string><key>IP</key><string>127.0.0.1</string>" + extra +
           "</dict>";
}

// A manager over a settings file holding `root_entries`.
struct manager_world
{
    // With `with_tree` false, app->settings is never loaded, so the manager sees no settings tree
    // at all; the defaults test and the save-without-tree case rely on this. The settings path is
    // set in both cases, so save_settings always has a target inside the temporary folder.
    explicit manager_world(const std::string& root_entries, bool with_tree = true)
    {
        app->settings_path = folder.wide("vemi_settings.xml");
        if (with_tree) {
            // The temporary ofstream is flushed and closed at the end of this statement, so
            // load_pdoc on the next line reads the complete file.
            std::ofstream(folder.path("vemi_settings.xml"))
                << "<?xml version='1.0' encoding='UTF-8'?>\n<root>" << root_entries << "</root>\n";
            app->settings = xml::load_pdoc(nullptr, app->settings_path);
        }
        // The manager is created only after the settings are in place. It is stored both here and
        // in app->printing, which is where the application looks for it.
        app->printing = manager = create_print_manager(app);
    }
    // Drops the application's hold on the manager first. The members then go in reverse order of
    // declaration: manager, app, and last the folder with the settings file.
    ~manager_world() { app->printing.reset(); }
    // Declared first so it is destroyed last, after nothing uses the settings file inside it.
    temp_folder folder;
    std::shared_ptr<print_application> app = std::make_shared<print_application>();
    std::shared_ptr<print_manager> manager;
};

// Wraps `inner` in the Print > DICOM Print dicts, where these tests place the client AE, the
// default printer, the printer array and the original resolution.
std::string dicom_print(const std::string& inner)
{
    return "<key>Print</key><dict><key>DICOM Print</key><dict>" + inner + "</dict></dict>";
}

// Even with no tree, load_settings answers 1 and the getters give built-in values: no printers, so
// no default and no events raised.
TEST(print_manager, defaults_without_a_settings_tree)
{
    manager_world w("", false);
    EXPECT_EQ(w.manager->load_settings(), 1);
    EXPECT_EQ(w.manager->get_client_ae(), L"DIVAVEDAV");
    EXPECT_EQ(w.manager->get_font_size(), 12);
    EXPECT_EQ(w.manager->get_original_resolution(), 0);
    EXPECT_EQ(w.manager->get_default_film_size(), L"14INX17IN");
    EXPECT_TRUE(w.manager->get_dicom_printers().empty());
    EXPECT_FALSE(w.manager->get_default_dicom_printer());
    EXPECT_TRUE(w.app->events.empty());
}

TEST(print_manager, font_size_and_original_resolution_are_read_within_range)
{
    struct row
    {
        const char* entries;
        int font_size;
        int original_resolution;
    };
    // Font size lives under General and is taken only within 8..72, so 7 and 73 keep 12. Original
    // resolution lives under DICOM Print and is taken only as 0 or 1, so 2 and -1 keep 0.
    const row rows[] = {
        {"<key>General</key><dict><key>Font size</key><integer>7</integer></dict>", 12, 0},
        {"<key>General</key><dict><key>Font size</key><integer>73</integer></dict>", 12, 0},
        {"<key>General</key><dict><key>Font size</key><integer>8</integer></dict>", 8, 0},
        {"<key>General</key><dict><key>Font size</key><integer>72</integer></dict>", 72, 0},
        {"<key>DICOM Print</key><dict><key>Original resolution</key><integer>1</integer></dict>", 12, 1},
        {"<key>DICOM Print</key><dict><key>Original resolution</key><integer>2</integer></dict>", 12, 0},
        {"<key>DICOM Print</key><dict><key>Original resolution</key><integer>-1</integer></dict>", 12, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entries);
        // A fresh world per row, so a value read in one row cannot leak into the next.
        manager_world w(std::string("<key>Print</key><dict>") + r.entries + "</dict>");
        EXPECT_EQ(w.manager->load_settings(), 1);
        EXPECT_EQ(w.manager->get_font_size(), r.font_size);
        EXPECT_EQ(w.manager->get_original_resolution(), r.original_resolution);
    }
}

TEST(print_manager, settings_register_each_id_once_and_pick_the_named_default)
{
    // Two entries share ID P1: the first ("One", with Port, trim and Use Min extras) is kept and
    // "Again" is dropped. "nobody" matches no ID.
    manager_world w(dicom_print("<key>Client AE</key><string>WARD7</string>"
                                "<key>Default printer</key><string>nobody</string><key>Printers</key><array>" +
                                printer_item("P1", "One", "<key>Port</key><integer>10400</integer>"
                                                          "<key>trim</key><string>YES</string>"
                                                          "<key>Use Min</key><integer>0</integer>") +
                                printer_item("P1", "Again") + printer_item("P2", "Two") + "</array>"));
    w.manager->load_settings();
    EXPECT_EQ(w.manager->get_client_ae(), L"WARD7");
    const auto& list = w.manager->get_dicom_printers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, L"One");
    EXPECT_EQ(list[0]->port, 10400);
    EXPECT_EQ(list[0]->trim, L"YES");
    EXPECT_EQ(list[0]->use_min_density, 0);
    // The entry has no Use Max key, so the value comes from the record itself, not from the file.
    EXPECT_EQ(list[0]->use_max_density, 1) << "an absent key keeps the record's default";
    EXPECT_EQ(list[1]->name, L"Two");
    // Only two added events: the duplicate raises none and no error is reported.
    EXPECT_EQ(w.app->count(event_dicom_printer_added), 2) << "the repeated ID is dropped silently";
    EXPECT_EQ(w.manager->get_default_dicom_printer(), list[0]) << "an unknown default leaves the first printer";
    EXPECT_FALSE(w.manager->find_dicom_printer(L"p1")) << "IDs are compared exactly";
    EXPECT_EQ(w.manager->find_dicom_printer(L"P2"), list[1]);

    // The same printers with the default named P2: the choice follows the name, not the position
    // in the array.
    manager_world named(dicom_print("<key>Default printer</key><string>P2</string><key>Printers</key><array>" +
                                    printer_item("P1", "One") + printer_item("P2", "Two") + "</array>"));
    named.manager->load_settings();
    EXPECT_EQ(named.manager->get_default_dicom_printer(), named.manager->find_dicom_printer(L"P2"));
}

TEST(print_manager, the_documented_example_printer_is_read_as_documented)
{
    // docs/dicom-printers.md tells a user how to add a printer by hand: its
    // example file must give that printer, taken whole and made the default.
    std::ifstream in(VEMI_SOURCE_DIR "/docs/dicom-printers.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t open = doc.find("<root>");
    const std::size_t close = doc.find("</root>");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    // 6 is the length of "<root>". Only the text between the tags is kept, because manager_world
    // wraps its entries in its own root element.
    manager_world w(doc.substr(open + 6, close - open - 6));
    // Null here means the example in the document is not a readable settings file.
    ASSERT_TRUE(w.app->settings) << "the example reads";
    EXPECT_EQ(w.manager->load_settings(), 1);
    EXPECT_EQ(w.manager->get_client_ae(), L"VEMI");
    EXPECT_EQ(w.manager->get_font_size(), 12);
    ASSERT_EQ(w.manager->get_dicom_printers().size(), 1u) << "the example printer passes the editor's checks";
    const auto printer = w.manager->get_dicom_printers()[0];
    EXPECT_EQ(w.manager->get_default_dicom_printer(), printer);
    EXPECT_EQ(printer->header().id, L"WARD7");
    EXPECT_EQ(printer->name, L"Ward 7 film printer");
    EXPECT_EQ(printer->called_ae_title, L"FILMS");
    EXPECT_EQ(printer->host, L"192.0.2.40");
    EXPECT_EQ(printer->port, 104);
    EXPECT_EQ(printer->film_size_id, L"14INX17IN");
    EXPECT_EQ(printer->medium_type, L"BLUE FILM");
    EXPECT_EQ(printer->min_density, L"20");
    EXPECT_EQ(printer->max_density, L"300");
    EXPECT_EQ(printer->use_border_density, 1);
    EXPECT_EQ(printer->use_min_density, 0);
}

TEST(print_manager, entries_the_printer_editor_refuses_are_skipped)
{
    // Each entry breaks one rule: port 70000 above 65535, port -1, an AE title of 17 characters
    // (DICOM allows 16), a host name instead of a dotted address, and a non-numeric minimum
    // density.
    const std::string refused[] = {
        printer_item("A", "Wide port", "<key>Port</key><integer>70000</integer>"),
        printer_item("B", "Negative port", "<key>Port</key><integer>-1</integer>"),
        "<dict><key>ID</key><string>C</string><key>Name</key><string>Long AE</string><key>SCPAE</key>"
        "<string>ABCDEFGHIJKLMNOPQ</string><key>IP</key><string>127.0.0.1</string></dict>",
        "<dict><key>ID</key><string>D</string><key>Name</key><string>Host</string><key>SCPAE</key>"
        "<string>FILMS</string><key>IP</key><string>printer.example</string></dict>",
        printer_item("E", "Density", "<key>MinVal</key><string>x</string>"),
    };
    for (const std::string& item : refused) {
        SCOPED_TRACE(item);
        // Each refused entry comes before a valid "OK" entry. Since only OK is left, a refusal
        // skips that one entry and reading continues.
        manager_world w(dicom_print("<key>Printers</key><array>" + item + printer_item("OK", "Good") + "</array>"));
        w.manager->load_settings();
        ASSERT_EQ(w.manager->get_dicom_printers().size(), 1u);
        EXPECT_EQ(w.manager->get_dicom_printers()[0]->header().id, L"OK");
    }
}

TEST(print_manager, adding_and_removing_keep_the_default_in_the_list)
{
    manager_world w("", false);
    auto first = db::dicom_printer_base::create();
    first->header().id = L"one";
    auto second = db::dicom_printer_base::create();
    second->header().id = L"two";
    auto twin = db::dicom_printer_base::create();
    twin->header().id = L"one";
    // The second argument 1 adds and 0 removes. Adding answers 1 and raises an added event. `twin`
    // shares the ID "one", so adding it answers 0 and raises nothing.
    EXPECT_EQ(w.manager->register_dicom_printer(first, 1), 1);
    EXPECT_EQ(w.manager->register_dicom_printer(second, 1), 1);
    EXPECT_EQ(w.manager->register_dicom_printer(twin, 1), 0);
    EXPECT_EQ(w.app->count(event_dicom_printer_added), 2);
    // The first printer added becomes the default when none was set.
    EXPECT_EQ(w.manager->get_default_dicom_printer(), first);
    // A record with the same ID but another object is not in the list.
    EXPECT_EQ(w.manager->register_dicom_printer(twin, 0), 1);
    EXPECT_EQ(w.app->count(event_dicom_printer_removed), 0);
    EXPECT_EQ(w.manager->get_dicom_printers().size(), 2u);
    // Removing `first` raises one removed event carrying the record's address in `a` and 0 in `b`.
    // The default then moves to the remaining printer, `second`.
    EXPECT_EQ(w.manager->register_dicom_printer(first, 0), 1);
    ASSERT_EQ(w.app->count(event_dicom_printer_removed), 1);
    EXPECT_EQ(w.app->events.back().a, reinterpret_cast<std::intptr_t>(first.get()));
    EXPECT_EQ(w.app->events.back().b, 0);
    EXPECT_EQ(w.manager->get_default_dicom_printer(), second);
    // The setter does not check membership; a removal re-establishes it.
    w.manager->set_default_dicom_printer(nullptr);
    // `twin` is still not in the list, yet this removal answers 1 and sets the cleared default
    // back to `second`.
    EXPECT_EQ(w.manager->register_dicom_printer(twin, 0), 1);
    EXPECT_EQ(w.manager->get_default_dicom_printer(), second);
}

std::string file_text(const std::filesystem::path& path)
{
    // Binary mode keeps the file's bytes as written, including the UTF-8 sequence of the other
    // section.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(print_manager, saved_settings_read_back_equal_and_keep_other_sections)
{
    // A section the manager does not own, holding a non-ASCII UTF-8 character, must survive the
    // save unchanged.
    const std::string other = "<key>Connections</key><dict><key>Local</key><string>kept \xc3\xa9</string></dict>";
    manager_world w(other + dicom_print("<key>Printers</key><array>" + printer_item("P1", "One") + "</array>"));
    w.manager->load_settings();
    auto added = db::dicom_printer_base::create();
    added->header().id = L"P2";
    added->name = L"Two";
    added->called_ae_title = L"FILMS2";
    added->port = 11112;
    added->film_orientation = L"LANDSCAPE";
    added->use_border_density = 0;
    w.manager->register_dicom_printer(added, 1);
    w.manager->set_default_dicom_printer(added);
    w.manager->set_font_size(20);
    w.manager->set_original_resolution(1);
    w.manager->set_client_ae(L"SCU7");
    // Copied before the save so it can be compared with what a fresh load reads back.
    const auto connections_before = w.app->settings->get_dictionary(L"Connections");
    ASSERT_EQ(w.manager->save_settings(nullptr), 1);

    // A second world without a tree, whose settings are then loaded from the first world's file.
    // This reads the saved file exactly as written, with no entries added by the test.
    manager_world again("", false);
    again.app->settings = xml::load_pdoc(nullptr, w.app->settings_path);
    ASSERT_TRUE(again.app->settings);
    again.manager->load_settings();
    EXPECT_EQ(again.manager->get_font_size(), 20);
    EXPECT_EQ(again.manager->get_original_resolution(), 1);
    EXPECT_EQ(again.manager->get_client_ae(), L"SCU7");
    ASSERT_EQ(again.manager->get_dicom_printers().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(again.manager->get_dicom_printers()[i]->same_content(*w.manager->get_dicom_printers()[i])) << i;
    EXPECT_EQ(again.manager->get_default_dicom_printer()->header().id, L"P2");
    const auto connections_after = again.app->settings->get_dictionary(L"Connections");
    ASSERT_TRUE(connections_before && connections_after);
    EXPECT_TRUE(connections_after->equals(*connections_before));
    // Checks the file on disk itself, not only the reloaded tree.
    EXPECT_NE(file_text(w.folder.path("vemi_settings.xml")).find("<key>Local</key>"), std::string::npos);
}

TEST(print_manager, saving_into_an_unwritable_place_answers_0)
{
    manager_world w(dicom_print(""));
    // The parent folders do not exist, so the file cannot be created and save_settings answers 0.
    w.app->settings_path = w.folder.wide("missing/folder/vemi_settings.xml");
    EXPECT_EQ(w.manager->save_settings(nullptr), 0);
    manager_world none("", false);
    // With no settings tree loaded there is nothing to save, which also answers 0.
    EXPECT_EQ(none.manager->save_settings(nullptr), 0);
}

} // namespace
