// The view-state record reader of the viewer page on damaged buffers, built
// with AddressSanitizer and UBSan: every truncation and every byte replaced
// by 0x00, 0x7F, 0x80 or 0xFF must read without a fault, hand over no byte
// beyond its buffer and never more records than the buffer holds.

#include "core/values/blob.h"
#include "viewer/page/view_state_record.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

void u32(bytes& out, std::uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (big ? 8 * (3 - i) : 8 * i)));
}

void record(bytes& out, const char* key, const bytes& data, bool big)
{
    u32(out, static_cast<std::uint32_t>(std::strlen(key)), big);
    out.insert(out.end(), key, key + std::strlen(key));
    u32(out, static_cast<std::uint32_t>(data.size()), big);
    out.insert(out.end(), data.begin(), data.end());
}

bytes sample(bool big)
{
    bytes out;
    record(out, "VIEWER_A", {1, 2, 3, 4}, big);
    record(out, "VIEWER_EMPTY", {}, big);
    bytes large(9000, 0x5A); // crosses a chunk
    record(out, "VIEWER_VIEWTYPE_2D", large, big);
    return out;
}

int failures = 0;

// Reads `buffer`; the records handed over must lie inside it.
int read(const bytes& buffer, int swap)
{
    auto b = vemi::core::blob::create(swap, vemi::view_state_record::chunk_size);
    if (!buffer.empty())
        b->write_bytes(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    b->seek_read(0);
    std::size_t total = 0;
    const int handed = vemi::view_state_record::read(*b, [&](const std::wstring& key, vemi::core::blob& data) {
        total += 8 + key.size() + data.size();
        bytes all(data.remaining());
        int error = 0;
        if (!all.empty())
            data.read_bytes(all.data(), static_cast<std::uint32_t>(all.size()), error);
        data.read_int32(error);
        if (!error)
            ++failures;
        return false;
    });
    if (total > buffer.size() || b->read_position() > buffer.size())
        ++failures;
    return handed;
}

} // namespace

int main()
{
    for (const int swap : {0, 1}) {
        const bytes whole = sample(swap == 1);
        if (read(whole, swap) != 3) {
            std::fprintf(stderr, "the sample does not read as three records\n");
            return 1;
        }
        for (std::size_t n = 0; n < whole.size(); ++n) {
            const bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
            if (read(cut, swap) > 2)
                ++failures;
        }
        for (std::size_t i = 0; i < whole.size(); ++i)
            for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
                bytes damaged = whole;
                damaged[i] = value;
                read(damaged, swap);
            }
    }
    if (failures) {
        std::fprintf(stderr, "%d reads went beyond their buffer\n", failures);
        return 1;
    }
    std::puts("view-state records: every damaged buffer read safely");
    return 0;
}
