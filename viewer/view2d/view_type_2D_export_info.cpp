/*
 * Stores, compares and copies the 2D export settings record and its per-modality templates. write
 * and read walk the same field order, with the templates following a count, each in its own form.
 * same_content and copy_content_to cover the fields plus the template list, adding the template
 * names that the template's own comparison and copy leave out. find_export_template looks a
 * template up by name.
 */
#include "viewer/view2d/view_type_2D_export_info.h"

#include "core/values/blob.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <algorithm>

namespace vemi {

namespace {

void write_flag(core::blob& b, int value)
{
    write_setting_byte(b, value ? 1 : 0);
}

} // namespace

void view_type_2D_export_info::write(core::blob& b, std::int32_t version) const
{
    // Format and compression keep only their low byte: 258 is stored as 2.
    write_setting_byte(b, static_cast<std::uint8_t>(format & 0xFF));
    write_flag(b, all_frames);
    write_setting_byte(b, static_cast<std::uint8_t>(compression & 0xFF));
    write_flag(b, create_root_folder);
    write_flag(b, create_series_folders);
    write_flag(b, use_template_naming);
    b.write_wstring(naming_template);
    write_flag(b, overwrite);
    write_flag(b, add_dicomdir);
    b.write_int32(static_cast<std::int32_t>(templates.size()));
    // Version -1 is passed to the templates as 2; read does the same.
    const std::int32_t element_version = version == -1 ? 2 : version;
    for (const auto& t : templates)
        if (t)
            t->write(b, element_version);
}

bool view_type_2D_export_info::read(core::blob& b, std::int32_t version)
{
    int error = 0;
    const int read_format = read_setting_byte(b, error);
    const int read_all_frames = read_setting_byte(b, error) != 0 ? 1 : 0;
    const int read_compression = read_setting_byte(b, error);
    const int read_root = read_setting_byte(b, error) != 0 ? 1 : 0;
    const int read_series = read_setting_byte(b, error) != 0 ? 1 : 0;
    const int read_naming = read_setting_byte(b, error) != 0 ? 1 : 0;
    std::wstring read_template;
    b.read_wstring(read_template, error);
    const int read_overwrite = read_setting_byte(b, error) != 0 ? 1 : 0;
    const int read_dicomdir = read_setting_byte(b, error) != 0 ? 1 : 0;
    // Header fields are assigned only once all of them have been read, so a short blob leaves them
    // unchanged.
    if (error)
        return false;
    format = read_format;
    all_frames = read_all_frames;
    compression = read_compression;
    create_root_folder = read_root;
    create_series_folders = read_series;
    use_template_naming = read_naming;
    naming_template = read_template;
    overwrite = read_overwrite;
    add_dicomdir = read_dicomdir;

    // From here on a failure leaves the header replaced and the list partly filled.
    templates.clear();
    // A negative stored count turns into a large unsigned one and fails the limit: -1 becomes
    // 4294967295.
    const auto count = static_cast<std::uint32_t>(b.read_int32(error));
    if (error || count > max_templates)
        return false;
    const std::int32_t element_version = version == -1 ? 2 : version;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto t = create_view_type_2D_export_template();
        if (!t->read(b, element_version))
            return false;
        templates.push_back(std::move(t));
    }
    return true;
}

bool view_type_2D_export_info::same_content(const view_type_2D_export_info& o) const
{
    if (format != o.format || all_frames != o.all_frames || compression != o.compression ||
        create_root_folder != o.create_root_folder || create_series_folders != o.create_series_folders ||
        use_template_naming != o.use_template_naming || naming_template != o.naming_template ||
        overwrite != o.overwrite || add_dicomdir != o.add_dicomdir)
        return false;
    // Position by position, names included: the same settings under
    // swapped modalities are another record.
    return std::equal(templates.begin(), templates.end(), o.templates.begin(), o.templates.end(),
                      [](const template_ptr& mine, const template_ptr& theirs) {
                          // Two empty entries are equal; an empty and a filled one are not.
                          if (!mine || !theirs)
                              return mine == theirs;
                          // The name is compared here because the template's own equality leaves
                          // it out.
                          return mine->name == theirs->name && mine->equals(*theirs);
                      });
}

void view_type_2D_export_info::copy_content_to(view_type_2D_export_info& t) const
{
    // A self-copy would clear its own list before reading it.
    if (&t == this)
        return;
    t.format = format;
    t.all_frames = all_frames;
    t.compression = compression;
    t.create_root_folder = create_root_folder;
    t.create_series_folders = create_series_folders;
    t.use_template_naming = use_template_naming;
    t.naming_template = naming_template;
    t.overwrite = overwrite;
    t.add_dicomdir = add_dicomdir;
    t.templates.clear();
    for (const auto& source : templates) {
        // Empty entries are dropped, so the copy can be shorter than the source list.
        if (!source)
            continue;
        auto copy = create_view_type_2D_export_template();
        source->copy_to(copy);
        // The template copy leaves the name out, so it is set here.
        copy->name = source->name;
        t.templates.push_back(std::move(copy));
    }
}

std::shared_ptr<view_type_2D_export_info> create_view_type_2D_export_info()
{
    return view_type_2D_export_info::create();
}

std::shared_ptr<view_type_2D_export_template> find_export_template(const view_type_2D_export_info& settings,
                                                                   const std::wstring& name)
{
    // The stored object itself is returned, so changing it changes the settings.
    for (const auto& t : settings.templates)
        if (t && t->name == name)
            return t;
    return nullptr;
}

} // namespace vemi
