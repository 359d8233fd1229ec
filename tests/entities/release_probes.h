#pragma once

// Probes that write into a release_log when they are destroyed: records
// whose clones are probes too (the opened entities keep clones), and states.

#include "entities_test_support.h"

#include "entities/image_state.h"
#include "entities/series_state.h"

#include <memory>
#include <string>

namespace vemi::test {

// A record that logs `name` when destroyed.  The record a test hands to
// set_record is made with original(): it stays silent, and the clone the
// opened entity keeps is a logging probe.
template <typename Record>
class probe_record : public Record
{
public:
    probe_record(std::shared_ptr<release_log> log, std::string name, bool silent = false)
        : m_log(std::move(log)), m_name(std::move(name)), m_silent(silent)
    {
    }
    ~probe_record() override
    {
        if (!m_silent)
            m_log->add(m_name);
    }
    typename Record::pointer new_instance() const override { return std::make_shared<probe_record>(m_log, m_name); }

    static std::shared_ptr<probe_record> original(const std::shared_ptr<release_log>& log, const std::string& name)
    {
        return std::make_shared<probe_record>(log, name, true);
    }

private:
    std::shared_ptr<release_log> m_log;
    std::string m_name;
    bool m_silent;
};

class probe_series_state : public series_state
{
public:
    probe_series_state(const std::wstring& name, const std::shared_ptr<opened_series>& owner,
                       std::shared_ptr<release_log> log, std::string entry)
        : series_state(name, owner), m_log(std::move(log)), m_entry(std::move(entry))
    {
    }
    ~probe_series_state() override { m_log->add(m_entry); }

private:
    std::shared_ptr<release_log> m_log;
    std::string m_entry;
};

class probe_image_state : public image_state
{
public:
    probe_image_state(const std::wstring& name, const std::shared_ptr<opened_image>& owner,
                      std::shared_ptr<release_log> log, std::string entry)
        : image_state(name, owner), m_log(std::move(log)), m_entry(std::move(entry))
    {
    }
    ~probe_image_state() override { m_log->add(m_entry); }

private:
    std::shared_ptr<release_log> m_log;
    std::string m_entry;
};

} // namespace vemi::test
