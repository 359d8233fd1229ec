#pragma once

#include "db/preferences/preference_item_base.h"

#include <memory>
#include <string>

namespace vemi::db {

// A window-level preset ("WL").  Payload: centre and width, two doubles.
template <typename Char>
class window_level_base : public preference_item_base<Char>
{
public:
    using preference_item_base<Char>::preference_item_base;

    // These accessors are all that `copy_payload_to` and `same_content` use on the other item, so
    // any implementation is compared and copied alike.
    virtual double get_center() const = 0;
    virtual double get_width() const = 0;
    virtual void set_center(double center) = 0;
    virtual void set_width(double width) = 0;
};

// Format version "1.0.0.0".
template <typename Char>
class owindow_level_base_1_0_0_0 : public window_level_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    // Sets the header id and the name, then returns the item through `item_base::linked`.
    static std::shared_ptr<owindow_level_base_1_0_0_0> create(const string_type& type, const string_type& version,
                                                              const string_type& id, const string_type& name);
    using window_level_base<Char>::window_level_base;

    double get_center() const override { return m_center; }
    double get_width() const override { return m_width; }
    // Setters accept any double; no range is checked.
    void set_center(double center) override { m_center = center; }
    void set_width(double width) override { m_width = width; }

    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<Char>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    // Defaults that a new or empty instance keeps until it is set, copied into or read.
    double m_center = 128.0;
    double m_width = 256.0;
};

extern template class owindow_level_base_1_0_0_0<wchar_t>;
extern template class owindow_level_base_1_0_0_0<char>;

} // namespace vemi::db
