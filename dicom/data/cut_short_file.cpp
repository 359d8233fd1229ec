#include "dicom/data/cut_short_file.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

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

bool read_cut_short_file(DcmFileFormat& format, const std::string& path)
{
    // Everything before the pixel data must read from the file as it is,
    // with the toolkit's checks of each length against the file's size:
    // only the pixel data may run past the end.
    {
        DcmFileFormat before;
        if (before.loadFileUntilTag(path.c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect, DCM_PixelData)
                .bad())
            return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > largest_file)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;

    std::size_t length_at = 0;
    std::size_t value_at = 0;
    if (!find_cut_pixel_data(bytes, length_at, value_at))
        return false;
    const std::size_t present = (bytes.size() - value_at) & ~std::size_t{1};
    write_le32(bytes.data() + length_at, static_cast<std::uint32_t>(present));
    bytes.resize(value_at + present);

    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    stream.setEos();
    format.clear();
    format.transferInit();
    const OFCondition status = format.read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    format.transferEnd();
    if (status.bad())
        return false;
    // Only a data set held uncompressed whose pixel data is the element cut.
    DcmDataset* dataset = format.getDataset();
    DcmElement* pixels = nullptr;
    if (!dataset || DcmXfer(dataset->getOriginalXfer()).isEncapsulated() ||
        dataset->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels || pixels->getLength() != present)
        return false;
    // The buffer goes with this function: every value must be in memory.
    return dataset->loadAllDataIntoMemory().good();
}

} // namespace vemi
