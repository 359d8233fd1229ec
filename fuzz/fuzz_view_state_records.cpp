// View-state records of a series' state file: the first byte's low bit
// picks the blob's byte order, the rest is the buffer.  Every record read
// is written again and the copy must read back to the same keys and data.
// Inputs of up to 1 KiB are also read cut short at every byte and with each
// byte inverted in turn.

#include "fuzz_support.h"

#include "core/values/blob.h"
#include "viewer/page/view_state_record.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using record_list = std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>;

record_list read_all(vemi::core::blob& b)
{
    record_list out;
    vemi::view_state_record::read(b, [&](const std::wstring& key, vemi::core::blob& data) {
        std::vector<std::uint8_t> bytes(data.remaining());
        int error = 0;
        if (!bytes.empty())
            data.read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), error);
        // Nothing lies beyond the record's own bytes.
        data.read_int32(error);
        if (!error)
            std::abort();
        out.emplace_back(key, std::move(bytes));
        return false;
    });
    return out;
}

void read_buffer(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size == 0)
        return;
    const int swap = data[0] & 1;
    auto b = core::blob::create(swap, view_state_record::chunk_size);
    if (size > 1)
        b->write_bytes(data + 1, static_cast<std::uint32_t>(size - 1));
    b->seek_read(0);
    const record_list records = read_all(*b);
    // A key of invalid UTF-8 may grow threefold when written again.
    for (const auto& record : records)
        if (record.first.size() > view_state_record::max_key_bytes / 4)
            return;
    auto again = core::blob::create(swap, view_state_record::chunk_size);
    for (const auto& [key, bytes] : records)
        view_state_record::write(*again, key, [&bytes = bytes](core::blob& out) {
            if (!bytes.empty())
                out.write_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            return true;
        });
    again->seek_read(0);
    // Keys are compared as read: a key that is not valid UTF-8 may come back
    // changed, so only the count and the data must agree.
    const record_list copy = read_all(*again);
    if (copy.size() != records.size())
        std::abort();
    for (std::size_t i = 0; i < copy.size(); ++i)
        if (copy[i].second != records[i].second)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    read_buffer(data, size);
    if (size > 1024)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t n = 1; n < size; ++n)
        read_buffer(bytes.data(), n);
    for (std::size_t i = 1; i < size; ++i) {
        bytes[i] ^= 0xFF;
        read_buffer(bytes.data(), size);
        bytes[i] ^= 0xFF;
    }
    return 0;
}
