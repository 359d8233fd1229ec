/*
 * Converts the 2D view's image states to one binary record and back. write gathers the annotation
 * trees reachable from the states and numbers the pooled items 1, 2, 3 in pool order. It then
 * emits headers, per-item records, parent/child links and per-image entries, which cite items by
 * those numbers. read walks the same four sections: it makes items through the named support set,
 * relinks them and stages image states, so that a failure anywhere leaves the caller's list as it
 * was. read_into runs read and files its results as pending states of a series.
 */
#include "viewer/view2d/view_type_2D_state_record.h"

#include "core/values/blob.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/annotation_trees.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/geometry.h"
#include "graphics/group.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"
#include "viewer/view2d/view_type_2D_image_state.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace vemi {

namespace {

// Only version_2 is written, and all three versions are accepted. support_set_2D is the only
// support set whose annotations are stored, and it is the one assumed when reading records older
// than version_2.
const wchar_t* const version_0 = L"1.0.0.0";
const wchar_t* const version_1 = L"1.0.0.1";
const wchar_t* const version_2 = L"1.0.0.2";
const wchar_t* const support_set_2D = L"2D";

using item_ptr = std::shared_ptr<graphics::item>;

// Only the low eight bits are kept. Callers check counts and region indices against 255 before
// writing them.
void write_byte(core::blob& b, int value)
{
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    b.write_bytes(&byte, 1);
}

int read_byte(core::blob& b, int& error)
{
    std::uint8_t byte = 0;
    // On a failed read this answers 0, so a 0/1 flag test still passes after an error; callers
    // must check error afterwards.
    b.read_bytes(&byte, 1, error);
    return error ? 0 : byte;
}

// Overwrites the int32 placeholder at `position` and returns to the end.
void patch_count(core::blob& b, std::uint32_t position, std::int32_t count)
{
    // Counts are known only after the loop that writes their entries, so a zero is written first
    // and patched here.
    b.seek_write(position);
    b.write_int32(count);
    b.seek_write(core::blob::end_position);
}

// Only groups and annotations that have a type get a header and a record. Other pool items still
// get a number, which links and image lists may cite, but the reader finds no header for that
// number and drops the reference.
bool is_written(const item_ptr& i)
{
    if (i->get_type_id() == graphics::item_type_group)
        return true;
    const auto a = std::dynamic_pointer_cast<graphics::annotation>(i);
    return a && a->get_type();
}

// If any of the three parts is set, write emits the whole calibration section with all three flag
// bytes.
bool has_calibration(const view_type_2D_image_state& s)
{
    return s.has_pixel_calibration || s.has_user_matrix || s.has_frame_value;
}

} // namespace

bool view_type_2D_state_record::write(core::blob& target, const image_state_list& states)
{
    // Built aside so that a record that cannot be stored appends nothing.
    const auto scratch = core::blob::create(target.swap_bytes());
    // The scratch blob takes the target's swap_bytes setting, so its int32s and doubles are laid
    // out as the target's would be.
    core::blob& b = *scratch;
    b.write_wstring(version_2);

    // Top-level annotations come from every non-null state; collect_annotation_trees then fills
    // pool from them.
    std::list<item_ptr> tops;
    for (const auto& s : states)
        if (s)
            for (const auto& a : s->annotations)
                if (a)
                    tops.push_back(a);
    std::list<item_ptr> pool;
    graphics::collect_annotation_trees(tops, 1, pool);

    // common is the support set name shared by every annotation in the pool, and it becomes empty
    // as soon as two names differ. Example: all "2D" gives "2D"; a "2D" and a "3D" give empty, the
    // pool is cleared, and the record holds no items.
    std::wstring common;
    bool first = true;
    for (const auto& i : pool) {
        const auto a = std::dynamic_pointer_cast<graphics::annotation>(i);
        if (!a)
            continue;
        const std::wstring name = a->get_support_set_name();
        if (first) {
            common = name;
            first = false;
        } else if (name != common) {
            common.clear();
            break;
        }
    }
    if (common != support_set_2D)
        pool.clear();
    // The name is written even when empty, and the reader looks up exactly that name.
    b.write_wstring(common);

    // Example: three pooled items get numbers 1, 2 and 3. The same mapping, in numbering, is
    // handed to each item's own write.
    std::unordered_map<const graphics::item*, int> numbers;
    graphics::indexed_item_list numbering;
    int next = 1;
    for (const auto& i : pool) {
        numbers[i.get()] = next;
        numbering.add(next, i);
        ++next;
    }
    std::list<item_ptr> written;
    for (const auto& i : pool)
        if (is_written(i))
            written.push_back(i);

    // Headers.
    std::uint32_t placeholder = b.write_position();
    b.write_int32(0);
    for (const auto& i : written) {
        // Each header is kind 0 for a group, or kind 1 followed by the annotation type id, then
        // the item's number.
        if (i->get_type_id() == graphics::item_type_group) {
            write_byte(b, 0);
        } else {
            write_byte(b, 1);
            b.write_wstring(std::dynamic_pointer_cast<graphics::annotation>(i)->get_type()->get_id());
        }
        b.write_int32(numbers[i.get()]);
    }
    patch_count(b, placeholder, static_cast<std::int32_t>(written.size()));

    // The items' own records.
    for (const auto& i : written) {
        // The length prefix is filled by write_size_at after the item writes, so a reader can skip
        // a record it cannot parse.
        const std::uint32_t length_at = b.write_position();
        b.write_int32(0);
        b.write_int32(numbers[i.get()]);
        i->write(b, -1, &numbering);
        b.write_size_at(length_at);
    }

    // Links.
    for (const auto& i : written) {
        // There is one link entry per written item. Only children that hold a number are listed,
        // and the count is patched to match.
        b.write_int32(numbers[i.get()]);
        placeholder = b.write_position();
        b.write_int32(0);
        std::int32_t count = 0;
        for (const auto& child : i->get_children()) {
            const auto found = numbers.find(child.get());
            if (found == numbers.end())
                continue;
            b.write_int32(found->second);
            ++count;
        }
        patch_count(b, placeholder, count);
    }

    // Images.
    placeholder = b.write_position();
    b.write_int32(0);
    std::int32_t image_count = 0;
    // Example: a state with one pooled annotation and no calibration or key mark is written as key
    // 0, calibration 0, count 1 and that number. A state with none of the three is skipped and not
    // counted.
    for (const auto& s : states) {
        if (!s)
            continue;
        const auto image = s->get_image();
        if (!image)
            continue;
        std::vector<int> indices;
        for (const auto& a : s->annotations) {
            const auto found = numbers.find(a.get());
            if (found != numbers.end())
                indices.push_back(found->second);
        }
        const bool calibrated = has_calibration(*s);
        if (indices.empty() && !calibrated && s->key_image == 0)
            continue;
        b.write_wstring(image->get_sop_instance_uid());
        write_byte(b, s->key_image != 0 ? 1 : 0);
        write_byte(b, calibrated ? 1 : 0);
        if (calibrated) {
            // Returning here drops the scratch blob, so target receives no partial record.
            if (s->pixel_calibrations.size() > 255)
                return false;
            write_byte(b, static_cast<int>(s->pixel_calibrations.size()));
            for (const auto& c : s->pixel_calibrations) {
                // A null entry is written as a freshly made calibration, so the count byte still
                // matches the entries that follow.
                const auto calibration = c ? c : make_view_type_2D_image_pixel_calibration_state();
                if (calibration->region_index < 0 || calibration->region_index > 255)
                    return false;
                write_byte(b, calibration->region_index);
                std::uint8_t deltas[16];
                // The deltas and the matrix are raw little-endian bytes whatever the blob's byte
                // order, unlike frame_value, which goes through write_double.
                graphics::put_le_double(deltas, calibration->delta_x);
                graphics::put_le_double(deltas + 8, calibration->delta_y);
                b.write_bytes(deltas, sizeof deltas);
            }
            write_byte(b, s->has_user_matrix ? 1 : 0);
            if (s->has_user_matrix) {
                std::uint8_t matrix[128];
                for (int k = 0; k < 16; ++k)
                    graphics::put_le_double(matrix + 8 * k, s->user_matrix[k]);
                b.write_bytes(matrix, sizeof matrix);
            }
            write_byte(b, s->has_frame_value ? 1 : 0);
            if (s->has_frame_value)
                b.write_double(s->frame_value);
        }
        b.write_int32(static_cast<std::int32_t>(indices.size()));
        for (int index : indices)
            b.write_int32(index);
        ++image_count;
    }
    patch_count(b, placeholder, image_count);

    // Only now is the finished record copied into target.
    target.write_blob(b);
    return true;
}

bool view_type_2D_state_record::read(core::blob& b, const std::wstring& state_key,
                                     const support_set_finder& find_support_set, restored_list& out)
{
    int error = 0;
    std::wstring version;
    b.read_wstring(version, error);
    if (error || (version != version_0 && version != version_1 && version != version_2))
        return false;
    std::wstring set_name = support_set_2D;
    if (version == version_2)
        b.read_wstring(set_name, error);
    // With no finder, a read error or an unknown name, support_set is empty. Annotation headers
    // then make no item, but their records are still skipped by length.
    const auto support_set = (!error && find_support_set) ? find_support_set(set_name) : nullptr;

    const std::int32_t item_count = b.read_int32(error);
    if (error || item_count < 0 || item_count > max_items)
        return false;

    // Headers: the items made, by number.
    std::map<int, item_ptr> table;
    std::set<int> numbers_seen;
    for (std::int32_t i = 0; i < item_count; ++i) {
        const int kind = read_byte(b, error);
        item_ptr made;
        if (error)
            return false;
        if (kind == 0) {
            made = graphics::group::create(L"");
        } else if (kind == 1) {
            std::wstring type_id;
            b.read_wstring(type_id, error);
            if (!error && support_set) {
                if (const auto type = support_set->find_annotation_type(type_id)) {
                    int status = 0;
                    made = type->create_annotation(set_name, L"", &status);
                }
            }
        } else {
            return false;
        }
        const std::int32_t number = b.read_int32(error);
        if (error)
            return false;
        // Number -1 is a header with no item; it is neither checked for duplicates nor stored.
        if (number == -1)
            continue;
        if (!numbers_seen.insert(number).second)
            return false;
        if (made)
            table[number] = made;
    }

    // The items' own records, each skipped by its length whatever it read.
    graphics::indexed_item_list list;
    for (const auto& [key, entry] : table)
        list.add(key, entry);
    for (std::int32_t i = 0; i < item_count; ++i) {
        const std::int32_t length = b.read_int32(error);
        if (error || length < 0 || length > max_record_bytes)
            return false;
        // The end is computed in 64 bits, so position plus length cannot wrap before it is
        // compared with size.
        const std::uint64_t end = std::uint64_t(b.read_position()) + std::uint64_t(length);
        if (end > b.size())
            return false;
        const std::int32_t number = b.read_int32(error);
        if (error)
            return false;
        const auto found = table.find(number);
        // An item whose own read fails is removed from both list and table. Later links and image
        // lists then skip it instead of failing the record.
        if (found != table.end() && !found->second->read(b, -1, &list)) {
            list.remove(found->second);
            table.erase(found);
        }
        // Seeking to end skips bytes the item left unread, or the whole record when its number has
        // no item.
        if (!b.seek_read(static_cast<std::uint32_t>(end)))
            return false;
    }

    // Links.
    std::set<const graphics::item*> parented;
    for (std::int32_t i = 0; i < item_count; ++i) {
        const std::int32_t parent_number = b.read_int32(error);
        // Both reads share error, so the single check after the second read covers the first.
        const std::int32_t child_count = b.read_int32(error);
        if (error || child_count < 0 || child_count > max_children)
            return false;
        const auto parent = table.find(parent_number);
        for (std::int32_t c = 0; c < child_count; ++c) {
            const std::int32_t child_number = b.read_int32(error);
            if (error)
                return false;
            const auto child = table.find(child_number);
            // A link naming an unknown parent or child is skipped, but its numbers are still
            // consumed.
            if (parent == table.end() || child == table.end())
                continue;
            // parented holds each linked child once, so a child linked twice fails the record.
            if (!parented.insert(child->second.get()).second)
                return false; // a second parent
            if (child->second == parent->second || !child->second->set_parent(parent->second))
                return false; // a cycle
        }
    }

    // Images, staged until the whole record has read.
    const std::int32_t image_count = b.read_int32(error);
    if (error || image_count < 0 || image_count > max_images)
        return false;
    restored_list staged;
    for (std::int32_t m = 0; m < image_count; ++m) {
        std::wstring identifier;
        b.read_wstring(identifier, error);
        // Each state is made without an owner and marked defined for the whole class mask before
        // its fields are read.
        auto s = make_view_type_2D_image_state(state_key, {});
        s->set_defined(view_type_2D_image_state::class_mask);
        if (version != version_0) {
            // A truncated byte reads as 0 and passes these 0/1 tests. The accumulated error is
            // caught at the annotation count check.
            const int key = read_byte(b, error);
            if (key > 1)
                return false;
            s->key_image = key;
        }
        const int calibrated = read_byte(b, error);
        if (calibrated > 1)
            return false;
        if (calibrated == 1) {
            const int count = read_byte(b, error);
            // The loop stops at the first error. With a count of 0, has_pixel_calibration is 0
            // even though the calibration byte was 1.
            for (int p = 0; p < count && !error; ++p) {
                auto c = make_view_type_2D_image_pixel_calibration_state();
                c->region_index = read_byte(b, error);
                std::uint8_t deltas[16] = {};
                b.read_bytes(deltas, sizeof deltas, error);
                c->delta_x = graphics::get_le_double(deltas);
                c->delta_y = graphics::get_le_double(deltas + 8);
                s->pixel_calibrations.push_back(c);
            }
            s->has_pixel_calibration = (!error && count > 0) ? 1 : 0;
            const int matrix = read_byte(b, error);
            if (matrix > 1)
                return false;
            s->has_user_matrix = matrix;
            if (matrix == 1) {
                std::uint8_t raw[128] = {};
                b.read_bytes(raw, sizeof raw, error);
                for (int k = 0; k < 16; ++k)
                    s->user_matrix[k] = graphics::get_le_double(raw + 8 * k);
            }
            const int value = read_byte(b, error);
            if (value > 1)
                return false;
            s->has_frame_value = value;
            if (value == 1)
                s->frame_value = b.read_double(error);
        }
        const std::int32_t annotation_count = b.read_int32(error);
        if (error || annotation_count < 0 || annotation_count > max_annotations)
            return false;
        for (std::int32_t a = 0; a < annotation_count; ++a) {
            const std::int32_t index = b.read_int32(error);
            if (error)
                return false;
            // Entries of -1 are skipped, as are numbers whose item was never made or was dropped.
            if (index == -1)
                continue;
            const auto found = table.find(index);
            if (found != table.end())
                s->annotations.push_back(found->second);
        }
        if (error)
            return false;
        // A state with an empty identifier is read in full but not kept.
        if (!identifier.empty())
            staged.emplace_back(identifier, s);
    }
    if (error)
        return false;
    // Staged states reach out only after the whole record has read, and they keep record order.
    for (auto& entry : staged)
        out.push_back(std::move(entry));
    return true;
}

bool view_type_2D_state_record::read_into(core::blob& b, const std::wstring& state_key,
                                          const support_set_finder& find_support_set, opened_series& target)
{
    // read fails before anything is filed, so target gains nothing from a bad record.
    restored_list states;
    if (!read(b, state_key, find_support_set, states))
        return false;
    for (const auto& [identifier, s] : states)
        target.add_pending_image_state(identifier, s);
    return true;
}

} // namespace vemi
