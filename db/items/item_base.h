#pragma once

#include "core/values/custom_property_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// The kind written first in every item's binary form.
namespace item_kind {
inline constexpr std::int32_t patient = 0;
inline constexpr std::int32_t study = 1;
inline constexpr std::int32_t series = 2;
inline constexpr std::int32_t image = 3;
inline constexpr std::int32_t preference_set = 5;
inline constexpr std::int32_t preference_item = 6;
inline constexpr std::int32_t dicom_printer = 7;
inline constexpr std::int32_t report_template = 8;
inline constexpr std::int32_t report = 9;
} // namespace item_kind

// Modes of copy_to.
inline constexpr std::int32_t copy_replace_mask = 0; // copy, target mask becomes this mask
inline constexpr std::int32_t copy_merge_mask = 1;   // copy, target mask gains this mask's bits
inline constexpr std::int32_t copy_present_only = 2; // copy only the groups the target holds

// Every field mask bit set: a new item carries every optional group.
inline constexpr std::int32_t all_fields = -1;

// The header every item starts with.  Binary form, in this order: kind int32,
// value int64, id, type, version (texts), pair 1 text, pair 1 int64, pair 2
// text, pair 2 int64, field mask int32.
template <typename Char>
struct item_header
{
    using string_type = std::basic_string<Char>;

    std::int32_t kind = 0;
    string_type id;
    string_type type;    // preference items: "WL", "CL", "OT", "CF", "HP", "AS", "PS"
    string_type version; // preference items: "1.0.0.0"
    std::int64_t value = -1; // sequence number in the source; -1 for none
    std::int32_t field_mask = all_fields;
    string_type pair1_text; // the source holding the item
    std::int64_t pair1_value = -1;
    string_type pair2_text;
    std::int64_t pair2_value = -1;
};

// Root of every persistent item: a header, a binary form, parent and child
// links, cloning and comparison.  Optional groups of fields are selected by
// the header's field mask, one bit per group; an item writes and reads only
// the groups whose bit is set, in its class's fixed order.
//
// Ownership: a parent holds its children strongly and a child its parent
// weakly, so releasing the root releases the tree.  Items are made by each
// class's create(), which links them to an empty parent at once.
//
// Not thread-safe: a tree is built by one thread and handed over whole.
template <typename Char>
class item_base : public custom_property_value, public std::enable_shared_from_this<item_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;
    using header_type = item_header<Char>;
    using pointer = std::shared_ptr<item_base>;

    explicit item_base(std::int32_t kind);
    ~item_base() override;
    item_base(const item_base&) = delete;
    item_base& operator=(const item_base&) = delete;

    header_type& header() { return m_header; }
    const header_type& header() const { return m_header; }
    std::int32_t kind() const { return m_header.kind; }
    std::int32_t field_mask() const { return m_header.field_mask; }
    void set_field_mask(std::int32_t mask) { m_header.field_mask = mask; }
    bool has_fields(std::int32_t bits) const { return (m_header.field_mask & bits) == bits; }

    // ---- custom value slots ----
    // clone_tree(false, false).
    std::shared_ptr<custom_property_value> clone() const override;
    // Items of this base are never equal; records compare their fields.
    bool equals(const custom_property_value& other) const override;
    // copy_to(target, copy_replace_mask).
    bool copy_to(const std::shared_ptr<custom_property_value>& target) const override;
    // The header; subclasses append their fields.
    void write(core::blob& blob, std::int32_t version) const override;
    // The header.  Fails on another kind, or on a type or version that differs
    // from this item's non-empty one; an empty type or version takes the one
    // read.  The caller drops an item whose read failed.
    bool read(core::blob& blob, std::int32_t version) override;

    // True when `target` is an item of the same kind; subclasses then copy
    // their fields by `mode`.  The header other than the mask is not copied.
    virtual bool copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const;
    // A new item with a copy of the header and fields; with_children clones
    // the subtree (the clones linked under the clone), with_ancestors also
    // clones the chain of parents and returns the root of the cloned chain.
    virtual pointer clone_tree(bool with_ancestors, bool with_children) const;
    // Same kind, type, version and field mask; subclasses add their fields.
    virtual bool same_content(const item_base& other) const;
    // Same kind, id, type, version, value and both pairs (not the mask).
    bool same_header(const item_base& other) const;
    // A new default object of the same class, not linked; null in the base.
    virtual pointer new_instance() const;

    // ---- links ----
    // False when `parent` is this item, is already a parent, or lies below
    // this item (no cycles).  Replaces the first parent entry otherwise.
    bool set_parent(const pointer& parent);
    pointer get_parent() const;
    // Index of the parent entry pointing to `item` (an empty item matches an
    // empty or expired entry); -1 when none.
    int find_parent_index(const pointer& item) const;
    bool remove_parent_at(std::size_t index);
    // True when this item occurs anywhere below `item`.
    bool is_descendant_of(const item_base& item) const;
    pointer get_root_item();
    void remove_children();

    const std::vector<pointer>& children() const { return m_children; }
    // Puts the children in the order of `order`, which must hold exactly the
    // same children; false (nothing changed) otherwise.
    bool reorder_children(const std::vector<pointer>& order);
    std::size_t parent_count() const { return m_parents.size(); }
    std::int32_t children_loaded() const { return m_children_loaded; }
    void set_children_loaded(std::int32_t loaded) { m_children_loaded = loaded; }

protected:
    // For subclasses' create(): links a new item to an empty parent.
    template <typename T>
    static std::shared_ptr<T> linked(std::shared_ptr<T> item)
    {
        item->set_parent(nullptr);
        return item;
    }

    header_type m_header;

private:
    void remove_child(const item_base* child);

    std::int32_t m_children_loaded = 0;
    std::vector<pointer> m_children;
    std::vector<std::weak_ptr<item_base>> m_parents;
};

extern template class item_base<wchar_t>;
extern template class item_base<char>;

} // namespace vemi::db
