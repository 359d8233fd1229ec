#pragma once

#include "dicom/data/dataset_buffer_io.h"
#include "dicom/data/odicom_elements.h"

#include <memory>
#include <mutex>
#include <string>

class DcmDataset;

namespace vemi {

// A data set over one owned toolkit data set.  Thread-safe: every operation
// takes the object's recursive mutex (m_mutex guards m_dataset and the
// syntax caches).
class odicom_dataset : public odicom_elements<odicom_dataset, dicom_dataset>
{
public:
    explicit odicom_dataset(std::shared_ptr<application> app);
    ~odicom_dataset() override;

    void begin_transfer() override;
    void end_transfer() override;
    std::int32_t read_from_buffer(const std::uint8_t* bytes, std::int32_t count, std::string_view transfer_syntax,
                                  std::int32_t& consumed, std::int32_t group_length_encoding,
                                  std::int32_t max_read_length) override;
    std::int32_t write_to_buffer(std::uint8_t* buffer, std::int32_t capacity, std::string_view transfer_syntax,
                                 std::int32_t& written, std::int32_t encoding_type,
                                 std::int32_t group_length_encoding, std::int32_t padding_encoding) override;
    DcmObject* get_toolkit_dataset() override;
    void get_image_geometry(std::list<std::shared_ptr<image_region>>& regions, std::int32_t columns = -1,
                            std::int32_t rows = -1) override;
    std::recursive_mutex& get_mutex() override { return m_mutex; }
    DcmItem* get_item_root() override;

    // For odicom_elements.
    element_target acquire();
    std::shared_ptr<dicom_dataset> charset_owner();
    std::shared_ptr<dicom_sequence_item> make_child(DcmItem* item, std::uint32_t tag);

private:
    std::recursive_mutex m_mutex;
    std::unique_ptr<DcmDataset> m_dataset;
    transfer_syntax_cache m_write_syntax;
    transfer_syntax_cache m_read_syntax;
};

// The syntax in which element bytes are encoded when the caller names none:
// the one the data set was read in, or its current one when it was made in
// memory.
std::int32_t default_transfer_syntax(DcmDataset& dataset);

// A new, empty data set (the manager's create_dataset).
std::shared_ptr<dicom_dataset> make_dicom_dataset(std::shared_ptr<application> app);

} // namespace vemi
