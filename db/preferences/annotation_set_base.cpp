/*
 * Implements the annotation set model and its stored form: a line holds content items, a container
 * (one of eight positions) holds lines, a modality entry holds eight containers and three flags,
 * and a set holds entries sorted by modality text. Adding content items, lines or entries refuses
 * nulls and pointers already listed, and the set keeps its default mark with set_default_modality,
 * which marks one listed entry and unmarks the rest. write_payload walks the set in the layout the
 * header describes. read_payload clears the set and rebuilds it through read_entries,
 * get_or_add_modality, add_content and add_item. Any failure leaves the single entry "Default".
 */
#include "db/preferences/annotation_set_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"
#include "db/preferences/preference_content.h"
#include "db/items/pointer_list.h"

#include <algorithm>

namespace vemi::db {

namespace {

// Kinds 0 to 3, text through database: the kinds create_annotation_content can build again when a
// payload is read.
bool stored_kind(std::int32_t kind)
{
    return kind >= annotation_content_kind::text && kind <= annotation_content_kind::database;
}

// Whether a line takes `content`: not null, not listed yet, and of a stored
// kind.  Contents of other kinds are refused so that a set never writes a
// payload it could not read back.
template <typename List, typename Pointer>
bool storable(const List& contents, const Pointer& content)
{
    // The null test comes first, so get_kind is never called on a null pointer.
    return content && stored_kind(content->get_kind()) && !detail::is_listed(contents, content);
}

template <typename Char>
std::basic_string<Char> default_name()
{
    const char* text = "Default";
    // Widens each narrow character into Char, so the same literal serves both char and wchar_t; 7
    // is the length of "Default".
    return std::basic_string<Char>(text, text + 7);
}

} // namespace

// ---- line -------------------------------------------------------------------

template <typename Char>
annotation_item_base<Char>::~annotation_item_base() = default;

template <typename Char>
std::shared_ptr<oannotation_item_base_1_0_0_0<Char>> oannotation_item_base_1_0_0_0<Char>::create()
{
    // A line with an empty name and no content items.
    return std::make_shared<oannotation_item_base_1_0_0_0>();
}

template <typename Char>
bool oannotation_item_base_1_0_0_0<Char>::add_content(const content_pointer& content)
{
    // A refused content item leaves the list unchanged and returns false.
    if (!storable(m_contents, content))
        return false;
    m_contents.push_back(content);
    return true;
}

template <typename Char>
bool oannotation_item_base_1_0_0_0<Char>::remove_content(const content_pointer& content)
{
    return detail::remove_listed(m_contents, content);
}

template <typename Char>
bool oannotation_item_base_1_0_0_0<Char>::insert_content_after(const content_pointer& content, int index)
{
    if (!storable(m_contents, content))
        return false;
    // With three content items, index 1 places the new one at position 2; see the header for the
    // clamping of out-of-range indices.
    detail::insert_after(m_contents, content, index);
    return true;
}

template <typename Char>
bool oannotation_item_base_1_0_0_0<Char>::insert_content_at(const content_pointer& content, int index)
{
    if (!storable(m_contents, content))
        return false;
    // With three content items, index 1 places the new one at position 1, ahead of the old second
    // item.
    detail::insert_at(m_contents, content, index);
    return true;
}

template <typename Char>
int oannotation_item_base_1_0_0_0<Char>::find_content(const content_pointer& content) const
{
    return detail::index_in(m_contents, content);
}

template <typename Char>
typename oannotation_item_base_1_0_0_0<Char>::string_type oannotation_item_base_1_0_0_0<Char>::build_text(
    const annotation_text_context* context, int* has_dynamic) const
{
    // Cleared first so the caller reads 0 when no dynamic content item is present.
    if (has_dynamic)
        *has_dynamic = 0;
    string_type text;
    // Drawn, a line whose values are all missing shows nothing rather than
    // its bare labels and units ("Thk:  mm").
    bool has_value_piece = false, has_value = false;
    for (const content_pointer& content : m_contents) {
        const auto kind = content->get_kind();
        if (has_dynamic && kind == annotation_content_kind::dynamic_text)
            *has_dynamic = 1;
        // The space goes before each piece once the text is non-empty. So pieces "Thk:", "" and
        // "mm" give "Thk:  mm", while an empty first piece adds no space.
        if (!text.empty())
            text += Char(' ');
        const string_type piece = content->get_text(context);
        // Only non-text kinds are value pieces; has_value becomes true once any of them yields
        // text.
        if (kind != annotation_content_kind::text) {
            has_value_piece = true;
            has_value = has_value || !piece.empty();
        }
        text += piece;
    }
    // Only a drawing context can blank a line; with a null context the captions are shown for
    // editing. A line made only of text items has no value piece and is always kept.
    if (context && has_value_piece && !has_value)
        return {};
    return text;
}

template <typename Char>
std::shared_ptr<annotation_item_base<Char>> oannotation_item_base_1_0_0_0<Char>::clone() const
{
    // Each content item is cloned, so the copy shares none with the original. The push_back
    // bypasses storable and copies whatever the list holds.
    auto copy = create();
    copy->m_name = m_name;
    for (const content_pointer& content : m_contents)
        copy->m_contents.push_back(content->clone());
    return copy;
}

// ---- container --------------------------------------------------------------

template <typename Char>
annotation_container_base<Char>::~annotation_container_base() = default;

template <typename Char>
bool oannotation_container_base_1_0_0_0<Char>::accepts(const item_pointer& line) const
{
    // A null line yields a null get(), so the cast fails and the line is refused. Lines of any
    // other implementation are refused as well.
    return dynamic_cast<const oannotation_item_base_1_0_0_0<Char>*>(line.get()) != nullptr &&
           !detail::is_listed(m_items, line);
}

template <typename Char>
void oannotation_container_base_1_0_0_0<Char>::copy_items_to(annotation_container_base<Char>& target) const
{
    // Without this guard, clear_items would empty the source before it was copied.
    if (&target == this)
        return;
    target.clear_items();
    // Clones come from create(), so they are new pointers of the concrete line class, which this
    // container's add_item accepts.
    for (const item_pointer& line : m_items)
        target.add_item(line->clone());
}

template <typename Char>
bool oannotation_container_base_1_0_0_0<Char>::add_item(const item_pointer& line)
{
    if (!accepts(line))
        return false;
    m_items.push_back(line);
    return true;
}

template <typename Char>
bool oannotation_container_base_1_0_0_0<Char>::remove_item(const item_pointer& line)
{
    return detail::remove_listed(m_items, line);
}

template <typename Char>
bool oannotation_container_base_1_0_0_0<Char>::insert_item_after(const item_pointer& line, int index)
{
    if (!accepts(line))
        return false;
    detail::insert_after(m_items, line, index);
    return true;
}

template <typename Char>
bool oannotation_container_base_1_0_0_0<Char>::insert_item_at(const item_pointer& line, int index)
{
    if (!accepts(line))
        return false;
    detail::insert_at(m_items, line, index);
    return true;
}

template <typename Char>
int oannotation_container_base_1_0_0_0<Char>::find_item(const item_pointer& line) const
{
    return detail::index_in(m_items, line);
}

// ---- modality entry ---------------------------------------------------------

template <typename Char>
annotation_modality_base<Char>::~annotation_modality_base() = default;

template <typename Char>
oannotation_modality_base_1_0_0_0<Char>::oannotation_modality_base_1_0_0_0(const string_type& modality)
    : m_modality(modality)
{
    // Each position gets its own container, so get_container is non-null for every index 0 to 7.
    for (auto& position : m_positions)
        position = std::make_shared<oannotation_container_base_1_0_0_0<Char>>();
}

template <typename Char>
typename oannotation_modality_base_1_0_0_0<Char>::container_pointer
oannotation_modality_base_1_0_0_0<Char>::get_container(int index) const
{
    return index >= 0 && index < 8 ? m_positions[static_cast<std::size_t>(index)] : nullptr;
}

template <typename Char>
std::shared_ptr<oannotation_modality_base_1_0_0_0<Char>> oannotation_modality_base_1_0_0_0<Char>::clone() const
{
    // The copy keeps the default mark as well, so a cloned list keeps the same entry marked.
    auto copy = std::make_shared<oannotation_modality_base_1_0_0_0>(m_modality);
    copy->m_same_as_default = m_same_as_default;
    copy->m_default = m_default;
    copy->m_orientation = m_orientation;
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        m_positions[i]->copy_items_to(*copy->m_positions[i]);
    return copy;
}

// ---- set --------------------------------------------------------------------

template <typename Char>
std::shared_ptr<oannotation_set_base_1_0_0_0<Char>> oannotation_set_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    // No entries, not even "Default"; write_payload covers that case.
    auto set = std::make_shared<oannotation_set_base_1_0_0_0>(type, version);
    set->header().id = id;
    set->name = name;
    return item_base<Char>::linked(std::move(set));
}

template <typename Char>
void oannotation_set_base_1_0_0_0<Char>::reset_modalities()
{
    m_modalities.clear();
    auto entry = std::make_shared<oannotation_modality_base_1_0_0_0<Char>>(default_name<Char>());
    // Must be listed before set_default_modality, which ignores entries not in the list; the
    // constructor leaves the mark at 0.
    m_modalities.push_back(entry);
    set_default_modality(entry);
}

template <typename Char>
typename oannotation_set_base_1_0_0_0<Char>::modality_pointer oannotation_set_base_1_0_0_0<Char>::find_modality(
    const string_type& modality) const
{
    for (const modality_pointer& entry : m_modalities)
        if (entry->get_modality() == modality)
            return entry;
    return nullptr;
}

template <typename Char>
typename oannotation_set_base_1_0_0_0<Char>::modality_pointer
oannotation_set_base_1_0_0_0<Char>::get_or_add_modality(const string_type& modality)
{
    // An exact text match returns the existing entry, flags and lines untouched.
    if (modality_pointer found = find_modality(modality))
        return found;
    auto entry = std::make_shared<oannotation_modality_base_1_0_0_0<Char>>(modality);
    // Inserts before the first entry whose text compares greater. For example, adding "DX" to
    // "CT","MR" gives "CT","DX","MR". compare works on code units, so "ct" sorts after "MR". The
    // new entry is unmarked.
    auto it = std::find_if(m_modalities.begin(), m_modalities.end(),
                           [&](const modality_pointer& e) { return e->get_modality().compare(modality) > 0; });
    m_modalities.insert(it, entry);
    return entry;
}

template <typename Char>
bool oannotation_set_base_1_0_0_0<Char>::remove_modality(const string_type& modality)
{
    for (auto it = m_modalities.begin(); it != m_modalities.end(); ++it) {
        if ((*it)->get_modality() != modality)
            continue;
        // Read before erase, which drops the entry.
        const bool was_default = (*it)->is_default() != 0;
        m_modalities.erase(it);
        // Keep exactly one default entry: a set without one cannot be read
        // back, and the next load would reset the user's whole set.
        if (m_modalities.empty())
            reset_modalities();
        else if (was_default || !get_default_modality())
            set_default_modality(m_modalities.front());
        return true;
    }
    return false;
}

template <typename Char>
void oannotation_set_base_1_0_0_0<Char>::set_default_modality(const modality_pointer& entry)
{
    // This refuses a null entry too.
    if (!detail::is_listed(m_modalities, entry))
        return;
    for (const modality_pointer& e : m_modalities)
        e->set_default(e == entry ? 1 : 0);
}

template <typename Char>
typename oannotation_set_base_1_0_0_0<Char>::modality_pointer
oannotation_set_base_1_0_0_0<Char>::get_default_modality() const
{
    // The first marked entry, or null when none is, as after get_or_add_modality on an empty list.
    for (const modality_pointer& entry : m_modalities)
        if (entry->is_default())
            return entry;
    return nullptr;
}

template <typename Char>
bool oannotation_set_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    return detail::same_preference_content<oannotation_set_base_1_0_0_0>(
        *this, other, [&](const oannotation_set_base_1_0_0_0& that) {
            // Entries are matched by text, not by position. With equal sizes and unique texts, a
            // match for each entry means both sets hold the same texts.
            if (m_modalities.size() != that.m_modalities.size())
                return false;
            for (const modality_pointer& entry : m_modalities) {
                modality_pointer match = that.find_modality(entry->get_modality());
                if (!match || entry->is_default() != match->is_default() ||
                    entry->get_same_as_default() != match->get_same_as_default() ||
                    entry->get_orientation() != match->get_orientation())
                    return false;
                for (int p = 0; p < 8; ++p) {
                    auto a = entry->get_container(p);
                    auto b = match->get_container(p);
                    // Lines are compared in order by name, then by each content item's equals.
                    if (!a || !b || a->get_items().size() != b->get_items().size())
                        return false;
                    for (std::size_t i = 0; i < a->get_items().size(); ++i) {
                        const auto& la = *a->get_items()[i];
                        const auto& lb = *b->get_items()[i];
                        if (la.get_name() != lb.get_name() || la.get_contents().size() != lb.get_contents().size())
                            return false;
                        for (std::size_t k = 0; k < la.get_contents().size(); ++k)
                            if (!la.get_contents()[k]->equals(*lb.get_contents()[k]))
                                return false;
                    }
                }
            }
            return true;
        });
}

template <typename Char>
typename item_base<Char>::pointer oannotation_set_base_1_0_0_0<Char>::new_instance() const
{
    // Empty type and version, and no entries.
    return std::make_shared<oannotation_set_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void oannotation_set_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    // Only a target of this class is filled; any other target is left as it was. The target's old
    // entries are dropped and replaced by clones.
    auto* other = dynamic_cast<oannotation_set_base_1_0_0_0*>(&target);
    if (!other || other == this)
        return;
    other->m_modalities.clear();
    for (const modality_pointer& entry : m_modalities)
        other->m_modalities.push_back(entry->clone());
}

template <typename Char>
void oannotation_set_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    if (m_modalities.empty()) {
        // The single entry "Default" that reading an empty set would give.
        blob.write_int32(1);
        write_text(blob, default_name<Char>());
        blob.write_int32(1);
        blob.write_int32(1);
        blob.write_int32(1);
        for (int p = 0; p < 8; ++p)
            blob.write_int32(0);
        return;
    }
    // When no entry is marked, the first one is written marked, so the reader's check for a
    // default passes. If several are marked, only the first of them is written marked.
    const modality_pointer marked = get_default_modality() ? get_default_modality() : m_modalities.front();
    blob.write_int32(static_cast<std::int32_t>(m_modalities.size()));
    for (const modality_pointer& entry : m_modalities) {
        write_text(blob, entry->get_modality());
        blob.write_int32(entry == marked ? 1 : 0);
        blob.write_int32(entry->get_same_as_default());
        blob.write_int32(entry->get_orientation());
        for (int p = 0; p < 8; ++p) {
            const auto& lines = entry->get_container(p)->get_items();
            blob.write_int32(static_cast<std::int32_t>(lines.size()));
            for (const auto& line : lines) {
                write_text(blob, line->get_name());
                // The count is known only after the loop skips unstored kinds, so a placeholder is
                // written here and patched afterwards.
                const std::uint32_t count_position = write_placeholder(blob);
                std::int32_t count = 0;
                for (const auto& content : line->get_contents()) {
                    if (!stored_kind(content->get_kind()))
                        continue; // never written: the reader would refuse the set
                    blob.write_int32(content->get_kind());
                    content->write_data(blob);
                    ++count;
                }
                patch_count(blob, count_position, count);
            }
        }
    }
}

template <typename Char>
bool oannotation_set_base_1_0_0_0<Char>::read_entries(core::blob& blob)
{
    int error = 0;
    // The cast to unsigned turns a negative count into a huge one that fails max_count. For
    // example, -1 becomes 4294967295, which is above 2000.
    const auto entry_count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || entry_count > max_count)
        return false;
    string_type default_modality;
    bool have_default = false;
    for (std::uint32_t e = 0; e < entry_count; ++e) {
        if (error)
            return false;
        string_type modality;
        read_text(blob, modality, error);
        // The text and three flags share one error flag, checked once after all four reads.
        const std::int32_t mark = blob.read_int32(error);
        const std::int32_t same = blob.read_int32(error);
        const std::int32_t orientation = blob.read_int32(error);
        if (error)
            return false;
        // If several entries carry the mark, the last one read wins.
        if (mark) {
            default_modality = modality;
            have_default = true;
        }
        // Duplicate texts in the payload merge into one entry: later flags overwrite earlier ones
        // and their lines are appended. Sorted insertion reorders entries whatever their stored
        // order.
        modality_pointer entry = get_or_add_modality(modality);
        entry->set_same_as_default(same);
        entry->set_orientation(orientation);
        for (int p = 0; p < 8; ++p) {
            const auto line_count = static_cast<std::uint32_t>(blob.read_int32(error));
            if (error || line_count > max_count)
                return false;
            for (std::uint32_t l = 0; l < line_count; ++l) {
                auto line = oannotation_item_base_1_0_0_0<Char>::create();
                string_type line_name;
                read_text(blob, line_name, error);
                line->set_name(line_name);
                const auto content_count = static_cast<std::uint32_t>(blob.read_int32(error));
                if (error || content_count > max_count)
                    return false;
                for (std::uint32_t k = 0; k < content_count; ++k) {
                    const std::int32_t kind = blob.read_int32(error);
                    if (error)
                        return false;
                    auto content = create_annotation_content<Char>(kind);
                    // An unknown kind gives null, so the whole read fails, as does a content item
                    // whose data runs short.
                    if (!content || !content->read_data(blob))
                        return false;
                    // The result is ignored: a fresh content item of a stored kind is always
                    // accepted.
                    line->add_content(content);
                }
                // A fresh line of the concrete class is always accepted by its container.
                entry->get_container(p)->add_item(line);
            }
        }
    }
    // A payload with no marked entry fails here, including one with zero entries.
    if (error || !have_default)
        return false;
    // Marks the entry of the last marked text and unmarks the rest.
    set_default_modality(find_modality(default_modality));
    return true;
}

template <typename Char>
bool oannotation_set_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    // Starts empty so read entries do not merge into old ones. On failure, reset_modalities
    // discards the partial entries.
    m_modalities.clear();
    if (read_entries(blob))
        return true;
    reset_modalities();
    return false;
}

// Explicit instantiations for wchar_t and char, matching the header's extern declarations.
template class annotation_item_base<wchar_t>;
template class annotation_item_base<char>;
template class oannotation_item_base_1_0_0_0<wchar_t>;
template class oannotation_item_base_1_0_0_0<char>;
template class annotation_container_base<wchar_t>;
template class annotation_container_base<char>;
template class oannotation_container_base_1_0_0_0<wchar_t>;
template class oannotation_container_base_1_0_0_0<char>;
template class annotation_modality_base<wchar_t>;
template class annotation_modality_base<char>;
template class oannotation_modality_base_1_0_0_0<wchar_t>;
template class oannotation_modality_base_1_0_0_0<char>;
template class oannotation_set_base_1_0_0_0<wchar_t>;
template class oannotation_set_base_1_0_0_0<char>;

} // namespace vemi::db
