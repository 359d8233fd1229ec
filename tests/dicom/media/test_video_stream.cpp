/*
 * Exercises how the stream file object handles encapsulated video: locating the pixel data,
 * listing where each fragment lies in the file, extracting the bare stream, loading a cut video,
 * and receiving a new stream into a temporary file. Test files are written with DCMTK as an empty
 * offset table followed by chosen fragments, and each test rebuilds the expected stream from the
 * same seeds. Receiving follows a fixed order: begin_stream on a loaded video with no pixel data,
 * then write_stream calls that a reader from open_stream_file can follow, then end_stream; a later
 * load clears the outcome and the byte count. The last tests check which temporary files a stream
 * record deletes.
 */
#include "test_file_support.h"

#include "core/runtime/file.h"
#include "dicom/media/dicom_stream_file.h"

#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

using video_stream_test = file_test;

// Bytes that differ from fragment to fragment and from place to place.
std::string stream_bytes(std::size_t count, unsigned seed)
{
    std::string out(count, '\0');
    // A linear congruential sequence started from `seed`; each byte is the top 8 bits of the
    // state. The same count and seed always give the same bytes, so a test can rebuild what it
    // expects, e.g. stream_bytes(6000, 3) in the extraction test.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// A video file in `syntax` whose pixel data is an empty offset table and the
// given fragments; no pixel data at all when `fragments` is empty.
void write_video_file(const std::string& path, E_TransferSyntax syntax, const std::vector<std::string>& fragments)
{
    DcmFileFormat file_format;
    DcmDataset* dataset = file_format.getDataset();
    // A minimal dataset: class and instance UIDs, a YBR photometric interpretation and a 16 x 16
    // size, with no other image attributes.
    dataset->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.77.1.4.1");
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.7");
    dataset->putAndInsertString(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
    dataset->putAndInsertUint16(DCM_Rows, 16);
    dataset->putAndInsertUint16(DCM_Columns, 16);
    if (!fragments.empty()) {
        auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
        // The first item stays empty as an offset table without entries, so the fragments start at
        // the second item.
        sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
        for (const std::string& fragment : fragments) {
            auto* item = new DcmPixelItem(DCM_PixelItemTag);
            item->putUint8Array(reinterpret_cast<const Uint8*>(fragment.data()),
                                static_cast<unsigned long>(fragment.size()));
            // Each fragment becomes one item, in the order given.
            sequence->insert(item);
        }
        auto* pixel_data = new DcmPixelData(DCM_PixelData);
        // Sets the sequence as the representation for `syntax`, so saving in that syntax writes
        // the fragments as given.
        pixel_data->putOriginalRepresentation(syntax, nullptr, sequence);
        dataset->insert(pixel_data);
    }
    // Throws so that a test never goes on with a file that was not written.
    if (file_format.saveFile(path.c_str(), syntax).bad())
        throw std::runtime_error("cannot write " + path);
}

TEST_F(video_stream_test, two_fragments_located_and_extracted_byte_exact)
{
    struct row
    {
        const char* what;
        std::size_t first_size;
        std::size_t second_size;
        bool offsets_in_file; // fragments above the 4096-byte read limit stay in the file
    };
    const row rows[] = {
        {"long fragments", 100000, 50000, true},
        {"short fragments read into memory", 1000, 500, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string first = stream_bytes(r.first_size, 1);
        const std::string second = stream_bytes(r.second_size, 2);
        const std::string path = m_scratch.narrow("video.dcm");
        write_video_file(path, EXS_MPEG4HighProfileLevel4_1, {first, second});
        auto file = load(path);

        std::uint64_t begin = 0, end = 0;
        ASSERT_TRUE(file->locate_pixel_data(&begin, &end));
        if (r.offsets_in_file) {
            // The second item's 8-byte header (tag and length) lies between the two fragments'
            // data, so for 100000 and 50000 bytes, end is begin + 150008.
            EXPECT_EQ(end, begin + r.first_size + 8 + r.second_size);
            const std::string bytes = read_bytes(path);
            ASSERT_LE(end, bytes.size());
            // begin must point at the first fragment's data and end at the end of the second's,
            // checked against the file's own bytes.
            EXPECT_EQ(bytes.substr(begin, r.first_size), first);
            EXPECT_EQ(bytes.substr(end - r.second_size, r.second_size), second);
        }

        const std::string out = m_scratch.narrow("video.mp4");
        ASSERT_TRUE(file->save_video_stream(wide(out)));
        const std::string extracted = read_bytes(out);
        // Extraction joins the fragments without their item headers: 150000 or 1500 bytes.
        EXPECT_EQ(extracted.size(), r.first_size + r.second_size);
        EXPECT_TRUE(extracted == first + second);
    }
}

TEST_F(video_stream_test, every_fragment_listed_from_the_item_headers_in_the_file)
{
    // Each row lists fragment sizes. The mixes check that every listed offset is a file offset,
    // whether the fragment is held in memory or left in the file.
    const std::vector<std::vector<std::size_t>> rows = {
        {100000, 50000},   // all in the file
        {1000, 500},       // all held in memory
        {4096, 9000, 10},  // a first fragment held in memory, then one in the file
        {6000, 12, 7000},  // a short one between two in the file
    };
    for (const auto& sizes : rows) {
        // Rows are told apart by their first size.
        SCOPED_TRACE(sizes.front());
        std::vector<std::string> fragments;
        for (std::size_t n = 0; n < sizes.size(); ++n)
            fragments.push_back(stream_bytes(sizes[n], static_cast<unsigned>(n + 5)));
        const std::string path = m_scratch.narrow("listed.dcm");
        write_video_file(path, EXS_MPEG4HighProfileLevel4_1, fragments);
        auto file = load(path);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
        ASSERT_TRUE(file->list_fragments(listed));
        // The empty offset table is not listed, only the data fragments.
        ASSERT_EQ(listed.size(), fragments.size());
        const std::string bytes = read_bytes(path);
        for (std::size_t n = 0; n < listed.size(); ++n) {
            // Each entry is the file offset and length of one fragment's data, in order.
            EXPECT_EQ(listed[n].second, fragments[n].size());
            ASSERT_LE(listed[n].first + listed[n].second, bytes.size());
            EXPECT_EQ(bytes.substr(listed[n].first, listed[n].second), fragments[n]);
        }
    }
    // No stream: nothing listed.
    const std::string empty_video = m_scratch.narrow("no_stream.dcm");
    write_video_file(empty_video, EXS_MPEG4HighProfileLevel4_1, {});
    // Filled beforehand so that the check also shows a failed listing clears the output.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> listed{{1, 2}};
    EXPECT_FALSE(load(empty_video)->list_fragments(listed));
    EXPECT_TRUE(listed.empty());
}

// A video file cut on disk, or with an item that declares more bytes than
// remain, loads with the stream up to the cut: the fragments listed in the
// file and the stream extracted are the bytes present.  A cut image of
// another encapsulated syntax stays refused.
TEST_F(video_stream_test, a_cut_video_loads_with_its_stream_up_to_the_cut)
{
    const std::vector<std::string> fragments = {stream_bytes(6000, 21), stream_bytes(9000, 22), stream_bytes(5000, 23)};
    const std::string whole_path = m_scratch.narrow("whole.dcm");
    write_video_file(whole_path, EXS_MPEG4HighProfileLevel4_1, fragments);
    const std::string whole = read_bytes(whole_path);
    // Offset of the second fragment's data; its item header ends there, with the 4-byte
    // little-endian length just before it.
    const std::size_t second = whole.find(fragments[1]);
    ASSERT_NE(second, std::string::npos);
    const std::string joined = fragments[0] + fragments[1] + fragments[2];
    struct row
    {
        const char* what;
        std::string bytes;
        std::string stream; // what plays
    };
    // Same size as the whole file with only the second item's length changed, so every byte is
    // still present.
    std::string bad_length = whole;
    bad_length[second - 1] = '\x7F'; // the second item declares about 2 GB
    // The expected streams end at an even length: 3001 bytes of the second fragment survive the
    // first cut but only 3000 play, and the last row rounds the rest of the file down with & ~1.
    // Cutting 8 bytes from the end removes only the closing sequence delimiter, so all three
    // fragments remain. With the bad length, everything from the second fragment's data to the
    // end, the third item's header included, counts as that fragment.
    const row rows[] = {
        {"cut inside the second fragment", whole.substr(0, second + 3001), fragments[0] + fragments[1].substr(0, 3000)},
        {"cut inside the second item header", whole.substr(0, second - 3), fragments[0]},
        {"cut after the last item", whole.substr(0, whole.size() - 8), joined},
        {"an item length past the end", bad_length,
         fragments[0] + whole.substr(second, (whole.size() - second) & ~std::size_t{1})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = m_scratch.narrow("cut.dcm");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << r.bytes;
        }
        auto file = new_file();
        ASSERT_TRUE(file->load(wide(path), 0, 0));
        std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
        ASSERT_TRUE(file->list_fragments(listed));
        std::string in_place;
        // The listed offsets index the cut file's own bytes, so joining the listed ranges rebuilds
        // what the file holds in place.
        for (const auto& [offset, length] : listed)
            in_place += r.bytes.substr(offset, length);
        EXPECT_TRUE(in_place == r.stream) << in_place.size() << " bytes listed, " << r.stream.size() << " present";
        const std::string out = m_scratch.narrow("cut.stream");
        ASSERT_TRUE(file->save_video_stream(wide(out)));
        EXPECT_TRUE(read_bytes(out) == r.stream);
    }
    // A cut JPEG image is no video: refused as before.
    write_video_file(whole_path, EXS_JPEGProcess1, fragments);
    const std::string jpeg = read_bytes(whole_path);
    const std::string path = m_scratch.narrow("cut.dcm");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << jpeg.substr(0, jpeg.size() - 4000);
    }
    EXPECT_FALSE(new_file()->load(wide(path), 0, 0));
}

TEST_F(video_stream_test, extraction_refusals_and_write_failures)
{
    const std::string video = m_scratch.narrow("video.dcm");
    write_video_file(video, EXS_MPEG2MainProfileAtMainLevel, {stream_bytes(6000, 3)});
    const std::string grey = m_scratch.narrow("grey.dcm");
    write_grey8_file(grey, 4, 4);
    const std::string empty_video = m_scratch.narrow("empty_video.dcm");
    write_video_file(empty_video, EXS_MPEG4HighProfileLevel4_1, {});

    auto file = load(video);
    ASSERT_TRUE(file->save_video_stream(m_scratch.wide("ok.mpg")));
    // The MPEG-2 stream is the single 6000-byte fragment, rebuilt from its seed for comparison.
    EXPECT_EQ(read_bytes(m_scratch.path("ok.mpg")), stream_bytes(6000, 3));
    // A destination that cannot be written: false, nothing left behind.
    EXPECT_FALSE(file->save_video_stream(m_scratch.wide("missing/out.mpg")));
    EXPECT_FALSE(std::filesystem::exists(m_scratch.path("missing/out.mpg")));
    // A write cut short (the file-size limit of this process): false.
    struct rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // With SIGXFSZ ignored, a write over the limit fails with an error instead of ending the
    // process; a soft limit of 4096 bytes cuts the 6000-byte write.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = file->save_video_stream(m_scratch.wide("short.mpg"));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    // Part of the stream reached the file; only the returned result reports the failure.
    EXPECT_LT(std::filesystem::file_size(m_scratch.path("short.mpg")), 6000u);
    // Not a video, or a video without its stream.
    for (const std::string& path : {grey, empty_video}) {
        SCOPED_TRACE(path);
        auto other = load(path);
        // locate_pixel_data accepts null outputs when only the answer is wanted.
        EXPECT_FALSE(other->locate_pixel_data(nullptr, nullptr));
        EXPECT_FALSE(other->save_video_stream(m_scratch.wide("none.mpg")));
        EXPECT_FALSE(std::filesystem::exists(m_scratch.path("none.mpg")));
    }
}

TEST_F(video_stream_test, receiving_a_stream)
{
    const std::string path = m_scratch.narrow("announced.dcm");
    // A video syntax with no pixel data, the kind of file on which begin_stream succeeds in these
    // tests.
    write_video_file(path, EXS_MPEG4HighProfileLevel4_1, {});
    std::wstring stream_path;
    {
        auto file = load(path);
        EXPECT_FALSE(file->is_streaming());
        EXPECT_FALSE(file->is_stream_complete());
        // Before any stream the result state is 5, and the receiving calls below all fail until
        // begin_stream.
        EXPECT_EQ(file->get_stream_result().state, 5);
        EXPECT_FALSE(file->open_stream_file());
        EXPECT_FALSE(file->end_stream({0, 0, L""}));
        EXPECT_FALSE(file->is_stream_complete());
        EXPECT_FALSE(file->write_stream(reinterpret_cast<const std::uint8_t*>("x"), 1, 1));

        ASSERT_TRUE(file->begin_stream());
        EXPECT_TRUE(file->is_streaming());
        EXPECT_FALSE(file->is_stream_complete());
        EXPECT_EQ(file->get_stream_result().state, 8);
        // A second begin_stream while one is running is refused.
        EXPECT_FALSE(file->begin_stream());

        // The stream file lies in the application's temporary folder, for
        // this user only.
        auto reader = file->open_stream_file();
        ASSERT_TRUE(reader);
        stream_path = reader->get_path();
        EXPECT_EQ(std::filesystem::path(stream_path).parent_path(), m_temporary.root());
        struct stat info{};
        ASSERT_EQ(::stat(std::filesystem::path(stream_path).c_str(), &info), 0);
        // Only the owner may read or write the stream file.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const std::string data = stream_bytes(1000, 4);
        // The third argument sets the expected total. An all-ones total leaves the earlier 5000 in
        // place, and a zero-length write fails but still records 7.
        EXPECT_TRUE(file->write_stream(reinterpret_cast<const std::uint8_t*>(data.data()), 1000, 5000));
        EXPECT_EQ(file->get_stream_bytes(), 1000u);
        EXPECT_EQ(file->get_stream_total(), 5000u);
        EXPECT_TRUE(file->write_stream(reinterpret_cast<const std::uint8_t*>(data.data()), 1000, ~std::uint64_t{0}));
        EXPECT_EQ(file->get_stream_total(), 5000u);
        EXPECT_FALSE(file->write_stream(reinterpret_cast<const std::uint8_t*>(data.data()), 0, 7));
        EXPECT_EQ(file->get_stream_total(), 7u);
        EXPECT_EQ(file->set_stream_bitrate(4000000), 4000000);
        EXPECT_EQ(file->get_stream_bitrate(), 4000000);

        // The player reads what has arrived while the stream goes on.
        std::string seen(2000, '\0');
        // Both 1000-byte writes are readable at once through the reader opened before them.
        EXPECT_EQ(reader->read(seen.data(), seen.size()), 2000u);
        EXPECT_TRUE(seen == data + data);

        EXPECT_TRUE(file->end_stream({0, 0, L""}));
        EXPECT_FALSE(file->is_streaming());
        EXPECT_TRUE(file->is_stream_complete());
        // The stream file can still be opened after completion.
        EXPECT_TRUE(file->open_stream_file());
        // A second end_stream is refused, whatever outcome it carries.
        EXPECT_FALSE(file->end_stream({1, 526, L""}));
        EXPECT_EQ(file->get_stream_result().state, 0);

        // A later load forgets the outcome and the count, not the stream file.
        ASSERT_TRUE(file->load(wide(path), 0, 0));
        EXPECT_EQ(file->get_stream_result().state, 5);
        EXPECT_EQ(file->get_stream_bytes(), 0u);
        EXPECT_TRUE(file->open_stream_file());
    }
    EXPECT_FALSE(std::filesystem::exists(stream_path)); // deleted with the file object
}

TEST_F(video_stream_test, streams_are_refused_where_they_do_not_belong)
{
    const std::string with_stream = m_scratch.narrow("with_stream.dcm");
    write_video_file(with_stream, EXS_MPEG4HighProfileLevel4_1, {stream_bytes(5000, 5)});
    const std::string grey = m_scratch.narrow("grey.dcm");
    write_grey8_file(grey, 4, 4);
    // A file whose pixel data is already a stream, and a still image, both refuse to receive a
    // stream.
    for (const std::string& path : {with_stream, grey}) {
        SCOPED_TRACE(path);
        auto file = load(path);
        EXPECT_FALSE(file->begin_stream());
        EXPECT_FALSE(file->is_streaming());
    }
    // Without a temporary folder there is nowhere to receive it.
    const std::string announced = m_scratch.narrow("announced.dcm");
    write_video_file(announced, EXS_MPEG4HighProfileLevel4_1, {});
    // Clearing the application's temporary folder leaves begin_stream nowhere to create the stream
    // file.
    m_app->m_temporary_folder.clear();
    auto file = load(announced);
    EXPECT_FALSE(file->begin_stream());
}

TEST_F(video_stream_test, a_player_reads_while_the_stream_arrives)
{
    const std::string path = m_scratch.narrow("announced.dcm");
    write_video_file(path, EXS_MPEG4HighProfileLevel4_1, {});
    auto file = load(path);
    ASSERT_TRUE(file->begin_stream());
    const std::string data = stream_bytes(64 * 1024, 6);
    constexpr std::size_t chunk = 1024;

    // 64 writes of 1024 bytes, each announcing the 65536-byte total; end_stream then marks
    // completion.
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size(); at += chunk)
            file->write_stream(reinterpret_cast<const std::uint8_t*>(data.data() + at), chunk, data.size());
        file->end_stream({0, 0, L""});
    });
    // The player: reads what the counter says has arrived, until complete.
    std::string seen;
    auto reader = file->open_stream_file();
    ASSERT_TRUE(reader);
    std::vector<char> buffer(4096);
    bool short_read = false;
    while (!short_read) {
        // Completion is read before the byte count. If complete was true, the count read after it
        // includes every byte, so leaving the loop cannot drop the tail. In the other order, bytes
        // written between the two reads could be missed.
        const bool complete = file->is_stream_complete();
        const std::uint64_t arrived = file->get_stream_bytes();
        while (!short_read && seen.size() < arrived) {
            // Never asks for more than the counted bytes, so a zero return means counted bytes
            // were not readable, and both loops end.
            const std::size_t n =
                reader->read(buffer.data(), std::min<std::size_t>(buffer.size(), arrived - seen.size()));
            short_read = n == 0; // counted bytes must be readable
            seen.append(buffer.data(), n);
        }
        if (complete)
            break;
        // Lets the writer run while nothing new has arrived.
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_FALSE(short_read);
    EXPECT_EQ(file->get_stream_total(), data.size());
    EXPECT_TRUE(seen == data);
}

using stream_file_test = file_test;

TEST_F(stream_file_test, deletes_only_its_own_temporary_files)
{
    struct row
    {
        const char* what;
        bool in_temporary_folder;
        const char* name;
        bool deleted;
    };
    const row rows[] = {
        {"temporary file", true, "VEMI12.tmp", true},
        {"any letter case", true, "VEMI13.TmP", true},
        {"other extension", true, "VEMI14.dcm", false},
        {"temporary name elsewhere", false, "VEMI15.tmp", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Rows choose the folder and the name; only a .tmp name, in any letter case, inside the
        // temporary folder is expected to be deleted.
        const auto path = (r.in_temporary_folder ? m_temporary : m_scratch).path(r.name);
        std::ofstream(path) << "x";
        {
            auto record = dicom_stream_file::create(m_app);
            // A new record starts with image_index -1.
            EXPECT_EQ(record->image_index, -1);
            record->set_file(path.wstring(), L"ost");
            // Setting the path the record already holds must not delete its file.
            record->set_file(path.wstring(), L"ost"); // the same path: nothing deleted
            EXPECT_TRUE(std::filesystem::exists(path));
            EXPECT_EQ(record->kind, L"ost");
        }
        // Destroying the record deletes its file only under the rule of the rows.
        EXPECT_EQ(std::filesystem::exists(path), !r.deleted);

        std::ofstream(path) << "x";
        auto record = dicom_stream_file::create(m_app);
        record->set_file(path.wstring(), L"ost");
        // Replacing the path applies the same rule to the file held before.
        record->set_file(m_temporary.wide("other.tmp"), L"ost");
        EXPECT_EQ(std::filesystem::exists(path), !r.deleted);
        // Removes what remains before the next row.
        std::filesystem::remove(path);
    }
}

TEST_F(stream_file_test, a_link_in_the_temporary_folder_is_not_followed)
{
    const auto target = m_scratch.path("precious.tmp");
    std::ofstream(target) << "keep";
    // A .tmp-named link in the temporary folder points at a file outside it, and a directory link
    // inside the temporary folder leads to the scratch folder.
    const auto link = m_temporary.path("VEMI1.tmp");
    std::filesystem::create_symlink(target, link);
    const auto through = m_temporary.path("sub");
    std::filesystem::create_directory_symlink(m_scratch.root(), through);
    {
        auto record = dicom_stream_file::create(m_app);
        record->set_file(link.wstring(), L"ost");
        // Both paths reach the scratch file through a link; neither replacing the path nor
        // destroying the record may remove that file.
        record->set_file((through / "precious.tmp").wstring(), L"ost");
    }
    EXPECT_TRUE(std::filesystem::exists(target));
}

} // namespace
} // namespace vemi::test
