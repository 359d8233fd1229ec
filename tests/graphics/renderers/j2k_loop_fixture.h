#pragma once

// A multi-frame JPEG 2000 loop for the cine buffering's tests: signed 16-bit
// frames written by the toolkit with the program's codec, in the fragment
// layouts files carry.

#include "renderer_fixture.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/image/dicom_image.h"

#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vemi::graphics::testing {

// How the frames of a JPEG 2000 loop lie in its pixel data.
enum class j2k_fragments
{
    one_a_frame,
    split_with_offset_table,    // fragments of 1 KiB, placed by the offset table
    split_without_offset_table, // found by their end-of-stream markers
    // Offset tables that cannot be trusted, so the frames are found as
    // without one:
    split_with_reversed_offset_table, // the frames' offsets, last frame first
    split_with_zero_offset_table,     // every entry 0
    split_with_offset_table_past_end, // the last entry past the fragments
    split_with_offset_table_off_items, // an entry inside a fragment
};

// The entries of the offset table the layout writes, from the frames'
// true offsets (first is 0, each the start of a fragment); `end` is the end
// of the last fragment.
inline std::vector<Uint32> j2k_offset_table(j2k_fragments layout, std::vector<Uint32> offsets, Uint32 end)
{
    switch (layout) {
    case j2k_fragments::split_with_reversed_offset_table:
        std::reverse(offsets.begin(), offsets.end());
        break;
    case j2k_fragments::split_with_zero_offset_table:
        std::fill(offsets.begin(), offsets.end(), 0);
        break;
    case j2k_fragments::split_with_offset_table_past_end:
        offsets.back() = end + 8;
        break;
    case j2k_fragments::split_with_offset_table_off_items:
        offsets[offsets.size() / 2] += 2;
        break;
    default:
        break;
    }
    return offsets;
}

constexpr int j2k_columns = 48, j2k_rows = 40;

// Signed 16-bit stripes that move a stripe a frame: every frame its own.
inline int j2k_sample(int x, int y, int frame) { return ((x / 6 + frame) % 8) * 250 - 1000 + (x * 7 + y * 3) % 50; }

// The first sample of `data` that differs from frame `frame` of the loop;
// -1 when all are alike, -2 when it is no 16-bit frame of the loop's size.
inline long first_wrong_j2k_sample(dicom_image* data, int frame)
{
    std::uint32_t length = 0;
    std::int32_t is_signed = 0;
    const void* bytes = data ? data->get_pixel_data(&length) : nullptr;
    if (!bytes || data->get_pixel_format(is_signed) != 16 || length != j2k_columns * j2k_rows * 2)
        return -2;
    const auto* samples = static_cast<const std::int16_t*>(bytes);
    for (int y = 0; y < j2k_rows; ++y)
        for (int x = 0; x < j2k_columns; ++x)
            if (samples[y * j2k_columns + x] != j2k_sample(x, y, frame))
                return y * j2k_columns + x;
    return -1;
}

// A loop of `frames` frames written as JPEG 2000 lossless by the toolkit
// with the program's codec; false when it could not be made.
inline bool write_j2k_loop(const test::temp_folder& folder, const std::string& name, int frames, j2k_fragments layout)
{
    const std::string raw = folder.narrow(name + ".raw");
    test::write_dicom_file(raw, {{DCM_RecommendedDisplayFrameRate, "10"}}, {}, true,
                           grey_pixels(j2k_columns, j2k_rows, frames, j2k_sample, 16, true));
    DcmFileFormat file;
    if (file.loadFile(raw.c_str()).bad())
        return false;
    DcmDataset& dataset = *file.getDataset();
    const DJ_RPLossless parameter(6, 0);
    if (dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).bad())
        return false;
    if (layout != j2k_fragments::one_a_frame) {
        DcmElement* element = nullptr;
        DcmPixelSequence* sequence = nullptr;
        if (dataset.findAndGetElement(DCM_PixelData, element).bad() ||
            static_cast<DcmPixelData*>(element)
                ->getEncapsulatedRepresentation(EXS_JPEG2000LosslessOnly, &parameter, sequence)
                .bad())
            return false;
        auto* repacked = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
        auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        repacked->insert(table);
        DcmOffsetList offsets;
        std::vector<Uint32> starts; // of each frame, from the end of the table
        Uint32 end = 0;
        for (unsigned long i = 1; i < sequence->card(); ++i) {
            DcmPixelItem* item = nullptr;
            Uint8* bytes = nullptr;
            starts.push_back(end);
            if (sequence->getItem(item, i).bad() || item->getUint8Array(bytes).bad() ||
                repacked->storeCompressedFrame(offsets, bytes, item->getLength(), 1).bad())
                return false;
            end += offsets.back(); // the frame's fragments, with their item headers
        }
        if (layout == j2k_fragments::split_with_offset_table && table->createOffsetTable(offsets).bad())
            return false;
        if (layout != j2k_fragments::split_with_offset_table && layout != j2k_fragments::split_without_offset_table) {
            std::vector<Uint8> entries;
            for (const Uint32 entry : j2k_offset_table(layout, starts, end))
                for (int b = 0; b < 4; ++b)
                    entries.push_back(static_cast<Uint8>(entry >> (8 * b)));
            if (table->putUint8Array(entries.data(), static_cast<unsigned long>(entries.size())).bad())
                return false;
        }
        auto* fresh = new DcmPixelData(DcmTag(DCM_PixelData, EVR_OB));
        fresh->putOriginalRepresentation(EXS_JPEG2000LosslessOnly, nullptr, repacked);
        if (dataset.insert(fresh, true).bad() || repacked->card() <= unsigned(frames) + 1)
            return false;
    }
    return file.saveFile(folder.narrow(name).c_str(), EXS_JPEG2000LosslessOnly).good();
}

// The program's codecs, registered for a test.
struct registered_codecs
{
    registered_codecs() { register_dicom_codecs(); }
    ~registered_codecs() { unregister_dicom_codecs(); }
    registered_codecs(const registered_codecs&) = delete;
    registered_codecs& operator=(const registered_codecs&) = delete;
};

} // namespace vemi::graphics::testing
