/*
 * Implements the header's binary form, cloning, and the parent and child links shared by every
 * persistent item, for both wide and narrow text. write and read move the header fields in one
 * fixed order; read gathers every field into locals, so a failed read leaves the item unchanged. A
 * parent keeps its children as shared pointers and a child keeps its parents as weak pointers;
 * set_parent, remove_parent_at and remove_children update both sides together. clone_tree relies
 * on the subclass's new_instance and copy_to to make and fill each copy.
 */
#include "db/items/item_base.h"

#include "db/items/binary_io.h"

#include <algorithm>

namespace vemi::db {

template <typename Char>
item_base<Char>::item_base(std::int32_t kind)
{
    // The kind is fixed here; read later refuses a blob of another kind.
    m_header.kind = kind;
}

template <typename Char>
item_base<Char>::~item_base() = default;

template <typename Char>
std::shared_ptr<custom_property_value> item_base<Char>::clone() const
{
    // The result stands alone, with no ancestors and no children.
    return clone_tree(false, false);
}

template <typename Char>
bool item_base<Char>::equals(const custom_property_value&) const
{
    return false;
}

template <typename Char>
bool item_base<Char>::copy_to(const std::shared_ptr<custom_property_value>& target) const
{
    return copy_to(target, copy_replace_mask);
}

template <typename Char>
bool item_base<Char>::copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t) const
{
    const auto* item = dynamic_cast<const item_base*>(target.get());
    // Only the kinds are compared here, e.g. copying a study onto a series fails; mode is ignored
    // in the base.
    return item && item->kind() == kind();
}

template <typename Char>
void item_base<Char>::write(core::blob& blob, std::int32_t) const
{
    // This order must match read below and the layout given in item_header's comment.
    blob.write_int32(m_header.kind);
    blob.write_int64(m_header.value);
    write_text(blob, m_header.id);
    write_text(blob, m_header.type);
    write_text(blob, m_header.version);
    write_text(blob, m_header.pair1_text);
    blob.write_int64(m_header.pair1_value);
    write_text(blob, m_header.pair2_text);
    blob.write_int64(m_header.pair2_value);
    blob.write_int32(m_header.field_mask);
}

template <typename Char>
bool item_base<Char>::read(core::blob& blob, std::int32_t)
{
    int error = 0;
    // error is passed through every read, and the later reads still run after it is set; their
    // values are dropped at the single check below.
    const std::int32_t kind = blob.read_int32(error);
    // A kind mismatch becomes an error, e.g. a series blob read into a study item fails.
    if (!error && kind != m_header.kind)
        error = 1;
    const std::int64_t value = blob.read_int64(error);
    string_type id, type, version;
    read_text(blob, id, error);
    read_text(blob, type, error);
    read_text(blob, version, error);
    // An empty type or version on this item accepts whatever was read; a set one must match
    // exactly, e.g. an item whose type is "WL" rejects "CL".
    if (!error && ((!m_header.type.empty() && m_header.type != type) ||
                   (!m_header.version.empty() && m_header.version != version)))
        error = 1;
    string_type pair1, pair2;
    read_text(blob, pair1, error);
    const std::int64_t pair1_value = blob.read_int64(error);
    read_text(blob, pair2, error);
    const std::int64_t pair2_value = blob.read_int64(error);
    const std::int32_t mask = blob.read_int32(error);
    // Nothing is assigned until all the reads have succeeded, so a failed read leaves the header
    // as it was.
    if (error)
        return false;
    m_header.value = value;
    m_header.id = std::move(id);
    m_header.type = std::move(type);
    m_header.version = std::move(version);
    m_header.pair1_text = std::move(pair1);
    m_header.pair1_value = pair1_value;
    m_header.pair2_text = std::move(pair2);
    m_header.pair2_value = pair2_value;
    m_header.field_mask = mask;
    return true;
}

template <typename Char>
typename item_base<Char>::pointer item_base<Char>::new_instance() const
{
    // With this null, clone_tree and clone return null for classes that do not override it.
    return nullptr;
}

template <typename Char>
typename item_base<Char>::pointer item_base<Char>::clone_tree(bool with_ancestors, bool with_children) const
{
    pointer copy = new_instance();
    if (!copy)
        return nullptr;
    // Gives the fresh copy its one empty parent entry, as create() does.
    copy->set_parent(nullptr);
    copy->m_header = m_header;
    // The header is assigned directly because copy_to does not copy it; copy_to then fills the
    // subclass fields with the replace mode.
    copy_to(copy, copy_replace_mask);
    if (with_children) {
        // Each child is cloned without ancestors and attached under this copy; set_parent replaces
        // the child clone's empty parent entry, and a child that cannot be cloned is skipped.
        copy->m_children_loaded = m_children_loaded;
        for (const pointer& child : m_children)
            if (pointer child_copy = child->clone_tree(false, true))
                child_copy->set_parent(copy);
    }
    if (!with_ancestors)
        return copy;
    // All parent entries of the copy are dropped, including the empty one, so the set_parent below
    // takes the first-link path.
    while (copy->parent_count() > 0)
        copy->remove_parent_at(copy->parent_count() - 1);
    pointer parent = get_parent();
    if (!parent) {
        copy->set_parent(nullptr);
        return copy;
    }
    // The parent is cloned with its ancestors but not its children, so the clone is a single line
    // from the root down; the loop below descends it to the clone of the direct parent.
    pointer root = parent->clone_tree(true, false);
    if (!root) {
        // When the parent cannot be cloned, the copy is returned alone with an empty parent.
        copy->set_parent(nullptr);
        return copy;
    }
    item_base* attach = root.get();
    while (!attach->m_children.empty())
        attach = attach->m_children.front().get();
    copy->set_parent(attach->shared_from_this());
    return root;
}

template <typename Char>
bool item_base<Char>::same_content(const item_base& other) const
{
    if (&other == this)
        return true;
    // id, value and the pairs are not compared here; same_header compares those.
    return m_header.kind == other.m_header.kind && m_header.type == other.m_header.type &&
           m_header.version == other.m_header.version && m_header.field_mask == other.m_header.field_mask;
}

template <typename Char>
bool item_base<Char>::same_header(const item_base& other) const
{
    if (&other == this)
        return true;
    const header_type& a = m_header;
    const header_type& b = other.m_header;
    // The field mask is excluded, so items holding different optional groups can share a header.
    return a.kind == b.kind && a.id == b.id && a.type == b.type && a.version == b.version && a.value == b.value &&
           a.pair1_text == b.pair1_text && a.pair1_value == b.pair1_value && a.pair2_text == b.pair2_text &&
           a.pair2_value == b.pair2_value;
}

template <typename Char>
bool item_base<Char>::set_parent(const pointer& parent)
{
    // find_parent_index(nullptr) matches an empty or expired entry, so linking a second time to an
    // empty parent fails.
    if (parent.get() == this || find_parent_index(parent) >= 0)
        return false;
    // Refuses a parent that lies below this item, which would make a cycle.
    if (parent && parent->is_descendant_of(*this))
        return false;
    // On the first link the entry is appended, even an empty one, and a live parent gains this
    // item as a child.
    if (m_parents.empty()) {
        m_parents.push_back(parent);
        if (parent)
            parent->m_children.push_back(this->shared_from_this());
        return true;
    }
    // Otherwise only the first entry is replaced: the old first parent drops this child and the
    // new one gains it, while any later entries are kept.
    if (pointer old = m_parents.front().lock())
        old->remove_child(this);
    if (parent)
        parent->m_children.push_back(this->shared_from_this());
    m_parents.front() = parent;
    return true;
}

template <typename Char>
typename item_base<Char>::pointer item_base<Char>::get_parent() const
{
    // An expired entry gives null, the same as having no parent.
    return m_parents.empty() ? nullptr : m_parents.front().lock();
}

template <typename Char>
int item_base<Char>::find_parent_index(const pointer& item) const
{
    for (std::size_t i = 0; i < m_parents.size(); ++i)
        if (m_parents[i].lock() == item)
            return static_cast<int>(i);
    return -1;
}

template <typename Char>
bool item_base<Char>::remove_parent_at(std::size_t index)
{
    if (index >= m_parents.size())
        return false;
    // An expired parent entry is simply erased; a live parent also loses this child.
    if (pointer parent = m_parents[index].lock())
        parent->remove_child(this);
    m_parents.erase(m_parents.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

template <typename Char>
bool item_base<Char>::is_descendant_of(const item_base& item) const
{
    // Searches the whole subtree below `item` depth first; since set_parent refuses cycles, the
    // recursion ends.
    for (const pointer& child : item.m_children)
        if (child.get() == this || is_descendant_of(*child))
            return true;
    return false;
}

template <typename Char>
typename item_base<Char>::pointer item_base<Char>::get_root_item()
{
    // Needs this item to be owned by a shared_ptr, since it calls shared_from_this.
    pointer current = this->shared_from_this();
    while (pointer parent = current->get_parent())
        current = parent;
    return current;
}

template <typename Char>
void item_base<Char>::remove_children()
{
    // Each child first loses every parent entry pointing here; clearing the list then drops the
    // strong references, and the loaded count returns to 0.
    for (const pointer& child : m_children)
        std::erase_if(child->m_parents, [this](const std::weak_ptr<item_base>& entry) {
            return entry.lock().get() == this;
        });
    m_children.clear();
    m_children_loaded = 0;
}

template <typename Char>
bool item_base<Char>::reorder_children(const std::vector<pointer>& order)
{
    // The two lists are compared as sorted pointer lists, so repeats must match too, e.g. children
    // {A, B} accept {B, A} but not {A, A}.
    if (order.size() != m_children.size())
        return false;
    std::vector<const item_base*> a, b;
    for (const pointer& p : m_children)
        a.push_back(p.get());
    for (const pointer& p : order)
        b.push_back(p.get());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return false;
    m_children = order;
    return true;
}

template <typename Char>
void item_base<Char>::remove_child(const item_base* child)
{
    // Removes every entry of that child, not just the first.
    std::erase_if(m_children, [child](const pointer& p) { return p.get() == child; });
}

// Both widths are instantiated here, matching the extern declarations in the header.
template class item_base<wchar_t>;
template class item_base<char>;

} // namespace vemi::db
