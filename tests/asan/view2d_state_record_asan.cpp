// The saved view state reader of the 2D view on damaged records, built with
// AddressSanitizer and UBSan: every truncation must fail, and every byte
// replaced by 0xFF or 0x7F must read without a fault.

#include "core/values/blob.h"
#include "graphics/group.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_state_record.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Appends v as four bytes, least significant first, through an unsigned cast so that negative
// values keep their bit pattern.
void i32(bytes& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// Writes length-prefixed text: the strlen as an i32, then the bytes with no terminator. "2D"
// becomes 02 00 00 00 '2' 'D'.
void text(bytes& out, const char* t)
{
    i32(out, static_cast<std::int32_t>(std::strlen(t)));
    out.insert(out.end(), t, t + std::strlen(t));
}

// Copies the double's bits into a 64-bit integer and writes them as eight bytes, low byte first.
void raw_double(bytes& out, double d)
{
    std::uint64_t u = 0;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Reads a clone of the blob from position 0 into a vector of its size. An empty blob skips the
// read, and the error is not checked.
bytes content(const vemi::core::blob& b)
{
    bytes out(b.size());
    auto copy = b.clone();
    copy->seek_read(0);
    int error = 0;
    if (!out.empty())
        copy->read_bytes(out.data(), static_cast<std::uint32_t>(out.size()), error);
    return out;
}

// A well-formed record the reader must accept, built field by field; main requires it to restore
// exactly one entry with one annotation.
bytes sample()
{
    bytes r;
    text(r, "1.0.0.2");
    text(r, "2D");
    i32(r, 2);
    r.push_back(0);
    i32(r, 1);
    r.push_back(1);
    text(r, "UNKNOWN");
    i32(r, 2);
    for (int n : {1, 2}) {
        auto data = vemi::core::blob::create();
        vemi::graphics::group::create(L"g")->write(*data, -1, nullptr);
        const bytes d = content(*data);
        // Each group is preceded by a size that counts the 4-byte index after it plus the group's
        // bytes: for a 60-byte group the prefix is 64.
        i32(r, static_cast<std::int32_t>(d.size() + 4));
        i32(r, n);
        r.insert(r.end(), d.begin(), d.end());
    }
    i32(r, 1);
    i32(r, 1);
    i32(r, 2);
    i32(r, 2);
    i32(r, 0);
    i32(r, 1);
    text(r, "1.2.3");
    r.push_back(1);
    r.push_back(1);
    r.push_back(1);
    r.push_back(4);
    raw_double(r, 0.5);
    raw_double(r, 0.25);
    r.push_back(1);
    for (int k = 0; k < 16; ++k)
        raw_double(r, k);
    r.push_back(1);
    raw_double(r, 3.0);
    i32(r, 2);
    i32(r, 1);
    i32(r, 2);
    return r;
}

// An empty record writes nothing and leaves an empty blob; the read position is rewound before the
// reader runs.
bool read(const bytes& r, vemi::view_type_2D_state_record::restored_list& out)
{
    auto b = vemi::core::blob::create();
    if (!r.empty())
        b->write_bytes(r.data(), static_cast<std::uint32_t>(r.size()));
    b->seek_read(0);
    return vemi::view_type_2D_state_record::read(*b, L"k", nullptr, out);
}

} // namespace

int main()
{
    const bytes good = sample();
    vemi::view_type_2D_state_record::restored_list out;
    if (!read(good, out) || out.size() != 1 || out[0].second->annotations.size() != 1) {
        std::fprintf(stderr, "the sample record did not read\n");
        return 1;
    }
    int failures = 0;
    // Every prefix shorter than the whole record, including length 0, must fail and leave the list
    // empty.
    for (std::size_t n = 0; n < good.size(); ++n) {
        vemi::view_type_2D_state_record::restored_list partial;
        if (read(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), partial) || !partial.empty()) {
            std::fprintf(stderr, "truncation at %zu read\n", n);
            ++failures;
        }
    }
    // A damaged record may read or fail; only a sanitizer report counts against it, so the result
    // is ignored.
    for (std::size_t i = 0; i < good.size(); ++i)
        for (std::uint8_t value : {std::uint8_t(0xFF), std::uint8_t(0x7F)}) {
            bytes damaged = good;
            damaged[i] = value;
            vemi::view_type_2D_state_record::restored_list any;
            read(damaged, any);
        }
    return failures == 0 ? 0 : 1;
}
