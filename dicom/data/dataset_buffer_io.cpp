/*
 * Runs one step of the toolkit's data-set read or write over a caller's buffer and turns the
 * toolkit's condition into a small integer: 0 done, 1 more bytes or room needed, 2 failure.
 * read_dataset_from_buffer and write_dataset_to_buffer each run their step inside
 * guard_toolkit_call, which returns 2 if the step does not complete. transfer_syntax_cache spares
 * repeated UID lookups across the many steps of one transfer.
 */
#include "dicom/data/dataset_buffer_io.h"

#include "dicom/toolkit_guard.h"

#include "dicom/data/transfer_syntax.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcostrmb.h>

namespace vemi {

namespace {

// EC_StreamNotifyClient is how the toolkit reports that the buffer ran out before the data set was
// finished, so the caller supplies more and calls again.
std::int32_t status_of(const OFCondition& condition)
{
    if (condition == EC_Normal)
        return 0;
    if (condition == EC_StreamNotifyClient)
        return 1;
    return 2;
}

} // namespace

std::int32_t transfer_syntax_cache::lookup(std::string_view uid)
{
    // An empty UID leaves the cached pair untouched, so the next non-empty UID equal to the cached
    // one still skips the lookup.
    if (uid.empty())
        return EXS_Unknown;
    // Only a UID different from the last one pays for a lookup; an unknown one is cached too, as
    // whatever transfer_syntax_from_uid returned.
    if (m_uid != uid) {
        m_uid.assign(uid);
        m_syntax = transfer_syntax_from_uid(uid);
    }
    return m_syntax;
}

namespace {

std::int32_t read_unguarded(DcmDataset* dataset, const std::uint8_t* bytes, std::int32_t count,
                                      std::int32_t syntax, std::int32_t& consumed, std::int32_t group_length_encoding,
                                      std::int32_t max_read_length)
{
    if (!dataset)
        return 2;
    // The stream only borrows `bytes` for this call; the data set keeps its own parse state
    // between calls, so each step sees just the new bytes.
    DcmInputBufferStream in;
    in.setBuffer(bytes, static_cast<offile_off_t>(count));
    const OFCondition condition =
        dataset->read(in, static_cast<E_TransferSyntax>(syntax), static_cast<E_GrpLenEncoding>(group_length_encoding),
                      static_cast<Uint32>(max_read_length));
    // tell() is how far the toolkit got in this buffer; the mask keeps the low 32 bits for the
    // caller's int32 count.
    consumed = static_cast<std::int32_t>(in.tell() & 0xFFFFFFFF);
    // Released before `in` goes out of scope, while the borrowed `bytes` is still valid.
    in.releaseBuffer();
    return status_of(condition);
}

std::int32_t write_unguarded(DcmDataset* dataset, std::uint8_t* buffer, std::int32_t capacity,
                                     std::int32_t syntax, std::int32_t& written, std::int32_t encoding_type,
                                     std::int32_t group_length_encoding, std::int32_t padding_encoding)
{
    if (!dataset)
        return 2;
    DcmOutputBufferStream out(buffer, static_cast<offile_off_t>(capacity));
    const OFCondition condition =
        dataset->write(out, static_cast<E_TransferSyntax>(syntax), static_cast<E_EncodingType>(encoding_type), nullptr,
                       static_cast<E_GrpLenEncoding>(group_length_encoding),
                       static_cast<E_PaddingEncoding>(padding_encoding), 0, 0, 0);
    // Bytes the toolkit put into `buffer` in this step, which may be fewer than `capacity` when it
    // stops to ask for room.
    written = static_cast<std::int32_t>(out.tell());
    return status_of(condition);
}

} // namespace

std::int32_t read_dataset_from_buffer(DcmDataset* dataset, const std::uint8_t* bytes, std::int32_t count,
                                      std::int32_t syntax, std::int32_t& consumed, std::int32_t group_length_encoding,
                                      std::int32_t max_read_length)
{
    // The fallback 2 matches the failure code of status_of, so callers see one failure value
    // either way.
    return guard_toolkit_call("Reading a data set", std::int32_t{2}, [&] {
        return read_unguarded(dataset, bytes, count, syntax, consumed, group_length_encoding, max_read_length);
    });
}

std::int32_t write_dataset_to_buffer(DcmDataset* dataset, std::uint8_t* buffer, std::int32_t capacity,
                                     std::int32_t syntax, std::int32_t& written, std::int32_t encoding_type,
                                     std::int32_t group_length_encoding, std::int32_t padding_encoding)
{
    return guard_toolkit_call("Writing a data set", std::int32_t{2}, [&] {
        return write_unguarded(dataset, buffer, capacity, syntax, written, encoding_type, group_length_encoding,
                               padding_encoding);
    });
}

} // namespace vemi
