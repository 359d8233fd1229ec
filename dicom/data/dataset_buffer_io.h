#pragma once

// A data set's elements read from and written to caller buffers in pieces,
// for data sets and files alike.  Internal to the DICOM layer.

#include <cstdint>
#include <string>
#include <string_view>

class DcmDataset;

namespace vemi {

// The last non-empty transfer-syntax UID given and its toolkit value, so that
// the many calls of one transfer look the UID up once.  Not thread-safe: its
// owner's lock guards it.
class transfer_syntax_cache
{
public:
    // The toolkit value of `uid`; unknown (-1) for an empty or unknown one.
    std::int32_t lookup(std::string_view uid);

private:
    std::string m_uid;
    std::int32_t m_syntax = -1;
};

// One step of reading `dataset` (may be null) from `count` bytes in `syntax`
// (a toolkit value), between the data set's begin and end of transfer.
// `consumed` is the number of bytes taken.  Returns 0 when the data set is
// complete, 1 when it needs more bytes, 2 on failure or without a data set.
std::int32_t read_dataset_from_buffer(DcmDataset* dataset, const std::uint8_t* bytes, std::int32_t count,
                                      std::int32_t syntax, std::int32_t& consumed, std::int32_t group_length_encoding,
                                      std::int32_t max_read_length);

// One step of writing `dataset` (may be null) into `capacity` bytes of
// `buffer`; `written` is the number of bytes filled.  Returns as the read.
std::int32_t write_dataset_to_buffer(DcmDataset* dataset, std::uint8_t* buffer, std::int32_t capacity,
                                     std::int32_t syntax, std::int32_t& written, std::int32_t encoding_type,
                                     std::int32_t group_length_encoding, std::int32_t padding_encoding);

} // namespace vemi
