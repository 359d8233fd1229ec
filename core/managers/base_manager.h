#pragma once

#include "core/application.h"
#include "core/object.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

// Root of the application's registries: a name and the event ids broadcast
// when an object is added or removed (0: no notification).
class base_manager : public base
{
public:
    base_manager(std::shared_ptr<application> app, std::wstring name, int add_code,
                 int remove_code)
        : base(std::move(app)), m_add_code(add_code), m_remove_code(remove_code),
          m_name(std::move(name))
    {
    }
    ~base_manager() override = default;

    int get_add_code() const { return m_add_code; }
    int get_remove_code() const { return m_remove_code; }
    const std::wstring& get_name() const { return m_name; }

protected:
    // Broadcasts (code, object, 0) when the code is set and an application exists.
    void notify(int code, const void* object)
    {
        if (code != 0)
            broadcast_object(code, object);
    }

    const int m_add_code;
    const int m_remove_code;
    const std::wstring m_name;
};

// A registry of shared objects keyed by their id text (T::get_id, compared
// exactly), in insertion order.  Not thread-safe: used on the GUI thread.
// Notifications run synchronously; the object travels as the first argument.
template <class T>
class simple_manager : public base_manager
{
public:
    using base_manager::base_manager;

    // Going away removes the remaining objects, first to last, broadcasting
    // the remove code for each (on_change is not called).
    ~simple_manager() override
    {
        while (!m_items.empty()) {
            std::shared_ptr<T> first = m_items.front();
            notify(m_remove_code, first.get());
            m_items.pop_front();
        }
    }

    // Add (non-zero flag): 0 when an object with the same key is managed;
    // otherwise appends it, calls on_change and broadcasts the add code, and
    // returns 1.  Remove (0): 0 when this very object is not managed;
    // otherwise erases it, calls on_change and broadcasts the remove code, and
    // returns 1.
    virtual int set(const std::shared_ptr<T>& object, int add)
    {
        if (!object)
            return 0;
        if (add != 0) {
            if (find_by_id(object->get_id()))
                return 0;
            m_items.push_back(object);
            announce(m_add_code, object);
            return 1;
        }
        auto it = std::find(m_items.begin(), m_items.end(), object);
        if (it == m_items.end())
            return 0;
        m_items.erase(it);
        announce(m_remove_code, object);
        return 1;
    }

    virtual void on_change(int /*code*/, const std::shared_ptr<T>& /*object*/) {}

    // The first object whose identifier equals `name`; empty when none.
    std::shared_ptr<T> find_by_name(const std::wstring& name) const { return find_by_id(name); }

    // The first object whose id equals `id`; empty when none.
    std::shared_ptr<T> find_by_id(const std::wstring& id) const
    {
        for (const auto& item : m_items)
            if (item->get_id() == id)
                return item;
        return nullptr;
    }

    const std::list<std::shared_ptr<T>>& get_items() const { return m_items; }

protected:
    std::list<std::shared_ptr<T>> m_items;

private:
    // A change made: on_change, then the broadcast; nothing when the code is 0.
    void announce(int code, const std::shared_ptr<T>& object)
    {
        if (code == 0)
            return;
        on_change(code, object);
        notify(code, object.get());
    }
};

} // namespace vemi
