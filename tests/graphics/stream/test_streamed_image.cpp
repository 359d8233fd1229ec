/*
 * Tests of decode_streamed_image and decode_j2k_codestream. Their input is built by
 * container_fields: a DICOM header, two counts, a table of stage end offsets and a code stream
 * spread over part files. check_cut decodes a cut code stream and reads back the result, which the
 * decoder writes in the temporary folder as an Explicit VR Little Endian DICOM file. It compares
 * that result with opj_decompress on the same bytes, at the reduce factor the stage table implies.
 * Other tests cover planar versus interleaved RGB, refused subsampled chroma, skipped version 2.0
 * blocks and malformed containers. Two more cover a later part that cannot be opened and an
 * application that makes no temporary file.
 */
#include "stream_test_support.h"

#include "dicom/codec/chunked_memory_stream.h"
#include "dicom/codec/j2k_stream_decode.h"
#include "dicom/data/dicom_file.h"
#include "graphics/streamed_image.h"

#include <algorithm>

namespace vemi::test {
namespace {

// What the result file holds, read with the toolkit.
struct stored_picture
{
    // All fields stay 0 and the strings empty when the file cannot be loaded.
    Uint16 rows = 0, columns = 0, bits_allocated = 0, samples = 0;
    std::string pixels;
    std::string syntax;
};

stored_picture read_stored(const std::wstring& path)
{
    stored_picture out;
    DcmFileFormat file_format;
    if (file_format.loadFile(std::filesystem::path(path).string().c_str()).bad())
        return out;
    DcmDataset* dataset = file_format.getDataset();
    dataset->findAndGetUint16(DCM_Rows, out.rows);
    dataset->findAndGetUint16(DCM_Columns, out.columns);
    dataset->findAndGetUint16(DCM_BitsAllocated, out.bits_allocated);
    dataset->findAndGetUint16(DCM_SamplesPerPixel, out.samples);
    out.syntax = DcmXfer(dataset->getOriginalXfer()).getXferID();
    // Samples 0 counts as 1. For 72 x 64 RGB this is 72 * 64 * 3 = 13,824 samples.
    const std::size_t count = std::size_t{out.rows} * out.columns * std::max<Uint16>(out.samples, 1);
    // 16-bit samples are copied as two bytes each, in the order the toolkit holds them.
    if (out.bits_allocated == 16) {
        const Uint16* words = nullptr;
        if (dataset->findAndGetUint16Array(DCM_PixelData, words).good() && words)
            out.pixels.assign(reinterpret_cast<const char*>(words), count * 2);
    } else {
        const Uint8* bytes = nullptr;
        if (dataset->findAndGetUint8Array(DCM_PixelData, bytes).good() && bytes)
            out.pixels.assign(reinterpret_cast<const char*>(bytes), count);
    }
    return out;
}

// Planes one after another (the reference) into pixel-interleaved samples.
std::string interleave(const std::string& planar)
{
    // Expects exactly three planes; for a plane of 4 samples, RRRRGGGGBBBB becomes RGBRGBRGBRGB.
    const std::size_t plane = planar.size() / 3;
    std::string out(planar.size(), '\0');
    for (std::size_t i = 0; i < plane; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            out[i * 3 + c] = planar[c * plane + i];
    return out;
}

// The stage the received bytes complete, -1 when none.
int stage_of(const std::vector<std::int32_t>& table, std::size_t received)
{
    // Table entries ascend, so the last entry not past `received` wins. With {500, 900, ...}, 950
    // received gives 1 and 400 gives -1.
    int stage = -1;
    for (int k = 0; k < static_cast<int>(table.size()); ++k)
        if (static_cast<std::size_t>(table[static_cast<std::size_t>(k)]) <= received)
            stage = k;
    return stage;
}

constexpr int resolutions = 3; // opj_compress -n 3
constexpr int layers = 3;      // -r 20,5,1

class streamed_image_test : public stream_test
{
protected:
    // Decodes the first `received` bytes of `code` as a streamed image and
    // checks it against opj_decompress on the same bytes, with the reduce
    // factor and layer count the reader takes from the stage table.
    void check_cut(const test_picture& picture, const std::string& code, std::size_t received,
                   const char* photometric, const std::string& what)
    {
        // The trace names the picture and the cut, so a failure inside the loop of cuts shows
        // which case broke.
        SCOPED_TRACE(what + ", received " + std::to_string(received) + " of " + std::to_string(code.size()));
        container_fields fields;
        fields.header = dicom_header(picture.width, picture.height, picture.components,
                                     picture.max_value > 255 ? 12 : 8, photometric, m_scratch.root());
        fields.count_a = resolutions;
        fields.count_b = layers;
        fields.table_2 = stage_table(code, resolutions * layers, picture.components);
        // Each of the 3 x 3 x components packets must carry a SOP marker, or stage_table would
        // place the stage ends wrongly.
        ASSERT_EQ(sop_offsets(code).size(), static_cast<std::size_t>(resolutions * layers * picture.components));
        // The first part carries 150 code bytes, or fewer when fewer were received; the rest come
        // in 700-byte pieces up to `received`.
        const auto list = parts(fields, code, 150, received, 700);

        std::shared_ptr<dicom_file> result;
        int picture_size[2] = {-1, -1};
        int header_size[2] = {-1, -1};
        // header_size receives the picture size the header states; picture_size receives the size
        // actually decoded.
        graphics::decode_streamed_image(m_app, result, list, picture_size, header_size);
        ASSERT_TRUE(result);
        EXPECT_EQ(header_size[0], picture.width);
        EXPECT_EQ(header_size[1], picture.height);

        const int stage = stage_of(fields.table_2, received);
        // Stage -1 and stage 0 give reduce 2 (quarter size), stage 1 gives 1 and stage 2 or later
        // gives 0, since negative values clamp to 0.
        const int reduce = std::clamp(resolutions - stage - 1, 0, resolutions - 1);
        const std::string expected = reference(code.substr(0, received), reduce, layers - 1);
        ASSERT_FALSE(expected.empty());
        // The division rounds up: 160 at reduce 2 gives (160 + 3) >> 2 = 40, and an odd 75 would
        // give 19.
        const int width = (picture.width + (1 << reduce) - 1) >> reduce;
        const int height = (picture.height + (1 << reduce) - 1) >> reduce;
        EXPECT_EQ(picture_size[0], width);
        EXPECT_EQ(picture_size[1], height);

        const stored_picture stored = read_stored(result->get_path());
        EXPECT_EQ(stored.columns, width);
        EXPECT_EQ(stored.rows, height);
        EXPECT_EQ(stored.syntax, "1.2.840.10008.1.2.1");
        // RGB is stored as 8-bit samples, 12-bit grey in 16-bit samples and 8-bit grey in 8-bit
        // samples.
        EXPECT_EQ(stored.bits_allocated, picture.components == 3 ? 8 : picture.max_value > 255 ? 16 : 8);
        EXPECT_EQ(stored.pixels.size(), expected.size());
        // The reference is planar, so RGB is interleaved by pixel before the comparison.
        EXPECT_TRUE(stored.pixels == (picture.components == 3 ? interleave(expected) : expected));

        // The result is the one file left, and it goes with its object.
        EXPECT_EQ(temporary_files().size(), 1u);
        // The dump must show the Rows element with the decoded height, not the header's height.
        EXPECT_NE(dcmdump_text(result->get_path()).find("(0028,0010) US " + std::to_string(height)),
                  std::string::npos);
        // Releasing the last reference to the result removes its file, which the next check shows.
        result.reset();
        EXPECT_TRUE(temporary_files().empty());
    }

    // The parts of a whole 8-bit grey image in one file.
    std::list<std::shared_ptr<dicom_stream_file>> whole_grey_image(int width, int height)
    {
        // The whole code stream goes into the first part, so no further pieces are made and the
        // piece size of 1 is never used.
        const std::string code = encode(test_picture::make(width, height, 1, 255));
        container_fields fields;
        fields.header = dicom_header(width, height, 1, 8, "MONOCHROME2", m_scratch.root());
        fields.table_2 = stage_table(code, 9, 1);
        return parts(fields, code, code.size(), code.size(), 1);
    }

    std::string dcmdump_text(const std::wstring& path)
    {
        return run("dcmdump '" + std::filesystem::path(path).string() + "' 2>&1");
    }

    // Cut points: inside the first stage (quarter size), right after the
    // second (half size) and the third (full size), halfway, the whole code
    // stream.
    std::vector<std::size_t> cuts(const std::string& code, int components)
    {
        // The first cut lies halfway between the first packet and the end of stage 0. With a first
        // SOP at 200 and a stage end at 600, it falls at 400.
        const auto table = stage_table(code, resolutions * layers, components);
        const auto sops = sop_offsets(code);
        return {(sops[0] + static_cast<std::size_t>(table[0])) / 2, static_cast<std::size_t>(table[1]),
                static_cast<std::size_t>(table[2]),
                code.size() / 2, code.size()};
    }
};

// 8-bit grey, 12-bit grey into 16-bit samples, RGB interleaved by pixel for
// three samples per pixel.
TEST_F(streamed_image_test, cut_code_streams_decode_like_openjpeg_with_allow_partial)
{
    struct picture_case
    {
        int width, height, components, max_value;
        const char* photometric;
        const char* name;
    };
    for (const picture_case c : {picture_case{160, 120, 1, 255, "MONOCHROME2", "8-bit grey"},
                                 picture_case{96, 80, 1, 4095, "MONOCHROME2", "12-bit grey"},
                                 picture_case{72, 64, 3, 255, "RGB", "RGB"}}) {
        const test_picture picture = test_picture::make(c.width, c.height, c.components, c.max_value);
        const std::string code = encode(picture);
        for (std::size_t received : cuts(code, c.components))
            check_cut(picture, code, received, c.photometric, c.name);
    }
}

TEST_F(streamed_image_test, rgb_planes_one_after_another_without_interleave)
{
    const test_picture picture = test_picture::make(40, 30, 3, 255);
    const std::string code = encode(picture);
    chunked_memory_stream stream;
    stream.write(reinterpret_cast<const std::uint8_t*>(code.data()), code.size());
    for (int interleaved : {0, 1}) {
        j2k_decode_request request;
        request.stream = &stream;
        request.interleave = interleaved;
        request.components = 3;
        // Decodes straight from the stream with no container or header; components must match the
        // code stream.
        const auto decoded = decode_j2k_codestream(request);
        ASSERT_TRUE(decoded);
        // Three 8-bit components count as 24 bits.
        EXPECT_EQ(decoded->bits, 24);
        EXPECT_EQ(decoded->width, 40u);
        EXPECT_EQ(decoded->height, 30u);
        const std::string planar = reference(code, 0, 0);
        const std::string got(reinterpret_cast<const char*>(decoded->pixels.get()), decoded->size);
        EXPECT_TRUE(got == (interleaved ? interleave(planar) : planar)) << interleaved;
    }
}

TEST_F(streamed_image_test, subsampled_chroma_is_refused)
{
    // 4:2:0: the chroma planes are half as wide and high as the luma.
    const int w = 32, h = 24;
    // The raw file holds a 32 x 24 luma plane, then two 16 x 12 chroma planes, matching the
    // 1x1:2x2:2x2 subsampling given to opj_compress.
    std::string raw;
    for (int i = 0; i < w * h; ++i)
        raw.push_back(static_cast<char>(i * 5));
    for (int i = 0; i < 2 * (w / 2) * (h / 2); ++i)
        raw.push_back(static_cast<char>(i * 3));
    const std::filesystem::path input = m_scratch / "picture.raw";
    spill(input, raw);
    const std::string code = compress(input, "-F " + std::to_string(w) + "," + std::to_string(h) + ",3,8,u@1x1:2x2:2x2");

    chunked_memory_stream stream;
    stream.write(reinterpret_cast<const std::uint8_t*>(code.data()), code.size());
    j2k_decode_request request;
    request.stream = &stream;
    request.components = 3;
    request.interleave = 1;
    EXPECT_FALSE(decode_j2k_codestream(request));

    container_fields fields;
    fields.header = dicom_header(w, h, 3, 8, "YBR_FULL", m_scratch.root());
    fields.table_2 = stage_table(code, 9, 3);
    std::shared_ptr<dicom_file> result;
    graphics::decode_streamed_image(m_app, result, parts(fields, code, code.size(), code.size(), 1000));
    // The refusal reaches the container path too: no result, and no temporary file is left behind.
    EXPECT_FALSE(result);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(streamed_image_test, version_two_blocks_are_skipped)
{
    const test_picture picture = test_picture::make(48, 40, 1, 255);
    const std::string code = encode(picture);
    std::string both, first_only, none;
    // Each block is an int32 size and then that many bytes. `both` has two blocks and no zero
    // after them, while a zero size ends the blocks early.
    put_int32(both, 5);
    both += "ABCDE";
    put_int32(both, 3);
    both += "xyz";
    put_int32(first_only, 2);
    first_only += "AB";
    put_int32(first_only, 0); // no second block: its size field is all
    put_int32(none, 0);       // no blocks: the flag follows directly
    for (const std::string& blocks : {both, first_only, none}) {
        container_fields fields;
        fields.version = 2.0f;
        fields.version_2_blocks = blocks;
        fields.header = dicom_header(48, 40, 1, 8, "MONOCHROME2", m_scratch.root());
        fields.table_2 = stage_table(code, 9, 1);
        std::shared_ptr<dicom_file> result;
        int size[2] = {0, 0};
        // 500 code bytes go in the first part and the rest in 500-byte pieces.
        graphics::decode_streamed_image(m_app, result, parts(fields, code, 500, code.size(), 500), size);
        ASSERT_TRUE(result) << blocks.size();
        EXPECT_EQ(size[0], 48);
        EXPECT_EQ(size[1], 40);
    }
}

// Every malformed container gives no result and leaves the temporary folder
// as it was.
TEST_F(streamed_image_test, container_errors_give_no_result_and_leave_no_file)
{
    const test_picture picture = test_picture::make(48, 40, 1, 255);
    const std::string code = encode(picture);
    const std::string header = dicom_header(48, 40, 1, 8, "MONOCHROME2", m_scratch.root());
    container_fields good;
    good.header = header;
    good.table_2 = stage_table(code, 9, 1);
    good.code = code;
    const std::string whole = good.bytes();
    // The offset where the code stream begins, just past the stage table.
    const std::size_t tables_end = whole.size() - code.size();

    const std::filesystem::path jp2_path = m_scratch / "picture.jp2";
    spill(m_scratch / "picture.pgm", picture.pnm());
    // Without the options encode uses, this writes a JP2 file with its boxes rather than a bare
    // code stream.
    run("opj_compress -quiet -i '" + (m_scratch / "picture.pgm").string() + "' -o '" + jp2_path.string() +
          "' > /dev/null 2>&1");
    const std::string jp2 = slurp(jp2_path);
    ASSERT_GT(jp2.size(), 100u);

    struct bad_case
    {
        const char* name;
        std::string bytes;
    };
    std::vector<bad_case> cases;
    auto with = [&](auto change) {
        container_fields fields = good;
        change(fields);
        return fields.bytes();
    };
    cases.push_back({"version 1.5", with([](container_fields& f) { f.version = 1.5f; })});
    cases.push_back({"header size 0", with([](container_fields& f) { f.header_size = 0; })});
    cases.push_back({"header size 1,000,000", with([](container_fields& f) { f.header_size = 1'000'000; })});
    cases.push_back({"header size negative", with([](container_fields& f) { f.header_size = -5; })});
    cases.push_back({"A 0", with([](container_fields& f) { f.count_a = 0; })});
    cases.push_back({"A 7", with([](container_fields& f) { f.count_a = 7; })});
    cases.push_back({"B 0", with([](container_fields& f) { f.count_b = 0; })});
    cases.push_back({"B 7", with([](container_fields& f) { f.count_b = 7; })});
    cases.push_back({"header not DICOM", with([](container_fields& f) { f.header = std::string(300, 'Q'); })});
    cases.push_back({"colour header, grey code stream", with([&](container_fields& f) {
                         f.header = dicom_header(48, 40, 3, 8, "RGB", m_scratch.root());
                     })});
    cases.push_back({"JP2 box", with([&](container_fields& f) { f.code = jp2; })});
    cases.push_back({"corrupt code stream", with([&](container_fields& f) {
                         // The first two bytes are kept so the stream still starts like a code
                         // stream, and everything after them is 0x7F.
                         f.code = code.substr(0, 2) + std::string(code.size() - 2, '\x7F');
                     })});
    cases.push_back({"cut in the version", whole.substr(0, 3)});
    cases.push_back({"cut in the header size", whole.substr(0, 6)});
    // The container begins with a 4-byte version and a 4-byte header size, so the header starts at
    // offset 8.
    cases.push_back({"cut in the header", whole.substr(0, 8 + header.size() / 2)});
    cases.push_back({"cut before the flag", whole.substr(0, 8 + header.size())});
    // After the header come the 1-byte flag and two 4-byte counts (9 bytes), then table 1 with 8
    // bytes per count, 24 here; the cut falls 10 bytes into it.
    cases.push_back({"cut in table 1", whole.substr(0, 8 + header.size() + 9 + 10)});
    cases.push_back({"cut in table 2", whole.substr(0, tables_end - 2)});
    cases.push_back({"no code stream", whole.substr(0, tables_end)});
    cases.push_back({"one code-stream byte", whole.substr(0, tables_end + 1)});
    cases.push_back({"empty", std::string()});

    for (const bad_case& c : cases) {
        std::list<std::shared_ptr<dicom_stream_file>> list{part_file(c.bytes)};
        // The result starts as a real file, so each case shows that a failure resets it to null.
        std::shared_ptr<dicom_file> result = m_app->m_manager->create_file(); // emptied first
        // The size must stay -7: a failure writes nothing to it.
        int size[2] = {-7, -7};
        graphics::decode_streamed_image(m_app, result, list, size);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(size[0], -7) << c.name;
        EXPECT_TRUE(temporary_files().empty()) << c.name;
    }

    std::shared_ptr<dicom_file> result;
    // Neither an empty part list nor a first part whose file does not exist gives a result.
    graphics::decode_streamed_image(m_app, result, {});
    EXPECT_FALSE(result);
    auto missing = std::make_shared<dicom_stream_file>(std::wstring());
    missing->set_file((m_scratch / "missing.ost").wstring(), L"ost");
    graphics::decode_streamed_image(m_app, result, {missing});
    EXPECT_FALSE(result);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(streamed_image_test, a_later_part_that_cannot_be_opened_adds_nothing)
{
    auto list = whole_grey_image(64, 48);
    auto missing = std::make_shared<dicom_stream_file>(std::wstring());
    missing->set_file((m_scratch / "missing.ost").wstring(), L"ost");
    list.push_back(missing);
    std::shared_ptr<dicom_file> result;
    int size[2] = {0, 0};
    // All the code is in the first part, so the unopenable extra part leaves the full-size result
    // in place.
    graphics::decode_streamed_image(m_app, result, list, size);
    ASSERT_TRUE(result);
    EXPECT_EQ(size[0], 64);
}

TEST_F(streamed_image_test, without_a_temporary_folder_there_is_no_result)
{
    const auto list = whole_grey_image(32, 32);
    // An application without a temporary folder makes no temporary file.
    struct no_temporary : stream_test_application
    {
        // The folder is still set, but no temporary file can be opened; the result then fails and
        // no file appears. The manager is shared with the fixture's application.
        std::shared_ptr<file> open_temporary_file() override { return nullptr; }
    };
    auto app = std::make_shared<no_temporary>();
    app->temporary_folder = m_temporary.root().wstring();
    app->m_manager = m_app->m_manager;
    std::shared_ptr<dicom_file> result;
    graphics::decode_streamed_image(app, result, list);
    EXPECT_FALSE(result);
    EXPECT_TRUE(temporary_files().empty());
}

} // namespace
} // namespace vemi::test
