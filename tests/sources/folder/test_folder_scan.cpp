/*
 * Tests the folder scan against a generated folder whose keys the generator also dumps, then the
 * folder connection's worker requests over a source opened on that scan. The suite fixture writes
 * the folder and reads the dump once per program run; each test gets a fresh scan_application with
 * its own DICOM manager, and folder_worker_test adds a node manager and a scanned source on top.
 * hostile_tree_test builds its own throwaway trees instead and runs each risky scan under a
 * hang_guard. Scans are compared through record signatures, skip counts and an independent
 * wildcard matcher.
 */
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "core/managers/node_manager.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"
#include "sources/folder/folder_thread.h"

#include "response_collector.h"
#include "scan_folder_fixture.h"
#include "scanned_folder_source.h"

#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <mutex>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace {

// The smallest application the scan and worker need: no status texts, and a localisation table
// holding only the worker's parameter error, which unanswered_commands_and_bad_parameters compares
// word for word.
class scan_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    // last_id is atomic so ids stay distinct if several threads ask for one at once.
    int next_unique_id() override { return ++last_id; }
    localisation_table table{localisation_table::map_type{
        {"PLUG_FOLDER_THREAD_ERR_RQ_PARAM", L"Missing or wrong parameters in the request."}}};
    std::shared_ptr<dicom_manager> manager;
    std::shared_ptr<node_manager> nodes;
    std::atomic<int> last_id{0};
};

// One line of the dump: its tab-separated cells, each converted from UTF-8.
struct dumped_image
{
    // By their use below: 0 path, 1 Patient ID, 2 name, 3 study UID, 4 series UID, 5 SOP instance
    // UID, 6 instance number, 7 modality, 8 series description, 9 study description, 10 rows, 11
    // columns.
    std::vector<std::wstring> fields; // as the generator's header describes
};

// Writes the generated folder once per test program run.
class folder_scan_test : public ::testing::Test
{
protected:
    // The dump file is named after the process id so parallel runs of the program do not share it;
    // if the generator fails, the assertion ends this setup with images empty and
    // records_equal_the_dump fails on its count.
    static void SetUpTestSuite()
    {
        const std::string dump =
            (std::filesystem::temp_directory_path() / ("vemi_scan_" + std::to_string(::getpid()) + ".tsv")).string();
        ASSERT_TRUE(make_scan_folder("vemi_scan_", folder, dump));
        images.clear();
        std::ifstream in(dump);
        std::string line;
        while (std::getline(in, line)) {
            dumped_image image;
            std::stringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                image.fields.push_back(from_utf8(cell));
            // std::getline drops an empty last cell, so "a\tb\t" gives two cells, not three;
            // padding to twelve keeps f[11] in range for every image.
            while (image.fields.size() < 12)
                image.fields.emplace_back();
            images.push_back(image);
        }
        // Only the dump goes here; the folder stays until TearDownTestSuite.
        std::filesystem::remove(dump);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    // Every test starts from a new application and DICOM manager; the node manager stays null
    // until folder_worker_test opens a source.
    void SetUp() override
    {
        app = std::make_shared<scan_application>();
        app->manager = create_dicom_manager(app);
    }
    // Drops the managers the application holds before the application itself goes at the end of
    // the test.
    void TearDown() override
    {
        app->manager.reset();
        app->nodes.reset();
    }

    // All scans here use the source uid "F1"; with cancelled true the flag is already set when run
    // starts, so the walk sees it before its first entry.
    folder_scan_result scan(bool cancelled = false)
    {
        folder_scan scanner(app->manager, L"F1");
        std::atomic<bool> cancel{cancelled};
        return scanner.run(folder.wstring(), cancel);
    }

    static inline std::filesystem::path folder;
    static inline std::vector<dumped_image> images;
    std::shared_ptr<scan_application> app;
};

TEST_F(folder_scan_test, records_equal_the_dump)
{
    // The generator writes eight image files; the checks below rely on that count.
    ASSERT_EQ(images.size(), 8u);
    auto result = scan();
    EXPECT_EQ(result.found, static_cast<int>(images.size()));
    EXPECT_FALSE(result.cancelled);

    // Every image record by SOP instance UID, with its series, study and patient.
    struct found_image
    {
        std::shared_ptr<db::image_base> image;
        std::shared_ptr<db::series_base> series;
        std::shared_ptr<db::study_base> study;
        std::shared_ptr<db::patient_base> patient;
    };
    std::map<std::wstring, found_image> by_sop;
    std::vector<std::wstring> patient_ids;
    for (const auto& patient : result.patients) {
        patient_ids.push_back(patient->header().id);
        EXPECT_EQ(patient->header().pair1_text, L"F1");
        ASSERT_EQ(patient->children().size(), 1u) << "one study per patient";
        auto study = std::dynamic_pointer_cast<db::study_base>(patient->children()[0]);
        ASSERT_TRUE(study);
        int images_in_study = 0;
        for (const auto& s : study->children()) {
            auto series = std::dynamic_pointer_cast<db::series_base>(s);
            ASSERT_TRUE(series);
            EXPECT_EQ(series->image_count, static_cast<int>(series->children().size()));
            int last_instance = -1;
            for (const auto& i : series->children()) {
                auto image = std::dynamic_pointer_cast<db::image_base>(i);
                ASSERT_TRUE(image);
                // LE lets two images share an instance number while still requiring ascending
                // order.
                EXPECT_LE(last_instance, image->instance_number) << "images by instance number";
                last_instance = image->instance_number;
                // Keyed by the image record's header id, which is the SOP instance UID compared
                // with f[5] below.
                by_sop[image->header().id] = {image, series, study, patient};
                ++images_in_study;
            }
        }
        EXPECT_EQ(study->image_count, images_in_study);
        EXPECT_EQ(study->series_count, static_cast<int>(study->children().size()));
    }

    // The walk takes each folder's entries in name order: image sequence
    // numbers follow the paths' byte order.
    std::vector<std::string> paths;
    for (const auto& d : images)
        paths.push_back(to_utf8(d.fields[0]));
    // Sorting the UTF-8 paths gives their byte order; an image's sequence number is its one-based
    // position there, so the third path in that order must carry value 3.
    std::sort(paths.begin(), paths.end());

    for (const auto& d : images) {
        const auto& f = d.fields;
        SCOPED_TRACE(to_utf8(f[0]));
        auto it = by_sop.find(f[5]);
        ASSERT_NE(it, by_sop.end());
        const auto& r = it->second;
        EXPECT_EQ(r.image->file_path, f[0]);
        // An empty Patient ID in the dump means the scan made up an id beginning "NoPatientID - ".
        if (f[1].empty())
            EXPECT_EQ(r.patient->header().id.rfind(L"NoPatientID - ", 0), 0u) << to_utf8(r.patient->header().id);
        else
            EXPECT_EQ(r.patient->header().id, f[1]);
        EXPECT_EQ(r.patient->name_alphabetic, f[2]);
        EXPECT_EQ(r.study->header().id, f[3]);
        EXPECT_EQ(r.series->header().id, f[4]);
        EXPECT_EQ(r.image->instance_number, wstring_to_int(f[6]));
        EXPECT_EQ(r.series->modality, f[7]);
        EXPECT_EQ(r.series->description, f[8]);
        EXPECT_EQ(r.study->description, f[9]);
        EXPECT_EQ(r.image->rows, wstring_to_int(f[10]));
        EXPECT_EQ(r.image->columns, wstring_to_int(f[11]));
        const auto pos = std::find(paths.begin(), paths.end(), to_utf8(f[0])) - paths.begin();
        // pos counts from zero, hence the +1.
        EXPECT_EQ(r.image->header().value, pos + 1);
        EXPECT_EQ(r.series->reference_file.empty(), false);
    }

    // One patient record per study, in the order the studies were first met.
    ASSERT_EQ(result.patients.size(), 5u);
    // Records are made one per study, so a patient with two studies appears twice: eight images
    // under five patient records, two of them P2.
    EXPECT_EQ(std::count(patient_ids.begin(), patient_ids.end(), L"P2"), 2);
    // Patient sequence numbers run 1, 2, 3, ... in the order the list holds them.
    for (std::size_t i = 0; i < result.patients.size(); ++i)
        EXPECT_EQ(result.patients[i]->header().value, static_cast<std::int64_t>(i + 1));

    // The series whose first image's folder holds "<series uid>.spr".
    int with_properties = 0;
    for (const auto& [sop, r] : by_sop)
        if (r.series->has_properties) {
            ++with_properties;
            EXPECT_EQ(std::filesystem::path(r.series->properties_file).filename().wstring(),
                      r.series->header().id + L".spr");
            EXPECT_TRUE(std::filesystem::exists(r.series->properties_file));
        }
    EXPECT_EQ(with_properties, 3); // the three images of that series

    // Junk, the truncated copy, the DICOMDIR and the .spr file are skipped;
    // the FIFO is never opened for reading; the link loop is entered once.
    EXPECT_EQ(result.skip_count(folder_skip::not_regular), 1);
    EXPECT_EQ(result.skip_count(folder_skip::not_dicom) + result.skip_count(folder_skip::no_pixel_data), 4);
    EXPECT_EQ(result.skip_count(folder_skip::folder_seen), 1);
}

// Every record's kind, identifier and sequence number, depth first, and the
// images' paths and instance numbers.
// A patient made for a study without Patient ID is named after the scan's
// clock ("NoPatientID - 2024-3-5-9h7m2s"): two scans may fall in different
// seconds, so the time is left out of the comparison.
std::wstring without_scan_time(const std::wstring& id)
{
    // Anchored at the start, the match takes the prefix and the run of digits, h, m, s and dashes
    // after it, and the replacement keeps only the prefix followed by " - <time>".
    static const std::wregex scan_time(L"^(NoPatientID) - [0-9hms-]+");
    return std::regex_replace(id, scan_time, L"$1 - <time>");
}

// A record's kind, id and sequence number as "kind:id#seq", images adding "@path/instance", then
// every child's signature in parentheses, so a record without children ends in "()"; both the
// order of children and their nesting change the text.
std::wstring signature(const db::item_base<wchar_t>& item)
{
    std::wstring out = std::to_wstring(item.kind()) + L":" + without_scan_time(item.header().id) + L"#" +
                       std::to_wstring(item.header().value);
    if (auto image = dynamic_cast<const db::image_base*>(&item))
        out += L"@" + image->file_path + L"/" + std::to_wstring(image->instance_number);
    out += L"(";
    for (const auto& child : item.children())
        out += signature(*child);
    return out + L")";
}

TEST_F(folder_scan_test, one_and_n_scans_give_equal_records)
{
    auto first = scan();
    auto second = scan();
    // The sizes must agree before the patients can be compared by index.
    ASSERT_EQ(first.patients.size(), second.patients.size());
    for (std::size_t i = 0; i < first.patients.size(); ++i)
        EXPECT_EQ(signature(*first.patients[i]), signature(*second.patients[i])) << i;
}

// The readers' results are applied in walk order: one reader and many give
// the same records, sequence numbers and skip counts.
TEST_F(folder_scan_test, one_reader_and_many_give_equal_records_and_counts)
{
    std::vector<folder_scan_result> results;
    // Five reader counts; the first result, with one reader, is the reference the others must
    // equal.
    for (int readers : {1, 2, 3, 5, 8}) {
        folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(readers);
        std::atomic<bool> cancel{false};
        results.push_back(scanner.run(folder.wstring(), cancel));
    }
    const auto& one = results[0];
    ASSERT_EQ(one.found, static_cast<int>(images.size()));
    for (std::size_t r = 1; r < results.size(); ++r) {
        const auto& many = results[r];
        EXPECT_EQ(many.found, one.found);
        // Every skip reason is compared on its own, not only the total.
        for (int k = 0; k < static_cast<int>(folder_skip::count); ++k)
            EXPECT_EQ(many.skipped[k], one.skipped[k]) << "reason " << k;
        ASSERT_EQ(many.patients.size(), one.patients.size());
        for (std::size_t i = 0; i < one.patients.size(); ++i) {
            EXPECT_EQ(signature(*many.patients[i]), signature(*one.patients[i])) << i;
            EXPECT_EQ(many.patients[i]->header().value, one.patients[i]->header().value);
        }
    }
}

// The threads of this process now.
std::size_t process_threads()
{
    // Linux lists one entry under /proc/self/task for each thread of the process.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// However many readers are asked for, a scan starts four at most (the one
// applying thread bounds it there; more only slowed it): seen in the
// threads the process has while it applies the files, beside the walk.
TEST_F(folder_scan_test, readers_asked_beyond_four_are_not_started)
{
    struct counts
    {
        int asked, run;
    };
    // Asked and started reader counts: up to four as asked, anything above four capped at four.
    constexpr counts cases[] = {{1, 1}, {2, 2}, {4, 4}, {5, 4}, {8, 4}, {64, 4}};
    for (const counts& c : cases) {
        EXPECT_EQ(folder_scan::readers_run(c.asked), c.run) << "asked " << c.asked;
        folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(c.asked);
        const std::size_t before = process_threads();
        std::size_t most = before;
        // The added callback samples the process's threads while files are applied, keeping the
        // highest count seen.
        scanner.set_added([&](std::int32_t) { most = std::max(most, process_threads()); });
        std::atomic<bool> cancel{false};
        const folder_scan_result result = scanner.run(folder.wstring(), cancel);
        EXPECT_EQ(result.found, static_cast<int>(images.size())) << "asked " << c.asked;
        // Started readers plus one more thread at most; asked for 64, the scan may show no more
        // than before + 5.
        EXPECT_LE(most, before + 1 + std::size_t(c.run)) << "asked " << c.asked;
    }
    // Asking for zero means the scan's own choice, which is itself held at four or fewer.
    EXPECT_EQ(folder_scan::readers_run(0), folder_scan::chosen_readers());
    EXPECT_LE(folder_scan::chosen_readers(), 4);
}

TEST_F(folder_scan_test, cancelled_before_the_first_entry_finds_nothing)
{
    // The flag is set before the walk, so nothing is found and no patient made, yet the result is
    // still marked cancelled.
    auto result = scan(true);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.found, 0);
    EXPECT_TRUE(result.patients.empty());
}

TEST_F(folder_scan_test, progress_reports_the_final_count)
{
    folder_scan scanner(app->manager, L"F1");
    std::vector<std::int32_t> counts;
    // Each progress call receives a text and the running found count; the last count must equal
    // the final result.
    scanner.set_progress([&](const std::wstring&, std::int32_t found) { counts.push_back(found); });
    std::atomic<bool> cancel{false};
    auto result = scanner.run(folder.wstring(), cancel);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), result.found);
}

// ---- trees that once hung or flooded the scan ----

const std::filesystem::path small_ct = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

// Ends the test program when a scan hangs, instead of hanging CI: started
// before the scan, disarmed after it.  A hang guard, not a timing check.
class hang_guard
{
public:
    // m_thread is declared last, so the mutex, condition and flag the watcher uses are built
    // before it starts; moving it up would start watch on members not yet made.
    explicit hang_guard(const char* what) : m_what(what), m_thread([this] { watch(); }) {}
    // The flag is set under the lock before the notify; the wait's predicate sees it even when the
    // scan ends before the watcher first waits, so the join never waits the full two minutes.
    ~hang_guard()
    {
        {
            std::lock_guard guard(m_lock);
            m_done = true;
        }
        m_signal.notify_all();
        m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock guard(m_lock);
        // Two minutes without the destructor: the message is printed and std::_Exit ends the
        // process at once, with no destructors or exit handlers that a hung scan thread could
        // block.
        if (!m_signal.wait_for(guard, std::chrono::minutes(2), [this] { return m_done; })) {
            std::fprintf(stderr, "hang_guard: %s never ended\n", m_what);
            std::_Exit(3);
        }
    }
    const char* m_what;
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_done = false;
    std::thread m_thread;
};

// Standard error of the code under `call`, as lines.
template <typename Call>
std::size_t stderr_lines_of(Call&& call)
{
    ::testing::internal::CaptureStderr();
    call();
    // Lines are counted by newline characters, so a final line without one is not counted.
    const std::string text = ::testing::internal::GetCapturedStderr();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class hostile_tree_test : public folder_scan_test
{
protected:
    // Empty suite hooks hide the base ones: these tests do not generate the shared folder and
    // build their own trees in SetUp.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override
    {
        // Skipped before the tree is made, tree stays empty, which TearDown checks before removing
        // anything.
        if (!std::filesystem::exists(small_ct))
            GTEST_SKIP() << "python3-pydicom's test files are missing";
        folder_scan_test::SetUp();
        tree = std::filesystem::temp_directory_path() / ("vemi_hostile_" + std::to_string(::getpid()));
        // The tree is named after the process id; removing it first clears anything left under
        // that name.
        std::filesystem::remove_all(tree);
        std::filesystem::create_directories(tree);
    }
    void TearDown() override
    {
        folder_scan_test::TearDown();
        if (!tree.empty())
            std::filesystem::remove_all(tree);
    }
    folder_scan_result scan_tree(const std::filesystem::path& root, int readers)
    {
        folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(readers);
        std::atomic<bool> cancel{false};
        return scanner.run(root.wstring(), cancel);
    }
    // Creates an empty file and extends it to `size`; the added length reads as zero bytes.
    static void make_sparse(const std::filesystem::path& path, std::uintmax_t size)
    {
        { std::ofstream(path, std::ios::binary); }
        std::filesystem::resize_file(path, size);
    }
    std::filesystem::path tree;
};

// Zero-filled files (sparse: a copy that never got its data) beside real
// images: each is refused at its first bytes, quietly, and the images found.
TEST_F(hostile_tree_test, zero_filled_files_are_refused_at_once_and_quietly)
{
    const std::filesystem::path zeros = tree / "zeros";
    std::filesystem::create_directories(zeros);
    // 64 << 20 is 64 MiB; 3 << 30 below is 3 GiB.
    make_sparse(zeros / "zeros.dcm", std::uintmax_t{64} << 20);
    make_sparse(zeros / "big0.dcm", std::uintmax_t{3} << 30);
    make_sparse(zeros / "big1.dcm", std::uintmax_t{3} << 30);
    std::filesystem::copy_file(small_ct, zeros / "z_real.dcm");
    // The same tree is scanned with one reader and then with four, each under its own guard.
    for (int readers : {1, 4}) {
        hang_guard guard("the scan of zero-filled files");
        folder_scan_result result;
        const std::size_t lines = stderr_lines_of([&] { result = scan_tree(zeros, readers); });
        // Only the real copy is an image; the three zero-filled files count as not DICOM, and
        // fewer than 100 lines of standard error show they were refused without a message per
        // element.
        EXPECT_EQ(result.found, 1) << readers;
        EXPECT_EQ(result.skip_count(folder_skip::not_dicom), 3) << readers;
        EXPECT_LT(lines, 100u) << readers;
    }
}

// Busy headers (a preamble, "DICM", then zeros: interrupted downloads) whose
// scan is cancelled while its readers parse them: the readers stop at their
// next element and are joined, so none outlives the scan (a program that
// quits at once then takes the toolkit down under no reader).
TEST_F(hostile_tree_test, a_cancelled_scan_of_busy_headers_leaves_no_reader_running)
{
    const std::filesystem::path busy = tree / "busy";
    std::filesystem::create_directories(busy);
    for (int i = 0; i < 4; ++i) {
        const auto path = busy / ("busy" + std::to_string(i) + ".dcm");
        {
            std::ofstream out(path, std::ios::binary);
            // 128 zero bytes and the "DICM" marker, then resized to 3 GiB, so everything after the
            // marker reads as zeros.
            out << std::string(128, '\0') << "DICM";
        }
        std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
    }
    hang_guard guard("a cancelled scan of busy headers");
    folder_scan scanner(app->manager, L"F1");
    scanner.set_readers(4);
    std::atomic<bool> cancel{false};
    int progress_calls = 0;
    // The first progress report comes with the walk; by the next one (at
    // least 100 ms on) the readers are in their files.
    scanner.set_progress([&](const std::wstring&, std::int32_t) {
        // Cancelled on the second progress call, not the first, so the readers are already parsing
        // when the flag turns.
        if (++progress_calls == 2)
            cancel = true;
    });
    const auto result = scanner.run(busy.wstring(), cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.found, 0);
    // Under any load the readers end within the bound (they stop at their
    // next element); a reader left parsing its file would hold it.
    EXPECT_TRUE(wait_for_scan_threads(60000));
}

// Flips files between a real image and a FIFO while scans run, as a copy
// tool or a hostile user might: no reader may block on a FIFO, every scan
// ends, and a cancelled one ends too.
TEST_F(hostile_tree_test, files_turning_into_fifos_never_hang_the_scan_or_its_cancel)
{
    // race holds the names the scan walks; stage holds the real image and the FIFOs and links made
    // before each is moved over a name in race.
    const std::filesystem::path race = tree / "race", stage = tree / "stage";
    std::filesystem::create_directories(race);
    std::filesystem::create_directories(stage);
    const std::filesystem::path real = stage / "real.dcm";
    std::filesystem::copy_file(small_ct, real);
    constexpr int files = 32;
    auto name = [](const std::filesystem::path& folder, const char* prefix, int i) {
        return (folder / (prefix + std::to_string(i) + ".dcm")).string();
    };
    // 32 hard links to one real image; link needs both names on one file system, which holds here
    // since both folders are under tree.
    for (int i = 0; i < files; ++i)
        ASSERT_EQ(::link(real.c_str(), name(race, "r", i).c_str()), 0);

    std::atomic<bool> stop_flipping{false};
    // For each name the flipper makes a FIFO in stage and renames it over the target, then a fresh
    // hard link and renames that over; rename replaces the name in one step, so each entry is at
    // any moment either a FIFO or the image and never missing.
    std::thread flipper([&] {
        while (!stop_flipping)
            for (int i = 0; i < files && !stop_flipping; ++i) {
                const std::string fifo = name(stage, "f", i), hard = name(stage, "h", i), target = name(race, "r", i);
                ::unlink(fifo.c_str());
                // When mkfifo or link fails the rename is left out and the target keeps what it
                // had.
                if (::mkfifo(fifo.c_str(), 0600) == 0)
                    ::rename(fifo.c_str(), target.c_str());
                ::unlink(hard.c_str());
                if (::link(real.c_str(), hard.c_str()) == 0)
                    ::rename(hard.c_str(), target.c_str());
            }
    });

    hang_guard guard("a scan beside files turning into FIFOs");
    for (int round = 0; round < 8; ++round) {
        // Reader counts cycle 1, 2, 3, 4 over the eight rounds.
        const auto result = scan_tree(race, 1 + round % 4);
        EXPECT_FALSE(result.cancelled);
        // Each entry is either an image or a FIFO left out, never lost.
        EXPECT_EQ(result.found + result.skip_count(folder_skip::not_regular) +
                      result.skip_count(folder_skip::unreadable),
                  files)
            << round;
    }
    // Cancel from another thread while the scan runs: the result comes back
    // marked cancelled with what was found so far.
    for (int round = 0; round < 4; ++round) {
        folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(4);
        std::atomic<bool> cancel{false};
        // Cancel is set once two files have been added; a scan that never reached two may end
        // uncancelled, which the check below allows.
        scanner.set_added([&](std::int32_t found) {
            if (found >= 2)
                cancel = true;
        });
        const auto result = scanner.run(race.wstring(), cancel);
        EXPECT_LE(result.found, files);
        EXPECT_TRUE(result.cancelled || result.found < 2) << round;
    }
    // The flipper stops only after every scan, and is joined before TearDown removes the tree.
    stop_flipping = true;
    flipper.join();
}

using collector = response_collector;

// Each worker test opens a scanned source over the generated folder and copies its parts into
// members, so requests go to a connection whose node already holds the scan's patients.
class folder_worker_test : public folder_scan_test
{
protected:
    void SetUp() override
    {
        folder_scan_test::SetUp();
        scanned_folder_source opened;
        // The node manager made here is stored in the application, which TearDown later resets.
        ASSERT_TRUE(opened.open(app, app->nodes, app->manager, folder));
        type = opened.type;
        node_type = opened.node_type;
        conn = opened.conn;
        folder_node = opened.folder_node;
        source = opened.source;
        result = opened.scan;
    }
    void TearDown() override
    {
        // Stops the connection's workers before the connection and then the application's managers
        // are let go.
        conn->stop_all_requests();
        conn.reset();
        folder_scan_test::TearDown();
    }

    // The collector is the request's owner and callback reaches it only through a weak pointer, so
    // once the returned collector is gone the callback answers 0; the request id lands in
    // last_request, which cancel_after_two_of_five_records uses, and the call returns only after
    // the final response or the collector's timeout.
    std::shared_ptr<collector> send(const std::wstring& command,
                                    const std::function<void(property_map_base<wchar_t>&)>& fill,
                                    std::function<void(collector&)> after_each = nullptr)
    {
        auto c = std::make_shared<collector>();
        c->after_each = std::move(after_each);
        connection_request_base request(-1);
        request.command = command;
        request.callback = &collector::callback;
        request.owner = c;
        // Without fill the request carries no parameters, as the missing-source case needs.
        if (fill)
            fill(request.parameters());
        operation_result status;
        conn->send_request(&last_request, request, status);
        EXPECT_EQ(status.status, 0);
        EXPECT_TRUE(c->wait());
        return c;
    }

    // One entry per part response, in arrival order, "?" when a part holds no study record;
    // compared whole, so order matters too.
    std::vector<std::wstring> study_uids(const collector& c)
    {
        std::vector<std::wstring> out;
        for (const auto& r : c.responses)
            if (r->status == response_part) {
                int error = 0;
                auto v = std::dynamic_pointer_cast<db::study_base>(r->parameters().get_custom_value(L"study", error));
                out.push_back(v ? v->header().id : L"?");
            }
        return out;
    }

    std::shared_ptr<folder_connection_type> type;
    std::shared_ptr<vemi::node_type> node_type;
    std::shared_ptr<folder_connection> conn;
    std::shared_ptr<node> folder_node;
    std::wstring source;
    folder_scan_result result;
    int last_request = 0;
};

// An independent matcher for the expectations: the wildcard as a regular
// expression over upper-cased texts.
bool regex_match_wildcard(const std::wstring& pattern, const std::wstring& text)
{
    // An empty pattern matches every text, including the empty one.
    if (pattern.empty())
        return true;
    std::wstring expression;
    for (wchar_t c : pattern) {
        if (c == L'*')
            expression += L".*";
        else if (c == L'?')
            expression += L".";
        else {
            // Every character other than a letter or digit is escaped, so "*.dcm" becomes
            // ".*\.DCM" and its dot matches only a dot.
            if (!std::iswalnum(static_cast<wint_t>(c)))
                expression += L'\\';
            // Pattern and text are both upper-cased, so "ab*" matches "ABC123".
            expression += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        }
    }
    std::wstring upper_text = text;
    for (auto& c : upper_text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    // regex_match must cover the whole text, as a wildcard match does.
    return std::regex_match(upper_text, std::wregex(expression));
}

TEST(folder_thread_matcher, wildcards_agree_with_a_regular_expression)
{
    // Nine patterns against twelve texts: 108 pairs, each compared with the regular expression's
    // answer.
    const wchar_t* patterns[] = {L"ab*", L"C?", L"*", L"", L"*a*b", L"a**b?", L"?*?", L"*.dcm", L"x*y*z"};
    const wchar_t* texts[] = {L"ABC123", L"CT", L"C", L"CTA", L"", L"aXXb", L"ab", L"acb", L"file.dcm", L"xyz",
                              L"xAyBz", L"abz"};
    for (auto pattern : patterns)
        for (auto text : texts)
            EXPECT_EQ(folder_thread::match_text(pattern, text), regex_match_wildcard(pattern, text))
                << to_utf8(pattern) << " / " << to_utf8(text);
    // Many stars against a long text that never matches: answered (no
    // exponential backtracking).
    EXPECT_FALSE(folder_thread::match_text(std::wstring(30, L'*') + L"b", std::wstring(5000, L'a')));
    // As checked here: a value list matches when one of its '|' alternatives is among the
    // comma-separated values; empty alternatives and an empty value match nothing.
    EXPECT_TRUE(folder_thread::match_list(L"CT|MR", L"MR, OT"));
    EXPECT_FALSE(folder_thread::match_list(L"CT|MR", L"US"));
    EXPECT_FALSE(folder_thread::match_list(L"|||", L"CT"));
    EXPECT_FALSE(folder_thread::match_list(L"CT", L""));
}

// Workers look their node up by source while the GUI thread moves it between
// two categories and opens sessions on other folder nodes (run it under
// ThreadSanitizer too): every request still ends with one final answer.
TEST_F(folder_worker_test, workers_find_their_node_while_the_tree_moves_and_sessions_open)
{
    // The node manager's category type makes the two folders the folder node is moved between.
    auto category_type = app->nodes->find_node_type(L"CATEGORY");
    ASSERT_TRUE(category_type);
    auto root = app->nodes->get_root();
    auto first = category_type->create_node(L"A", L"A", L"", nullptr);
    auto second = category_type->create_node(L"B", L"B", L"", nullptr);
    ASSERT_TRUE(first->set_parent(root, 1));
    ASSERT_TRUE(second->set_parent(root, 1));

    std::vector<std::shared_ptr<collector>> pending;
    std::vector<std::shared_ptr<connection>> others;
    // Each of 24 rounds sends a get study without waiting, then moves the folder node and opens
    // another folder connection on the p1 subfolder with a session of the same patients, so
    // workers look up their node while the tree changes.
    for (int round = 0; round < 24; ++round) {
        auto c = std::make_shared<collector>();
        connection_request_base request(-1);
        request.command = L"get study";
        request.callback = &collector::callback;
        request.owner = c;
        request.parameters().set_string(L"source", source);
        operation_result status;
        conn->send_request(nullptr, request, status);
        ASSERT_EQ(status.status, 0);
        pending.push_back(c);

        // Odd rounds put the folder node under A and the other connection under B; even rounds
        // swap them.
        folder_node->set_parent(round % 2 ? first : second, 1);
        auto other = type->create_connection(folder.wstring() + L"/p1");
        std::static_pointer_cast<folder_connection>(other)->set_parent_node(round % 2 ? second : first);
        other->set_in_tree(1);
        if (auto n = other->get_node())
            n->set_session(std::make_shared<folder_session_info>(n->get_source_uid(), result.patients), 0);
        others.push_back(other);
    }
    // Only once every request is waited for: each must end with exactly one final response, and
    // that one a success.
    for (auto& c : pending) {
        ASSERT_TRUE(c->wait());
        std::lock_guard guard(c->lock);
        int finals = 0;
        for (const auto& r : c->responses)
            finals += is_final_status(r->status) ? 1 : 0;
        EXPECT_EQ(finals, 1);
        EXPECT_EQ(c->responses.back()->status, response_success) << "the node is found wherever it is";
    }
    // The other connections' sessions are closed and the connections taken out of the tree before
    // the test ends.
    for (auto& o : others) {
        if (auto n = o->get_node())
            n->set_session(nullptr, 0);
        o->set_in_tree(0);
    }
}

TEST_F(folder_worker_test, get_study_answers_every_study_with_its_counters)
{
    auto c = send(L"get study", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_char(L"study root", 1);
        p.set_char(L"include series", 1);
    });
    const int n = static_cast<int>(result.patients.size());
    // One part per study plus the final response: five studies give six responses.
    ASSERT_EQ(static_cast<int>(c->responses.size()), n + 1);
    for (int d = 1; d <= n; ++d) {
        const auto& r = c->responses[d - 1];
        // Status 5 marks a part; the third of five parts, for instance, reports done 3 and
        // remaining 2.
        EXPECT_EQ(r->status, 5);
        EXPECT_EQ(r->done_count, d);
        EXPECT_EQ(r->remaining_count, n - d);
        EXPECT_EQ(r->index, 0);
        EXPECT_EQ(r->step_count, 1);
        int error = 0;
        auto patient = std::dynamic_pointer_cast<db::patient_base>(r->parameters().get_custom_value(L"patient", error));
        ASSERT_TRUE(patient);
        EXPECT_EQ(patient->header().id, result.patients[d - 1]->header().id);
        // The patient arrives without its study; the study's series come as separate values,
        // "series count" and then "series 0" onward.
        EXPECT_TRUE(patient->children().empty()) << "records travel without children";
        auto study = result.patients[d - 1]->children()[0];
        EXPECT_EQ(r->parameters().get_int(L"series count", error, nullptr),
                  static_cast<int>(study->children().size()));
        auto first_series =
            std::dynamic_pointer_cast<db::series_base>(r->parameters().get_custom_value(L"series 0", error));
        ASSERT_TRUE(first_series);
        EXPECT_EQ(first_series->header().id, study->children()[0]->header().id);
        EXPECT_EQ(error, 0);
    }
    const auto& last = c->responses.back();
    // The final response has status 0, done count 1 and the source echoed back.
    EXPECT_EQ(last->status, 0);
    EXPECT_EQ(last->done_count, 1);
    int error = 0;
    EXPECT_EQ(last->parameters().get_string(L"source", error), source);
}

TEST_F(folder_worker_test, get_study_filters_agree_with_an_independent_matcher)
{
    struct filter_case
    {
        const wchar_t* key;
        const wchar_t* value;
    };
    // Each filter key is tried with several wildcards, a non-ASCII one among them; "Q*" is
    // expected to match no patient, so its expectation is empty.
    const filter_case cases[] = {{L"pid", L"P*"}, {L"pid", L"p?"}, {L"pid", L"*"}, {L"pid", L"nopatient*"},
                                 {L"name", L"doe*"}, {L"name", L"*ü*"}, {L"desc", L"K?PF"}, {L"pid", L"Q*"}};
    for (const auto& fc : cases) {
        SCOPED_TRACE(to_utf8(std::wstring(fc.key) + L"=" + fc.value));
        auto c = send(L"get study", [&](auto& p) {
            p.set_string(L"source", source);
            p.set_string(fc.key, fc.value);
        });
        std::vector<std::wstring> expected;
        for (const auto& patient : result.patients) {
            auto study = std::dynamic_pointer_cast<db::study_base>(patient->children()[0]);
            bool pass;
            // A name filter passes when any of the three name forms matches; desc is matched
            // against the study description; expected keeps the scan's patient order.
            if (std::wstring(fc.key) == L"pid")
                pass = regex_match_wildcard(fc.value, patient->header().id);
            else if (std::wstring(fc.key) == L"name")
                pass = regex_match_wildcard(fc.value, patient->name_alphabetic) ||
                       regex_match_wildcard(fc.value, patient->name_ideographic) ||
                       regex_match_wildcard(fc.value, patient->name_phonetic);
            else
                pass = regex_match_wildcard(fc.value, study->description);
            if (pass)
                expected.push_back(study->header().id);
        }
        EXPECT_EQ(study_uids(*c), expected);
    }
}

TEST_F(folder_worker_test, cancel_after_two_of_five_records)
{
    ASSERT_EQ(result.patients.size(), 5u);
    int request = 0;
    std::mutex id_lock;
    auto c = send(
        L"get study", [&](auto& p) { p.set_string(L"source", source); },
        [&](collector& self) {
            std::lock_guard guard(self.lock);
            if (self.responses.size() == 2)
                conn->cancel_request(last_request, 0);
        });
    (void)request;
    // Two parts and a cancelled final (status 4), whose done 3 and remaining 2 add up to the five
    // records.
    ASSERT_EQ(c->responses.size(), 3u);
    const auto& r = c->responses.back();
    EXPECT_EQ(r->status, 4);
    EXPECT_EQ(r->done_count, 3);
    EXPECT_EQ(r->failed_count, 0);
    EXPECT_EQ(r->remaining_count, 2);
}

TEST_F(folder_worker_test, unanswered_commands_and_bad_parameters)
{
    // import gets no answer from this worker: one failed response, status 1, error 104, failed
    // count 1.
    auto import = send(L"import", [&](auto& p) { p.set_string(L"source", source); });
    ASSERT_EQ(import->responses.size(), 1u);
    EXPECT_EQ(import->responses[0]->status, 1);
    EXPECT_EQ(import->responses[0]->error_code, 104);
    EXPECT_EQ(import->responses[0]->failed_count, 1);

    auto no_source = send(L"get study", nullptr);
    ASSERT_EQ(no_source->responses.size(), 1u);
    EXPECT_EQ(no_source->responses[0]->error_code, 1);
    // The message is the text scan_application's table holds for the parameter error.
    EXPECT_EQ(no_source->responses[0]->message, L"Missing or wrong parameters in the request.");

    auto wrong_type = send(L"get study", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_int(L"study root", 1); // a char is expected
    });
    ASSERT_EQ(wrong_type->responses.size(), 1u);
    EXPECT_EQ(wrong_type->responses[0]->error_code, 1);

    // A study sequence number that no study has gives the parameter error.
    auto no_study = send(L"get series", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_string(L"study uid", L"1.2");
        p.set_int64(L"study seq", 999);
    });
    ASSERT_EQ(no_study->responses.size(), 1u);
    EXPECT_EQ(no_study->responses[0]->error_code, 1);
}

TEST_F(folder_worker_test, series_and_images_by_sequence_number)
{
    // The study with two series (P1's).
    std::shared_ptr<db::study_base> study;
    // P1's study is the one with two series.
    for (const auto& patient : result.patients)
        if (patient->header().id == L"P1")
            study = std::dynamic_pointer_cast<db::study_base>(patient->children()[0]);
    ASSERT_TRUE(study);
    auto series = send(L"get series", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
    });
    // One part per series of the study plus the final response.
    ASSERT_EQ(series->responses.size(), study->children().size() + 1);
    auto mr = send(L"get series", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
        p.set_string(L"modality", L"mr");
    });
    // The lower-case modality leaves one series part plus the final response.
    EXPECT_EQ(mr->responses.size(), 2u);

    auto first = study->children()[0];
    auto images = send(L"get image", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
        p.set_string(L"series uid", first->header().id);
        p.set_int64(L"series seq", first->header().value);
    });
    ASSERT_EQ(images->responses.size(), first->children().size() + 1);
    std::vector<int> instances;
    // Every response but the last carries an image; their instance numbers must come in ascending
    // order.
    for (std::size_t i = 0; i + 1 < images->responses.size(); ++i) {
        int error = 0;
        auto image = std::dynamic_pointer_cast<db::image_base>(
            images->responses[i]->parameters().get_custom_value(L"image", error));
        ASSERT_TRUE(image);
        instances.push_back(image->instance_number);
    }
    EXPECT_TRUE(std::is_sorted(instances.begin(), instances.end()));
    auto fifth = send(L"get image", [&](auto& p) {
        p.set_string(L"source", source);
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
        p.set_string(L"series uid", first->header().id);
        p.set_int64(L"series seq", first->header().value);
        p.set_string(L"instance", L"5");
    });
    // The instance filter, given as text, leaves one image plus the final response.
    EXPECT_EQ(fifth->responses.size(), 2u);
}

TEST_F(folder_worker_test, folder_node_answers)
{
    // A source uid is 'F' followed by twenty upper-case letters or digits, and two made in a row
    // differ.
    EXPECT_EQ(source.size(), 21u);
    EXPECT_EQ(source[0], L'F');
    for (wchar_t c : source.substr(1))
        EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'));
    EXPECT_NE(folder_node::make_source_uid(), folder_node::make_source_uid());
    EXPECT_EQ(folder_node->get_order(), 300);
    // Of codes 0 to 9 the folder node supports exactly 2, 3, 4, 7 and 9.
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(folder_node->supports_operation(code) != 0,
                  code == 2 || code == 3 || code == 4 || code == 7 || code == 9)
            << code;
    EXPECT_EQ(folder_node->query_h(), 1);
    // Closing the session with a null argument still reports status 0.
    EXPECT_EQ(conn->close_session(nullptr, 0).status, 0);
}

TEST_F(folder_worker_test, no_requests_after_stop)
{
    EXPECT_TRUE(conn->stop_all_requests());
    connection_request_base request(-1);
    request.command = L"get study";
    operation_result status;
    int id = 0;
    // After the stop, send still hands out an id above zero but reports state 1 and status 103;
    // the request has no callback, so nothing is waited for.
    conn->send_request(&id, request, status);
    EXPECT_GT(id, 0);
    EXPECT_EQ(status.state, 1);
    EXPECT_EQ(status.status, 103);
}

} // namespace
} // namespace vemi::test
