// The export progress window against a connection that answers on a thread
// of its own: series lookup of studies, one transfer per entry, the files
// written into the folder tree with a DICOMDIR, the end texts, cancel and
// entries that no node serves.

#include "page_test_support.h"
#include "threaded_run.h"

#include "core/values/file_transfer_base.h"
#include "database/page/odatabase_page_type_export_progress_wnd_mfc.h"
#include "core/managers/device_manager.h"
#include "dicom/dicom_manager.h"
#include "sources/ooptical_drive.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vemi::page_testing {
namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

struct temp_folder
{
    fs::path path;
    temp_folder()
    {
        // The buffer must be a writable array because mkdtemp overwrites the six X characters in
        // place with a unique suffix, and it creates that folder.
        char pattern[] = "/tmp/vemi_export_wnd_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    // remove_all deletes the whole tree on destruction. That tree includes any export output, the
    // DICOMDIR and the staged burn folders written under it.
    ~temp_folder() { fs::remove_all(path); }
};

// Builds a reply of code 5 that carries one file-transfer entry under the key "file" pointing at
// an image on disk. done and remaining carry the counters the window reads. For example, study
// 1.2.1 below answers a1 with (1, 1), then a2 with (2, 0).
std::shared_ptr<connection_response_base> file_reply(const fs::path& file, int done, int remaining)
{
    auto r = reply(5);
    file_transfer_base<wchar_t> f;
    f.path = file.wstring();
    f.kind = L"dcm";
    r->parameters().set_file_transfer(L"file", f);
    r->done_count = done;
    r->remaining_count = remaining;
    return r;
}

// Replaces the question box and the burn step so tests run without dialogs or a real drive, while
// keeping the rest of the window's behaviour.
class recording_export_window : public odatabase_page_type_export_progress_wnd_mfc
{
public:
    using odatabase_page_type_export_progress_wnd_mfc::odatabase_page_type_export_progress_wnd_mfc;
    std::vector<std::wstring> asked;
    int burns = 0;
    bool real_burn = false;

protected:
    // Each question's text is kept in asked, in order, and the answer is always 2. Tests can then
    // compare the exact message text.
    int ask(const std::wstring& text, const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        asked.push_back(text);
        return 2;
    }
    bool burn() override
    {
        ++burns;
        // With real_burn false, the count goes up and success is reported without touching any
        // drive. With it true, the base burn runs, so the disc tests exercise the real staging and
        // burn path.
        return real_burn ? odatabase_page_type_export_progress_wnd_mfc::burn() : true;
    }
};

// The keys of a request in their order.
std::vector<std::wstring> keys_of(const connection_request_base& request)
{
    std::vector<std::wstring> names;
    const auto& p = request.parameters();
    // The names come back in whatever order for_each visits them. Callers sort before comparing.
    p.for_each([&](const std::wstring& name, const auto&) { names.push_back(name); });
    return names;
}

// An application with an optical drive.
class disc_application : public page_application
{
public:
    // Returns the devices field, which stays null until a disc test installs a device manager over
    // a faked drive.
    std::shared_ptr<device_manager> get_device_manager() const override { return devices; }
    std::shared_ptr<device_manager> devices;
};

// Adds to threaded_run the DICOM manager, a node named Source wired to the threaded connection,
// the temp output folder and the record heads an export needs.
struct export_run : threaded_run<disc_application, recording_export_window>
{
    std::shared_ptr<test_node> source;
    temp_folder out;
    // Children hold their parents weakly: the heads live here.
    std::vector<record_pointer> heads;

    explicit export_run(threaded_connection::script_type script) : threaded_run(std::move(script))
    {
        // The DICOM manager is installed on the application before any window exists, so the
        // export can write DICOM files and a DICOMDIR.
        app->dicom = create_dicom_manager(app);
        source = std::make_shared<test_node>(app, type, L"Source", conn);
        // Attaching the node under the root makes it reachable from the application's node tree.
        source->set_parent(app->nodes->get_root(), 1);
    }

    // Builds a patient/study (and optionally series) chain tied to this source's uid. With
    // series_uid null the entry is a study, and the window first sends "get series" for it. With a
    // series uid, it goes straight to "transfer", as the tests below show.
    record_pointer study(const wchar_t* patient_id, const wchar_t* study_uid, const wchar_t* series_uid = nullptr)
    {
        return study_record(heads, source->get_source_uid(), patient_id, study_uid, series_uid);
    }

    // An empty output_directory is filled with the temp folder so each run writes somewhere
    // private. The ASSERT_ checks here only return from run(); the calling test then goes on to
    // its own expectations.
    void run(const std::list<record_pointer>& entities, export_options options, bool cancel_at_once = false,
             bool real_burn = false)
    {
        if (options.output_directory.empty())
            options.output_directory = out.path.wstring();
        window = std::make_shared<recording_export_window>(app);
        // Set before start() so the burn override already sees the right mode when the worker
        // reaches the burn step.
        window->real_burn = real_burn;
        window->set_export(source, entities, options);
        ASSERT_TRUE(window->create_window(parent));
        window->start();
        if (cancel_at_once)
            window->press_cancel();
        // The event loop is pumped until the window reports it has stopped. The run fails if
        // pump_until returns false.
        ASSERT_TRUE(testing::pump_until([&] { return !window->is_running(); }));
    }
};

bool have_pydicom()
{
    // An exit status of 0 means python3 could import pydicom. The tests that generate real DICOM
    // images skip otherwise.
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

TEST(export_progress, two_studies_are_resolved_and_exported_with_a_dicomdir)
{
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in;
    // Each argument's colon-separated fields line up with the file name, patient, study uid and
    // series uid used below. a1 and a2 share study 1.2.1, and b1 has its own study.
    const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                "/tests/database/page/write_export_images.py\" \"" +
                                in.path.string() + "\" a1:P1:1.2.1:1.2.1.1 a2:P1:1.2.1:1.2.1.1 b1:P2:1.2.2:1.2.2.1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    export_run r([&](const connection_request_base& request, int) {
        const auto& p = request.parameters();
        int error = 0;
        const std::wstring study = p.get_string(L"study uid", error);
        if (request.command == L"get series")
            return reply_list{series_reply(study == L"1.2.1" ? L"1.2.1.1" : L"1.2.2.1"), reply(0)};
        if (study == L"1.2.1")
            return reply_list{file_reply(in.path / "a1", 1, 1), file_reply(in.path / "a2", 2, 0), reply(0)};
        return reply_list{file_reply(in.path / "b1", 1, 0), reply(0)};
    });
    export_options o;
    o.dicom_dir = 1;
    r.run({r.study(L"P1", L"1.2.1"), r.study(L"P2", L"1.2.2")}, o);

    // Both lookups come before any transfer: requests 0 and 1 are "get series" and request 2 is
    // the first "transfer".
    ASSERT_EQ(r.conn->requests.size(), 4u);
    EXPECT_EQ(r.conn->requests[0]->command, L"get series");
    EXPECT_EQ(r.conn->requests[1]->command, L"get series");
    EXPECT_EQ(r.conn->requests[2]->command, L"transfer");
    const std::vector<std::wstring> transfer_keys = {L"source",     L"owner",      L"pid",       L"pseq",
                                                     L"study uid",  L"study seq",  L"series uid", L"series seq",
                                                     L"format"};
    // The request's map keeps its keys sorted by name.
    std::vector<std::wstring> expected = transfer_keys;
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted so only the set of keys is compared, not their order.
    std::vector<std::wstring> sent = keys_of(*r.conn->requests[2]);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(r.window->failures().empty());
    // Three files came from two entries. get_finished_items counts entries, not files.
    EXPECT_EQ(r.window->files_written(), 3);
    EXPECT_EQ(r.window->get_finished_items(), 2);
    EXPECT_EQ(r.window->info(), L"Images have been exported in the following folder:\n" + r.out.path.wstring());
    // Study 1.2.1's two images go into SR0000 as IMG0001 and IMG0002. b1, the only image of the
    // second series, becomes SR0001/IMG0001.
    EXPECT_TRUE(fs::exists(r.out.path / "DICOMIMG" / "SR0000" / "IMG0002"));
    EXPECT_TRUE(fs::exists(r.out.path / "DICOMIMG" / "SR0001" / "IMG0001"));
    // dcmdump +P 0004,1500 prints every Referenced File ID in the DICOMDIR. These use backslash
    // separators, which is why the searches below escape "\\".
    FILE* pipe = ::popen(("dcmdump +P 0004,1500 \"" + (r.out.path / "DICOMDIR").string() + "\"").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string dump;
    char buffer[1024];
    // Reads the pipe to its end in 1 KiB chunks; fread returns 0 at end of file.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        dump.append(buffer, n);
    ::pclose(pipe);
    EXPECT_NE(dump.find("DICOMIMG\\SR0000\\IMG0001"), std::string::npos) << dump;
    EXPECT_NE(dump.find("DICOMIMG\\SR0001\\IMG0001"), std::string::npos) << dump;
}

// The study of a disc export: one image written into `in` ("a1"), which the
// source's script hands over.
bool write_disc_study(const temp_folder& in)
{
    const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                "/tests/database/page/write_export_images.py\" \"" +
                                in.path.string() + "\" a1:P1:1.2.1:1.2.1.1";
    return std::system(command.c_str()) == 0;
}

// The lambda captures in by reference, so the temp_folder must outlive the run. Every request,
// whatever its command, gets the file a1 and then reply(0). Since the disc tests pass a series
// entry, no lookup is sent.
threaded_connection::script_type disc_study_script(const temp_folder& in)
{
    return [&in](const connection_request_base&, int) {
        return reply_list{file_reply(in.path / "a1", 1, 0), reply(0)};
    };
}

TEST(export_progress, a_disc_export_burns_the_tree_into_the_disc_image)
{
    // The burn writes a real disc image through xorriso, so the test also needs that program on
    // the path.
    if (!have_pydicom() || std::system("command -v xorriso >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom or xorriso is not installed";
    temp_folder in, drive_root;
    ASSERT_TRUE(write_disc_study(in));
    export_run r(disc_study_script(in));
    // A faked drive list: one recorder whose disc is an image file.
    std::ofstream(drive_root.path / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t1\nCan write DVD-R:\t1\n";
    ooptical_drive::places where;
    where.drive_table = (drive_root.path / "info").string();
    where.drive_prefix = "stdio:" + drive_root.path.string() + "/";
    where.staging_folder = (drive_root.path / "burn").wstring();
    // The device manager is put on the application so the window's burn can find this drive.
    auto drive = std::make_shared<ooptical_drive>(r.app, where);
    r.app->devices = std::make_shared<odevice_manager>(r.app, drive);
    export_options o;
    o.burn = 1;
    o.dicom_dir = 1;
    // Exporting into the drive's staging folder is what puts the files where the burn collects
    // them.
    o.output_directory = drive->get_staging_folder();
    r.run({r.study(L"P1", L"1.2.1", L"1.2.1.1")}, o, false, true);
    EXPECT_TRUE(r.window->failures().empty());
    EXPECT_EQ(r.window->burns, 1);
    // The burn can still be running after the window stops, so the image is listed only after
    // wait_for_burn succeeds.
    ASSERT_TRUE(drive->wait_for_burn());
    // xorriso -find prints each path in single quotes, which is why the names searched below carry
    // quotes.
    FILE* pipe = ::popen(("xorriso -indev 'stdio:" + (drive_root.path / "disc.iso").string() +
                          "' -find / -type f 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string listing;
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        listing.append(buffer, n);
    ::pclose(pipe);
    for (const char* name : {"'/DICOMDIR'", "'/DICOMIMG/SR0000/IMG0001'", "'/readme.txt'"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << " missing in\n" << listing;
    EXPECT_EQ(listing.find("autorun.inf"), std::string::npos) << "no viewer, no autorun";
}

// A disc export whose burn cannot start (the burning program is missing):
// the message says why and where the staged files stay.
TEST(export_progress, a_disc_export_whose_burn_cannot_start_says_why_and_where_the_files_stay)
{
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, drive_root;
    ASSERT_TRUE(write_disc_study(in));
    export_run r(disc_study_script(in));
    ooptical_drive::places where;
    where.program = (drive_root.path / "missing").string();
    where.recorder = "stdio:" + (drive_root.path / "disc.iso").string();
    where.staging_folder = (drive_root.path / "burn").wstring();
    auto drive = std::make_shared<ooptical_drive>(r.app, where);
    r.app->devices = std::make_shared<odevice_manager>(r.app, drive);
    export_options o;
    o.burn = 1;
    o.output_directory = drive->get_staging_folder();
    // real_burn is true, so the base burn runs and hits the missing program.
    r.run({r.study(L"P1", L"1.2.1", L"1.2.1.1")}, o, false, true);
    EXPECT_EQ(r.window->burns, 1);
    // Exactly one question is asked: the failure text, ending with the staging folder's path.
    ASSERT_EQ(r.window->asked.size(), 1u);
    EXPECT_EQ(r.window->asked[0], L"Failed to burn the media.\nThe disc burning program xorriso is not installed.\n"
                                  L"The files are kept in the folder below; the next Create CD will ask whether to "
                                  L"delete them:\n" +
                                      where.staging_folder);
    // The staged files must survive a failed burn so they can be burned or deleted later.
    EXPECT_FALSE(fs::is_empty(drive_root.path / "burn")) << "the staged files went";
}

TEST(export_progress, series_entries_skip_the_lookup_and_failing_all_is_no_success)
{
    // Every request gets a single reply(1, 20). Because both entries carry a series uid, the first
    // request is already a transfer.
    export_run r([](const connection_request_base&, int) { return reply_list{reply(1, 20)}; });
    r.run({r.study(L"P1", L"1.2.1", L"1.2.1.1"), r.study(L"P2", L"1.2.2", L"1.2.2.1")}, export_options{});
    ASSERT_EQ(r.conn->requests.size(), 1u) << "code 20 ends the export after the failing entry";
    EXPECT_EQ(r.conn->requests[0]->command, L"transfer");
    EXPECT_EQ(r.window->files_written(), 0);
    EXPECT_EQ(r.window->info(), L"No image could be exported.");
    // Only the first entry failed; the second was never sent. The failure list alone opens the
    // details.
    EXPECT_EQ(r.window->failures().size(), 1u);
    EXPECT_TRUE(r.window->details_shown());
}

TEST(export_progress, an_entry_that_no_node_serves_fails_and_the_export_goes_on)
{
    export_run r([](const connection_request_base&, int) { return reply_list{reply(0)}; });
    record_pointer orphan = r.study(L"P9", L"9.9", L"9.9.1");
    // get_entity_ancestors fills the four pointers from the orphan's chain.
    record_pointer patient, study, series, image;
    db::get_entity_ancestors(orphan, patient, study, series, image);
    // study() put this source's uid into the chain. Overwriting the patient's pair1_text with text
    // no node has leaves the entry with no node to serve it.
    patient->header().pair1_text = L"no such source";
    r.run({orphan, r.study(L"P1", L"1.2.1", L"1.2.1.1")}, export_options{});
    // Only the second entry reaches the connection. The orphan fails without a request.
    EXPECT_EQ(r.conn->requests.size(), 1u);
    ASSERT_EQ(r.window->failures().size(), 1u);
    EXPECT_NE(r.window->failures()[0].entity.find(L"P9"), std::wstring::npos);
    // Both entries count as finished, the failed one included.
    EXPECT_EQ(r.window->get_finished_items(), 2);
}

TEST(export_progress, a_study_without_series_gets_a_row)
{
    // The lookup answers with reply(0) alone, so no series comes back and no transfer follows.
    export_run r([](const connection_request_base&, int) { return reply_list{reply(0)}; });
    r.run({r.study(L"P1", L"1.2.1")}, export_options{});
    EXPECT_EQ(r.conn->requests.size(), 1u);
    ASSERT_EQ(r.window->failures().size(), 1u);
    EXPECT_EQ(r.window->failures()[0].error, L"No series was found for the study.");
    EXPECT_EQ(r.window->info(), L"No image could be exported.");
}

TEST(export_progress, cancel_during_the_lookup_sends_no_transfer)
{
    // The lookup gets two replies, codes -1 then 4. Cancel is pressed at once, and the connection
    // counts one cancel.
    export_run r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(4)}; });
    r.run({r.study(L"P1", L"1.2.1")}, export_options{}, true);
    ASSERT_EQ(r.conn->requests.size(), 1u);
    EXPECT_EQ(r.conn->requests[0]->command, L"get series");
    EXPECT_EQ(r.conn->cancelled, 1);
    EXPECT_EQ(r.window->info(), L"No image could be exported.");
}

TEST(export_progress, the_format_key_follows_the_options)
{
    struct row
    {
        int format;
        int compression;
        const wchar_t* key;
    };
    // Format 0 is "dcm". Compression 1 appends one transfer syntax uid and compression 2 appends
    // three, each joined with "|". Formats 1 to 4 ignore compression here and map to image file
    // extensions.
    const row rows[] = {{0, 0, L"dcm"},
                        {0, 1, L"dcm|1.2.840.10008.1.2.4.70"},
                        {0, 2, L"dcm|1.2.840.10008.1.2|1.2.840.10008.1.2.1|1.2.840.10008.1.2.2"},
                        {1, 0, L"bmp"},
                        {2, 0, L"jpg"},
                        {3, 0, L"png"},
                        {4, 0, L"tif"}};
    for (const auto& x : rows) {
        export_options o;
        o.format = x.format;
        o.compression = x.compression;
        // transfer_format is called on the class without any window, so it depends on the options
        // alone.
        EXPECT_EQ(odatabase_page_type_export_progress_wnd::transfer_format(o), x.key);
    }
}

TEST(export_progress, details_read_plain_then_open_then_closed)
{
    export_run r([](const connection_request_base&, int) { return reply_list{reply(0)}; });
    // Only create_window is called, with no export set and no start, so the details toggle works
    // on an idle window.
    r.window = std::make_shared<recording_export_window>(r.app);
    ASSERT_TRUE(r.window->create_window(r.parent));
    EXPECT_FALSE(r.window->details_shown());
    r.window->toggle_details();
    EXPECT_TRUE(r.window->details_shown());
    r.window->toggle_details();
    EXPECT_FALSE(r.window->details_shown());
}

} // namespace
} // namespace vemi::page_testing
