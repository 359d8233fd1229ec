#pragma once

// The lookup tables of the modality and VOI transforms (Modality LUT
// Sequence, VOI LUT Sequence): entry i maps the input value first_mapped + i;
// inputs before the first entry take it, inputs past the last take the last.

#include <cstdint>
#include <vector>

class DcmItem;

namespace vemi {

struct lookup_table
{
    std::int32_t first_mapped = 0;
    std::int32_t bits = 16; // width of the output values, 1 ... 16
    std::vector<std::uint16_t> entries;

    bool empty() const { return entries.empty(); }
    // The output for an input value (fractions are dropped towards minus
    // infinity).  The table must not be empty.
    std::uint16_t at(double value) const;
    // Smallest and largest output for the inputs low ... high.
    void output_range(double low, double high, double& min, double& max) const;
    // The output as a grey level: the output range 0 ... 2^bits - 1 spread
    // over 0 ... 255.
    std::uint8_t grey(double value) const;
};

// Reads the first item of the sequence `sequence` (Modality LUT Sequence
// 0028,3000 or VOI LUT Sequence 0028,3010) of `dataset`: LUT Descriptor
// (entries, 0 meaning 65,536; first mapped value, signed when
// `signed_input`; bits) and LUT Data.  False, `table` untouched, when the
// sequence is absent or its table is not usable (no data, fewer values than
// entries are cut to the data, output bits other than 1 ... 16).
bool read_lookup_table(DcmItem& dataset, std::uint16_t sequence_element, bool signed_input, lookup_table& table);

} // namespace vemi
