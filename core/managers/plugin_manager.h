#pragma once

#include "core/object.h"
#include "core/runtime/operation_result.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

// Status of a load that found no plug-in (localisation key
// "PLUGIN_MANAGER_ERR_FORMAT").
constexpr int plugin_error_format = 303;
// Broadcast (a: the vemi::plugin*, b: 0) when a plug-in is being removed.
constexpr int event_plugin_removed = 1801;

// A plug-in, as far as the application uses it.
class plugin
{
public:
    virtual ~plugin();
    virtual std::wstring get_first_key() const = 0;
    virtual std::wstring get_second_key() const = 0;
    // The handle of the plug-in's library, or null.
    virtual void* get_module() const = 0;
};

class plugin_manager : public base
{
public:
    using base::base;
    virtual int load_plugin(std::shared_ptr<plugin>& out, const std::wstring& path,
                            operation_result& result) = 0;
    virtual int remove_plugin(const std::shared_ptr<plugin>& p) = 0;
    virtual std::shared_ptr<plugin> find_plugin(const std::wstring& key) const = 0;
    virtual std::shared_ptr<plugin> find_plugin_by_second_key(const std::wstring& key) const = 0;
    virtual const std::list<std::shared_ptr<plugin>>& get_plugins() const = 0;
};

// The plug-in registry.  This program loads no plug-in code: every load
// fails with plugin_error_format, so the list only holds plug-ins a caller
// hands to remove_plugin.  GUI thread only.
class oplugin_manager final : public plugin_manager
{
public:
    explicit oplugin_manager(std::shared_ptr<application> app);
    ~oplugin_manager() override;

    // Always fails: `out` stays empty, `result` becomes state 1, status 303
    // with the localised text of "PLUGIN_MANAGER_ERR_FORMAT".
    int load_plugin(std::shared_ptr<plugin>& out, const std::wstring& path,
                    operation_result& result) override;
    // Broadcasts 1801 and forgets the plug-in.  No library code is called.
    int remove_plugin(const std::shared_ptr<plugin>& p) override;
    std::shared_ptr<plugin> find_plugin(const std::wstring& key) const override;
    std::shared_ptr<plugin> find_plugin_by_second_key(const std::wstring& key) const override;
    const std::list<std::shared_ptr<plugin>>& get_plugins() const override;

private:
    std::list<std::shared_ptr<plugin>> m_plugins;
};

} // namespace vemi
