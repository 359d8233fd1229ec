#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vemi {

// The drag format of opened entities.
inline constexpr const char* opened_entity_drag_format = "OSDragOpenedEntity";

// An opened entity travels in a drag as 8 bytes: a 32-bit token and a
// 32-bit kind (little-endian), never an address.  The token is looked up in
// the process's table of weak references, so a token nobody issued, or whose
// entity has gone, yields nothing.  GUI thread.

// Registers the entity (a new token each call) and answers its 8 bytes.
std::vector<std::uint8_t> encode_dragged_entity(const std::shared_ptr<void>& entity, std::uint32_t kind);
// The entity of 8 bytes (and its kind); empty for anything else.
std::shared_ptr<void> decode_dragged_entity(std::span<const std::uint8_t> bytes, std::uint32_t* kind = nullptr);

} // namespace vemi
