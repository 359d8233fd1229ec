#pragma once

// The application a folder scan program needs: a DICOM manager (set by the
// program) and nothing else.  For the sanitizer programs that run the scan
// on its own.

#include "core/application.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "dicom/dicom_manager.h"

#include <atomic>
#include <memory>
#include <string>

namespace vemi::test {

class scan_only_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nullptr; }
    int next_unique_id() override { return ++last_id; }
    localisation_table table;
    std::shared_ptr<dicom_manager> manager;
    std::atomic<int> last_id{0};
};

} // namespace vemi::test
