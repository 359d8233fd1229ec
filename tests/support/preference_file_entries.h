#pragma once

// The entries of a preference file as they were written, read raw (no load
// step folds them): what a save put into the file, repeated ids included.

#include "core/values/blob.h"
#include "db/preferences/preference_set_base.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vemi::test {

// The (type code, id) of each entry in file order; empty when the file does
// not read.
inline std::vector<std::pair<std::wstring, std::wstring>> written_preference_entries(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::pair<std::wstring, std::wstring>> out;
    if (bytes.size() < 2 || bytes[0] != 1)
        return out;
    auto content = core::blob::create(0, core::blob::default_chunk_size);
    content->write_bytes(bytes.data() + 1, static_cast<std::uint32_t>(bytes.size() - 1));
    content->seek_read(0);
    auto set = db::preference_set_base<wchar_t>::create();
    if (!set->read(*content, -1))
        return out;
    for (const auto& item : set->unknown_items)
        out.emplace_back(item->type(), item->id());
    return out;
}

} // namespace vemi::test
