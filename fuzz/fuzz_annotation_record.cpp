// Annotation records: the first byte's low bit picks the blob's byte order,
// the rest is the record.  A record that reads is written and read again.
// Inputs of up to 1 KiB are also read cut short at every byte and with each
// byte inverted in turn.

#include "fuzz_support.h"

#include "core/values/blob.h"
#include "graphics/annotation.h"

#include <memory>
#include <vector>

namespace {

int read_record(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size == 0)
        return 0;
    auto blob = core::blob::create(data[0] & 1, core::blob::default_chunk_size);
    if (size > 1)
        blob->write_bytes(data + 1, static_cast<std::uint32_t>(size - 1));
    blob->seek_read(0);
    auto a = std::make_shared<graphics::annotation>(L"record");
    if (a->read(*blob, -1, nullptr) != 1)
        return 0;
    auto again = core::blob::create(data[0] & 1, core::blob::default_chunk_size);
    a->write(*again, -1, nullptr);
    again->seek_read(0);
    auto copy = std::make_shared<graphics::annotation>(L"copy");
    copy->read(*again, -1, nullptr);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    read_record(data, size);
    if (size > 1024)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t n = 1; n < size; ++n)
        read_record(bytes.data(), n);
    for (std::size_t i = 1; i < size; ++i) {
        bytes[i] ^= 0xFF;
        read_record(bytes.data(), size);
        bytes[i] ^= 0xFF;
    }
    return 0;
}
