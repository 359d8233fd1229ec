/*
 * Wraps one sequence item of a data set tree without owning it, keeping weak links to its root
 * owner and parent and the chain of sequence tags that leads to it. acquire locks the root owner's
 * recursive mutex and walks that chain afresh. It hands out the item only when the walk lands on
 * the same toolkit pointer the wrapper was built with. make_child extends the chain by one tag for
 * a nested item.
 */
#include "dicom/data/odicom_sequence_item.h"

#include "dicom/data/dicom_file.h"
#include "dicom/data/odicom_dataset.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

namespace vemi {

odicom_sequence_item::odicom_sequence_item(std::shared_ptr<application> app,
                                           const std::shared_ptr<dicom_dataset>& dataset,
                                           const std::shared_ptr<dicom_file>& file,
                                           const std::shared_ptr<dicom_sequence_item>& parent,
                                           std::vector<std::uint32_t> path, DcmItem* item)
    : odicom_elements(std::move(app)),
      m_dataset(dataset),
      m_file(file),
      m_parent(parent),
      m_path(std::move(path)),
      m_item(item)
{
}

odicom_sequence_item::~odicom_sequence_item() = default;

std::shared_ptr<dicom_dataset> odicom_sequence_item::get_dataset()
{
    return m_dataset.lock();
}

std::shared_ptr<dicom_file> odicom_sequence_item::get_file()
{
    return m_file.lock();
}

std::shared_ptr<dicom_sequence_item> odicom_sequence_item::get_parent()
{
    return m_parent.lock();
}

DcmItem* odicom_sequence_item::get_toolkit_item()
{
    return m_item;
}

// The data set is preferred; the file, converted to its data set base, is the fallback, so an item
// built with a file only still finds its owner.
std::shared_ptr<dicom_dataset> odicom_sequence_item::charset_owner()
{
    if (auto dataset = m_dataset.lock())
        return dataset;
    return m_file.lock();
}

element_target odicom_sequence_item::acquire()
{
    element_target target;
    const std::shared_ptr<dicom_dataset> owner = charset_owner();
    if (!owner)
        return target;
    // The lock is taken before the walk and moves into the returned target, so it is held even
    // when the walk fails and the item stays null; it is released only when the caller drops the
    // target.
    target.lock = std::unique_lock<std::recursive_mutex>(owner->get_mutex());
    DcmItem* current = owner->get_item_root();
    for (std::uint32_t tag : m_path) {
        if (!current)
            return target;
        DcmItem* next = nullptr;
        const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
        // Index 0 at every step: the walk reaches only first items of sequences.
        if (current->findAndGetSequenceItem(key, next, 0).bad())
            return target;
        current = next;
    }
    // A matching path that now ends at another toolkit item means the sequence was replaced, so
    // the stale pointer is never handed out.
    if (current != m_item)
        return target;
    target.item = m_item;
    // Only a root that is a data set supplies a default transfer syntax; otherwise the target
    // keeps its default.
    if (auto* dataset = dynamic_cast<DcmDataset*>(owner->get_item_root()))
        target.default_transfer_syntax = default_transfer_syntax(*dataset);
    return target;
}

std::shared_ptr<dicom_sequence_item> odicom_sequence_item::make_child(DcmItem* item, std::uint32_t tag)
{
    // shared_from_this requires this item to be held by a shared_ptr already.
    std::vector<std::uint32_t> path = m_path;
    path.push_back(tag);
    return std::make_shared<odicom_sequence_item>(m_application, m_dataset.lock(), m_file.lock(),
                                                  shared_from_this(), std::move(path), item);
}

} // namespace vemi
