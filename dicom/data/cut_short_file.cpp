#include "dicom/data/cut_short_file.h"

#include "dicom/data/descriptor_stream.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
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
    if (!find_cut_pixel_data(*bytes, length_at, value_at))
        return false;
    const std::size_t present = (bytes->size() - value_at) & ~std::size_t{1};
    write_le32(bytes->data() + length_at, static_cast<std::uint32_t>(present));
    bytes->resize(value_at + present);

    // Read again from memory, every value in memory in the end.
    if (!read_from_memory(format, bytes))
        return false;
    // Only a data set held uncompressed whose pixel data is the element cut.
    DcmDataset* dataset = format.getDataset();
    DcmElement* pixels = nullptr;
    return dataset && !DcmXfer(dataset->getOriginalXfer()).isEncapsulated() &&
           dataset->findAndGetElement(DCM_PixelData, pixels).good() && pixels && pixels->getLength() == present;
}

} // namespace vemi
