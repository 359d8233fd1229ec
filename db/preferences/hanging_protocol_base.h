#pragma once

#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_item_base.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// A criterion of a hanging protocol: the attribute it tests ("MODALITY",
// "BODYPART", "ACCNUM", "STUDYID", "STUDYDESC", "SERIESDESC", "SERIESNUM"
// or any other name), a comparison code (always 0 here) and the text
// compared with.
template <typename Char>
class hp_criteria_base : public std::enable_shared_from_this<hp_criteria_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;

    static std::shared_ptr<hp_criteria_base> create(const string_type& name, const string_type& value);
    std::shared_ptr<hp_criteria_base> clone() const;

    string_type name;
    std::int32_t op = 0;
    string_type value;
};

template <typename Char>
using hp_criteria_list = std::vector<std::shared_ptr<hp_criteria_base<Char>>>;

// The criteria list format: int32 count, then per criterion name and value
// (texts) and the operator (int32).
template <typename Char>
void write_hp_criteria_list(core::blob& blob, const hp_criteria_list<Char>& list);
// Does nothing when `error` is set; otherwise replaces `list` by the
// criteria read, up to the first that fails.  A count of 0 or less reads an
// empty list and leaves `error` alone.
template <typename Char>
void read_hp_criteria_list(core::blob& blob, hp_criteria_list<Char>& list, std::int32_t version, int& error);

// A hanging protocol ("HP"): criteria that decide whether it fits the
// opened studies, how they combine (1: all must match, 0: one is enough)
// and an ordered list of layouts.  Payload: the criteria list, the mode
// (int32), the layout count (int32), the layouts, and an int32 -1 end
// marker.  No criterion or layout is listed twice.
template <typename Char>
class hanging_protocol_base : public preference_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using criteria_pointer = std::shared_ptr<hp_criteria_base<Char>>;
    using layout_pointer = std::shared_ptr<hp_layout_base<Char>>;

    using preference_item_base<Char>::preference_item_base;

    virtual hp_criteria_list<Char>& get_criteria() = 0;
    virtual bool add_criterion(const criteria_pointer& criterion) = 0;
    virtual bool remove_criterion(const criteria_pointer& criterion) = 0;
    // Before the index-th criterion; an index outside the list appends.
    virtual bool insert_criterion(const criteria_pointer& criterion, int index) = 0;
    // Values other than 0 and 1 are ignored.
    virtual void set_criteria_mode(int mode) = 0;
    virtual int get_criteria_mode() const = 0;
    virtual std::vector<layout_pointer>& get_layouts() = 0;
    virtual bool add_layout(const layout_pointer& layout) = 0;
    virtual bool remove_layout(const layout_pointer& layout) = 0;
    virtual bool insert_layout(const layout_pointer& layout, int index) = 0;
    // A new layout of the current version, not added to the list.
    virtual layout_pointer create_layout(const string_type& name) const = 0;
};

template <typename Char>
class ohanging_protocol_base_1_0_0_0 : public hanging_protocol_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using criteria_pointer = typename hanging_protocol_base<Char>::criteria_pointer;
    using layout_pointer = typename hanging_protocol_base<Char>::layout_pointer;

    static std::shared_ptr<ohanging_protocol_base_1_0_0_0> create(const string_type& type, const string_type& version,
                                                                  const string_type& id, const string_type& name);
    using hanging_protocol_base<Char>::hanging_protocol_base;

    hp_criteria_list<Char>& get_criteria() override { return m_criteria; }
    bool add_criterion(const criteria_pointer& criterion) override;
    bool remove_criterion(const criteria_pointer& criterion) override;
    bool insert_criterion(const criteria_pointer& criterion, int index) override;
    void set_criteria_mode(int mode) override;
    int get_criteria_mode() const override { return m_mode; }
    std::vector<layout_pointer>& get_layouts() override { return m_layouts; }
    bool add_layout(const layout_pointer& layout) override;
    bool remove_layout(const layout_pointer& layout) override;
    bool insert_layout(const layout_pointer& layout, int index) override;
    layout_pointer create_layout(const string_type& name) const override;

    // With both payloads present: same mode, criteria (name, operator,
    // value in order) and layouts (same_content in order).
    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<Char>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    hp_criteria_list<Char> m_criteria;
    std::int32_t m_mode = 1;
    std::vector<layout_pointer> m_layouts;
};

extern template class hp_criteria_base<wchar_t>;
extern template class hp_criteria_base<char>;
extern template class ohanging_protocol_base_1_0_0_0<wchar_t>;
extern template class ohanging_protocol_base_1_0_0_0<char>;

} // namespace vemi::db
