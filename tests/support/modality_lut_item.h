#pragma once

// A Modality LUT Sequence for files the tests write with DCMTK: one item
// whose table maps stored value first + i to entries[i] (16-bit outputs).

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <vector>

namespace vemi::test {

inline void add_modality_lut(DcmItem& data, int first, const std::vector<Uint16>& entries)
{
    DcmItem* item = nullptr;
    data.findOrCreateSequenceItem(DCM_ModalityLUTSequence, item, -2);
    if (!item)
        return;
    const Uint16 descriptor[3] = {Uint16(entries.size() % 65536), Uint16(first), 16};
    item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
    item->putAndInsertUint16Array(DCM_LUTData, entries.data(), static_cast<unsigned long>(entries.size()));
    item->putAndInsertString(DCM_ModalityLUTType, "HU");
}

} // namespace vemi::test
