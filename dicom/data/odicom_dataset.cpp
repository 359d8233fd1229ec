/*
 * Implements the data set over one owned toolkit DcmDataset. Element operations come from
 * odicom_elements, which calls acquire to get the locked item and its default syntax,
 * charset_owner for character-set context and make_child for sequence items. Buffer reads and
 * writes, transfer brackets and geometry each take the recursive mutex themselves. m_dataset can
 * be null after a failed allocation, so each use checks it.
 */
#include "dicom/data/odicom_dataset.h"

#include "dicom/data/dicom_file.h"
#include "dicom/data/odicom_sequence_item.h"
#include "dicom/toolkit_guard.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

namespace vemi {

// The destructors of these interfaces are defined here.
dicom_elements::~dicom_elements() = default;
dicom_dataset::~dicom_dataset() = default;
dicom_sequence_item::~dicom_sequence_item() = default;

std::int32_t default_transfer_syntax(DcmDataset& dataset)
{
    // A data set made in memory was read in no syntax: its elements are held
    // in the toolkit's current (local explicit) one.
    const E_TransferSyntax original = dataset.getOriginalXfer();
    return original != EXS_Unknown ? original : dataset.getCurrentXfer();
}

std::shared_ptr<dicom_dataset> make_dicom_dataset(std::shared_ptr<application> app)
{
    return std::make_shared<odicom_dataset>(std::move(app));
}

odicom_dataset::odicom_dataset(std::shared_ptr<application> app)
    : odicom_elements(std::move(app)), m_dataset(new (std::nothrow) DcmDataset)
{
    configure_toolkit_reading();
}

odicom_dataset::~odicom_dataset()
{
    // Empties the elements before the unique_ptr deletes the data set.
    if (m_dataset)
        m_dataset->clear();
}

element_target odicom_dataset::acquire()
{
    // The lock moves into the returned target, so the mutex stays held for as long as the caller
    // keeps the target.
    element_target target{std::unique_lock<std::recursive_mutex>(m_mutex)};
    target.item = m_dataset.get();
    // With no data set, the target has a null item and an unknown default syntax.
    target.default_transfer_syntax = m_dataset ? default_transfer_syntax(*m_dataset) : EXS_Unknown;
    target.missing_deletes_succeed = true;
    return target;
}

std::shared_ptr<dicom_dataset> odicom_dataset::charset_owner()
{
    return shared_from_this();
}

std::shared_ptr<dicom_sequence_item> odicom_dataset::make_child(DcmItem* item, std::uint32_t tag)
{
    std::shared_ptr<dicom_dataset> self = shared_from_this();
    // A data set that is actually a dicom_file gives the child the file as its owner and no plain
    // data set owner; otherwise the data set itself is the owner.
    auto file = std::dynamic_pointer_cast<dicom_file>(self);
    return std::make_shared<odicom_sequence_item>(m_application, file ? nullptr : self, file, nullptr,
                                                  std::vector<std::uint32_t>{tag}, item);
}

DcmItem* odicom_dataset::get_item_root()
{
    return m_dataset.get();
}

DcmObject* odicom_dataset::get_toolkit_dataset()
{
    return m_dataset.get();
}

void odicom_dataset::begin_transfer()
{
    std::lock_guard lock(m_mutex);
    // transferInit resets the toolkit's read and write state, so that a following series of buffer
    // reads or writes starts from the beginning of the data set.
    if (m_dataset)
        m_dataset->transferInit();
}

void odicom_dataset::end_transfer()
{
    std::lock_guard lock(m_mutex);
    // transferEnd closes the toolkit's transfer state after the last buffer read or write.
    if (m_dataset)
        m_dataset->transferEnd();
}

std::int32_t odicom_dataset::read_from_buffer(const std::uint8_t* bytes, std::int32_t count,
                                              std::string_view transfer_syntax, std::int32_t& consumed,
                                              std::int32_t group_length_encoding, std::int32_t max_read_length)
{
    std::lock_guard lock(m_mutex);
    // The syntax name is resolved through a read-side cache, which is kept apart from the
    // write-side cache.
    return read_dataset_from_buffer(m_dataset.get(), bytes, count, m_read_syntax.lookup(transfer_syntax), consumed,
                                    group_length_encoding, max_read_length);
}

std::int32_t odicom_dataset::write_to_buffer(std::uint8_t* buffer, std::int32_t capacity,
                                             std::string_view transfer_syntax, std::int32_t& written,
                                             std::int32_t encoding_type, std::int32_t group_length_encoding,
                                             std::int32_t padding_encoding)
{
    std::lock_guard lock(m_mutex);
    return write_dataset_to_buffer(m_dataset.get(), buffer, capacity, m_write_syntax.lookup(transfer_syntax), written,
                                   encoding_type, group_length_encoding, padding_encoding);
}

void odicom_dataset::get_image_geometry(std::list<std::shared_ptr<image_region>>& regions, std::int32_t columns,
                                        std::int32_t rows)
{
    std::lock_guard lock(m_mutex);
    if (m_dataset)
        dicom_element_ops::get_image_geometry(*m_dataset, regions, false, columns, rows);
}

} // namespace vemi
