#include "viewer/page/view_state_record.h"

#include "core/values/blob.h"

namespace vemi {

std::wstring view_state_record::make_key(const std::wstring& view_type_id)
{
    return L"VIEWER_" + view_type_id;
}

std::shared_ptr<core::blob> view_state_record::create_buffer()
{
    return core::blob::create(0, chunk_size);
}

bool view_state_record::write(core::blob& b, const std::wstring& key, const data_writer& write)
{
    b.write_wstring(key);
    const std::uint32_t size_at = b.write_position();
    b.write_int32(0);
    const bool written = write ? write(b) : false;
    b.write_size_at(size_at);
    return written;
}

int view_state_record::read(core::blob& b, const record_handler& handle)
{
    int handed = 0;
    while (b.remaining() > 0) {
        int error = 0;
        std::wstring key;
        // The text reader refuses counts over max_key_bytes and past the end.
        b.read_wstring(key, error);
        const auto size = static_cast<std::uint32_t>(b.read_int32(error));
        if (error || size > b.remaining())
            break;
        // The view type reads its own copy of exactly the record's bytes, so
        // that it can neither run into the next record nor past the end.
        auto data = core::blob::create(b.swap_bytes(), chunk_size);
        if (size > 0) {
            b.read_blob(*data, size, error);
            if (error)
                break;
        }
        data->seek_read(0);
        ++handed;
        if (handle && handle(key, *data))
            break;
    }
    return handed;
}

} // namespace vemi
