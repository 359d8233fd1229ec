// Blob and property values and every preference item kind: the first byte
// picks a reader (the records, the printer, each preference item kind, the
// property set, unknown items and the preference set), its low bit the byte
// order; the rest is the blob it reads.  Then the typed blob readers on the
// same bytes.

#include "fuzz_support.h"

#include "core/values/blob.h"
#include "core/values/date_time.h"
#include "reader_corpus.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size == 0)
        return 0;
    static const std::vector<test::reader_case> cases = test::reader_cases();
    const test::reader_case& reader = cases[(data[0] >> 1) % cases.size()];
    const int swapped = data[0] & 1;

    auto blob = core::blob::create(swapped, core::blob::default_chunk_size);
    if (size > 1)
        blob->write_bytes(data + 1, static_cast<std::uint32_t>(size - 1));
    blob->seek_read(0);
    reader.read(*blob);

    // The typed readers, one after another until one fails.
    blob->seek_read(0);
    int error = 0;
    std::string text;
    std::wstring wide;
    core::date_time when;
    for (int i = 0; i < 64 && error == 0; ++i) {
        switch ((data[0] + i) % 7) {
        case 0: blob->read_int16(error); break;
        case 1: blob->read_int32(error); break;
        case 2: blob->read_int64(error); break;
        case 3: blob->read_double(error); break;
        case 4: text = blob->read_string(error); break;
        case 5: blob->read_wstring(wide, error); break;
        case 6: blob->read_date_time(when, error); break;
        }
    }
    return 0;
}
