#include "byte_builder.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "reader_corpus.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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

// Property documents: every prefix of a valid file and random bytes load
// or fail without crashing, and whatever loads can be walked.
TEST(corrupt_input, xml_documents)
{
    const std::string valid = "<?xml version='1.0' encoding='UTF-8'?>\n<root><!-- c --><key>a</key><string>x</string>"
                              "<key>d</key><dict><key>n</key><integer>5</integer></dict>"
                              "<key>l</key><array><string>1</string><dict/></array></root>";
    char pattern[] = "/tmp/vemi_xml_fuzz_XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const auto file = folder / "f.xml";
    auto load = [&](const std::string& bytes) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        auto doc = xml::create_pdoc(nullptr);
        if (!doc->load(file.wstring()))
            return false;
        doc->get_string(L"a");
        if (auto dict = doc->get_dictionary(L"d"))
            dict->get_integer(L"n");
        if (auto list = doc->get_array(L"l"))
            for (int i = 0; i < list->count(); ++i)
                list->get_dictionary(i);
        return true;
    };
    EXPECT_TRUE(load(valid));
    for (std::size_t size = 0; size < valid.size(); ++size)
        load(valid.substr(0, size));
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = valid;
        for (int k = 0; k < 5; ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        load(bytes);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
