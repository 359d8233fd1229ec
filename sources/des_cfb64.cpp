/*
 * Deciphers DES-CFB64 with the key as its own initialisation vector. The key block, the schedule
 * and the vector are wiped from the stack on every path.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sources/des_cfb64.h"

#include <openssl/crypto.h>
#include <openssl/des.h>

#include <cstring>

namespace vemi {

bool des_cfb64_decrypt(const std::uint8_t* key, const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    DES_cblock block;
    std::memcpy(block, key, 8);
    DES_set_odd_parity(&block);
    DES_key_schedule schedule;
    // The checked set-up answers non-zero for a weak or semi-weak key. In that case nothing is
    // deciphered and out keeps its bytes.
    const bool usable = DES_set_key_checked(&block, &schedule) == 0;
    if (usable) {
        DES_cblock iv;
        std::memcpy(iv, block, 8);
        int num = 0;
        DES_cfb64_encrypt(in, out, static_cast<long>(count), &schedule, &iv, &num, DES_DECRYPT);
        OPENSSL_cleanse(iv, sizeof iv);
    }
    OPENSSL_cleanse(&schedule, sizeof schedule);
    OPENSSL_cleanse(block, sizeof block);
    return usable;
}

} // namespace vemi
