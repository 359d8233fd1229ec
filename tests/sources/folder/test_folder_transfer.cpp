// "transfer" and "get icon" of a folder source, end to end: a generated
// folder is scanned, the node gets the session, and the requests go to the
// folder connection like any sender's.

#include "core/application.h"
#include "core/managers/node_manager.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"
#include "core/values/binary_property_value.h"
#include "core/values/file_transfer_base.h"
#include "db/items/records.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include "response_collector.h"
#include "scanned_folder_source.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// A complete application for the connection tests: next_unique_id increments last_id (the cancel
// test reads it as the latest request id) and temporary files are created in `temporary`.
class transfer_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    int next_unique_id() override { return ++last_id; }
    std::wstring get_temporary_folder() const override { return temporary; }
    std::shared_ptr<file> open_temporary_file() override
    {
        // Names come from the shared counter, guarded by counter_lock.
        return create_temporary_file(temporary, L"VEMI", L"tmp", &counter, &counter_lock);
    }
    // The messages the failure tests compare against.
    localisation_table table{localisation_table::map_type{
        {"PLUG_FOLDER_THREAD_ERR_RQ_PARAM", L"Missing or wrong parameters in the request."},
        {"PLUG_FOLDER_THREAD_ERR_PATH_INVALID", L"The image path is not valid."}}};
    std::shared_ptr<dicom_manager> manager;
    std::shared_ptr<node_manager> nodes;
    std::atomic<int> last_id{0};
    std::wstring temporary;
    std::uint32_t counter = 0;
    std::recursive_mutex counter_lock;
};

using received = response_collector;

// Reads the "file" transfer parameter; the error and missing flags are discarded, so a response
// without a file gives a default-built value.
file_transfer_base<wchar_t> file_of(const connection_response_base& r)
{
    file_transfer_base<wchar_t> out;
    int error = 0, missing = 0;
    r.parameters().get_file_transfer(L"file", out, error, &missing);
    return out;
}

std::string bytes_of(const fs::path& path)
{
    // The whole file as raw bytes, for an exact comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class folder_transfer_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A per-process root, removed first so an earlier run's files do not remain.
        root = fs::temp_directory_path() / ("vemi_transfer_" + std::to_string(::getpid()));
        fs::remove_all(root);
        folder = root / "images";
        fs::create_directories(root / "temporary");
        // Generates the image folder with a script; the test stops unless its exit status is 0.
        const std::string command = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                    "/tests/sources/folder/make_transfer_folder.py '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        app = std::make_shared<transfer_application>();
        app->temporary = (root / "temporary").wstring();
        app->manager = create_dicom_manager(app);
        open_source();
    }
    // Scans the folder as a new folder source and sends to it from now on.
    void open_source()
    {
        // Stops requests on the previous connection before it is replaced.
        if (conn)
            conn->stop_all_requests();
        scanned_folder_source opened;
        ASSERT_TRUE(opened.open(app, app->nodes, app->manager, folder));
        type = opened.type;
        node_type = opened.node_type;
        conn = opened.conn;
        source = opened.source;
        scan = opened.scan;
    }
    void TearDown() override
    {
        // Requests are stopped and the connection dropped before the manager and node manager are
        // reset, then the whole root is removed.
        if (conn)
            conn->stop_all_requests();
        conn.reset();
        app->manager.reset();
        app->nodes.reset();
        fs::remove_all(root);
    }

    // The study and series sequence numbers of the series with that
    // description, and its images in child order.
    struct series_place
    {
        // -1 marks a series not found; send checks the series number is not negative.
        std::int64_t study = -1, series = -1;
        std::vector<std::shared_ptr<db::image_base>> images;
    };
    // Searches the scan result for series with that description; each match overwrites the numbers
    // and appends its images.
    series_place find_series(const std::wstring& description)
    {
        series_place out;
        for (const auto& patient : scan.patients)
            for (const auto& study : patient->children())
                for (const auto& child : study->children()) {
                    auto series = std::dynamic_pointer_cast<db::series_base>(child);
                    if (series && series->description == description) {
                        out.study = study->header().value;
                        out.series = series->header().value;
                        for (const auto& i : series->children())
                            out.images.push_back(std::dynamic_pointer_cast<db::image_base>(i));
                    }
                }
        return out;
    }

    std::shared_ptr<received> send(const std::wstring& command, const std::wstring& description,
                                   const std::function<void(property_map_base<wchar_t>&)>& fill,
                                   std::function<void(received&)> after_each = nullptr)
    {
        // Resolves the series' sequence numbers, which the folder connection uses to find the
        // images.
        const series_place place = find_series(description);
        EXPECT_GE(place.series, 0) << "no series " << to_utf8(description);
        auto r = std::make_shared<received>();
        r->after_each = std::move(after_each);
        // The response_collector is the request's owner and receives every response through
        // received::callback.
        connection_request_base request(-1);
        request.command = command;
        request.callback = &received::callback;
        request.owner = r;
        auto& p = request.parameters();
        p.set_string(L"source", source);
        p.set_string(L"pid", L"T1");
        p.set_string(L"study uid", L"x");
        p.set_string(L"series uid", L"x");
        p.set_int64(L"study seq", place.study);
        p.set_int64(L"series seq", place.series);
        // Runs after the defaults, so a test can replace one, such as an empty "source".
        if (fill)
            fill(p);
        operation_result status;
        // send_request stores the new request's id in last_request; status 0 means accepted, and
        // the call waits until the collector reports the last response.
        conn->send_request(&last_request, request, status);
        EXPECT_EQ(status.status, 0);
        EXPECT_TRUE(r->wait());
        return r;
    }
    std::shared_ptr<received> transfer(const std::wstring& description, const std::wstring& format,
                                       const std::function<void(property_map_base<wchar_t>&)>& more = nullptr,
                                       std::function<void(received&)> after_each = nullptr)
    {
        // Adds "format", then any more parameters.
        return send(
            L"transfer", description,
            [&](property_map_base<wchar_t>& p) {
                p.set_string(L"format", format);
                if (more)
                    more(p);
            },
            std::move(after_each));
    }

    fs::path root, folder;
    std::shared_ptr<transfer_application> app;
    std::shared_ptr<folder_connection_type> type;
    std::shared_ptr<vemi::node_type> node_type;
    std::shared_ptr<folder_connection> conn;
    std::wstring source;
    folder_scan_result scan;
    int last_request = 0;
};

TEST_F(folder_transfer_test, dcm_sends_every_file_unchanged_in_child_order)
{
    const auto place = find_series(L"plain");
    ASSERT_EQ(place.images.size(), 3u);
    auto r = transfer(L"plain", L"dcm");
    const auto parts = r->parts();
    ASSERT_EQ(parts.size(), 3u);
    // Each part carries the scanned file's own path and its index; for k = 0 the done count is 1
    // and the remaining count 2, down to 3 and 0.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        int error = 0;
        EXPECT_EQ(parts[k]->parameters().get_int(L"image index", error, nullptr), static_cast<int>(k));
        const auto f = file_of(*parts[k]);
        EXPECT_EQ(f.path, place.images[k]->file_path);
        EXPECT_EQ(f.kind, L"dcm");
        EXPECT_EQ(parts[k]->done_count, static_cast<int>(k) + 1);
        EXPECT_EQ(parts[k]->remaining_count, 2 - static_cast<int>(k));
    }
    EXPECT_EQ(r->last().status, response_success);
    EXPECT_EQ(r->last().done_count, 3);
    EXPECT_EQ(r->last().failed_count, 0);
}

TEST_F(folder_transfer_test, accepted_syntax_list_rewrites_only_the_other_syntaxes)
{
    const auto place = find_series(L"syntax");
    ASSERT_EQ(place.images.size(), 2u);
    // "dcm" followed by an accepted transfer syntax: files already in it are sent as they are, the
    // others are rewritten.
    auto r = transfer(L"syntax", L"dcm|1.2.840.10008.1.2.1");
    const auto parts = r->parts();
    ASSERT_EQ(parts.size(), 2u);
    int rewritten = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto f = file_of(*parts[k]);
        EXPECT_EQ(f.kind, L"dcm");
        // Dumps the transfer syntax field of the sent file; every file must show
        // LittleEndianExplicit.
        const std::string dump = run_command("dcmdump +P 0002,0010 '" + to_utf8(f.path) + "' 2>&1");
        EXPECT_NE(dump.find("LittleEndianExplicit"), std::string::npos) << dump;
        // A path other than the scanned one means a rewritten copy in the temporary folder.
        if (f.path != place.images[k]->file_path) {
            ++rewritten;
            EXPECT_EQ(fs::path(f.path).parent_path(), fs::path(app->temporary));
            EXPECT_EQ(f.first_flag, 1); // the receiver takes the new file over
            fs::remove(f.path);
        }
    }
    // Exactly one of the two files needs rewriting.
    EXPECT_EQ(rewritten, 1);
    EXPECT_EQ(r->last().status, response_success);
}

TEST_F(folder_transfer_test, frame_by_frame_png_gives_one_picture_per_frame)
{
    // With "fbf" set, each of the five frames becomes its own picture and response.
    auto r = transfer(L"frames", L"png", [](property_map_base<wchar_t>& p) { p.set_char(L"fbf", 1); });
    const auto parts = r->parts();
    ASSERT_EQ(parts.size(), 5u);
    bool third = false;
    for (const auto& part : parts) {
        int error = 0;
        EXPECT_EQ(part->parameters().get_int(L"frame count", error, nullptr), 5);
        const int frame = part->parameters().get_int(L"frame index", error, nullptr);
        const auto f = file_of(*part);
        EXPECT_EQ(f.kind, L"png");
        if (frame == 3) {
            third = true;
            EXPECT_EQ(run_command("identify -format '%m %wx%h' '" + to_utf8(f.path) + "'"), "PNG 16x16");
        }
        fs::remove(f.path);
    }
    EXPECT_TRUE(third);
    EXPECT_EQ(r->last().status, response_success);
    // One image was done, even though it gave five parts.
    EXPECT_EQ(r->last().done_count, 1);
}

TEST_F(folder_transfer_test, a_picture_of_mpeg4_video_is_the_mp4_stream)
{
    // A jpg request on the video series returns the stored mp4 stream, byte for byte.
    auto r = transfer(L"video", L"jpg");
    const auto parts = r->parts();
    ASSERT_EQ(parts.size(), 1u);
    const auto f = file_of(*parts[0]);
    EXPECT_EQ(f.kind, L"mp4");
    EXPECT_EQ(bytes_of(f.path), bytes_of(root / "video.bytes"));
    fs::remove(f.path);
    EXPECT_EQ(r->last().status, response_success);
}

TEST_F(folder_transfer_test, a_file_gone_since_the_scan_fails_alone)
{
    const auto place = find_series(L"gone");
    ASSERT_EQ(place.images.size(), 3u);
    // The middle image is removed after the scan, so only part 1 fails.
    fs::remove(place.images[1]->file_path);
    auto r = transfer(L"gone", L"dcm");
    const auto parts = r->parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1]->error_code, 525);
    EXPECT_EQ(parts[1]->message, L"The image path is not valid.");
    int error = 0, missing = 0;
    file_transfer_base<wchar_t> none;
    parts[1]->parameters().get_file_transfer(L"file", none, error, &missing);
    EXPECT_EQ(missing, 1);
    // The other two succeed, so the final response reports a partial failure: 2 done, 1 failed.
    EXPECT_EQ(r->last().status, response_partial_failure);
    EXPECT_EQ(r->last().error_code, 107);
    EXPECT_EQ(r->last().done_count, 2);
    EXPECT_EQ(r->last().failed_count, 1);
}

TEST_F(folder_transfer_test, cancel_after_two_of_five_fails_the_rest)
{
    // Runs after each response; once two have arrived it cancels the latest request, using the
    // last id the application handed out.
    auto r = transfer(L"five", L"dcm", nullptr, [&](received& self) {
        std::size_t n;
        {
            // The count is read under the collector's lock.
            std::lock_guard guard(self.lock);
            n = self.responses.size();
        }
        if (n == 2)
            conn->cancel_request(app->last_id.load(), 0);
    });
    const auto parts = r->parts();
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(r->last().status, response_cancelled);
    EXPECT_EQ(r->last().done_count, 2);
    // 5 images: 2 done before the cancel, the other 3 counted as failed.
    EXPECT_EQ(r->last().failed_count, 3);
}

TEST_F(folder_transfer_test, a_scanned_file_named_like_a_temporary_one_survives)
{
    const auto place = find_series(L"tmpname");
    ASSERT_EQ(place.images.size(), 1u);
    // The same file goes through both formats; only outputs other than the scanned file itself are
    // removed.
    for (const wchar_t* format : {L"dcm", L"png"}) {
        auto r = transfer(L"tmpname", format);
        EXPECT_EQ(r->last().status, response_success);
        for (const auto& part : r->parts())
            if (file_of(*part).path != place.images[0]->file_path)
                fs::remove(file_of(*part).path);
    }
    conn->stop_all_requests();
    conn.reset();
    // After the connection is stopped and dropped, the scanned file x.tmp must still exist.
    EXPECT_TRUE(fs::exists(folder / "x.tmp"));
}

// A file whose name is in another code page (Latin-1 "é.dcm", not UTF-8) is
// found, filed and sent like any other: its record keeps the name's bytes.
TEST_F(folder_transfer_test, a_file_named_in_another_code_page_is_found_and_opens)
{
    const std::string latin_name = "\xe9.dcm";
    const std::string latin_path = folder.native() + "/" + latin_name;
    // The file is renamed, then the folder is scanned again as a new source.
    fs::rename(folder / "tall.dcm", fs::path(latin_path));
    open_source();
    EXPECT_EQ(scan.skip_count(folder_skip::not_dicom), 0);
    EXPECT_EQ(scan.skip_count(folder_skip::unreadable), 0);

    const auto place = find_series(L"tall");
    ASSERT_EQ(place.images.size(), 1u);
    const std::wstring kept = place.images[0]->file_path;
    // The record keeps the raw name bytes, while the display text shows the character.
    EXPECT_EQ(native_path(kept), latin_path);
    EXPECT_EQ(path_display_text(kept), folder.wstring() + L"/\x00e9.dcm");
    EXPECT_TRUE(path_exists(kept));

    // The file itself, as the viewer gets it.
    auto dcm = transfer(L"tall", L"dcm");
    ASSERT_EQ(dcm->parts().size(), 1u);
    EXPECT_EQ(dcm->last().status, response_success);
    const auto sent = file_of(*dcm->parts()[0]);
    EXPECT_EQ(sent.path, kept);
    auto loaded = app->manager->create_file();
    ASSERT_TRUE(loaded->load(sent.path, 0, 0));
    std::uint16_t rows = 0;
    // Reads the tag value into rows; the fixture's tall image must have 512.
    EXPECT_TRUE(loaded->get_uint16(0x00280010, rows));
    EXPECT_EQ(rows, 512);

    // Its pixels, decoded into a picture.
    auto png = transfer(L"tall", L"png");
    ASSERT_EQ(png->parts().size(), 1u);
    EXPECT_EQ(png->last().status, response_success);
    const auto picture = file_of(*png->parts()[0]);
    // The decoded picture is 256 wide and 512 tall.
    EXPECT_EQ(run_command("identify -format '%m %wx%h' '" + native_path(picture.path) + "'"), "PNG 256x512");
    fs::remove(native_path(picture.path));
}

TEST_F(folder_transfer_test, wrong_keys_and_missing_sessions)
{
    // An unexpected "owner" key gives the parameter error, code 1.
    auto wrong = transfer(L"plain", L"dcm", [](property_map_base<wchar_t>& p) { p.set_int(L"owner", 3); });
    ASSERT_EQ(wrong->responses.size(), 1u);
    EXPECT_EQ(wrong->last().status, response_failure);
    EXPECT_EQ(wrong->last().error_code, 1);
    EXPECT_EQ(wrong->last().message, L"Missing or wrong parameters in the request.");

    // An empty source fails with code 1 and the message checked below.
    auto no_source = transfer(L"plain", L"dcm", [](property_map_base<wchar_t>& p) { p.set_string(L"source", L""); });
    EXPECT_EQ(no_source->last().status, response_failure);
    EXPECT_EQ(no_source->last().error_code, 1);
    EXPECT_EQ(no_source->last().message, L"Missing source information");

    auto unknown = transfer(L"plain", L"dcm", [](property_map_base<wchar_t>& p) { p.set_string(L"source", L"zz"); });
    EXPECT_EQ(unknown->last().status, response_failure);
    EXPECT_EQ(unknown->last().error_code, 502);

    // A "sop seq" narrows the transfer to that one image of the series.
    auto one = transfer(L"plain", L"dcm", [&](property_map_base<wchar_t>& p) {
        p.set_int64(L"sop seq", find_series(L"plain").images[1]->header().value);
    });
    ASSERT_EQ(one->parts().size(), 1u);
    EXPECT_EQ(file_of(*one->parts()[0]).path, find_series(L"plain").images[1]->file_path);

    // A series number that matches nothing succeeds with no parts.
    auto nothing = transfer(L"plain", L"dcm", [](property_map_base<wchar_t>& p) { p.set_int64(L"series seq", 9999); });
    EXPECT_TRUE(nothing->parts().empty());
    EXPECT_EQ(nothing->last().status, response_success);
}

TEST_F(folder_transfer_test, icons_keep_the_aspect_with_a_long_side_of_100)
{
    struct icon_case
    {
        const wchar_t* series;
        const char* size;
    };
    // Each icon keeps its aspect ratio with a long side of 100: a wide image gives 100x50, a tall
    // one 50x100.
    for (const icon_case& c : {icon_case{L"wide", "100x50"}, icon_case{L"tall", "50x100"},
                               icon_case{L"square", "100x100"}}) {
        auto r = send(L"get icon", c.series, nullptr);
        ASSERT_EQ(r->responses.size(), 1u);
        EXPECT_EQ(r->last().status, response_success);
        int error = 0, missing = 0;
        // The icon as a binary value, or null when the response has none.
        auto icon = r->last().parameters().get_binary_value(L"icon", error, &missing);
        ASSERT_TRUE(icon) << to_utf8(c.series);
        const fs::path out = root / "icon.jpg";
        // The bytes are written to a file so identify can read the format and size.
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(icon->bytes().data()), static_cast<std::streamsize>(icon->count()));
        EXPECT_EQ(run_command("identify -format '%m %wx%h' '" + out.string() + "'"), std::string("JPEG ") + c.size);
    }
    // A file removed from the folder: a success without icon.
    fs::remove(find_series(L"square").images[0]->file_path);
    auto gone = send(L"get icon", L"square", nullptr);
    EXPECT_EQ(gone->last().status, response_success);
    int error = 0, missing = 0;
    EXPECT_FALSE(gone->last().parameters().get_binary_value(L"icon", error, &missing));
    // Without "pid": the parameter error.
    auto wrong = send(L"get icon", L"wide", [](property_map_base<wchar_t>& p) { p.set_string(L"pid", L""); });
    EXPECT_EQ(wrong->last().status, response_failure);
    EXPECT_EQ(wrong->last().error_code, 1);
}

} // namespace
} // namespace vemi::test
