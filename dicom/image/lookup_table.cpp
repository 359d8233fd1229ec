/*
 * Reads Modality and VOI LUT Sequence tables from a DICOM dataset and looks values up in them.
 * read_lookup_table takes the first item's descriptor and data, unpacks byte-packed entries, cuts
 * the data to the declared count and widens the output bits to fit the largest entry. at,
 * output_range and grey all go through one clamped index, so any input, out of range or not a
 * number, lands on an entry.
 */
#include "dicom/image/lookup_table.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcitem.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vemi {

namespace {

// The entry of an input value, limited to the table; a value that is not a
// number takes the first entry.
std::size_t index_of(const lookup_table& table, double value)
{
    // Example: first_mapped -1024 and value 0.7 give floor 0, so index 1024.
    const double index = std::floor(value) - static_cast<double>(table.first_mapped);
    const double last = static_cast<double>(table.entries.size() - 1);
    // Written as a negated comparison so that a NaN index, whose comparisons are all false, also
    // takes entry 0 along with negative indices.
    if (!(index > 0.0))
        return 0;
    return static_cast<std::size_t>(std::min(index, last));
}

} // namespace

std::uint16_t lookup_table::at(double value) const
{
    return entries[index_of(*this, value)];
}

void lookup_table::output_range(double low, double high, double& min, double& max) const
{
    // The entries need not rise with the input, so the whole span between the two clamped indices
    // is scanned rather than only its ends.
    std::size_t first = index_of(*this, low);
    std::size_t last = index_of(*this, high);
    if (first > last)
        std::swap(first, last);
    const auto [smallest, largest] = std::minmax_element(entries.begin() + static_cast<std::ptrdiff_t>(first),
                                                         entries.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    min = *smallest;
    max = *largest;
}

std::uint8_t lookup_table::grey(double value) const
{
    // Keeps the top 8 bits of wider outputs and moves narrower ones up. For example, a 12-bit 4095
    // becomes 255, and a 1-bit 1 becomes 128.
    const unsigned shifted = bits >= 8 ? at(value) >> (bits - 8) : at(value) << (8 - bits);
    return static_cast<std::uint8_t>(std::min(shifted, 255u));
}

namespace {

// Value `pos` of a US or SS element as the 16-bit word it is.
bool word_at(DcmElement& element, unsigned long pos, std::uint16_t& out)
{
    Uint16 unsigned_value = 0;
    Sint16 signed_value = 0;
    // A US element gives its word directly. An SS element's value keeps its bit pattern, so -1
    // reads as 65535.
    if (element.getUint16(unsigned_value, pos).good()) {
        out = unsigned_value;
        return true;
    }
    if (element.getSint16(signed_value, pos).good()) {
        out = static_cast<std::uint16_t>(signed_value);
        return true;
    }
    return false;
}

bool words_of(DcmElement& element, std::vector<std::uint16_t>& out)
{
    // The count comes from the element's byte length, two bytes per word, whichever of US or SS it
    // holds.
    const unsigned long count = element.getLength() / 2;
    Uint16* words = nullptr;
    if (element.getUint16Array(words).good() && words != nullptr) {
        out.assign(words, words + count);
        return true;
    }
    Sint16* signed_words = nullptr;
    if (element.getSint16Array(signed_words).good() && signed_words != nullptr) {
        out.resize(count);
        std::transform(signed_words, signed_words + count, out.begin(),
                       [](Sint16 v) { return static_cast<std::uint16_t>(v); });
        return true;
    }
    return false;
}

} // namespace

bool read_lookup_table(DcmItem& dataset, std::uint16_t sequence_element, bool signed_input, lookup_table& table)
{
    DcmItem* item = nullptr;
    if (dataset.findAndGetSequenceItem(DcmTagKey(0x0028, sequence_element), item, 0).bad() || item == nullptr)
        return false;
    DcmElement* descriptor = nullptr;
    DcmElement* data = nullptr;
    if (item->findAndGetElement(DCM_LUTDescriptor, descriptor).bad() || descriptor == nullptr ||
        item->findAndGetElement(DCM_LUTData, data).bad() || data == nullptr)
        return false;
    std::uint16_t entries = 0;
    std::uint16_t first = 0;
    std::uint16_t bits = 0;
    // Fewer than three descriptor values, or output bits outside 1 ... 16, reject the table before
    // any data is read.
    if (descriptor->getVM() < 3 || !word_at(*descriptor, 0, entries) || !word_at(*descriptor, 1, first) ||
        !word_at(*descriptor, 2, bits) || bits < 1 || bits > 16)
        return false;
    const std::size_t count = entries == 0 ? 65536 : entries;
    std::vector<std::uint16_t> words;
    if (!words_of(*data, words) || words.empty())
        return false;
    // Entries of 8 bits or fewer may be packed two to a word, the first in
    // the low byte.
    if (bits <= 8 && count > 1 && words.size() == (count + 1) / 2) {
        std::vector<std::uint16_t> bytes;
        bytes.reserve(2 * words.size());
        for (const std::uint16_t w : words) {
            bytes.push_back(w & 0xFF);
            bytes.push_back(w >> 8);
        }
        words = std::move(bytes);
    }
    // Extra words past the declared count are dropped. A shorter table keeps its length, so
    // lookups clamp to its real last entry.
    words.resize(std::min(words.size(), count));

    const bool signed_first = signed_input || descriptor->ident() == EVR_SS;
    // A signed first mapped value reads the descriptor word as 16-bit two's complement: 0xFC00
    // becomes -1024.
    table.first_mapped = signed_first ? static_cast<std::int16_t>(first) : first;
    // Tables whose values outgrow the bits they declare are read by their
    // values.
    const std::uint16_t largest = *std::max_element(words.begin(), words.end());
    // Example: declared 8 bits with a largest entry of 1000 gives bit_width 10, so grey shifts by
    // 2 and does not clip the value at 255.
    table.bits = std::max<int>(bits, std::bit_width(largest));
    table.entries = std::move(words);
    return true;
}

} // namespace vemi
