#pragma once

// Single DES exists in the crypto library only as a legacy cipher; the
// command-file control needs it for one old format.  Kept to this one file.

#include <cstddef>
#include <cstdint>

namespace vemi {

// Deciphers `count` bytes of DES-CFB64 with `key` (8 bytes; odd parity is set
// first) as both key and initialisation vector.  False, with `out` untouched,
// when the key is weak or semi-weak.
bool des_cfb64_decrypt(const std::uint8_t* key, const std::uint8_t* in, std::uint8_t* out, std::size_t count);

} // namespace vemi
