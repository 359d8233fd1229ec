#include "dicom_test_support.h"

#include <thread>

namespace vemi::test {
namespace {

using dataset_threads_test = dicom_test;

// Threads working on one data set and on an item of it at the same time:
// every store lands and every read sees a whole value.
TEST_F(dataset_threads_test, data_set_and_item_operations_are_serialised)
{
    auto dataset = new_dataset();
    auto item = dataset->get_sequence_item(0x00081140, 1);
    ASSERT_TRUE(item);
    constexpr int threads = 4;
    constexpr int rounds = 300;
    // Manufacturer, Station Name, Study Description, Series Description.
    constexpr std::uint32_t own_tags[threads] = {0x00080070, 0x00081010, 0x00081030, 0x0008103E};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            dicom_elements& target = t % 2 ? static_cast<dicom_elements&>(*item) : *dataset;
            const std::uint32_t tag = own_tags[t];
            for (int i = 0; i < rounds; ++i) {
                const std::string value = std::to_string(t) + "-" + std::to_string(i);
                target.set_raw_string(0x00080080, "LO", value, 1);
                target.set_raw_string(tag, "LO", value, 1);
                std::string read;
                if (target.get_raw_string(read, 0x00080080, "LO")) {
                    EXPECT_NE(read.find('-'), std::string::npos);
                }
                target.set_string(0x00080081, "ST", "Road " + value, L"DEFAULT");
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t) {
        dicom_elements& target = t % 2 ? static_cast<dicom_elements&>(*item) : *dataset;
        std::string value;
        ASSERT_TRUE(target.get_raw_string(value, own_tags[t], "LO"));
        EXPECT_EQ(value.substr(value.find('-') + 1), std::to_string(rounds - 1));
    }
}

} // namespace
} // namespace vemi::test
