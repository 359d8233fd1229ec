// Video streams in files of the MPEG transfer syntaxes: locating the stream
// in the file, copying it out, and receiving a stream that a source delivers
// apart from its file.

#include "dicom/data/odicom_file.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace vemi {

namespace {

constexpr std::uint32_t tag_stream_transfer_syntax = 0x00020010;
constexpr unsigned open_read_shared = file::flag_binary | file::flag_share_all;                  // 162
constexpr unsigned open_create_shared = file::flag_create | file::flag_read_write | open_read_shared; // 169

bool is_mpeg_syntax(std::string_view uid)
{
    return uid == "1.2.840.10008.1.2.4.100" || uid == "1.2.840.10008.1.2.4.101" ||
           uid == "1.2.840.10008.1.2.4.102" || uid == "1.2.840.10008.1.2.4.103";
}

// One non-empty fragment of an encapsulated pixel sequence: its item and the
// file offset of its value (0 when the toolkit read the value into memory).
struct fragment
{
    DcmPixelItem* item = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

std::uint64_t file_offset_of(const DcmElement& element)
{
    const DcmInputStreamFactory* factory = element.getInputStream();
    if (factory && factory->ident() == DFT_DcmInputFileStreamFactory)
        return static_cast<std::uint64_t>(static_cast<const DcmInputFileStreamFactory*>(factory)->getOffset());
    return 0;
}

// The fragments of the encapsulated pixel data in the representation it was
// read in; false when there is no such pixel data.
bool collect_fragments(DcmFileFormat& file_format, std::vector<fragment>& out)
{
    OFString syntax_uid;
    if (file_format.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, syntax_uid).bad())
        return false;
    DcmElement* element = nullptr;
    if (file_format.getDataset()->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || !element)
        return false;
    auto* pixel_data = dynamic_cast<DcmPixelData*>(element);
    if (!pixel_data)
        return false;
    E_TransferSyntax syntax = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixel_data->getOriginalRepresentationKey(syntax, parameter);
    if (syntax == EXS_Unknown || !DcmXfer(syntax).isEncapsulated())
        return false;
    DcmPixelSequence* sequence = nullptr;
    if (pixel_data->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence)
        return false;
    for (unsigned long n = 0; n < sequence->card(); ++n) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, n).bad() || !item || item->getLength() == 0)
            continue;
        out.push_back(fragment{item, file_offset_of(*item), item->getLength()});
    }
    return !out.empty();
}

} // namespace

bool odicom_file::locate_pixel_data(std::uint64_t* first, std::uint64_t* end)
{
    std::lock_guard guard(m_mutex);
    if (!m_file_format || !m_file_format->getDataset() || !m_file_format->getMetaInfo())
        return false;
    std::vector<fragment> fragments;
    if (!collect_fragments(*m_file_format, fragments))
        return false;
    // From the first fragment's value to the end of the last one, with the
    // 8-byte item header before each further fragment.
    std::uint64_t stop = fragments.front().offset + fragments.front().length;
    for (std::size_t n = 1; n < fragments.size(); ++n)
        stop += std::uint64_t{fragments[n].length} + 8;
    if (first)
        *first = fragments.front().offset;
    if (end)
        *end = stop;
    return true;
}

namespace {

std::uint32_t little32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Walks the items of an encapsulated pixel sequence whose first item header
// lies at `at` in `in`: the non-empty values as (offset, length) up to the
// sequence delimiter.  An item that runs past the file's end (a file cut
// short, read with that item shortened) ends the walk with the bytes present
// (even).  False when a tag is neither an item nor the delimiter.
bool walk_items(const std::shared_ptr<file>& in, std::uint64_t at, std::uint64_t size,
                std::vector<std::pair<std::uint64_t, std::uint64_t>>& out)
{
    out.clear();
    while (at + 8 <= size) {
        std::uint8_t header[8];
        in->seek(static_cast<std::int64_t>(at), file::seek_begin);
        if (in->read(header, 8) != 8)
            return false;
        const std::uint32_t tag = little32(header);
        const std::uint64_t length = little32(header + 4);
        if (tag == 0xE0DDFFFEu)
            return true;
        if (tag != 0xE000FFFEu || length == 0xFFFFFFFFu)
            return false;
        if (at + 8 + length > size) {
            if (const std::uint64_t present = (size - at - 8) & ~std::uint64_t{1})
                out.emplace_back(at + 8, present);
            return true;
        }
        if (length > 0)
            out.emplace_back(at + 8, length);
        at += 8 + length;
    }
    return true; // the file ends between items: they end there
}

} // namespace

bool odicom_file::list_fragments(std::vector<std::pair<std::uint64_t, std::uint64_t>>& out)
{
    out.clear();
    std::vector<fragment> fragments;
    std::wstring path;
    {
        std::lock_guard guard(m_mutex);
        if (!m_file_format || !m_file_format->getDataset() || !m_file_format->getMetaInfo())
            return false;
        if (!collect_fragments(*m_file_format, fragments))
            return false;
        path = m_path;
    }
    const std::shared_ptr<file> in = file::open_file(path, open_read_shared);
    if (!in)
        return false;
    const std::uint64_t size = in->seek_to_end();
    // The pixel data element (7FE0,0010), OB, of undefined length, followed
    // by its first item.  The first place whose items match the fragments
    // read (lengths, and the offsets the toolkit knows) is the one.
    static constexpr std::uint8_t pattern[] = {0xE0, 0x7F, 0x10, 0x00, 'O',  'B',  0x00, 0x00,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0xE0};
    constexpr std::size_t chunk = 65536;
    std::vector<std::uint8_t> buffer(chunk + sizeof pattern);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> found;
    auto matches = [&] {
        if (found.size() != fragments.size())
            return false;
        for (std::size_t n = 0; n < found.size(); ++n)
            if (found[n].second != fragments[n].length ||
                (fragments[n].offset != 0 && found[n].first != fragments[n].offset))
                return false;
        return true;
    };
    for (std::uint64_t base = 0; base < size; base += chunk) {
        in->seek(static_cast<std::int64_t>(base), file::seek_begin);
        const std::size_t got = in->read(buffer.data(), buffer.size());
        for (std::size_t n = 0; n + sizeof pattern <= got; ++n) {
            if (!std::equal(std::begin(pattern), std::end(pattern), buffer.begin() + static_cast<std::ptrdiff_t>(n)))
                continue;
            if (walk_items(in, base + n + 12, size, found) && matches()) {
                out = std::move(found);
                return true;
            }
        }
        if (got < buffer.size())
            break;
    }
    return false;
}

bool odicom_file::save_video_stream(const std::wstring& path)
{
    std::lock_guard guard(m_mutex);
    if (!m_file_format || !m_file_format->getDataset() || !m_file_format->getMetaInfo())
        return false;
    std::string syntax;
    if (!get_raw_string(syntax, tag_stream_transfer_syntax, "UI") || !is_mpeg_syntax(syntax))
        return false;
    std::vector<fragment> fragments;
    if (!collect_fragments(*m_file_format, fragments))
        return false;

    const std::shared_ptr<file> destination = file::open_file(path, open_create_shared);
    if (!destination)
        return false;
    // The stream is the fragments' values one after the other; each value is
    // read where it lies (in the file, or in memory for short fragments).
    std::array<std::uint8_t, 4096> buffer;
    DcmFileCache cache;
    bool complete = true;
    for (const fragment& part : fragments) {
        for (std::uint32_t done = 0; complete && done < part.length;) {
            const std::uint32_t block = std::min<std::uint32_t>(part.length - done, buffer.size());
            if (part.item->getPartialValue(buffer.data(), done, block, &cache).bad() ||
                destination->write(buffer.data(), block) != block)
                complete = false;
            done += block;
        }
        if (!complete)
            break;
    }
    // A short copy is reported, not removed: the destination is the
    // caller's path, which this operation did not choose.
    destination->close();
    return complete;
}

namespace {

// Numbers of the temporary stream files; the lock guards the counter during
// each search for a free name.
std::uint32_t stream_file_counter = 0;
std::recursive_mutex stream_file_lock;

} // namespace

bool odicom_file::begin_stream()
{
    std::lock_guard guard(m_mutex);
    if (!m_file_format || !m_stream_path.empty())
        return false;
    std::string syntax;
    if (!get_raw_string(syntax, tag_stream_transfer_syntax, "UI") || !is_mpeg_syntax(syntax))
        return false;
    if (locate_pixel_data(nullptr, nullptr))
        return false;
    const std::wstring folder = m_application ? m_application->get_temporary_folder() : std::wstring();
    if (folder.empty())
        return false;
    // Made exclusively (never a file that exists) and readable by this user
    // only, in the application's own temporary folder.
    std::shared_ptr<file> writer =
        create_temporary_file(folder, L"VEMI", L"tmp", &stream_file_counter, &stream_file_lock);
    if (!writer)
        return false;
    m_stream_path = writer->get_path();
    m_stream_writer = std::move(writer);
    m_stream_result.state = 8;
    m_stream_bytes = 0;
    return true;
}

bool odicom_file::write_stream(const std::uint8_t* data, std::uint32_t length, std::uint64_t total)
{
    std::lock_guard guard(m_mutex);
    if (!m_stream_writer)
        return false;
    if (total != ~std::uint64_t{0})
        m_stream_total = total;
    if (length == 0 || !data)
        return false;
    const std::size_t written = m_stream_writer->write(data, length);
    m_stream_bytes += written;
    // The player reads the file through its own handle while it grows.
    m_stream_writer->flush();
    return written == length;
}

bool odicom_file::end_stream(const operation_result& result)
{
    std::lock_guard guard(m_mutex);
    if (!m_stream_writer)
        return false;
    m_stream_writer->close();
    m_stream_writer.reset();
    m_stream_result = result;
    return true;
}

bool odicom_file::is_streaming()
{
    std::lock_guard guard(m_mutex);
    return m_stream_writer != nullptr;
}

bool odicom_file::is_stream_complete()
{
    std::lock_guard guard(m_mutex);
    return !m_stream_writer && m_stream_result.state != 5;
}

std::uint64_t odicom_file::get_stream_bytes()
{
    std::lock_guard guard(m_mutex);
    return m_stream_bytes;
}

std::uint64_t odicom_file::get_stream_total()
{
    std::lock_guard guard(m_mutex);
    return m_stream_total;
}

std::int32_t odicom_file::get_stream_bitrate()
{
    std::lock_guard guard(m_mutex);
    return m_stream_bitrate;
}

std::int32_t odicom_file::set_stream_bitrate(std::int32_t value)
{
    std::lock_guard guard(m_mutex);
    m_stream_bitrate = value;
    return value;
}

std::shared_ptr<file> odicom_file::open_stream_file()
{
    // The lock is held only to copy the path: the reader is opened without
    // it, so a player never waits for the writer.
    std::wstring path;
    {
        std::lock_guard guard(m_mutex);
        path = m_stream_path;
    }
    if (path.empty())
        return nullptr;
    return file::open_file(path, open_read_shared);
}

operation_result odicom_file::get_stream_result()
{
    std::lock_guard guard(m_mutex);
    return m_stream_result;
}

} // namespace vemi
