#include "db/preferences/hanging_protocol_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"
#include "db/items/pointer_list.h"
#include "db/preferences/preference_content.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<hp_criteria_base<Char>> hp_criteria_base<Char>::create(const string_type& name,
                                                                       const string_type& value)
{
    // create sets only name and value, so op keeps its default of 0.
    auto criterion = std::make_shared<hp_criteria_base>();
    criterion->name = name;
    criterion->value = value;
    return criterion;
}

template <typename Char>
std::shared_ptr<hp_criteria_base<Char>> hp_criteria_base<Char>::clone() const
{
    auto copy = create(name, value);
    // create takes no operator, so the operator is copied separately.
    copy->op = op;
    return copy;
}

template <typename Char>
void write_hp_criteria_list(core::blob& blob, const hp_criteria_list<Char>& list)
{
    // The count is the list size, written as an int32.
    blob.write_int32(static_cast<std::int32_t>(list.size()));
    for (const auto& criterion : list) {
        write_text(blob, criterion->name);
        write_text(blob, criterion->value);
        blob.write_int32(criterion->op);
    }
}

template <typename Char>
void read_hp_criteria_list(core::blob& blob, hp_criteria_list<Char>& list, std::int32_t, int& error)
{
    // If an earlier read already failed, the list is left exactly as it was.
    if (error)
        return;
    list.clear();
    // A count of 0 or less is an empty list, not an error.
    const std::int32_t count = blob.read_int32(error);
    // The loop stops at the first error. A criterion whose fields failed to read is dropped, while
    // criteria read before it stay in the list.
    for (std::int32_t i = 0; i < count && !error; ++i) {
        // Each entry gets a new object, so the list never holds two pointers to the same
        // criterion.
        auto criterion = hp_criteria_base<Char>::create({}, {});
        read_text(blob, criterion->name, error);
        read_text(blob, criterion->value, error);
        criterion->op = blob.read_int32(error);
        if (!error)
            list.push_back(std::move(criterion));
    }
}

template <typename Char>
std::shared_ptr<ohanging_protocol_base_1_0_0_0<Char>> ohanging_protocol_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    auto item = std::make_shared<ohanging_protocol_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    // As in the other create functions, the caller gets the pointer returned by item_base::linked.
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::add_criterion(const criteria_pointer& criterion)
{
    return detail::add_once(m_criteria, criterion);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::remove_criterion(const criteria_pointer& criterion)
{
    return detail::remove_listed(m_criteria, criterion);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::insert_criterion(const criteria_pointer& criterion, int index)
{
    return detail::insert_once(m_criteria, criterion, index);
}

template <typename Char>
void ohanging_protocol_base_1_0_0_0<Char>::set_criteria_mode(int mode)
{
    // m_mode starts at 1.
    if (mode == 0 || mode == 1)
        m_mode = mode;
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::add_layout(const layout_pointer& layout)
{
    return detail::add_once(m_layouts, layout);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::remove_layout(const layout_pointer& layout)
{
    return detail::remove_listed(m_layouts, layout);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::insert_layout(const layout_pointer& layout, int index)
{
    return detail::insert_once(m_layouts, layout, index);
}

template <typename Char>
typename ohanging_protocol_base_1_0_0_0<Char>::layout_pointer ohanging_protocol_base_1_0_0_0<Char>::create_layout(
    const string_type& name) const
{
    return std::make_shared<ohp_layout_base_1_0_0_0<Char>>(name);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    return detail::same_preference_content<ohanging_protocol_base_1_0_0_0>(
        *this, other, [&](const ohanging_protocol_base_1_0_0_0& that) {
            // Comparing the item with itself is answered at once, without walking the lists.
            if (&that == this)
                return true;
            // The sizes are checked first, so the indexed loops below stay within both lists.
            if (m_mode != that.m_mode || m_criteria.size() != that.m_criteria.size() ||
                m_layouts.size() != that.m_layouts.size())
                return false;
            for (std::size_t i = 0; i < m_criteria.size(); ++i) {
                const auto& a = *m_criteria[i];
                const auto& b = *that.m_criteria[i];
                // Criteria are compared by value and by position, so the same criteria in another
                // order count as different.
                if (a.name != b.name || a.op != b.op || a.value != b.value)
                    return false;
            }
            for (std::size_t i = 0; i < m_layouts.size(); ++i)
                if (!m_layouts[i]->same_content(*that.m_layouts[i]))
                    return false;
            return true;
        });
}

template <typename Char>
typename item_base<Char>::pointer ohanging_protocol_base_1_0_0_0<Char>::new_instance() const
{
    return std::make_shared<ohanging_protocol_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void ohanging_protocol_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    // A target of any other class is ignored without any report, as is copying onto itself.
    auto* other = dynamic_cast<ohanging_protocol_base_1_0_0_0*>(&target);
    if (!other || other == this)
        return;
    other->m_mode = m_mode;
    // Each target list is cleared and refilled with clones, so later edits to either item do not
    // show in the other.
    other->m_layouts.clear();
    for (const layout_pointer& layout : m_layouts)
        other->m_layouts.push_back(layout->clone());
    other->m_criteria.clear();
    for (const criteria_pointer& criterion : m_criteria)
        other->m_criteria.push_back(criterion->clone());
}

template <typename Char>
void ohanging_protocol_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t version) const
{
    // read_payload reads these fields in this exact order.
    write_hp_criteria_list<Char>(blob, m_criteria);
    blob.write_int32(m_mode);
    blob.write_int32(static_cast<std::int32_t>(m_layouts.size()));
    for (const layout_pointer& layout : m_layouts)
        layout->write(blob, version);
    blob.write_int32(-1);
}

template <typename Char>
bool ohanging_protocol_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t version)
{
    // The lists are emptied first, so a payload that fails partway never mixes old and new
    // entries.
    m_layouts.clear();
    m_criteria.clear();
    int error = 0;
    read_hp_criteria_list<Char>(blob, m_criteria, version, error);
    const std::int32_t mode = blob.read_int32(error);
    // The mode is kept unchanged unless its own read succeeded, although the lists may still be
    // cleared below.
    if (!error)
        m_mode = mode;
    const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
    for (std::uint32_t i = 0; i < count && !error; ++i) {
        layout_pointer layout = create_layout({});
        // The layout is listed before it is read; on failure the clean-up below removes it again.
        add_layout(layout);
        if (!layout->read(blob, version))
            error = 1;
    }
    blob.read_int32(error); // the end marker; its value is not checked
    // On any failure both lists are emptied, but a mode already read stays in place.
    if (error) {
        m_layouts.clear();
        m_criteria.clear();
        return false;
    }
    return true;
}

// These explicit instantiations cover both character types for the free functions and the classes
// declared extern in the header.
template void write_hp_criteria_list<wchar_t>(core::blob&, const hp_criteria_list<wchar_t>&);
template void write_hp_criteria_list<char>(core::blob&, const hp_criteria_list<char>&);
template void read_hp_criteria_list<wchar_t>(core::blob&, hp_criteria_list<wchar_t>&, std::int32_t, int&);
template void read_hp_criteria_list<char>(core::blob&, hp_criteria_list<char>&, std::int32_t, int&);
template class hp_criteria_base<wchar_t>;
template class hp_criteria_base<char>;
template class ohanging_protocol_base_1_0_0_0<wchar_t>;
template class ohanging_protocol_base_1_0_0_0<char>;

} // namespace vemi::db
