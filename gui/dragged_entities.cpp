/*
 * A process-wide table maps each token to a weak reference and a kind, so a drag carries only the
 * token and the kind. Encoding prunes expired entries and registers the entity under a fresh
 * token. Decoding checks the size, finds the token and requires the same kind before locking the
 * weak reference.
 */
#include "gui/dragged_entities.h"

#include <unordered_map>

namespace vemi {
namespace {

struct entry
{
    std::weak_ptr<void> entity;
    std::uint32_t kind = 0;
};

// GUI thread.  Tokens are never reused; entries whose entity went are
// dropped as new ones come.
std::unordered_map<std::uint32_t, entry>& drag_table()
{
    static std::unordered_map<std::uint32_t, entry> t;
    return t;
}

// Tokens start at 1 and grow by one on each encode.
std::uint32_t g_next_token = 1;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The least significant byte comes first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
    return v;
}

} // namespace

std::vector<std::uint8_t> encode_dragged_entity(const std::shared_ptr<void>& entity, std::uint32_t kind)
{
    // Pruning on each encode keeps the table to live entities plus those gone since the last
    // encode.
    std::erase_if(drag_table(), [](const auto& e) { return e.second.entity.expired(); });
    const std::uint32_t token = g_next_token++;
    drag_table()[token] = {entity, kind};
    std::vector<std::uint8_t> out;
    put32(out, token);
    put32(out, kind);
    return out;
}

std::shared_ptr<void> decode_dragged_entity(std::span<const std::uint8_t> bytes, std::uint32_t* kind)
{
    if (bytes.size() != 8)
        return nullptr;
    const auto it = drag_table().find(get32(bytes, 0));
    // Bytes must match both a registered token and its kind; either mismatch yields nothing.
    if (it == drag_table().end() || it->second.kind != get32(bytes, 4))
        return nullptr;
    std::shared_ptr<void> entity = it->second.entity.lock();
    // kind is written only when the entity is still alive and a pointer was given.
    if (entity && kind)
        *kind = it->second.kind;
    return entity;
}

} // namespace vemi
