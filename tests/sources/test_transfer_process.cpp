// The transfer engine on its own: a recording subclass stands for the
// sending or receiving end, and the test drives the turns.

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "core/values/binary_property_value.h"
#include "core/values/file_transfer_base.h"
#include "dicom/dicom_manager.h"
#include "sources/connection_response_base.h"
#include "sources/transfer_items.h"
#include "sources/transfer_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// Application stub whose live parts are an empty localisation table, a real DICOM manager, a
// temporary folder and an optional probe; status texts are always empty.
class process_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override
    {
        // Whoever reaches the DICOM manager is about to read a file: `probe`
        // (when set) then runs on another thread and must get through.  A
        // probe still waiting after a minute is kept (not joined here, where
        // the waited-for lock may be held) and counted as blocked.
        if (probe) {
            ++probes;
            // A future from std::async blocks in its destructor until the task ends, so an
            // unfinished run is moved into `waiting` instead of being dropped here.
            auto run = std::async(std::launch::async, probe);
            if (run.wait_for(std::chrono::minutes(1)) == std::future_status::ready)
                run.get();
            else {
                ++blocked;
                waiting.push_back(std::move(run));
            }
        }
        return manager;
    }
    std::wstring get_temporary_folder() const override { return temporary; }
    std::function<void()> probe;
    // The counters and the list are mutable because get_dicom_manager is const.
    mutable int probes = 0;
    mutable int blocked = 0;
    mutable std::vector<std::future<void>> waiting;
    localisation_table table{localisation_table::map_type{}};
    std::shared_ptr<dicom_manager> manager;
    std::wstring temporary;
};

// Records every response; the test calls process_pending itself.
class recording_process : public transfer_process
{
public:
    using transfer_process::transfer_process;
    int is_source_session_open() override { return 1; }
    int is_target_session_open() override { return 1; }
    int can_forward_to_source() override { return forward; }
    // A fresh temporary file is made in the application's folder with prefix VEMI and extension
    // tmp, then closed so only its path is passed on. If creation fails, the base is asked
    // instead; for a bare transfer_process that leads to status 530.
    std::wstring get_temporary_file_path(operation_result& result) override
    {
        auto f = create_temporary_file(get_application()->get_temporary_folder(), L"VEMI", L"tmp", &counter, nullptr);
        if (!f)
            return transfer_process::get_temporary_file_path(result);
        const std::wstring path = f->get_path();
        f->close();
        return path;
    }
    void send_response(const std::shared_ptr<connection_response_base>& response) override
    {
        sent.push_back(response);
    }
    // Each store is counted. A non-zero state in store_answer skips the base store and reports
    // that answer as the image's result.
    void store_item(const std::shared_ptr<transfer_image>& image, const std::shared_ptr<transfer_frame>& frame) override
    {
        ++stores;
        if (store_answer.state != 0)
            return report_image_result(store_answer);
        transfer_process::store_item(image, frame);
    }
    // Turns until nothing more is sent.
    void drain()
    {
        // Turns repeat until one adds no response. Because seen starts at 0, the loop does nothing
        // when nothing has been sent yet.
        for (std::size_t seen = 0; seen != sent.size();) {
            seen = sent.size();
            process_pending();
        }
    }
    const connection_response_base& last() const { return *sent.back(); }
    // Image indexes of the part responses, in the order they were sent.
    std::vector<int> image_order() const
    {
        std::vector<int> out;
        for (const auto& r : sent)
            if (r->status == response_part) {
                int error = 0;
                out.push_back(r->parameters().get_int(L"image index", error, nullptr));
            }
        return out;
    }

    int forward = 0;
    int stores = 0;
    operation_result store_answer;
    std::uint32_t counter = 0;
    std::vector<std::shared_ptr<connection_response_base>> sent;
};

// A part response for one image, with remaining -1. A file of kind dcm is attached only when a
// path is given, so an empty path yields an image response without a file.
std::shared_ptr<connection_response_base> image_response(int index, const std::wstring& path, int error_code = 0)
{
    auto r = std::make_shared<connection_response_base>(1);
    r->status = response_part;
    r->error_code = error_code;
    r->remaining_count = -1;
    r->parameters().set_int(L"image index", index);
    if (!path.empty()) {
        file_transfer_base<wchar_t> f;
        f.path = path;
        f.kind = L"dcm";
        r->parameters().set_file_transfer(L"file", f);
    }
    return r;
}

// A response with no part data; status 0 by default.
std::shared_ptr<connection_response_base> final_response(int status = 0)
{
    auto r = std::make_shared<connection_response_base>(1);
    r->status = status;
    return r;
}

class transfer_process_test : public ::testing::Test
{
protected:
    // Once per suite, a python script builds the test images under a folder named from the process
    // id. The path is quoted for the shell, and VEMI_SOURCE_DIR must be defined at build time.
    static void SetUpTestSuite()
    {
        root = fs::temp_directory_path() / ("vemi_process_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const std::string command = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                    "/tests/sources/folder/make_transfer_folder.py '" + (root / "images").string() +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    // Each test gets an empty temporary folder, a fresh application and DICOM manager, and a
    // process with source "S".
    void SetUp() override
    {
        fs::create_directories(root / "temporary");
        app = std::make_shared<process_application>();
        app->temporary = (root / "temporary").wstring();
        app->manager = create_dicom_manager(app);
        process = std::make_shared<recording_process>(app);
        process->source = L"S";
    }
    void TearDown() override
    {
        // The process goes before the manager it may use, and the folder last, so files the
        // process deletes on destruction still exist when it does so.
        process.reset();
        app->manager.reset();
        fs::remove_all(root / "temporary");
    }
    static std::wstring image(const char* name) { return (root / "images" / name).wstring(); }

    static inline fs::path root;
    std::shared_ptr<process_application> app;
    std::shared_ptr<recording_process> process;
};

TEST_F(transfer_process_test, without_source_it_ends_at_once)
{
    // With an empty source, run sends a single final response with status 1, error 1 and a
    // message.
    process->source.clear();
    process->run();
    ASSERT_EQ(process->sent.size(), 1u);
    EXPECT_EQ(process->last().status, 1);
    EXPECT_EQ(process->last().error_code, 1);
    EXPECT_EQ(process->last().message, L"Missing source information");
}

TEST_F(transfer_process_test, received_images_are_counted_by_outcome)
{
    process->run();
    process->receive_image(image_response(100001, image("plain0.dcm"))); // ignored
    process->receive_image(image_response(0, image("plain0.dcm")));
    process->receive_image(image_response(1, L"", 105));
    process->receive_image(image_response(2, image("plain2.dcm")));
    process->receive_image(final_response());
    process->drain();
    EXPECT_EQ(process->image_order(), (std::vector<int>{0, 1, 2}));
    // Two images done and one failed give status 3 with code 107 and both counts. In the second
    // process below, where nothing succeeds, the final code is 106.
    EXPECT_EQ(process->last().status, 3);
    EXPECT_EQ(process->last().error_code, 107);
    EXPECT_EQ(process->last().done_count, 2);
    EXPECT_EQ(process->last().failed_count, 1);
    // A file that arrived without error keeps its path; an image without a
    // file and without error fails with 101.
    auto no_file = std::make_shared<recording_process>(app);
    no_file->source = L"S";
    no_file->run();
    no_file->receive_image(image_response(0, L""));
    no_file->receive_image(final_response());
    no_file->drain();
    EXPECT_EQ(no_file->sent.front()->error_code, 101);
    EXPECT_EQ(no_file->sent.front()->message, L"No file path for the received image.");
    EXPECT_EQ(no_file->last().error_code, 106);
}

TEST_F(transfer_process_test, priority_indexes_go_first_when_their_size_is_sound)
{
    struct priority_case
    {
        std::size_t bytes;
        std::vector<int> order;
    };
    // With exactly four bytes, the single index 2 moves image 2 ahead of image 1. With 3 bytes or
    // 4000 bytes the order stays as received, and the transfer still ends with status 0.
    for (const priority_case& c : {priority_case{3, {0, 1, 2}}, priority_case{4000, {0, 1, 2}},
                                   priority_case{4, {0, 2, 1}}}) {
        auto p = std::make_shared<recording_process>(app);
        p->source = L"S";
        p->run();
        auto value = std::make_shared<binary_property_value>();
        value->bytes().assign(c.bytes, 0);
        const std::int32_t two = 2;
        // At most c.bytes are copied, so the 3-byte case holds only part of the value.
        std::memcpy(value->bytes().data(), &two, std::min<std::size_t>(c.bytes, 4));
        property_map_base<wchar_t> parameters(L"", true, -1, 0);
        parameters.set_binary_value(L"indexes", value);
        p->set_priority(parameters);
        for (int i = 0; i < 3; ++i)
            p->receive_image(image_response(i, image("plain0.dcm")));
        p->receive_image(final_response());
        p->drain();
        EXPECT_EQ(p->image_order(), c.order) << c.bytes << " bytes";
        EXPECT_EQ(p->last().status, 0);
    }
}

TEST_F(transfer_process_test, frame_by_frame_without_a_frame_count_is_one_frame)
{
    process->frame_by_frame = true;
    process->output_format = L"bmp";
    process->run();
    process->receive_image(image_response(0, image("plain0.dcm")));
    process->receive_image(final_response());
    process->drain();
    // One part response and one final response: plain0.dcm is sent as a single frame, with kind
    // bmp.
    ASSERT_EQ(process->sent.size(), 2u);
    int error = 0;
    EXPECT_EQ(process->sent[0]->parameters().get_int(L"frame count", error, nullptr), 1);
    file_transfer_base<wchar_t> f;
    process->sent[0]->parameters().get_file_transfer(L"file", f, error, nullptr);
    EXPECT_EQ(f.kind, L"bmp");
    EXPECT_EQ(process->last().status, 0);
}

// Frame by frame, the number of frames comes from the received file's
// header: it is read while responses can still be received, and every file
// read of the turn happens without the transfer's lock.
TEST_F(transfer_process_test, frame_by_frame_reads_the_header_without_holding_the_lock)
{
    process->frame_by_frame = true;
    process->output_format = L"bmp";
    const std::weak_ptr<recording_process> weak = process;
    // The probe holds only a weak pointer, so it never keeps the process alive. If the header were
    // read while the lock was held, this is_finished call would wait, and after a minute the
    // application would count it as blocked.
    app->probe = [weak] {
        if (const auto p = weak.lock())
            p->is_finished(); // takes the transfer's lock
    };
    process->run();
    process->receive_image(image_response(0, image("frames.dcm")));
    process->receive_image(final_response());
    process->drain();
    app->probe = nullptr;
    // At least one probe shows the DICOM manager was reached during the turn.
    EXPECT_GT(app->probes, 0);
    EXPECT_EQ(app->blocked, 0);
    int error = 0;
    ASSERT_GE(process->sent.size(), 2u);
    // frames.dcm carries five frames in its header.
    EXPECT_EQ(process->sent[0]->parameters().get_int(L"frame count", error, nullptr), 5);
    EXPECT_EQ(process->last().status, 0);
    // Clearing the list waits for any kept probe run before teardown.
    app->waiting.clear();
}

TEST_F(transfer_process_test, conversion_failures_name_their_cause)
{
    auto whole = [&](const std::wstring& path, const std::wstring& format) {
        auto item = std::make_shared<transfer_image>();
        item->image_index = 0;
        item->file_path = path;
        item->format = format;
        return item;
    };
    process->output_format = L"bmp";
    // A jpg source cannot become bmp: state 1, status 1 and a message naming both formats.
    auto not_dicom = process->prepare_item(whole(image("plain0.dcm"), L"jpg"), nullptr, nullptr);
    EXPECT_EQ(not_dicom.image->result.state, 1);
    EXPECT_EQ(not_dicom.image->result.status, 1);
    EXPECT_EQ(not_dicom.image->result.message, L"Cannot convert 'jpg' file to 'bmp' format.");

    // The file at root/video.bytes, given as kind dcm, gives status 700.
    auto broken = process->prepare_item(whole((root / "video.bytes").wstring(), L"dcm"), nullptr, nullptr);
    EXPECT_EQ(broken.image->result.status, 700);

    process->output_format = L"jpg";
    auto frame_one = std::make_shared<transfer_frame>();
    frame_one->frame_index = 1;
    // Asking for frame 1 of the video file gives status 902 on the frame, while the whole image is
    // switched to the mp4 format.
    auto video_frame = process->prepare_item(whole(image("video.dcm"), L"dcm"), frame_one, nullptr);
    ASSERT_TRUE(video_frame.frame);
    EXPECT_EQ(video_frame.frame->result.status, 902);
    auto video = process->prepare_item(whole(image("video.dcm"), L"dcm"), nullptr, nullptr);
    EXPECT_EQ(video.image->format, L"mp4");

    process->output_format = L"tif";
    // tif output gives status 532 with a general conversion message.
    auto unknown = process->prepare_item(whole(image("plain0.dcm"), L"dcm"), nullptr, nullptr);
    EXPECT_EQ(unknown.image->result.status, 532);
    EXPECT_EQ(unknown.image->result.message, L"Failed to convert DICOM file.");

    // Without a temporary path: 530 from the base.
    transfer_process bare(app);
    bare.output_format = L"png";
    auto no_path = bare.prepare_item(whole(image("plain0.dcm"), L"dcm"), nullptr, nullptr);
    EXPECT_EQ(no_path.image->result.status, 530);
    EXPECT_EQ(no_path.image->result.message, L"Failed to create a temporary file.");
}

// A streamed-image container: version, header, flag, counts, level sizes,
// offsets counted from the end of the offset table, then `tail` bytes.
std::wstring write_container(const fs::path& path, float version, std::vector<std::pair<int, int>> levels,
                             std::vector<std::uint32_t> offsets, std::size_t tail)
{
    std::string out;
    auto put = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    std::uint32_t bits = 0;
    // The float's bit pattern is written as a little-endian 32-bit integer, like every other
    // number in the container.
    std::memcpy(&bits, &version, 4);
    put(bits);
    put(6);
    out += "HEADER";
    out.push_back('\1');
    put(static_cast<std::uint32_t>(levels.size()));
    put(1);
    for (auto [w, h] : levels) {
        put(static_cast<std::uint32_t>(w));
        put(static_cast<std::uint32_t>(h));
    }
    for (auto o : offsets)
        put(o);
    out.append(tail, 'x');
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
    return path.wstring();
}

TEST_F(transfer_process_test, streamed_images_go_level_by_level)
{
    const fs::path path = root / "temporary" / "s.ost";
    const std::wstring good = write_container(path, 1.0f, {{16, 16}, {64, 32}, {128, 64}}, {10, 20, 30}, 40);
    auto item = std::make_shared<transfer_image>();
    item->file_path = good;
    item->format = L"ost";
    process->output_format = L"ost";
    // Bytes before the tail: version 4, length 4, "HEADER" 6, flag 1, level count 4, the fixed 1
    // field 4, three levels of 8 and three offsets of 4, which is 59 in all. The offsets therefore
    // land at 69, 79 and 89, and the end at 99.
    const int table_end = 4 + 4 + 6 + 1 + 4 + 4 + 3 * 8 + 3 * 4;
    process->prepare_item(item, nullptr, nullptr);
    EXPECT_EQ(item->result.state, 0);
    EXPECT_EQ(item->stream_start, 0);
    EXPECT_EQ(item->stream_position, table_end + 20); // the first level reaching 64
    EXPECT_EQ(item->stream_end, table_end + 40);
    // Each call moves on by one level: the previous position becomes the start, and the next
    // offset, 59 + 30 = 89, becomes the position.
    process->prepare_item(item, nullptr, nullptr);
    EXPECT_EQ(item->stream_start, table_end + 20);
    EXPECT_EQ(item->stream_position, table_end + 30);
    process->prepare_item(item, nullptr, nullptr);
    EXPECT_EQ(item->result.status, 529); // no level left

    struct broken_case
    {
        float version;
        std::vector<std::uint32_t> offsets;
        std::size_t tail;
    };
    // Each case fails with 529: version 3, a tail of 25 that stops short of offset 30, offsets
    // that do not increase, and two offsets for three levels with no tail.
    for (const broken_case& c : {broken_case{3.0f, {10, 20, 30}, 40}, broken_case{1.0f, {10, 20, 30}, 25},
                                 broken_case{1.0f, {10, 30, 20}, 40}, broken_case{1.0f, {10, 20}, 0}}) {
        auto bad = std::make_shared<transfer_image>();
        bad->format = L"ost";
        bad->file_path = write_container(path, c.version, {{16, 16}, {64, 32}, {128, 64}}, c.offsets, c.tail);
        process->prepare_item(bad, nullptr, nullptr);
        EXPECT_EQ(bad->result.status, 529) << c.version << " " << c.tail;
    }
}

TEST_F(transfer_process_test, a_prepared_frame_for_a_target_is_stored_and_the_turn_moves_on)
{
    process->target_source = L"T";
    process->frame_by_frame = true;
    process->output_format = L"bmp";
    process->run();
    process->receive_image(image_response(0, image("frames.dcm")));
    process->receive_image(final_response());
    process->drain();
    // The five frames of frames.dcm are each stored once. Every store fails with 104, so the first
    // response carries 104 and the final one has status 1 with code 106.
    EXPECT_EQ(process->stores, 5);
    EXPECT_EQ(process->last().status, 1);
    EXPECT_EQ(process->last().error_code, 106); // the base's store answers 104 for each
    EXPECT_EQ(process->sent.front()->error_code, 104);
}

TEST_F(transfer_process_test, a_first_store_failing_on_the_connection_or_session_stops_everything)
{
    struct stop_case
    {
        int code;
        int final_code;
    };
    // A first store failing with 20 or 32 ends with 32, and one failing with 502 ends with 504.
    // Either way the second image is never stored.
    for (const stop_case& c : {stop_case{20, 32}, stop_case{32, 32}, stop_case{502, 504}}) {
        auto p = std::make_shared<recording_process>(app);
        p->source = L"S";
        p->target_source = L"T";
        p->store_answer = {1, c.code, {}};
        p->run();
        p->receive_image(image_response(0, image("plain0.dcm")));
        p->receive_image(image_response(1, image("plain1.dcm")));
        p->receive_image(final_response());
        p->drain();
        EXPECT_EQ(p->stores, 1);
        EXPECT_EQ(p->last().status, 1);
        EXPECT_EQ(p->last().error_code, c.final_code);
    }
}

TEST_F(transfer_process_test, relay_mode_passes_responses_on_in_order)
{
    process->target_source = L"T";
    process->forward = 1;
    process->run();
    for (int i = 0; i < 3; ++i)
        process->receive_image(image_response(i, image("plain0.dcm")));
    // Relaying sends nothing while images are received; only the one response already sent is
    // there until the turns run.
    EXPECT_EQ(process->sent.size(), 1u);
    process->drain();
    EXPECT_EQ(process->image_order(), (std::vector<int>{0, 1, 2}));
}

TEST_F(transfer_process_test, only_received_files_in_the_temporary_folder_are_deleted)
{
    // The own file sits in the temporary folder and is named like the files
    // get_temporary_file_path makes; the user file lies outside that folder.
    const fs::path own = root / "temporary" / "VEMI7.tmp";
    const fs::path user = root / "user.tmp";
    std::ofstream(own) << "x";
    std::ofstream(user) << "x";
    process->run();
    process->receive_image(image_response(0, own.wstring()));
    process->receive_image(image_response(1, user.wstring()));
    process->receive_image(final_response());
    // The items still hold the files until the process goes.
    process.reset();
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(user));
    // The process keeps the user's file, so the test removes it itself.
    fs::remove(user);
}

} // namespace
} // namespace vemi::test
