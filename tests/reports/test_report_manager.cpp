// The report manager of the running application: templates and reports per
// source and patient, their local folders, the downloads from a serving
// connection, the data document and the sends.

#include "core/managers/connection_manager.h"
#include "core/runtime/status_codes.h"
#include "db/xml/xml_pdoc.h"
#include "report_test_support.h"
#include "reports/report_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes into a string; a file that cannot be opened reads as an empty
// string.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so fixtures can be written into nested folders that do not
// exist yet; binary mode keeps the bytes unchanged.
void write_text(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Wraps the out-parameter call so a test can compare the folder directly; download 1 asks for a
// download when the folder is missing, 0 only looks, and status is written for the caller to read
// afterwards.
std::wstring report_folder_of(report_fixture& f, const std::shared_ptr<db::report_base>& r, int download, int& status)
{
    std::wstring folder;
    f.manager->get_report_folder(folder, f.patient, r, download, status);
    return folder;
}

// Flag 1 of update_template adds or merges a template on the connection, flag 0 removes it; the
// log keeps only events 1002, 1003 and 1004, in order.
TEST(report_manager, templates_are_added_updated_with_the_larger_version_and_removed_by_identity)
{
    report_fixture f;
    ASSERT_TRUE(f.manager);
    report_event_log log(*f.app, {1002, 1003, 1004});
    const auto first = f.template_of(L"TPL", L"10.0");
    f.manager->update_template(f.conn, first, 1);
    // Asserted non-null first, because the list is dereferenced on the next line.
    ASSERT_NE(f.manager->get_templates(f.conn), nullptr);
    EXPECT_EQ(f.manager->get_templates(f.conn)->size(), 1u);

    // Equal: nothing changes, no event.
    f.manager->update_template(f.conn, f.template_of(L"TPL", L"10.0"), 1);
    // Older version arriving later: values taken, the version kept
    // (compared as numbers: 9.5 is older than 10.0).
    auto older = f.template_of(L"TPL", L"9.5");
    // A changed rule on the older copy shows whether its values reach the listed record.
    older->rule() = L"<rule/>";
    f.manager->update_template(f.conn, older, 1);
    // The listed record keeps its identity and its larger version "10.0" while taking the older
    // copy's rule.
    EXPECT_EQ(first->version(), L"10.0");
    EXPECT_EQ(first->rule(), L"<rule/>");
    f.manager->update_template(f.conn, f.template_of(L"OTHER", L"1"), 1);

    // An equal copy is not the listed record: nothing removed.
    f.manager->update_template(f.conn, f.template_of(L"TPL", L"10.0"), 0);
    // find_template both fills found and returns the record, so the result can be compared to the
    // first pointer directly.
    std::shared_ptr<db::report_template_base> found;
    EXPECT_EQ(f.manager->find_template(found, f.conn, L"TPL"), first);
    // Removal by the listed record itself succeeds, unlike the equal copy just before.
    f.manager->update_template(f.conn, first, 0);
    EXPECT_FALSE(f.manager->find_template(found, f.conn, L"TPL"));
    // Traced: first add gives 1002, the equal copy nothing, the older merge 1004, the OTHER add
    // 1002, the equal-copy removal nothing, and removing first gives 1003.
    EXPECT_EQ(log.ids(), (std::vector<int>{1002, 1004, 1002, 1003}));
}

// Expected results are -1, 0 or 1; segments compare as numbers, so "010" equals "10", and "1.2" is
// older than "1.2.1".
TEST(report_manager, version_order_and_received_names)
{
    const struct
    {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    } versions[] = {{L"9.0", L"10.0", -1}, {L"10.0", L"9.0", 1}, {L"1.2", L"1.2", 0}, {L"1.2", L"1.2.1", -1},
                    {L"1.a", L"1.b", -1},  {L"010", L"10", 0}};
    // The two versions are streamed into the failure message, so a failing row names itself.
    for (const auto& v : versions)
        EXPECT_EQ(compare_versions(v.a, v.b), v.order) << v.a << " " << v.b;

    // Only forward slashes separate parts; parent steps, backslashes, a drive colon, a leading
    // slash, an empty name, an empty segment and a "./" segment are all expected to be refused.
    const struct
    {
        const wchar_t* name;
        bool safe;
    } names[] = {{L"read/index.html", true}, {L"data.xml", true},     {L"../x", false},    {L"read/../../x", false},
                 {L"a\\b", false},           {L"C:x", false},         {L"/etc/x", false},  {L"", false},
                 {L"read//x", false},        {L"./x", false}};
    for (const auto& n : names)
        EXPECT_EQ(is_safe_relative_name(n.name), n.safe) << n.name;
    // A folder name must be one segment other than ".."; an inner dot, as in "2.0", is allowed.
    EXPECT_FALSE(is_safe_folder_name(L".."));
    EXPECT_FALSE(is_safe_folder_name(L"a/b"));
    EXPECT_TRUE(is_safe_folder_name(L"2.0"));
}

TEST(report_manager, reports_register_once_sort_by_date_and_take_their_temporary_folder_with_them)
{
    report_fixture f;
    report_event_log log(*f.app, {1011, 1012});
    // A report with an empty identity is not registered and update_report returns 0.
    EXPECT_EQ(f.manager->update_report(f.patient, f.new_report(L""), 1), 0);

    const auto undated = f.new_report(L"N1");
    auto created = f.stored_report(L"R1", 1);
    // The dates are set so that the listed order can be checked.
    created->creation_date().set_date_and_time(2024, 5, 1, 10, 0, 0);
    auto modified = f.stored_report(L"R2", 2);
    modified->creation_date().set_date_and_time(2020, 1, 1, 10, 0, 0);
    modified->modification_date().set_date_and_time(2024, 6, 1, 10, 0, 0);
    auto other_study = f.stored_report(L"R3", 3);
    other_study->study_uid = L"ST9";
    // The four distinct reports, registered one by one, each return 1.
    for (const auto& r : {modified, created, undated, other_study})
        EXPECT_EQ(f.manager->update_report(f.patient, r, 1), 1);
    // The same identity again changes nothing.
    EXPECT_EQ(f.manager->update_report(f.patient, f.stored_report(L"R1", 1), 1), 1);
    // The four registrations and the repeated R1 leave exactly one 1011 event in the log.
    EXPECT_EQ(log.ids(), std::vector<int>{1011});

    report_manager::report_list list;
    // Filtering by study drops other_study, whose study_uid is ST9. The expected order is undated
    // first, then created (2024-05-01), then modified (2024-06-01). This holds if a report's
    // modification date, when set, is used in place of its creation date.
    f.manager->get_reports(f.patient, f.study, list);
    EXPECT_EQ(list, (report_manager::report_list{undated, created, modified}));
    list.clear();
    // A null study gives every registered report of the patient, including other_study.
    f.manager->get_reports(f.patient, nullptr, list);
    EXPECT_EQ(list.size(), 4u);

    // A new report's fresh folder: "OSTMP_" and a GUID, the same each time.
    int status = -1;
    const std::wstring folder = report_folder_of(f, undated, 0, status);
    EXPECT_EQ(status, 0);
    const fs::path made(folder);
    // The new report's folder is made directly under the data folder returned for argument 1.
    EXPECT_EQ(made.parent_path(), fs::path(f.app->get_data_folder(1)));
    EXPECT_EQ(made.filename().string().substr(0, 6), "OSTMP_");
    // 42 characters are the 6 of "OSTMP_" plus the 36 of a GUID written with hyphens and without
    // braces.
    EXPECT_EQ(made.filename().string().size(), 42u);
    EXPECT_TRUE(fs::is_directory(made));
    // A second look returns the same folder rather than making another.
    EXPECT_EQ(report_folder_of(f, undated, 0, status), folder);

    // A stored report without folder, no download asked: empty, status 0,
    // nothing sent.
    EXPECT_EQ(report_folder_of(f, created, 0, status), L"");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(f.conn->requests.empty());

    // Unregistering goes by identity: a fresh report with id N1 removes the registered one, and
    // its temporary folder is deleted with it.
    EXPECT_EQ(f.manager->update_report(f.patient, f.new_report(L"N1"), 0), 1);
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(log.ids(), (std::vector<int>{1011, 1012}));

    // Closing the patient unregisters the rest, one event each.
    f.app->broadcast(2701, reinterpret_cast<std::intptr_t>(f.patient.get()), 0);
    // Four events: one from removing N1 earlier, plus one for each of the three reports still
    // registered.
    EXPECT_EQ(log.count(1012), 4);
    list.clear();
    f.manager->get_reports(f.patient, nullptr, list);
    EXPECT_TRUE(list.empty());
}

TEST(report_manager, a_template_download_fills_its_version_folder_and_marks_it_complete)
{
    report_fixture f;
    report_event_log log(*f.app, {1001});
    const auto t = f.template_of(L"TPL", L"1.0");
    std::wstring folder;
    int status = -1;
    // With download 1 and no folder yet, the folder comes back empty and status 0 means a download
    // was started.
    f.manager->get_template_folder(folder, f.source, t, 1, L"S", status);
    EXPECT_EQ(folder, L"");
    EXPECT_EQ(status, 0);
    // sent filters the recorded requests by command name.
    ASSERT_EQ(f.conn->sent(L"get report template files").size(), 1u);
    int error = 0;
    // The request carries the template's version as its "version" parameter.
    EXPECT_EQ(f.conn->sent(L"get report template files")[0]->parameters().get_string(L"version", error), L"1.0");

    // Queued tasks are run until event 1001 arrives; its text is the template id and state 0 marks
    // success.
    ASSERT_TRUE(f.run_tasks_until([&] { return log.count(1001) == 1; }));
    EXPECT_EQ(log.entries()[0].text, L"TPL");
    EXPECT_EQ(log.entries()[0].result.state, 0);
    // Templates are laid out as root, then id, then version.
    const fs::path version = f.templates_root() / "TPL" / "1.0";
    EXPECT_EQ(read_text(version / "read" / "index.html"),
              read_text(fixtures_folder() / "templates" / "TPL" / "1.0" / "read" / "index.html"));
    EXPECT_TRUE(fs::exists(version / "download_completed"));
    // Once the marker exists, a look with download 0 returns the folder and sends nothing, so the
    // request count stays at 1.
    f.manager->get_template_folder(folder, f.source, t, 0, L"S", status);
    EXPECT_EQ(fs::path(folder), version);
    EXPECT_EQ(f.conn->requests.size(), 1u);
}

TEST(report_manager, template_answers_that_cannot_make_a_complete_template_fail_without_a_marker)
{
    const struct
    {
        const wchar_t* id;
        const char* reason;
    } cases[] = {{L"ONE", "a single page"}, {L"NOEDIT", "no edit page"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        report_fixture f;
        report_event_log log(*f.app, {1001});
        const auto t = f.template_of(c.id, L"1.0");
        std::wstring folder;
        int status = -1;
        f.manager->get_template_folder(folder, f.source, t, 1, L"S", status);
        ASSERT_TRUE(f.run_tasks_until([&] { return log.count(1001) == 1; }));
        // State 1 and GEN_ERR_FILE_COPY are the failure the event carries.
        EXPECT_EQ(log.entries()[0].result.state, 1);
        EXPECT_EQ(log.entries()[0].result.status, GEN_ERR_FILE_COPY);
        EXPECT_FALSE(fs::exists(f.templates_root() / c.id / "1.0" / "download_completed"));
        // Present without marker, no download pending: the next look starts
        // another, which is pending until it ends.
        f.manager->get_template_folder(folder, f.source, t, 0, L"S", status);
        // Status 0 here means a new download was started.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(f.conn->sent(L"get report template files").size(), 2u);
        f.manager->get_template_folder(folder, f.source, t, 0, L"S", status);
        // Status 2 reports the download as pending, and no third request is sent.
        EXPECT_EQ(status, 2);
        EXPECT_EQ(f.conn->sent(L"get report template files").size(), 2u);
        // The second download's event is awaited before the fixture goes out of scope.
        f.run_tasks_until([&] { return log.count(1001) == 2; });
    }
}

TEST(report_manager, hostile_received_names_write_nothing_outside_the_folders)
{
    // "<abs>" is a marker that is replaced below by an absolute path.
    for (const std::wstring pattern : {L"../x", L"read/../../x", L"a\\x", L"C:x", L"<abs>"}) {
        SCOPED_TRACE(fs::path(pattern).string());
        report_fixture f;
        // The absolute name points into the test's own folder.
        const std::wstring name = pattern == L"<abs>" ? (f.folder.path() / "x").wstring() : pattern;
        report_event_log log(*f.app, {1001, 1010});
        const fs::path payload = f.folder.path() / "payload.txt";
        write_text(payload, "hostile");
        // Both answers gain one extra file under the hostile name, with the payload's contents.
        f.conn->answers[L"get report template files"].extra_files = {{name, payload.wstring()}};
        f.conn->answers[L"get report files"].extra_files = {{name, payload.wstring()}};
        const fs::path temporary(f.app->get_data_folder(1));
        // The data folder may already hold an "x", so its presence is recorded beforehand and
        // compared at the end.
        const bool temporary_had_x = fs::exists(temporary / "x");

        std::wstring folder;
        int status = -1;
        f.manager->get_template_folder(folder, f.source, f.template_of(L"TPL", L"1.0"), 1, L"S", status);
        const auto report = f.stored_report(L"R1");
        f.manager->update_report(f.patient, report, 1);
        report_folder_of(f, report, 1, status);
        // Both downloads, template and report, must end before the checks.
        ASSERT_TRUE(f.run_tasks_until([&] { return log.count(1001) == 1 && log.count(1010) == 1; }));
        for (const auto& e : log.entries()) {
            // Every logged event is the file copy failure, whatever the name's form.
            EXPECT_EQ(e.result.state, 1);
            EXPECT_EQ(e.result.status, GEN_ERR_FILE_COPY);
        }
        // A failed template download leaves no completion marker behind.
        EXPECT_FALSE(fs::exists(f.templates_root() / "TPL" / "1.0" / "download_completed"));
        // The report's folder went again; the next look starts over.
        EXPECT_EQ(report_folder_of(f, report, 0, status), L"");
        // Nothing landed beside or above the folders.
        for (const fs::path& p : {f.folder.path() / "x", f.templates_root() / "x", f.templates_root() / "TPL" / "x",
                                  f.templates_root() / "TPL" / "1.0" / "a\\x"})
            EXPECT_FALSE(fs::exists(p)) << p;
        // The temporary folder is unchanged with respect to "x".
        EXPECT_EQ(fs::exists(temporary / "x"), temporary_had_x);
    }
    // Template ids and versions name folders too.
    report_fixture f;
    std::wstring folder;
    int status = -1;
    // A template id of ".." is refused with status 1 before any request is made.
    f.manager->get_template_folder(folder, f.source, f.template_of(L"..", L"1.0"), 1, L"S", status);
    EXPECT_EQ(status, 1);
    // A version containing a parent step is refused in the same way.
    f.manager->get_template_folder(folder, f.source, f.template_of(L"TPL", L"../1.0"), 1, L"S", status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(f.conn->requests.empty());
}

TEST(report_manager, a_report_download_fills_a_fresh_folder_and_data_is_saved_kept_and_discarded)
{
    report_fixture f;
    report_event_log log(*f.app, {1010});
    const auto report = f.stored_report(L"R1");
    f.manager->update_report(f.patient, report, 1);
    int status = -1;
    // The first look with download 1 returns an empty folder and status 0, for a download started.
    EXPECT_EQ(report_folder_of(f, report, 1, status), L"");
    EXPECT_EQ(status, 0);
    // Pending: no second request.
    report_folder_of(f, report, 1, status);
    // While the first is pending, status 2 is reported and no request is added.
    EXPECT_EQ(status, 2);
    ASSERT_EQ(f.conn->sent(L"get report files").size(), 1u);
    int error = 0;
    const auto& p = f.conn->sent(L"get report files")[0]->parameters();
    // The request names the report uid, the patient id and the source.
    EXPECT_EQ(p.get_string(L"report uid", error), L"R1");
    EXPECT_EQ(p.get_string(L"pid", error), L"P1");
    EXPECT_EQ(p.get_string(L"source", error), L"SRC");

    ASSERT_TRUE(f.run_tasks_until([&] { return log.count(1010) == 1; }));
    EXPECT_EQ(log.entries()[0].result.state, 0);
    // After the completion event, a plain look returns the filled folder.
    const fs::path folder = report_folder_of(f, report, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(folder / "images" / "a.txt"));

    std::shared_ptr<xml::pdoc> loaded;
    // load_report_data parses the folder's data.xml into a document.
    ASSERT_TRUE(f.manager->load_report_data(loaded, f.patient, report));
    EXPECT_EQ(loaded->get_dictionary(L"Data")->get_string(L"OSELT_FINDINGS"), L"No change.");

    // The first save keeps the received version; the second does not
    // overwrite it.
    const std::string received = read_text(folder / "data.xml");
    // The first save moves the received data.xml to old_data.xml; the second leaves old_data.xml
    // as it is.
    EXPECT_EQ(f.manager->save_report_data(f.patient, report, data_document(f.app, L"First", L"")), 0);
    EXPECT_EQ(f.manager->save_report_data(f.patient, report, data_document(f.app, L"Second", L"")), 0);
    EXPECT_EQ(read_text(folder / "old_data.xml"), received);
    f.manager->load_report_data(loaded, f.patient, report);
    EXPECT_EQ(loaded->get_dictionary(L"Data")->get_string(L"OSELT_FINDINGS"), L"Second");
    // No temporary file is left beside them.
    int files = 0;
    // Counting entries checks that no temporary file was left behind by the saves.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 3); // data.xml, old_data.xml, images

    // Discarding puts the received version back as data.xml and removes old_data.xml.
    EXPECT_EQ(f.manager->discard_report_data(f.patient, report), 0);
    EXPECT_EQ(read_text(folder / "data.xml"), received);
    EXPECT_FALSE(fs::exists(folder / "old_data.xml"));

    // A new report: saved in a fresh folder, discarded without a document.
    const auto fresh = f.new_report(L"N1");
    f.manager->update_report(f.patient, fresh, 1);
    // Saving a new report's data makes its fresh folder and writes data.xml there.
    EXPECT_EQ(f.manager->save_report_data(f.patient, fresh, data_document(f.app, L"x", L"")), 0);
    const fs::path fresh_folder = report_folder_of(f, fresh, 0, status);
    EXPECT_TRUE(fs::exists(fresh_folder / "data.xml"));
    f.manager->discard_report_data(f.patient, fresh);
    // With no received version to restore, discarding only removes data.xml, so loading then
    // fails.
    EXPECT_FALSE(fs::exists(fresh_folder / "data.xml"));
    EXPECT_FALSE(f.manager->load_report_data(loaded, f.patient, fresh));
    // A report that is not registered cannot be saved; the call returns 1.
    EXPECT_EQ(f.manager->save_report_data(f.patient, f.stored_report(L"R9"), data_document(f.app, L"x", L"")), 1);
}

TEST(report_manager, unregistering_a_report_cancels_its_download_and_a_late_answer_is_dropped)
{
    report_fixture f;
    report_event_log log(*f.app, {1010});
    // A held answer keeps the download pending until the connection is joined.
    f.conn->answers[L"get report files"].held = true;
    const auto report = f.stored_report(L"R1");
    f.manager->update_report(f.patient, report, 1);
    int status = -1;
    report_folder_of(f, report, 1, status);
    EXPECT_TRUE(f.manager->is_report_download_pending(report));
    // Unregistering the report cancels its request once and clears the pending mark.
    f.manager->update_report(f.patient, report, 0);
    EXPECT_EQ(f.conn->cancelled, 1);
    EXPECT_FALSE(f.manager->is_report_download_pending(report));
    // Joining lets the held answer arrive; the queued tasks then run, and no 1010 event may come
    // of it.
    f.conn->join();
    for (int i = 0; i < 20; ++i)
        f.app->run_queued_task();
    EXPECT_EQ(log.count(1010), 0);
}

TEST(report_manager, a_connection_that_goes_takes_its_downloads_reports_and_templates)
{
    report_fixture f;
    report_event_log log(*f.app, {1001, 1003, 1010});
    f.conn->answers[L"get report files"].held = true;
    f.conn->answers[L"get report template files"].held = true;
    const auto report = f.stored_report(L"R1");
    f.manager->update_report(f.patient, report, 1);
    int status = -1;
    report_folder_of(f, report, 1, status);
    std::wstring folder;
    f.manager->get_template_folder(folder, f.source, f.template_of(L"TPL", L"1.0"), 1, L"S", status);
    // Registering a template on the connection lets the test see the template list dropped later.
    f.manager->update_template(f.conn, f.template_of(L"TPL", L"1.0"), 1);

    // A node's session opening is no sign of its connection going.
    f.app->broadcast(2853, reinterpret_cast<std::intptr_t>(static_cast<node*>(f.source.get())), 0);
    EXPECT_EQ(f.conn->cancelled, 0);
    // The node's session closing is.
    f.app->broadcast(2855, reinterpret_cast<std::intptr_t>(static_cast<node*>(f.source.get())), 0);
    // Both held downloads, report and template, are cancelled: one each.
    EXPECT_EQ(f.conn->cancelled, 2);
    EXPECT_FALSE(f.manager->is_report_download_pending(report));
    EXPECT_FALSE(f.manager->is_template_download_pending(L"TPL", L"1.0"));
    // The connection's template list is gone, so get_templates returns null.
    EXPECT_EQ(f.manager->get_templates(f.conn), nullptr);
    report_manager::report_list list;
    f.manager->get_reports(f.patient, nullptr, list);
    // The reports of the patient whose source went are unregistered too.
    EXPECT_TRUE(list.empty());
    f.conn->join();
    for (int i = 0; i < 20; ++i)
        f.app->run_queued_task();
    // Only the template removal event 1003 is logged; the cancelled downloads raise neither 1001
    // nor 1010.
    EXPECT_EQ(log.ids(), std::vector<int>{1003});
}

TEST(report_manager, change_masks_and_collected_files)
{
    report_fixture f;
    const fs::path folder = f.folder.path() / "report";
    fs::create_directories(folder / "images");
    write_text(folder / "images" / "a.png", "a");
    write_text(f.folder.path() / "outside.png", "o");
    const std::wstring w = folder.wstring();
    // Both an empty path and a folder without data files give 7.
    EXPECT_EQ(f.manager->compare_report_data(L""), 7);
    EXPECT_EQ(f.manager->compare_report_data(w), 7);
    // Writes a data document holding the given text and image reference under the given name in
    // the report folder.
    const auto save = [&](const char* name, const std::wstring& text, const std::wstring& image) {
        ASSERT_TRUE(data_document(f.app, text, image)->save((folder / name).wstring()));
    };
    save("old_data.xml", L"a", L"images/a.png");
    save("data.xml", L"a", L"images/a.png");
    // Matching data.xml and old_data.xml give 0; a text change gives 1, and a changed image
    // reference gives 3.
    EXPECT_EQ(f.manager->compare_report_data(w), 0);
    save("data.xml", L"b", L"images/a.png");
    EXPECT_EQ(f.manager->compare_report_data(w), 1);
    save("data.xml", L"a", L"images/b.png");
    EXPECT_EQ(f.manager->compare_report_data(w), 3);

    // Only regular files inside the folder go with the data.
    for (const wchar_t* image : {L"../outside.png", L"/etc/passwd", L"images/missing.png", L"images"}) {
        save("data.xml", L"a", image);
        std::list<std::wstring> files;
        // Each bad reference is skipped: a parent escape, an absolute path, a missing file and a
        // directory. The call still returns 1 and lists only data.xml.
        EXPECT_EQ(f.manager->collect_report_files(w, files, 3), 1);
        EXPECT_EQ(files, std::list<std::wstring>{(folder / "data.xml").wstring()});
    }
    save("data.xml", L"a", L"images/a.png");
    std::list<std::wstring> files;
    EXPECT_EQ(f.manager->collect_report_files(w, files, 3), 1);
    // A valid image is listed after data.xml, as a full path inside the folder.
    EXPECT_EQ(files, (std::list<std::wstring>{(folder / "data.xml").wstring(), (folder / "images/a.png").wstring()}));
    fs::remove(folder / "data.xml");
    files.clear();
    // Without data.xml nothing is collected and the call returns 0.
    EXPECT_EQ(f.manager->collect_report_files(w, files, 1), 0);
}

TEST(report_manager, send_results_follow_the_answer_and_a_failure_keeps_the_dates)
{
    const struct
    {
        int status;
        int code;
        int result;
    } cases[] = {{response_success, 0, 0},
                 {response_failure, GEN_ERR_INVALID_SESSION, 3},
                 {response_failure, GEN_ERR_PERMISSION, 4},
                 {response_failure, GEN_ERR_TIMEOUT, 5},
                 {response_failure, GEN_ERR_NOSUPPORT, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        report_fixture f;
        f.conn->answers[L"import report"] = {c.status, c.code, {}, false};
        const auto report = report_with_data(f, L"N1");
        const core::date_time created = report->creation_date();
        EXPECT_EQ(f.manager->import_report(nullptr, f.patient, report), c.result);
        ASSERT_EQ(f.conn->sent(L"import report").size(), 1u);
        const auto& p = f.conn->sent(L"import report")[0]->parameters();
        int error = 0;
        // The item sent is a separate object: its status is 0 while the caller's report keeps -1.
        const auto item = std::dynamic_pointer_cast<db::report_base>(p.get_custom_value(L"item", error));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->status, 0);
        EXPECT_EQ(report->status, -1);
        EXPECT_EQ(p.get_string(L"lang", error), L"EN");
        EXPECT_EQ(p.get_string(L"pid", error), L"P1");
        file_transfer_base<wchar_t> sent_data;
        int missing = 1;
        // missing is preset to 1, so reading it back as 0 shows that data.xml was attached.
        p.get_file_transfer(L"data.xml", sent_data, error, &missing);
        EXPECT_EQ(missing, 0);
        report_manager::report_list list;
        f.manager->get_reports(f.patient, nullptr, list);
        ASSERT_EQ(list.size(), 1u);
        // On success the registered report is replaced by the source's record, and that record's
        // creation and modification dates are equal.
        if (c.result == 0) {
            // The source's record is registered now.
            EXPECT_EQ(list.front()->header().id, L"STORED-N1");
            EXPECT_TRUE(item->creation_date().is_valid());
            EXPECT_FALSE(item->creation_date().differs(item->modification_date()));
        } else {
            // On failure the caller's report stays registered and its dates are left untouched.
            EXPECT_EQ(list.front(), report);
            EXPECT_FALSE(report->creation_date().differs(created));
            EXPECT_FALSE(report->modification_date().is_valid());
        }
    }
}

TEST(report_manager, sends_that_cannot_go_and_a_modify_raises_the_revision)
{
    report_fixture f;
    // Not registered, and a patient without source connection.
    EXPECT_EQ(f.manager->modify_report(nullptr, f.patient, f.stored_report(L"X")), 1);
    EXPECT_EQ(f.manager->delete_report(nullptr, f.patient, f.stored_report(L"X")), 1);
    auto lost = opened_patient::create();
    const auto lost_report = f.stored_report(L"L1");
    f.manager->update_report(lost, lost_report, 1);
    // A registered report whose patient has no source connection gives 2.
    EXPECT_EQ(f.manager->modify_report(nullptr, lost, lost_report), 2);

    // A stored report edited and saved: the changed data goes with "flags".
    const auto report = f.stored_report(L"R1");
    report->status = 2; // verified now
    f.manager->update_report(f.patient, report, 1);
    int status = -1;
    // The log lives only inside the lambda, so it records the download alone and not the sends
    // after it.
    const fs::path folder = [&] {
        report_event_log log(*f.app, {1010});
        report_folder_of(f, report, 1, status);
        f.run_tasks_until([&] { return log.count(1010) == 1; });
        return fs::path(report_folder_of(f, report, 0, status));
    }();
    ASSERT_FALSE(folder.empty());
    f.manager->save_report_data(f.patient, report, data_document(f.app, L"changed", L"images/a.txt"));
    // The revision is set to 4 so that the raise to 5 can be seen.
    report->revision() = 4;
    EXPECT_EQ(f.manager->modify_report(nullptr, f.patient, report), 0);
    const auto& p = f.conn->sent(L"modify report")[0]->parameters();
    int error = 0;
    // "flags" is 1 because the saved data differs from the received version.
    EXPECT_EQ(p.get_uint(L"flags", error, nullptr), 1u);
    EXPECT_EQ(report->revision(), 5);
    // A verified report gets a verification date on modify.
    EXPECT_TRUE(report->verification_date().is_valid());
    // After a successful modify, old_data.xml is gone, so the sent data is the new base.
    EXPECT_FALSE(fs::exists(folder / "old_data.xml"));

    // Nothing changed since: a modify still goes with "flags" 0 and no
    // files; an import has nothing to send.
    f.manager->save_report_data(f.patient, report, data_document(f.app, L"changed", L"images/a.txt"));
    // With nothing changed, import returns 6 and sends no request.
    EXPECT_EQ(f.manager->import_report(nullptr, f.patient, report), 6);
    EXPECT_TRUE(f.conn->sent(L"import report").empty());
    EXPECT_EQ(f.manager->modify_report(nullptr, f.patient, report), 0);
    const auto& again = f.conn->sent(L"modify report")[1]->parameters();
    EXPECT_EQ(again.get_uint(L"flags", error, nullptr), 0u);
    int missing = 0;
    file_transfer_base<wchar_t> none;
    again.get_file_transfer(L"data.xml", none, error, &missing);
    // missing is preset to 0 and comes back 1: no data.xml was attached to the second modify.
    EXPECT_EQ(missing, 1);

    // A refused delete keeps the report; an accepted one drops it and its
    // folder.
    f.conn->answers[L"delete report"] = {response_failure, GEN_ERR_INVALID_SESSION, {}, false};
    // A refused delete returns 3 and keeps the report's folder.
    EXPECT_EQ(f.manager->delete_report(nullptr, f.patient, report), 3);
    EXPECT_TRUE(fs::exists(folder));
    f.conn->answers[L"delete report"] = {};
    // An accepted delete returns 0 and removes the folder.
    EXPECT_EQ(f.manager->delete_report(nullptr, f.patient, report), 0);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(report_manager, a_connection_going_on_another_thread_during_a_send_waits_for_the_gui_thread)
{
    report_fixture f;
    connection_goes_during_a_modal_send(f);
}

TEST(report_manager, the_window_placement_comes_from_the_settings)
{
    report_fixture f;
    // Nothing is loaded yet, and set_window_placement alone does not count as having a placement.
    EXPECT_EQ(f.manager->has_window_placement(), 0);
    f.manager->set_window_placement(1, 2, 3, 4);
    EXPECT_EQ(f.manager->has_window_placement(), 0);
    auto settings = xml::load_pdoc(f.app, L"");
    auto report = settings->new_dictionary();
    auto window = settings->new_dictionary();
    window->set_integer(L"Left", 10);
    window->set_integer(L"Top", 20);
    window->set_integer(L"Width", 640);
    report->set_dictionary(L"Window", window);
    settings->set_dictionary(L"Report", report);
    // Left, Top and Width are read from Report/Window in the settings; the missing Height reads
    // back as 0.
    f.manager->load_window_placement(settings);
    double l = -1, t = -1, w = -1, h = -1;
    f.manager->get_window_placement(l, t, w, h);
    EXPECT_EQ(f.manager->has_window_placement(), 1);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(t, 20);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 0);
    // Without a window every study may be released.
    EXPECT_EQ(f.manager->can_release_study(f.study), 1);
    EXPECT_EQ(f.manager->is_report_window_visible(), 0);
}

// The report window as the manager sees it: what it was asked.
class recording_report_wnd final : public report_wnd
{
public:
    using report_wnd::report_wnd;
    // Adds the passed value, so the test can see both how often and with what the window was
    // created.
    int create(const std::shared_ptr<page_window>&, int value, int) override
    {
        created += value;
        return 1;
    }
    // Records the show state and returns 7, a value the test can follow through
    // show_report_window.
    int show(int s, int) override
    {
        visible = s;
        return 7;
    }
    void destroy_window() override { ++destroyed; }
    int is_visible() const override { return visible; }
    std::shared_ptr<opened_study> get_study() const override { return study; }
    // Counts the questions asked and answers with whatever the test put in answer.
    int confirm_leave_report() override
    {
        ++asked;
        return answer;
    }

    // Shared by every instance and counted by the factory, so it shows how many windows the
    // manager asked for.
    static inline int made = 0;
    int created = 0, visible = 0, destroyed = 0, asked = 0, answer = 0;
    std::shared_ptr<opened_study> study;
};

// Counts each window made and hands back a recording window for the application.
std::shared_ptr<report_wnd> make_recording_report_wnd(const std::shared_ptr<application>& app)
{
    ++recording_report_wnd::made;
    return std::make_shared<recording_report_wnd>(app);
}

TEST(report_manager, the_one_report_window_is_made_on_first_use_and_asked_before_its_study_goes)
{
    report_fixture f;
    // The factory is installed before first use, and the counter is reset because it is static and
    // shared across tests.
    set_report_wnd_factory(&make_recording_report_wnd);
    recording_report_wnd::made = 0;
    EXPECT_EQ(f.manager->is_report_window_visible(), 0);
    EXPECT_EQ(f.manager->show_report_window(1, 1), 7);
    EXPECT_EQ(f.manager->show_report_window(1, 1), 7);
    // Two shows made only one window: it is made on first use and kept.
    EXPECT_EQ(recording_report_wnd::made, 1);
    std::shared_ptr<report_wnd> window;
    // The window came from the recording factory, so the cast to the recording type holds.
    auto* made = static_cast<recording_report_wnd*>(f.manager->get_report_window(window).get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->created, 1);
    EXPECT_EQ(f.manager->is_report_window_visible(), 1);

    // Another study goes freely; the window's own study only when it lets
    // it (through the application's closing as well).
    EXPECT_EQ(f.manager->can_release_study(f.study), 1);
    made->study = f.study;
    // With its own study, the window is asked; it answers 0, so the study may not be released.
    EXPECT_EQ(f.manager->can_release_study(f.study), 0);
    EXPECT_EQ(made->asked, 1);
    made->answer = 1;
    // After answer 1, the application's study closing goes through the same question and gets 1.
    EXPECT_EQ(f.app->get_report_manager()->can_close_study(f.study), 1);
    // The factory is reset so that later tests get the default window again.
    set_report_wnd_factory(nullptr);
}

} // namespace
} // namespace vemi::report_testing
