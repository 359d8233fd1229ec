#include "dicom/data/cut_short_file.h"

#include "dicom/data/descriptor_stream.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

constexpr std::uint64_t largest_file = std::uint64_t{2} << 30;

std::uint32_t read_le32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void write_le32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The offset of the length field of a Pixel Data element header that runs
// past the end of `bytes`, and the offset of its value; the last such header
// wins.  Explicit VR (OB, OW, UN with two reserved bytes) or implicit VR.
bool find_cut_pixel_data(const std::vector<std::uint8_t>& bytes, std::size_t& length_at, std::size_t& value_at)
{
    static const std::uint8_t tag[4] = {0xE0, 0x7F, 0x10, 0x00};
    const std::size_t size = bytes.size();
    for (std::size_t at = size >= 8 ? size - 8 : 0; at-- > 0;) {
        if (std::memcmp(bytes.data() + at, tag, 4) != 0)
            continue;
        const std::uint8_t* vr = bytes.data() + at + 4;
        const bool explicit_vr = at + 12 <= size &&
                                 ((vr[0] == 'O' && (vr[1] == 'B' || vr[1] == 'W')) || (vr[0] == 'U' && vr[1] == 'N')) &&
                                 vr[2] == 0 && vr[3] == 0;
        const std::size_t field = explicit_vr ? at + 8 : at + 4;
        const std::size_t value = field + 4;
        const std::uint32_t declared = read_le32(bytes.data() + field);
        if (declared == 0xFFFFFFFFu || value > size || value + std::uint64_t{declared} <= size)
            continue;
        length_at = field;
        value_at = value;
        return true;
    }
    return false;
}

bool is_video_syntax(const char* uid)
{
    static const char* const videos[] = {"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.101",
                                         "1.2.840.10008.1.2.4.102", "1.2.840.10008.1.2.4.103",
                                         "1.2.840.10008.1.2.4.104", "1.2.840.10008.1.2.4.105",
                                         "1.2.840.10008.1.2.4.106", "1.2.840.10008.1.2.4.107",
                                         "1.2.840.10008.1.2.4.108"};
    for (const char* video : videos)
        if (uid && std::strcmp(uid, video) == 0)
            return true;
    return false;
}

// An encapsulated Pixel Data element (explicit VR OB, undefined length) whose
// items run past the end of `bytes` (an item cut by the end of the file, or
// one whose declared length reaches beyond it) or stop without the sequence
// delimiter: the item that runs past is shortened to the bytes present
// (even), the items end there and a sequence delimiter closes them.  False
// when there is no such element or its items are whole.
bool close_cut_pixel_sequence(std::vector<std::uint8_t>& bytes)
{
    static const std::uint8_t header[12] = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::size_t size = bytes.size();
    for (std::size_t start = size >= sizeof header ? size - sizeof header + 1 : 0; start-- > 0;) {
        if (std::memcmp(bytes.data() + start, header, sizeof header) != 0)
            continue;
        std::size_t at = start + sizeof header;
        bool cut = false;
        while (!cut) {
            if (at + 8 > size) {
                // The end of the file falls in an item header (or right after
                // an item): the items end where the last whole one ended.
                bytes.resize(at);
                cut = true;
                break;
            }
            const std::uint32_t tag = read_le32(bytes.data() + at);
            const std::uint32_t length = read_le32(bytes.data() + at + 4);
            if (tag == 0xE0DDFFFEu)
                return false; // whole
            if (tag != 0xE000FFFEu || length == 0xFFFFFFFFu)
                break; // not a pixel sequence this reader can mend
            if (at + 8 + std::uint64_t{length} > size) {
                const std::size_t present = (size - at - 8) & ~std::size_t{1};
                write_le32(bytes.data() + at + 4, static_cast<std::uint32_t>(present));
                bytes.resize(at + 8 + present);
                cut = true;
                break;
            }
            at += 8 + length;
        }
        if (!cut)
            continue;
        static const std::uint8_t delimiter[8] = {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), std::begin(delimiter), std::end(delimiter));
        return true;
    }
    return false;
}

} // namespace

bool read_cut_short_file(DcmFileFormat& format, int descriptor)
{
    struct stat st{};
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > largest_file)
        return false;
    // Everything before the pixel data must read from the file as it is,
    // each declared length within what remains: only the pixel data may run
    // past the end.
    {
        const DcmTagKey pixel_data = DCM_PixelData;
        stream_read_options options;
        options.stop_before = &pixel_data;
        DcmFileFormat before;
        if (!read_from_descriptor(before, descriptor, options))
            return false;
    }

    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = ::pread(descriptor, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    std::size_t length_at = 0;
    std::size_t value_at = 0;
    std::size_t present = 0;
    const bool uncompressed = find_cut_pixel_data(*bytes, length_at, value_at);
    if (uncompressed) {
        present = (bytes->size() - value_at) & ~std::size_t{1};
        write_le32(bytes->data() + length_at, static_cast<std::uint32_t>(present));
        bytes->resize(value_at + present);
    } else if (!close_cut_pixel_sequence(*bytes)) {
        return false;
    }

    // Read again from memory, every value in memory in the end.
    if (!read_from_memory(format, bytes))
        return false;
    // A data set held uncompressed whose pixel data is the element cut, or a
    // video whose stream plays up to the cut.
    DcmDataset* dataset = format.getDataset();
    DcmElement* pixels = nullptr;
    if (!dataset || dataset->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
        return false;
    if (!uncompressed) {
        const char* syntax = nullptr;
        return format.getMetaInfo() && format.getMetaInfo()->findAndGetString(DCM_TransferSyntaxUID, syntax).good() &&
               is_video_syntax(syntax) && DcmXfer(dataset->getOriginalXfer()).isEncapsulated();
    }
    return !DcmXfer(dataset->getOriginalXfer()).isEncapsulated() && pixels->getLength() == present;
}

} // namespace vemi
