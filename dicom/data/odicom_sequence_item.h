#pragma once

#include "dicom/data/odicom_elements.h"

#include <vector>

namespace vemi {

// One item of a sequence.  Owns nothing: it keeps weak references to its
// root owner (data set or file) and to its parent item, and the path of
// sequence tags from the owner's top level (always the first item of each
// sequence).  Every operation takes the root owner's mutex and finds the item
// again along that path; when the owner is gone or the path no longer leads to
// the same toolkit item (its sequence was deleted or replaced), the operation
// fails without touching the old item.
class odicom_sequence_item : public odicom_elements<odicom_sequence_item, dicom_sequence_item>
{
public:
    odicom_sequence_item(std::shared_ptr<application> app, const std::shared_ptr<dicom_dataset>& dataset,
                         const std::shared_ptr<dicom_file>& file, const std::shared_ptr<dicom_sequence_item>& parent,
                         std::vector<std::uint32_t> path, DcmItem* item);
    ~odicom_sequence_item() override;

    std::shared_ptr<dicom_dataset> get_dataset() override;
    std::shared_ptr<dicom_file> get_file() override;
    std::shared_ptr<dicom_sequence_item> get_parent() override;
    DcmItem* get_toolkit_item() override;

    // For odicom_elements.
    element_target acquire();
    std::shared_ptr<dicom_dataset> charset_owner();
    std::shared_ptr<dicom_sequence_item> make_child(DcmItem* item, std::uint32_t tag);

private:
    std::weak_ptr<dicom_dataset> m_dataset;
    std::weak_ptr<dicom_file> m_file;
    std::weak_ptr<dicom_sequence_item> m_parent;
    const std::vector<std::uint32_t> m_path;
    DcmItem* const m_item; // inside the owner's tree, not owned
};

} // namespace vemi
