#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vemi {

// The registered themes, in registration order, and the current one.  A
// theme is known by its name (compared exactly); the registry holds raw
// pointers and owns the registered themes only in that `delete_all` deletes
// them (the application's shut-down).  The theme type's name and deletion
// come from `traits`, so the registry can be used before the theme classes
// exist.  GUI thread only.
template <class Theme>
class theme_registry
{
public:
    struct traits
    {
        std::function<std::wstring(const Theme&)> name_of;
        std::function<void(Theme*)> destroy;
    };

    void set_traits(traits t) { m_traits = std::move(t); }
    bool has_traits() const { return static_cast<bool>(m_traits.name_of); }

    // Add (flag 1): 0 for a null theme, an empty name or a name in use;
    // otherwise appended (made current when there is none) and 1.  Remove
    // (other flags): 0 when this very theme is not registered; otherwise it
    // leaves the list (not deleted), the first remaining one becomes current
    // if it was, and 1.
    int register_theme(Theme* theme, int add)
    {
        if (add == 1) {
            if (!theme || !has_traits())
                return 0;
            const std::wstring name = m_traits.name_of(*theme);
            if (name.empty() || find(name))
                return 0;
            m_themes.push_back(theme);
            if (!m_current)
                set_current(theme);
            return 1;
        }
        auto it = std::find(m_themes.begin(), m_themes.end(), theme);
        if (it == m_themes.end())
            return 0;
        m_themes.erase(it);
        if (m_current == theme)
            m_current = m_themes.empty() ? nullptr : m_themes.front();
        return 1;
    }

    Theme* current() const { return m_current; }

    // 0 when the theme is not null and no registered theme has its name, or
    // when it is current already; otherwise it becomes current (null clears).
    int set_current(Theme* theme)
    {
        if (theme && (!has_traits() || !find(m_traits.name_of(*theme))))
            return 0;
        if (theme == m_current)
            return 0;
        m_current = theme;
        return 1;
    }

    Theme* find(const std::wstring& name) const
    {
        if (!has_traits())
            return nullptr;
        for (Theme* t : m_themes)
            if (m_traits.name_of(*t) == name)
                return t;
        return nullptr;
    }

    const std::vector<Theme*>& themes() const { return m_themes; }

    // Clears the current theme, deletes every registered theme and empties
    // the list.
    void delete_all()
    {
        m_current = nullptr;
        std::vector<Theme*> themes;
        themes.swap(m_themes);
        if (m_traits.destroy)
            for (Theme* t : themes)
                m_traits.destroy(t);
    }

private:
    traits m_traits;
    std::vector<Theme*> m_themes;
    Theme* m_current = nullptr;
};

} // namespace vemi
