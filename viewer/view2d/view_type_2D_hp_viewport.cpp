/*
 * Holds the settings of the 2D hanging-protocol viewport, copies them deeply and converts them to
 * and from a versioned byte content. write emits every field in one fixed order. read copies
 * exactly `size` bytes into a private blob, and read_content parses them in that same order. Any
 * failure ends in reset, so a half-read viewport is never left behind. The criteria lists are
 * keyed by name and the tag list by tag; the add methods refuse duplicates. apply and synchronize
 * pass the viewport to the functions in view_type_2D_hp_viewport_apply.
 */
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include "core/values/blob.h"
#include "core/values/blob_values.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"
#include "viewer/view2d/view_type_2D_hp_viewport_apply.h"

#include <algorithm>

namespace vemi {

namespace {

// Every write stamps "1.1". read also accepts version_1_0, whose content ends without the
// reserved_flag byte.
constexpr const wchar_t* version_written = L"1.1";
constexpr const wchar_t* version_1_0 = L"1.0";

// Any nonzero flag is stored as byte 1, so a flag of 4 reads back as 1.
void write_viewport_flag(core::blob& blob, std::int32_t flag)
{
    core::write_byte(blob, flag ? 1 : 0);
}

// Any nonzero byte reads back as 1. The caller's lambda drops the value when `error` is set.
std::int32_t read_flag(core::blob& blob, int& error)
{
    return core::read_byte(blob, error) != 0 ? 1 : 0;
}

// Returns the first entry that is non-null and whose key equals `key`. Null entries are skipped
// and never match.
template <typename List, typename Key, typename KeyOf>
auto find_in(const List& list, const Key& key, KeyOf key_of)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry && key_of(*entry) == key; });
}

// Null when no entry has that name. The pointer returned points at the listed object, so changes
// made through it change the viewport.
template <typename List>
typename List::value_type find_named(const List& list, const std::wstring& name)
{
    const auto found = find_in(list, name, [](const auto& c) { return c.name; });
    return found == list.end() ? nullptr : *found;
}

// Erases only the first match and keeps the order of the remaining entries.
template <typename List>
void remove_named(List& list, const std::wstring& name)
{
    const auto found = find_in(list, name, [](const auto& c) { return c.name; });
    if (found != list.end())
        list.erase(found);
}

// Refuses a name that is already listed, so names added this way stay unique. A new criterion
// always goes last.
bool add_named(view_type_2D_hp_viewport::criteria_list& list, const std::wstring& name, const std::wstring& value)
{
    if (find_named(list, name))
        return false;
    list.push_back(db::hp_criteria_base<wchar_t>::create(name, value));
    return true;
}

// Each criterion is cloned, so the copy shares no criterion objects with `list`. Null entries stay
// null at the same position.
view_type_2D_hp_viewport::criteria_list clone_criteria(const view_type_2D_hp_viewport::criteria_list& list)
{
    view_type_2D_hp_viewport::criteria_list copy;
    for (const auto& criterion : list)
        copy.push_back(criterion ? criterion->clone() : nullptr);
    return copy;
}

} // namespace

// Only type_name is set here; every other field takes its in-class default and both lists start
// empty.
view_type_2D_hp_viewport::view_type_2D_hp_viewport(const std::wstring& view_type_id)
{
    type_name = view_type_id;
}

view_type_2D_hp_viewport::~view_type_2D_hp_viewport() = default;

void view_type_2D_hp_viewport::reset()
{
    // Copies the fields of a freshly built viewport of the same type_name. The defaults therefore
    // live only in the member initializers, and the lists come back empty.
    copy_fields_from(view_type_2D_hp_viewport(type_name));
}

// The lists are rebuilt from clones rather than shared. type_name is left as it is, so reset and
// clone keep the destination's own.
void view_type_2D_hp_viewport::copy_fields_from(const view_type_2D_hp_viewport& source)
{
    use_primary_study = source.use_primary_study;
    study_selection = source.study_selection;
    study_criteria = clone_criteria(source.study_criteria);
    series_selection = source.series_selection;
    series_criteria = clone_criteria(source.series_criteria);
    tiling_mode = source.tiling_mode;
    tile_rows = source.tile_rows;
    tile_columns = source.tile_columns;
    image_mode = source.image_mode;
    image_page = source.image_page;
    sync_offset_is_reference = source.sync_offset_is_reference;
    sync_offset = source.sync_offset;
    // Cleared first, so the copy replaces the old conditions instead of appending to them.
    image_tags.clear();
    for (const auto& condition : source.image_tags)
        image_tags.push_back(condition ? condition->clone() : nullptr);
    wl_mode = source.wl_mode;
    wl_name = source.wl_name;
    wl_from_site = source.wl_from_site;
    wl_center = source.wl_center;
    wl_width = source.wl_width;
    cl_mode = source.cl_mode;
    cl_name = source.cl_name;
    cl_from_site = source.cl_from_site;
    ot_mode = source.ot_mode;
    ot_name = source.ot_name;
    ot_from_site = source.ot_from_site;
    cf_mode = source.cf_mode;
    cf_name = source.cf_name;
    cf_from_site = source.cf_from_site;
    flip_horizontal = source.flip_horizontal;
    flip_vertical = source.flip_vertical;
    rotation_mode = source.rotation_mode;
    rotation_angle = source.rotation_angle;
    zoom_mode = source.zoom_mode;
    show_overlays = source.show_overlays;
    show_rulers = source.show_rulers;
    show_annotations = source.show_annotations;
    annotation_set_name = source.annotation_set_name;
    annotation_set_from_site = source.annotation_set_from_site;
    reserved_flag = source.reserved_flag;
}

std::shared_ptr<db::hp_viewport_base<wchar_t>> view_type_2D_hp_viewport::clone() const
{
    // The factory gives the copy this type_name, then copy_fields_from fills in everything else.
    auto copy = create_view_type_2D_hp_viewport(type_name);
    copy->copy_fields_from(*this);
    return copy;
}

void view_type_2D_hp_viewport::write(core::blob& blob, std::int32_t) const
{
    // The version argument plays no part: the content always carries "1.1" as its first text.
    core::write_text(blob, std::wstring(version_written));
    write_viewport_flag(blob, use_primary_study);
    blob.write_int32(study_selection);
    db::write_hp_criteria_list<wchar_t>(blob, study_criteria);
    blob.write_int32(series_selection);
    db::write_hp_criteria_list<wchar_t>(blob, series_criteria);
    blob.write_int32(tiling_mode);
    // Only the low byte of each tile count is kept. For example, 258 is written as 2 (258 & 0xFF),
    // and read returns it as 2.
    core::write_byte(blob, static_cast<std::uint8_t>(tile_rows & 0xFF));
    core::write_byte(blob, static_cast<std::uint8_t>(tile_columns & 0xFF));
    blob.write_int32(image_mode);
    blob.write_int32(image_page);
    // Null conditions are left out of the count, so the count written matches the entries that
    // follow.
    std::int32_t tags = 0;
    for (const auto& condition : image_tags)
        tags += condition ? 1 : 0;
    blob.write_int32(tags);
    for (const auto& condition : image_tags) {
        if (!condition)
            continue;
        // A 0 precedes each tag. read_content reads it into a local variable and discards it.
        blob.write_int32(0);
        blob.write_int32(condition->tag);
        core::write_text(blob, condition->label);
        core::write_text(blob, condition->value);
        core::write_text(blob, condition->dictionary_name);
    }
    write_viewport_flag(blob, sync_offset_is_reference);
    // The offset is written only when the flag is 0; read_content applies the same condition, so
    // the two stay aligned.
    if (!sync_offset_is_reference)
        blob.write_double(sync_offset);
    blob.write_int32(wl_mode);
    write_viewport_flag(blob, wl_from_site);
    core::write_text(blob, wl_name);
    blob.write_double(wl_center);
    blob.write_double(wl_width);
    blob.write_int32(cl_mode);
    write_viewport_flag(blob, cl_from_site);
    core::write_text(blob, cl_name);
    blob.write_int32(ot_mode);
    write_viewport_flag(blob, ot_from_site);
    core::write_text(blob, ot_name);
    blob.write_int32(cf_mode);
    write_viewport_flag(blob, cf_from_site);
    core::write_text(blob, cf_name);
    blob.write_int32(flip_horizontal);
    blob.write_int32(flip_vertical);
    blob.write_int32(rotation_mode);
    blob.write_double(rotation_angle);
    blob.write_int32(zoom_mode);
    write_viewport_flag(blob, show_overlays);
    write_viewport_flag(blob, show_rulers);
    write_viewport_flag(blob, show_annotations);
    write_viewport_flag(blob, annotation_set_from_site);
    core::write_text(blob, annotation_set_name);
    write_viewport_flag(blob, reserved_flag);
}

bool view_type_2D_hp_viewport::read(core::blob& blob, std::uint32_t size, std::int32_t)
{
    // The content alone, so that no field is read from the bytes after it.
    auto content = core::blob::create(blob.swap_bytes());
    // A size of 0 fails at once. Otherwise read_blob copies `size` bytes into `content` and sets
    // `error` when too few remain.
    int error = size == 0 ? 1 : 0;
    if (!error)
        blob.read_blob(*content, size, error);
    // On any failure, every field, the lists included, goes back to its default.
    if (error || !read_content(*content)) {
        reset();
        return false;
    }
    return true;
}

bool view_type_2D_hp_viewport::read_content(core::blob& blob)
{
    // Each read lambda assigns its field only while `error` is still 0. Once a read fails, the
    // later fields keep their values until read resets them.
    int error = 0;
    std::wstring version;
    core::read_text(blob, version, error);
    // An unknown version fails at once. The version is checked again at the end to decide whether
    // reserved_flag is present.
    if (!error && version != version_written && version != version_1_0)
        error = 1;
    auto read_int = [&](std::int32_t& field) {
        const std::int32_t value = blob.read_int32(error);
        if (!error)
            field = value;
    };
    auto read_double = [&](double& field) {
        const double value = blob.read_double(error);
        if (!error)
            field = value;
    };
    auto read_byte_flag = [&](std::int32_t& field) {
        const std::int32_t value = read_flag(blob, error);
        if (!error)
            field = value;
    };
    auto read_byte_value = [&](std::int32_t& field) {
        const std::uint8_t value = core::read_byte(blob, error);
        if (!error)
            field = value;
    };
    auto read_string = [&](std::wstring& field) {
        if (!error)
            core::read_text(blob, field, error);
    };

    read_byte_flag(use_primary_study);
    read_int(study_selection);
    // The criteria lists share the same `error`, so a failure inside them stops every later field
    // from being assigned.
    db::read_hp_criteria_list<wchar_t>(blob, study_criteria, -1, error);
    read_int(series_selection);
    db::read_hp_criteria_list<wchar_t>(blob, series_criteria, -1, error);
    read_int(tiling_mode);
    // Tile counts come back as 0..255; they are clamped to 1..10 only when the viewport is
    // applied.
    read_byte_value(tile_rows);
    read_byte_value(tile_columns);
    read_int(image_mode);
    read_int(image_page);

    // Rebuilt from the content, not merged with the conditions already held.
    image_tags.clear();
    std::int32_t tags = 0;
    read_int(tags);
    // A count outside 0..max_image_tags (1000) fails before any tag is parsed, which bounds the
    // loop.
    if (!error && (tags < 0 || tags > max_image_tags))
        error = 1;
    for (std::int32_t i = 0; i < tags && !error; ++i) {
        std::int32_t reserved = 0;
        std::int32_t tag = 0;
        std::wstring label, value, dictionary_name;
        read_int(reserved);
        read_int(tag);
        read_string(label);
        read_string(value);
        read_string(dictionary_name);
        // The content holds the value before dictionary_name, but add_image_tag takes
        // dictionary_name first. If a tag appears twice, only its first entry is kept.
        if (!error)
            add_image_tag(tag, label, dictionary_name, value);
    }

    read_byte_flag(sync_offset_is_reference);
    // Read only when the flag just read is 0, as in write; otherwise sync_offset keeps its current
    // value.
    if (!error && !sync_offset_is_reference)
        read_double(sync_offset);
    read_int(wl_mode);
    read_byte_flag(wl_from_site);
    read_string(wl_name);
    read_double(wl_center);
    read_double(wl_width);
    read_int(cl_mode);
    read_byte_flag(cl_from_site);
    read_string(cl_name);
    read_int(ot_mode);
    read_byte_flag(ot_from_site);
    read_string(ot_name);
    read_int(cf_mode);
    read_byte_flag(cf_from_site);
    read_string(cf_name);
    read_int(flip_horizontal);
    read_int(flip_vertical);
    read_int(rotation_mode);
    read_double(rotation_angle);
    read_int(zoom_mode);
    read_byte_flag(show_overlays);
    read_byte_flag(show_rulers);
    read_byte_flag(show_annotations);
    read_byte_flag(annotation_set_from_site);
    read_string(annotation_set_name);
    // "1.0" content has no flag: it reads as not set.
    if (version == version_written)
        read_byte_flag(reserved_flag);
    else if (!error)
        reserved_flag = 0;
    // True only when the version, tag count and every field were read without error. read turns
    // false into a reset.
    return !error;
}

void view_type_2D_hp_viewport::apply(const std::shared_ptr<application>& app,
                                     const std::shared_ptr<opened_study>& selected, int limit,
                                     graphics::view_wnd& view)
{
    // `limit` is passed on unchanged; it matters when the candidate studies are gathered.
    apply_hp_viewport(app, *this, selected, limit, view);
}

void view_type_2D_hp_viewport::synchronize(const std::shared_ptr<application>&, graphics::view_wnd& view, int pass)
{
    // The application is not needed here; only the viewport and the view are used.
    synchronize_hp_viewport(*this, view, pass);
}

bool view_type_2D_hp_viewport::add_study_criterion(const std::wstring& name, const std::wstring& value)
{
    return add_named(study_criteria, name, value);
}

void view_type_2D_hp_viewport::remove_study_criterion(const std::wstring& name)
{
    remove_named(study_criteria, name);
}

view_type_2D_hp_viewport::criteria_pointer view_type_2D_hp_viewport::find_study_criterion(
    const std::wstring& name) const
{
    return find_named(study_criteria, name);
}

bool view_type_2D_hp_viewport::add_series_criterion(const std::wstring& name, const std::wstring& value)
{
    return add_named(series_criteria, name, value);
}

void view_type_2D_hp_viewport::remove_series_criterion(const std::wstring& name)
{
    remove_named(series_criteria, name);
}

view_type_2D_hp_viewport::criteria_pointer view_type_2D_hp_viewport::find_series_criterion(
    const std::wstring& name) const
{
    return find_named(series_criteria, name);
}

bool view_type_2D_hp_viewport::add_image_tag(std::int32_t tag, const std::wstring& label,
                                             const std::wstring& dictionary_name, const std::wstring& value)
{
    // Uniqueness is by tag alone, so a second condition with the same tag but another label or
    // value is refused.
    if (find_image_tag(tag))
        return false;
    image_tags.push_back(db::create_hp_dicom_tag<wchar_t>(tag, label, dictionary_name, value));
    return true;
}

void view_type_2D_hp_viewport::remove_image_tag(std::int32_t tag)
{
    // Removes the first condition with that tag; null entries never match.
    const auto found = find_in(image_tags, tag, [](const auto& c) { return c.tag; });
    if (found != image_tags.end())
        image_tags.erase(found);
}

view_type_2D_hp_viewport::tag_pointer view_type_2D_hp_viewport::find_image_tag(std::int32_t tag) const
{
    const auto found = find_in(image_tags, tag, [](const auto& c) { return c.tag; });
    return found == image_tags.end() ? nullptr : *found;
}

namespace {

// Writes the site flag only when the caller supplied a pointer, so every getter accepts nullptr.
std::wstring preset(const std::wstring& name, std::int32_t site, int* from_site)
{
    if (from_site)
        *from_site = site;
    return name;
}

} // namespace

std::wstring view_type_2D_hp_viewport::get_wl_preset(int* from_site) const
{
    return preset(wl_name, wl_from_site, from_site);
}

std::wstring view_type_2D_hp_viewport::get_cl_preset(int* from_site) const
{
    return preset(cl_name, cl_from_site, from_site);
}

std::wstring view_type_2D_hp_viewport::get_ot_preset(int* from_site) const
{
    return preset(ot_name, ot_from_site, from_site);
}

std::wstring view_type_2D_hp_viewport::get_cf_preset(int* from_site) const
{
    return preset(cf_name, cf_from_site, from_site);
}

std::wstring view_type_2D_hp_viewport::get_annotation_set(int* from_site) const
{
    return preset(annotation_set_name, annotation_set_from_site, from_site);
}

std::shared_ptr<view_type_2D_hp_viewport> create_view_type_2D_hp_viewport(const std::wstring& view_type_id)
{
    // Each call makes an independent object. clone and the export windows' viewport factory both
    // build through this function.
    return std::make_shared<view_type_2D_hp_viewport>(view_type_id);
}

} // namespace vemi
