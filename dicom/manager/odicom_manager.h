/*
 * Declares the DCMTK-backed dicom_manager. Every public method other than the constructor
 * overrides the base interface. The only state is two constant charset lists, filled once at
 * construction.
 */
#pragma once

#include "dicom/dicom_manager.h"

namespace vemi {

// The DICOM manager.  Its state is the charset table built by the
// constructor; it never changes afterwards, so the object takes no lock.
class odicom_manager : public dicom_manager
{
public:
    explicit odicom_manager(std::shared_ptr<application> app);
    ~odicom_manager() override;

    std::shared_ptr<dicom_dataset> create_dataset() override;
    std::shared_ptr<dicom_file> create_file() override;
    std::shared_ptr<dicom_dir> create_dir() override;
    std::shared_ptr<dicom_file> create_secondary_capture(const dicom_secondary_capture_info& info,
                                                         std::shared_ptr<dicom_dataset> source,
                                                         const dicom_pixel_data_info* pixels) override;
    std::shared_ptr<dicom_file> create_hard_copy_image(const dicom_hard_copy_info& info,
                                                       std::shared_ptr<dicom_dataset> source,
                                                       const dicom_pixel_data_info* pixels) override;
    std::wstring get_tag_name(std::uint32_t tag) override;
    std::wstring get_tag_vr(std::uint32_t tag) override;
    dicom_charset* find_charset(std::wstring_view id) override;
    dicom_charset* find_charset_info(std::string_view escape, dicom_charset_info** info, int* first_escape) override;
    dicom_charset* find_charset_info_by_defined_term(std::string_view term, dicom_charset_info** info) override;
    dicom_charset* find_charset_of_info(const dicom_charset_info* info) override;
    const dicom_charset_list& get_charsets() override;
    dicom_charset* get_default_charset() override;
    // Unlike find_charset_info, this may answer a charset that get_charsets does not list.
    dicom_charset* find_decoding_charset_info(std::string_view escape, dicom_charset_info** info) override;
    dicom_charset* find_decoding_charset_info_by_defined_term(std::string_view term,
                                                              dicom_charset_info** info) override;
    void create_uid_w(std::uint32_t kind, std::wstring& out) override;
    void create_uid(std::uint32_t kind, std::string& out) override;

private:
    // Charsets offered for both encoding and decoding. Every charset lookup searches this list
    // first, and its first element is the default.
    const dicom_charset_list m_charsets;
    // Charsets used only for decoding: consulted after m_charsets, and only for a non-empty escape
    // or defined term.
    const dicom_charset_list m_decoding_only;
};

} // namespace vemi
