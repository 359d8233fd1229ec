#pragma once

// A multi-frame JPEG 2000 loop for the cine buffering's tests: signed 16-bit
// frames written by the toolkit with the program's codec, in the fragment
// layouts files carry.

#include "renderer_fixture.h"

#include "dicom/codec/dicom_codecs.h"

#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <string>

namespace vemi::graphics::testing {

// How the frames of a JPEG 2000 loop lie in its pixel data.
enum class j2k_fragments
{
    one_a_frame,
    split_with_offset_table,    // fragments of 1 KiB, placed by the offset table
    split_without_offset_table, // found by their end-of-stream markers
};

constexpr int j2k_columns = 48, j2k_rows = 40;

// Signed 16-bit stripes that move a stripe a frame: every frame its own.
inline int j2k_sample(int x, int y, int frame) { return ((x / 6 + frame) % 8) * 250 - 1000 + (x * 7 + y * 3) % 50; }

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
        for (unsigned long i = 1; i < sequence->card(); ++i) {
            DcmPixelItem* item = nullptr;
            Uint8* bytes = nullptr;
            if (sequence->getItem(item, i).bad() || item->getUint8Array(bytes).bad() ||
                repacked->storeCompressedFrame(offsets, bytes, item->getLength(), 1).bad())
                return false;
        }
        if (layout == j2k_fragments::split_with_offset_table && table->createOffsetTable(offsets).bad())
            return false;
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
