#pragma once

// A DICOM test with a folder of its own for the files it writes, named after
// the process and the test, made empty before the test and removed after it.

#include "dicom_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace vemi::test {

class dicom_folder_test : public dicom_test
{
protected:
    void SetUp() override
    {
        dicom_test::SetUp();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() / ("vemi_" + std::to_string(::getpid()) + "_" +
                                                             test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        dicom_test::TearDown();
    }

    std::filesystem::path m_folder;
};

} // namespace vemi::test
