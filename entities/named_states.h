#pragma once

// The two named state lists that opened series and images keep for views
// (list 0) and for the viewer page type (list 1).  Names are unique within a
// list and compare exactly.  Not thread-safe: GUI thread.

#include <list>
#include <memory>
#include <string>

namespace vemi {

template <typename State>
class named_states
{
public:
    using pointer = std::shared_ptr<State>;

    // Empty when absent or for a list other than 0 and 1.
    pointer find(int list, const std::wstring& name) const
    {
        if (list != 0 && list != 1)
            return nullptr;
        for (const auto& state : m_lists[list])
            if (state->get_name() == name)
                return state;
        return nullptr;
    }

    // Replaces the same-named state of that list or appends; 1, or 0 (nothing
    // stored) for an empty state or another list number.
    int add(const pointer& state, int list)
    {
        if (!state || (list != 0 && list != 1))
            return 0;
        auto& states = m_lists[list];
        for (auto it = states.begin(); it != states.end(); ++it) {
            if ((*it)->get_name() == state->get_name()) {
                states.erase(it);
                break;
            }
        }
        states.push_back(state);
        return 1;
    }

    std::list<pointer> get(int list) const
    {
        if (list != 0 && list != 1)
            return {};
        return m_lists[list];
    }

    void clear()
    {
        m_lists[0].clear();
        m_lists[1].clear();
    }

private:
    std::list<pointer> m_lists[2];
};

} // namespace vemi
