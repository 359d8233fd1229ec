#pragma once

// An application for the DICOM tests: its localisation table and its DICOM
// manager, nothing else.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_dataset.h"
#include "dicom/dicom_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::test {

// Tags the element tests read and write.
inline constexpr std::uint32_t tag_charset = 0x00080005;      // CS
inline constexpr std::uint32_t tag_institution = 0x00080080;  // LO
inline constexpr std::uint32_t tag_patient_name = 0x00100010; // PN
inline constexpr std::uint32_t tag_rows = 0x00280010;         // US

class dicom_test_application : public application
{
public:
    explicit dicom_test_application(localisation_table table) : m_table(std::move(table)) {}

    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return m_manager; }

    std::shared_ptr<dicom_manager> m_manager;

private:
    localisation_table m_table;
};

// Every DICOM test runs with an application and its manager; the manager
// holds the application, so the fixture breaks that cycle when it ends.
class dicom_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        localisation_table::map_type texts{{"DICOM_CHARSET_DEFAULT", L"Default"},
                                           {"DICOM_CHARSET_LATIN1", L"Latin Alphabet No. 1"},
                                           {"DICOM_CHARSET_JAPANESE", L"Japanese"}};
        m_app = std::make_shared<dicom_test_application>(localisation_table(std::move(texts)));
        m_app->m_manager = create_dicom_manager(m_app);
    }
    void TearDown() override { m_app->m_manager.reset(); }

    dicom_manager& manager() { return *m_app->m_manager; }
    std::shared_ptr<application> app() const { return m_app; }
    std::shared_ptr<dicom_dataset> new_dataset() { return manager().create_dataset(); }

    std::shared_ptr<dicom_test_application> m_app;
};

// Bytes written as a C string literal with escapes, for the tables.
inline std::string bytes(const char* text)
{
    return std::string(text);
}

// Two hexadecimal digits per byte, separated by spaces, for failure messages.
inline std::string hex(std::string_view data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

} // namespace vemi::test
