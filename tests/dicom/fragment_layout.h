#pragma once

// The fragments of encapsulated frames laid out as files carry them, with
// offset tables sound and not, for the tests of frame access: the frames a
// codec wrote (one fragment a frame) split into fragments of 1 KiB.

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"

#include <algorithm>
#include <vector>

namespace vemi::test {

// How the frames lie in the pixel data.
enum class fragment_layout
{
    one_a_frame,
    split_with_offset_table,    // placed by the offset table
    split_without_offset_table, // found by their code streams' markers
    // Offset tables that cannot be trusted, so the frames are found as
    // without one:
    split_with_reversed_offset_table,  // the frames' offsets, last frame first
    split_with_zero_offset_table,      // every entry 0
    split_with_offset_table_past_end,  // the last entry past the fragments
    split_with_offset_table_off_items, // an entry inside a fragment
};

// The entries of the offset table `layout` writes, from the frames' true
// offsets (first is 0, each the start of a fragment); `end` is the end of
// the last fragment.
inline std::vector<Uint32> offset_table_entries(fragment_layout layout, std::vector<Uint32> offsets, Uint32 end)
{
    switch (layout) {
    case fragment_layout::split_with_reversed_offset_table:
        std::reverse(offsets.begin(), offsets.end());
        break;
    case fragment_layout::split_with_zero_offset_table:
        std::fill(offsets.begin(), offsets.end(), 0);
        break;
    case fragment_layout::split_with_offset_table_past_end:
        offsets.back() = end + 8;
        break;
    case fragment_layout::split_with_offset_table_off_items:
        offsets[offsets.size() / 2] += 2;
        break;
    default:
        break;
    }
    return offsets;
}

// Lays the `frames` frames of `dataset`, held as `syntax` one fragment a
// frame, out as `layout` says; false when it could not, or when no frame
// came to more than one fragment.
inline bool lay_out_fragments(DcmDataset& dataset, E_TransferSyntax syntax, const DcmRepresentationParameter* parameter,
                              int frames, fragment_layout layout)
{
    if (layout == fragment_layout::one_a_frame)
        return true;
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(syntax, parameter, sequence).bad())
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
    if (layout == fragment_layout::split_with_offset_table && table->createOffsetTable(offsets).bad())
        return false;
    if (layout != fragment_layout::split_with_offset_table && layout != fragment_layout::split_without_offset_table) {
        std::vector<Uint8> entries;
        for (const Uint32 entry : offset_table_entries(layout, starts, end))
            for (int b = 0; b < 4; ++b)
                entries.push_back(static_cast<Uint8>(entry >> (8 * b)));
        if (table->putUint8Array(entries.data(), static_cast<unsigned long>(entries.size())).bad())
            return false;
    }
    auto* fresh = new DcmPixelData(DcmTag(DCM_PixelData, EVR_OB));
    fresh->putOriginalRepresentation(syntax, nullptr, repacked);
    return dataset.insert(fresh, true).good() && repacked->card() > unsigned(frames) + 1;
}

} // namespace vemi::test
