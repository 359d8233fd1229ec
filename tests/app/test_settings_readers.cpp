// The readers of the system settings: edge cases of each value, the safe
// write-back of the tolerance and the clean-up of the private temporary
// folder.

#include "app_test_support.h"

#include "app/settings_readers.h"
#include "app/system_settings.h"
#include "core/managers/connection_manager.h"
#include "graphics/print_manager.h"
#include "db/xml/xml_pdoc.h"
#include "sources/connection_base.h"
#include "sources/folder/local_sources_plugin.h"
#include "support/temp_folder.h"
#include "support/unprivileged_half.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// Writes a complete settings document whose root holds `root_entries` exactly as given, so an
// empty string gives a document with an empty root rather than no file.
void write_document(const fs::path& folder, const std::string& root_entries)
{
    write_bytes(folder / "vemi_settings.xml",
                "<?xml version='1.0' encoding='UTF-8'?>\n<root>" + root_entries + "</root>\n");
}

// Loads through the same entry point the program uses on its folder, so a file that does not parse
// comes back as a null pointer, not as an empty document.
std::shared_ptr<xml::pdoc> load(const temp_folder& folder)
{
    return load_system_settings(folder.wide());
}

// The names in `folder`, sorted, one a line: a save leaves no temporary
// file behind.
std::string names_in(const fs::path& folder)
{
    // Names are collected and then sorted so the result does not depend on directory iteration
    // order. For example, a folder holding only the settings file gives "vemi_settings.xml\n", and
    // any leftover temporary file adds a second line.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names)
        text += name + "\n";
    return text;
}

// The accepted range is 0.5 to 1.0 inclusive. Rows at both ends and inside it come back as read;
// 0.4, 1.5, text, an empty string and a missing key are rejected.
TEST(settings_readers, sync_orientation_tolerance)
{
    struct row
    {
        const char* entry; // the root entries
        // Holds the value the reader must return, or nullopt where it rejects the entry and writes
        // the default back to the file.
        std::optional<double> accepted;
    };
    const row rows[] = {
        {"<key>Sync orientation tolerance</key><string>0.75</string>", 0.75},
        {"<key>Sync orientation tolerance</key><string>0.5</string>", 0.5},
        {"<key>Sync orientation tolerance</key><string>1.0</string>", 1.0},
        {"<key>Sync orientation tolerance</key><string>0.4</string>", std::nullopt},
        {"<key>Sync orientation tolerance</key><string>1.5</string>", std::nullopt},
        {"<key>Sync orientation tolerance</key><string>abc</string>", std::nullopt},
        {"<key>Sync orientation tolerance</key><string></string>", std::nullopt},
        {"", std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        // Each row gets a fresh folder, so the write-back of one rejected row cannot become the
        // starting file of the next.
        temp_folder folder;
        write_document(folder.path(), r.entry);
        // The bytes are taken before loading so that an accepted value can be shown to leave the
        // file untouched byte for byte.
        const std::string before = file_bytes(folder / "vemi_settings.xml");
        const auto doc = load(folder);
        ASSERT_TRUE(doc);
        EXPECT_EQ(apply_sync_orientation_tolerance(doc, folder.wide("vemi_settings.xml")), r.accepted);
        const std::string after = file_bytes(folder / "vemi_settings.xml");
        // This check runs for every row, rejected ones included: a write-back goes through a
        // temporary file, and that file must be gone afterwards.
        EXPECT_EQ(names_in(folder.path()), "vemi_settings.xml\n");
        if (r.accepted) {
            EXPECT_EQ(after, before) << "an accepted value writes nothing";
        } else {
            // Reloading from disk instead of reusing `doc` proves the default reached the file. A
            // rejected 0.4, for instance, is stored as the text "1.000000".
            const auto reread = load(folder);
            ASSERT_TRUE(reread);
            EXPECT_EQ(reread->get_string(L"Sync orientation tolerance"), L"1.000000");
        }
    }
    // Without a document nothing happens.
    EXPECT_EQ(apply_sync_orientation_tolerance(nullptr, L"/nonexistent/vemi_settings.xml"), std::nullopt);
}

// A truncated file fails to parse, so the document is null. The reader given null returns no value
// and does not write a default over the broken file, so the original bytes survive exactly.
TEST(settings_readers, a_file_that_does_not_parse_is_never_written)
{
    temp_folder folder;
    write_bytes(folder / "vemi_settings.xml", "<root><key>Sync orientation");
    const auto doc = load(folder);
    EXPECT_FALSE(doc);
    EXPECT_EQ(apply_sync_orientation_tolerance(doc, folder.wide("vemi_settings.xml")), std::nullopt);
    EXPECT_EQ(file_bytes(folder / "vemi_settings.xml"), "<root><key>Sync orientation");
}

// The superuser writes anywhere: run as root, the case runs as the user
// nobody in a child process.
TEST(settings_readers, an_unwritable_folder_keeps_the_last_good_file)
{
    run_unprivileged_half([] {
        temp_folder folder;
        // 7 is outside the accepted range, so the reader tries to write the default back.
        write_document(folder.path(), "<key>Sync orientation tolerance</key><string>7</string>");
        const std::string before = file_bytes(folder / "vemi_settings.xml");
        const auto doc = load(folder);
        ASSERT_TRUE(doc);
        ::chmod(folder.path().c_str(), 0500);
        ::testing::internal::CaptureStderr();
        // With the folder at 0500 no new file can be created beside the settings file. The
        // write-back therefore fails, the reader returns nullopt and reports the failure on
        // standard error.
        EXPECT_EQ(apply_sync_orientation_tolerance(doc, folder.wide("vemi_settings.xml")), std::nullopt);
        // Capturing stops, and the folder gets write permission back, before any expectation runs,
        // so the temporary folder can still be removed whatever the outcome.
        const std::string said = ::testing::internal::GetCapturedStderr();
        ::chmod(folder.path().c_str(), 0700);
        EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
        // The failed save left the previous file whole, neither truncated nor partly rewritten.
        EXPECT_EQ(file_bytes(folder / "vemi_settings.xml"), before);
    });
}

// A save keeps the settings file's mode (a file kept from other users
// because it holds the command-file password stays so), writes the new
// value, and leaves no temporary file.
TEST(settings_readers, a_save_keeps_the_files_mode)
{
    // The modes cover owner-only, group-readable, other-readable and group-writable files. Each
    // one must survive the save even though the file is replaced.
    for (const ::mode_t mode : {0600, 0640, 0604, 0664}) {
        SCOPED_TRACE(mode);
        temp_folder folder;
        write_document(folder.path(), "<key>Control</key><dict><key>XML</key><dict><key>Password</key>"
                                      "<string>secret</string></dict></dict>");
        const fs::path file = folder / "vemi_settings.xml";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const auto doc = load(folder);
        ASSERT_TRUE(doc);
        // Setting a value makes the document differ from the file, so the save really writes; an
        // unchanged document is not written, as the next test shows.
        ASSERT_TRUE(doc->set_string(L"Sync orientation tolerance", L"0.75"));
        ASSERT_TRUE(write_settings_file(*doc, file.wstring()));
        struct stat info{};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // Masking with 07777 drops the file-type bits and compares only the permission, setuid,
        // setgid and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(load(folder)->get_string(L"Sync orientation tolerance"), L"0.75");
        EXPECT_EQ(names_in(folder.path()), "vemi_settings.xml\n");
    }
}

// A save of what the file holds already leaves it untouched (the same file,
// not written again); a change writes it.
TEST(settings_readers, an_unchanged_document_is_not_written)
{
    temp_folder folder;
    write_document(folder.path(), "<key>Sync orientation tolerance</key><string>0.75</string>");
    const fs::path file = folder / "vemi_settings.xml";
    const auto doc = load(folder);
    ASSERT_TRUE(doc);
    // The first save may rewrite the file in the writer's own format. The baseline inode and time
    // are therefore taken after it, so the later saves are compared with the writer's own output.
    ASSERT_TRUE(write_settings_file(*doc, file.wstring()));
    struct stat before{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string bytes = file_bytes(file);
    for (int save = 0; save < 3; ++save)
        EXPECT_TRUE(write_settings_file(*doc, file.wstring()));
    struct stat after{};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // An equal inode and a modification time equal to the nanosecond show the file was neither
    // replaced by a rename nor rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(file_bytes(file), bytes);
    EXPECT_EQ(names_in(folder.path()), "vemi_settings.xml\n");

    ASSERT_TRUE(doc->set_string(L"Sync orientation tolerance", L"0.5"));
    ASSERT_TRUE(write_settings_file(*doc, file.wstring()));
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // After a real change the inode differs: the new content goes to a separate file that takes
    // the old one's place, rather than being written into the old file.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(load(folder)->get_string(L"Sync orientation tolerance"), L"0.5");
}

// Two saves at one instant (two threads released by one barrier, as two
// running copies would) each go through a temporary file of their own:
// both succeed, the file is whole and one of the two, and nothing is left.
TEST(settings_readers, two_saves_at_once_use_their_own_temporary_files)
{
    temp_folder folder;
    write_document(folder.path(), "");
    const fs::path file = folder / "vemi_settings.xml";
    // Large values, so that the two writes overlap.
    const std::wstring values[] = {std::wstring(200000, L'a'), std::wstring(200000, L'b')};
    // Each saver gets its own document loaded from the same file, so the two threads share nothing
    // but the target path.
    std::shared_ptr<xml::pdoc> docs[2];
    for (int i = 0; i < 2; ++i) {
        docs[i] = load(folder);
        ASSERT_TRUE(docs[i]);
        ASSERT_TRUE(docs[i]->set_string(L"Value", values[i]));
    }
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A fresh barrier each round releases both threads only once both have arrived, so their
        // writes start together.
        std::barrier start(2);
        bool saved[2] = {false, false};
        const auto save = [&](int i) {
            start.arrive_and_wait();
            // Each thread writes only its own slot of `saved`. The main thread reads both slots
            // only after the join, so no lock is needed.
            saved[i] = write_settings_file(*docs[i], file.wstring());
        };
        std::thread other(save, 1);
        // The main thread acts as the second saver instead of waiting idle.
        save(0);
        other.join();
        EXPECT_TRUE(saved[0]);
        EXPECT_TRUE(saved[1]);
        const auto reread = load(folder);
        // A reread that parses rules out a file built from the interleaved bytes of both writers.
        ASSERT_TRUE(reread) << "the file is no whole document";
        const std::wstring value = reread->get_string(L"Value");
        // On failure only the size is printed, which avoids dumping a value of 200000 characters.
        EXPECT_TRUE(value == values[0] || value == values[1]) << value.size();
        EXPECT_EQ(names_in(folder.path()), "vemi_settings.xml\n");
        // The next round starts from a third content, so both write again.
        write_document(folder.path(), "");
    }
}

TEST(settings_readers, image_loading_timer_periods)
{
    // A missing key, 0 and a non-integer value all give 2000. Positive values below 100, and
    // negative ones, are raised to 100, so 50 and -5 both give 100; 100 and 5000 are kept.
    const std::pair<const char*, int> rows[] = {
        {"", 2000}, {"<key>Image Loading Order Timer</key><integer>0</integer>", 2000},
        {"<key>Image Loading Order Timer</key><integer>50</integer>", 100},
        {"<key>Image Loading Order Timer</key><integer>-5</integer>", 100},
        {"<key>Image Loading Order Timer</key><integer>100</integer>", 100},
        {"<key>Image Loading Order Timer</key><integer>5000</integer>", 5000},
        {"<key>Image Loading Order Timer</key><string>fast</string>", 2000},
    };
    for (const auto& [entry, period] : rows) {
        SCOPED_TRACE(entry);
        temp_folder folder;
        write_settings(folder.path(), entry);
        EXPECT_EQ(image_loading_timer_period(load(folder)), period);
    }
    // A null document also gives the default period of 2000.
    EXPECT_EQ(image_loading_timer_period(nullptr), 2000);
}

TEST(settings_readers, system_section)
{
    temp_folder folder;
    write_settings(folder.path(), "<key>Preference Set Mode</key><integer>2</integer>"
                                  "<key>Concurrent series downloads</key><integer>8</integer>");
    auto app = make_app(folder.path());
    apply_system_settings(*app, load(folder));
    EXPECT_EQ(app->get_preference_set_mode(), 2);
    EXPECT_EQ(app->get_concurrent_series_downloads(), 8);

    // Zero and negative download counts leave the earlier count of 8 in place. These files hold no
    // Preference Set Mode, and the mode falls back to 0, so a missing key resets while an invalid
    // count is ignored.
    for (const char* downloads : {"0", "-3"}) {
        temp_folder other;
        write_settings(other.path(), std::string("<key>Concurrent series downloads</key><integer>") + downloads +
                                         "</integer>");
        // Every round applies settings to the same program object, so state left by earlier rounds
        // carries over into these checks.
        apply_system_settings(*app, load(other));
        EXPECT_EQ(app->get_concurrent_series_downloads(), 8);
        EXPECT_EQ(app->get_preference_set_mode(), 0);
    }

    // A "Temporary" folder: the private folder inside it, never the folder itself.
    temp_folder shared;
    // Replaces the first folder's settings with a document that holds only a "Folders" section.
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" + shared.path().string() +
                                      "</string></dict>");
    apply_system_settings(*app, load(folder));
    // The data folder lies two levels below the shared folder, because it sits inside the private
    // folder made within "Temporary".
    EXPECT_EQ(fs::path(app->get_data_folder(1)).parent_path().parent_path(), shared.path());
    app->shutdown();
}

TEST(settings_readers, control_and_connections)
{
    temp_folder folder;
    write_document(folder.path(),
                   "<key>Control</key><dict><key>XML</key><dict><key>Enable</key><integer>1</integer>"
                   "<key>Password</key><string>pw</string></dict></dict>"
                   "<key>Connections</key><dict><key>Default</key><string>main</string>"
                   "<key>DICOM</key><array>"
                   "<dict><key>Name</key><string>main</string><key>IP</key><string>10.0.0.1</string>"
                   "<key>Port</key><integer>104</integer><key>SSL</key><integer>2</integer>"
                   "<key>Streaming</key><integer>1</integer><key>Min resolution</key><integer>3</integer>"
                   "<key>Type</key><integer>5</integer></dict>"
                   "<dict><key>IP</key><string>10.0.0.2</string></dict>"
                   "<dict><key>Name</key><string>far</string><key>Port</key><integer>70000</integer></dict>"
                   "<string>not a dictionary</string>"
                   "<dict><key>Name</key><string>secure</string><key>SSL</key><integer>1</integer></dict>"
                   "</array><key>WEB</key><string>not an array</string></dict>");
    const auto doc = load(folder);
    ASSERT_TRUE(doc);
    // Enable 1 makes the control settings present, and with no folder key the folder comes back
    // empty.
    const auto control = read_xml_control_settings(doc);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->folder, L"");
    EXPECT_EQ(control->password, L"pw");

    ::testing::internal::CaptureStderr();
    // The list names the sections to read. "NONE" is absent and "WEB" is not an array, so both add
    // nothing.
    const auto connections = read_connections_settings(doc, {L"DICOM", L"WEB", L"NONE"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(connections);
    EXPECT_EQ(connections->default_connection, L"main");
    // Of the five DICOM entries only two remain, in file order. The entry without a Name, the one
    // with port 70000 and the plain string are all dropped.
    ASSERT_EQ(connections->connections.size(), 2u);
    const connection_settings& main = connections->connections[0];
    EXPECT_EQ(main.name, L"main");
    EXPECT_EQ(main.address, L"10.0.0.1");
    EXPECT_EQ(main.port, 104);
    // Only SSL 1 counts as on; a value of 2 reads as off.
    EXPECT_FALSE(main.ssl) << "SSL 2 is not SSL";
    EXPECT_TRUE(main.streaming);
    EXPECT_EQ(main.min_resolution, 3);
    EXPECT_EQ(main.kind, 5);
    EXPECT_EQ(connections->connections[1].name, L"secure");
    EXPECT_TRUE(connections->connections[1].ssl);
    // The out-of-range port is reported on standard error by the connection's name.
    EXPECT_NE(said.find("far"), std::string::npos) << "port 70000 is said: " << said;

    write_document(folder.path(), "<key>Control</key><dict><key>XML</key><dict><key>Enable</key>"
                                  "<integer>0</integer></dict></dict>");
    // Enable 0 gives no control settings. A document without a Connections section gives no
    // connections, and a null document gives no control settings either.
    EXPECT_FALSE(read_xml_control_settings(load(folder)));
    EXPECT_FALSE(read_connections_settings(load(folder), {L"DICOM"}));
    EXPECT_FALSE(read_xml_control_settings(nullptr));
}

TEST(settings_readers, connections_of_the_registered_types_join_the_manager)
{
    temp_folder folder;
    write_document(folder.path(),
                   "<key>Connections</key><dict><key>Default</key><string>/data/b</string>"
                   "<key>OSFolderConnection</key><array>"
                   "<dict><key>Name</key><string>/data/a</string><key>IP</key><string>10.0.0.1</string>"
                   "<key>Port</key><integer>104</integer><key>SSL</key><integer>2</integer>"
                   "<key>Streaming</key><integer>1</integer><key>Min resolution</key><integer>128</integer>"
                   "<key>Type</key><integer>3</integer></dict>"
                   "<dict><key>IP</key><string>no name</string></dict>"
                   "<dict><key>Name</key><string>/data/far</string><key>Port</key><integer>70000</integer></dict>"
                   "<dict><key>Name</key><string>/data/b</string><key>SSL</key><integer>1</integer></dict>"
                   "</array><key>DICOM</key><array><dict><key>Name</key><string>no such type</string></dict>"
                   "</array></dict>");
    auto app = make_app(folder.path());
    const auto manager = app->get_connection_manager();
    ASSERT_TRUE(manager);
    // Without a registered type nothing is made.
    EXPECT_EQ(load_connections(*app, app->get_system_settings()), 0);
    EXPECT_EQ(manager->get_connection_count(), 0);

    // Once this plugin has started, entries in the OSFolderConnection section become connections;
    // the DICOM section still has no type.
    local_sources_plugin plugin(app);
    ASSERT_TRUE(plugin.start(L"/"));
    ::testing::internal::CaptureStderr();
    // Two connections are made, /data/a and /data/b. The nameless entry and the one with port
    // 70000 are dropped, and the latter is reported.
    EXPECT_EQ(load_connections(*app, app->get_system_settings()), 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/data/far"), std::string::npos) << said;
    // The default connection is taken from "Default" in the Connections section.
    EXPECT_EQ(manager->get_default_connection(), L"/data/b");
    EXPECT_EQ(manager->get_connection_count(), 2);
    const auto a = std::dynamic_pointer_cast<connection_base>(manager->find_connection(L"/data/a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->address, L"10.0.0.1");
    EXPECT_EQ(a->port, 104);
    EXPECT_EQ(a->ssl, 0) << "SSL 2 is not SSL";
    EXPECT_EQ(a->streaming, 1);
    EXPECT_EQ(a->min_resolution, 128);
    EXPECT_EQ(a->kind, 3);
    const auto b = std::dynamic_pointer_cast<connection_base>(manager->find_connection(L"/data/b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ssl, 1);
    EXPECT_FALSE(manager->find_connection(L"no such type"));
    plugin.stop();
    // After the plugin stops, the manager holds none of the connections made from the file.
    EXPECT_EQ(manager->get_connection_count(), 0);
    app->shutdown();
}

TEST(settings_readers, clean_up_of_the_temporary_folder)
{
    temp_folder folder;
    // The expected outcomes: a.tmp and B.TMP are removed, while c.Tmp, OSTMP.txt and keep.txt
    // stay. The folder OSTMP_x goes together with its contents, while x_OSTMP_ and other stay.
    for (const char* file : {"a.tmp", "B.TMP", "c.Tmp", "OSTMP.txt", "keep.txt"})
        write_bytes(folder / file, "x");
    for (const char* sub : {"OSTMP_x", "x_OSTMP_", "other"})
        fs::create_directories(folder / sub);
    write_bytes(folder / "OSTMP_x" / "inner.dat", "y");
    clean_temporary_folder(folder.wide());
    for (const char* gone : {"a.tmp", "B.TMP", "OSTMP_x"})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    for (const char* stays : {"c.Tmp", "OSTMP.txt", "keep.txt", "x_OSTMP_", "other"})
        EXPECT_TRUE(fs::exists(folder / stays)) << stays;
    // An empty path is passed only to show the call returns; nothing is checked afterwards.
    clean_temporary_folder(L"");

    // "other" is empty, so it is removed. The top folder still holds files, so it stays.
    remove_folder_when_empty(folder.wide("other"));
    EXPECT_FALSE(fs::exists(folder / "other"));
    remove_folder_when_empty(folder.wide());
    EXPECT_TRUE(fs::exists(folder.path())) << "a folder with content stays";
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// A program folder without a settings file: saving the "Print" section
// creates the file (through a temporary one renamed over it) and a program
// started afterwards reads the saved values.
TEST(settings_readers, print_settings_are_saved_without_a_settings_file)
{
    temp_folder folder;
    const fs::path settings_file = folder / "vemi_settings.xml";
    {
        const auto app = make_app(folder.path());
        ASSERT_TRUE(app);
        EXPECT_FALSE(fs::exists(settings_file)) << "nothing is written before a save";
        const auto printing = app->get_print_manager();
        ASSERT_TRUE(printing);
        printing->set_font_size(20);
        // A return of 1 marks the save as done here, and the settings file now exists where there
        // was none.
        EXPECT_EQ(printing->save_settings(nullptr), 1);
        EXPECT_TRUE(fs::exists(settings_file));
        // No name containing ".tmp" is left, so the temporary file did not remain beside the new
        // one.
        EXPECT_EQ(names_in(folder.path()).find(".tmp"), std::string::npos) << names_in(folder.path());
        app->shutdown();
    }
    const auto again = make_app(folder.path());
    ASSERT_TRUE(again);
    const auto printing = again->get_print_manager();
    ASSERT_TRUE(printing);
    // A font size of 20 can only come back if the first program's save wrote it to the file.
    printing->load_settings();
    EXPECT_EQ(printing->get_font_size(), 20);
    again->shutdown();
}

} // namespace
} // namespace vemi::test
