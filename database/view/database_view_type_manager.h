#pragma once

#include "core/managers/base_manager.h"
#include "database/view/database_view_type.h"

#include <memory>
#include <string>

namespace vemi {

// The registry of database view types (add code 2600, remove code 2601) and
// the two process-wide switches every view window consults: whether filter
// values are saved per source (save_filters) and whether the filter row
// applies to all sources alike (global_filters).  GUI thread only.
class database_view_type_manager : public simple_manager<database_view_type>
{
public:
    using simple_manager<database_view_type>::simple_manager;

    virtual int get_save_filters() const = 0;
    virtual int get_global_filters() const = 0;
    virtual void set_save_filters(int value) = 0;
    virtual void set_global_filters(int value) = 0;
};

// The one registry of the program.  save_filters is 1 only when the system
// settings hold "System"/"Save DB Filters" = 1; global_filters starts at 0
// and is never stored.
class odatabase_view_type_manager final : public database_view_type_manager
{
public:
    odatabase_view_type_manager(std::shared_ptr<application> app, std::wstring name);

    int get_save_filters() const override { return m_save_filters; }
    int get_global_filters() const override { return m_global_filters; }
    void set_save_filters(int value) override { m_save_filters = value; }
    void set_global_filters(int value) override { m_global_filters = value; }

private:
    int m_save_filters = 0;
    int m_global_filters = 0;
};

std::shared_ptr<database_view_type_manager> create_database_view_type_manager(std::shared_ptr<application> app,
                                                                              std::wstring name);

} // namespace vemi
