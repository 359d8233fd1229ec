#include "byte_builder.h"
#include "db/preference_item_factory.h"
#include "db/preference_set_base.h"
#include "reader_corpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::written;

// Every reader is fed every prefix of a valid form (which must fail, the
// whole form excepted) and blocks of random bytes (which must not crash;
// whatever they decode to is dropped).  Run under AddressSanitizer too.
TEST(corrupt_input, truncated_forms_fail_and_random_bytes_never_crash)
{
    for (const test::reader_case& c : test::reader_cases()) {
        for (bool swapped : {false, true}) {
            const auto bytes = c.valid_form(swapped);
            ASSERT_TRUE(c.read(*blob_of(bytes, swapped))) << c.name;
            for (std::size_t size = 0; size < bytes.size(); ++size) {
                std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
                EXPECT_FALSE(c.read(*blob_of(prefix, swapped))) << c.name << " prefix " << size;
            }
        }
        std::mt19937 random(12345);
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> bytes(random() % 600);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            c.read(*blob_of(bytes));
            // Random bytes behind a valid start reach the deeper readers.
            auto valid = c.valid_form(false);
            const std::size_t keep = random() % (valid.size() + 1);
            valid.resize(keep);
            valid.insert(valid.end(), bytes.begin(), bytes.end());
            c.read(*blob_of(valid));
        }
    }
}

} // namespace
