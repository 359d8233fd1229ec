#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class localisation_table;
class dicom_manager;

// The hub through which every subsystem reaches the managers, the preference
// sets, the localisation table, the event bus and the opened entities.  Its
// operations are declared here as their subsystems arrive; the one
// implementation is vemi::oapplication.
class application : public object, public std::enable_shared_from_this<application>
{
public:
    application() = default;
    application(const application&) = delete;
    application& operator=(const application&) = delete;
    ~application() override;

    // The localised texts of the current language.  Filled once during
    // initialisation and never changed afterwards: any thread may read it.
    virtual const localisation_table& get_localisation_table() const = 0;

    // The application's own text for a status code, for messages that have
    // none of their own; empty when it has none.
    virtual std::wstring get_status_text(int status) const = 0;

    // The one DICOM manager, made during initialisation and kept until the
    // application is destroyed; empty before initialisation (and in
    // applications that make none).
    virtual std::shared_ptr<dicom_manager> get_dicom_manager() const { return nullptr; }
};

} // namespace vemi
