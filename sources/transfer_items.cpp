/*
 * Deletes an item's file at destruction only when the item owns it and it is a deletable temporary
 * file in the recorded folder.
 */
#include "sources/transfer_items.h"

#include "core/runtime/file_utils.h"
#include "dicom/data/temporary_file_rule.h"

namespace vemi {

transfer_item::~transfer_item()
{
    if (m_owns_file && !file_path.empty() && is_temporary_file_name(file_path) &&
        is_deletable_temporary_file(file_path, m_temporary_folder))
        delete_file(file_path);
}

void transfer_item::take_file(const std::wstring& temporary_folder)
{
    m_owns_file = true;
    m_temporary_folder = temporary_folder;
}

} // namespace vemi
