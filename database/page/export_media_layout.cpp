#include "database/page/export_media_layout.h"

#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "db/preferences/preference_file.h"
#include "dicom/media/dicom_dir_writer.h"
#include "dicom/media/export_dicom_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include <cstdlib>
#include <system_error>

#ifndef VEMI_PRODUCT_URL
#define VEMI_PRODUCT_URL "https://example.org/vemi"
#endif

namespace vemi {

namespace {

std::wstring numbered(const wchar_t* pattern, int a, int b = 0)
{
    wchar_t text[32] = {};
    std::swprintf(text, 32, pattern, a, b);
    return text;
}

std::wstring joined(std::wstring folder, const std::wstring& name)
{
    append_path(folder, name);
    return folder;
}

// Creates a folder that did not exist before; false when something of that
// name exists already or the creation fails.
bool create_new_folder(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::create_directory(std::filesystem::path(to_utf8(path)), error) && !error;
}

bool write_whole_file(const std::wstring& path, const std::string& bytes)
{
    auto f = file::open_file(path, file::flag_create | file::flag_write | file::flag_binary);
    if (!f)
        return false;
    const bool complete = f->write(bytes.data(), bytes.size()) == bytes.size();
    f.reset();
    if (!complete)
        delete_file(path);
    return complete;
}

// Copies a file of the viewer into SOFTWARES, created exclusively: what is
// there already is never replaced.  A file there with the same bytes (an
// earlier export's copy) counts as copied.
bool copy_viewer_file(const std::wstring& source, const std::wstring& target)
{
    const exclusive_copy copy = copy_file_exclusive(source, target);
    return copy == exclusive_copy::copied ||
           (copy == exclusive_copy::target_exists && same_file_content(source, target));
}

const std::wstring viewer_file_list[] = {
    L"vemi_preview.exe", L"avcodec-56.dll",  L"avfilter-5.dll", L"avformat-56.dll",
    L"avutil-54.dll",    L"swresample-1.dll", L"swscale-3.dll", L"SDL2.dll",
    L"local_user_preferences.cfg",
};

} // namespace

export_media_layout::export_media_layout(std::shared_ptr<dicom_manager> manager, const export_options& options,
                                         std::wstring temporary_folder)
    : m_manager(std::move(manager)), m_options(options), m_temporary_folder(std::move(temporary_folder))
{
}

export_media_layout::~export_media_layout() = default;

bool export_media_layout::begin()
{
    std::wstring output = m_options.output_directory;
    if (output.empty() || !folder_exists(output))
        return false;
    if (m_options.format != 0)
    {
        m_image_folder = output;
        m_series_folder = output;
        return true;
    }
    if (m_options.dicom_dir && m_manager)
    {
        // An earlier export's DICOMDIR keeps listing its files: this export
        // then goes into a new folder beside them (the rule the viewer's
        // export follows too).
        const auto manager = m_manager;
        std::wstring used;
        m_dicom_dir = start_export_dicom_dir([manager] { return manager->create_dir(); }, output, used);
        output = used;
        m_options.output_directory = used;
    }
    const std::wstring images = joined(output, L"DICOMIMG");
    if (!create_folder(images) || !folder_exists(images))
        return false;
    m_image_folder = images;
    m_series_folder = images;
    return true;
}

std::wstring export_media_layout::dicom_dir_refusal() const
{
    return m_dicom_dir ? m_dicom_dir->get_refusal() : std::wstring();
}

bool export_media_layout::begin_entry(int level)
{
    if (m_image_folder.empty())
        return false;
    m_entry_level = level;
    m_last_frame_index = -1;
    if (level >= 3)
    {
        m_series_folder = m_image_folder;
        m_image_number = m_single_image_number;
        return true;
    }
    if (m_options.format != 0)
    {
        // A general image format writes every entry into the output folder.
        m_series_folder = m_image_folder;
        m_image_number = 1;
        return true;
    }
    for (int n = 0; n <= 9999; ++n)
    {
        const std::wstring candidate = joined(m_image_folder, numbered(L"SR%04d", n));
        if (path_exists(candidate))
            continue;
        if (create_new_folder(candidate))
        {
            m_series_folder = candidate;
            m_image_number = 1;
            return true;
        }
    }
    return false;
}

std::wstring export_media_layout::next_image_name(const export_received_file& file)
{
    std::wstring extension;
    if (!m_dicom_dir)
    {
        const std::wstring& format = file.format;
        if (format == L"bmp" || format == L"jpg" || format == L"png" || format == L"tif" || format == L"mpg" ||
            format == L"mp4")
            extension = L"." + format;
        else
            extension = L".dcm";
    }
    // Never overwrite what an earlier export left in the folder: take the
    // next free number instead.  Empty when the numbers are used up.
    std::wstring name;
    if (file.frame_count == -1)
    {
        m_last_frame_index = -1;
        while (m_image_number <= max_image_number &&
               path_exists(joined(m_series_folder, numbered(L"IMG%04d", m_image_number) + extension)))
            ++m_image_number;
        if (m_image_number > max_image_number)
            return {};
        name = numbered(L"IMG%04d", m_image_number) + extension;
        ++m_image_number;
    }
    else
    {
        // A frame that does not follow the previous one starts a new image,
        // also when the reply's first frame index is not 0.
        if (file.frame_index == 0 || m_last_frame_index < 0 || file.frame_index <= m_last_frame_index)
        {
            while (m_image_number <= max_image_number &&
                   path_exists(joined(m_series_folder, numbered(L"IMG%04d_%04d", m_image_number, 0) + extension)))
                ++m_image_number;
            if (m_image_number > max_image_number)
                return {};
            ++m_image_number;
        }
        m_last_frame_index = file.frame_index;
        name = numbered(L"IMG%04d_%04d", m_image_number - 1, file.frame_index) + extension;
    }
    if (m_entry_level >= 3)
        m_single_image_number = std::max(m_single_image_number + 1, m_image_number);
    return name;
}

void export_media_layout::remove_received(const std::wstring& path, bool temporary) const
{
    if (!temporary || path.empty() || !is_temporary_file_name(path) || m_temporary_folder.empty())
        return;
    // Only files inside the application's own temporary folder are removed.
    if (make_relative_path(path, m_temporary_folder) == path)
        return;
    if (path.find(L"..") != std::wstring::npos)
        return;
    delete_file(path);
}

export_media_layout::write_result export_media_layout::write_file(const export_received_file& file,
                                                                  std::wstring* written_path)
{
    // Each target is created exclusively: a name taken meanwhile (by
    // another program, between the check and the copy) makes the next.
    std::wstring target;
    exclusive_copy copy = exclusive_copy::failed;
    write_result result = write_result::file_write_failed;
    for (int attempt = 0; !m_series_folder.empty() && attempt <= max_image_number; ++attempt)
    {
        const std::wstring name = next_image_name(file);
        if (name.empty())
        {
            result = write_result::folder_full;
            break;
        }
        target = joined(m_series_folder, name);
        copy = copy_file_exclusive(file.path, target);
        if (copy != exclusive_copy::target_exists)
            break;
        // A frame's image number was taken: its frames move to a new one.
        m_last_frame_index = -1;
    }
    const bool copied = copy == exclusive_copy::copied;
    if (written_path)
        *written_path = copied ? target : std::wstring();
    if (copied)
        result = m_dicom_dir && !m_dicom_dir->add_file(make_relative_path(target, m_dicom_dir->get_folder()))
                     ? write_result::dicom_dir_failed
                     : write_result::written;
    remove_received(file.path, file.temporary);

    if (!file.properties_path.empty())
    {
        if (copied && m_manager)
        {
            auto image = m_manager->create_file();
            std::string uid;
            if (image && image->load_header(target) && image->get_element_string(uid, 0x0020000E, "UI"))
            {
                while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0'))
                    uid.pop_back();
                // One properties file a series: a later image of the series
                // finds it made.
                if (is_safe_uid(uid))
                    copy_file_exclusive(file.properties_path, joined(m_series_folder, from_utf8(uid) + L".spr"));
            }
        }
        remove_received(file.properties_path, file.properties_temporary);
    }
    return result;
}

bool export_media_layout::write_dicom_dir()
{
    return !m_dicom_dir || m_dicom_dir->write();
}

bool export_media_layout::write_autorun()
{
    if (!m_options.burn || !m_options.add_preview || m_options.format != 0)
        return false;
    return write_whole_file(joined(m_options.output_directory, L"autorun.inf"), autorun_bytes());
}

bool export_media_layout::write_readme(const std::wstring& application_name, bool autorun_written)
{
    if (!m_options.burn || m_options.format != 0)
        return true;
    return write_whole_file(joined(m_options.output_directory, L"readme.txt"),
                            readme_bytes(application_name, m_options.dicom_dir != 0, autorun_written,
                                         m_options.add_preview != 0));
}

bool export_media_layout::copy_viewer(const std::wstring& data_folder, std::wstring& failed_file,
                                      const std::shared_ptr<preference_set>& local,
                                      const std::shared_ptr<preference_set>& site)
{
    failed_file.clear();
    if (!m_options.add_preview || m_options.format != 0)
        return true;
    if (data_folder.empty())
    {
        failed_file = L"bin/preview";
        return false;
    }
    const std::wstring source = joined(joined(data_folder, L"bin"), L"preview");
    const std::wstring target = joined(m_options.output_directory, L"SOFTWARES");
    if (!create_folder(target) || !folder_exists(target))
    {
        failed_file = target;
        return false;
    }
    std::size_t count = 0;
    const std::wstring* files = viewer_files(count);
    // The preference files come from the user's sets when they are copied;
    // otherwise the installation's own local set goes with the viewer.
    if (m_options.copy_preferences)
        --count;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!copy_viewer_file(joined(source, files[i]), joined(target, files[i])))
        {
            // A file that was there already is named by its place in
            // SOFTWARES, one that could not be read by its source.
            failed_file = path_exists(joined(target, files[i])) && path_exists(joined(source, files[i]))
                              ? joined(target, files[i])
                              : joined(source, files[i]);
            return false;
        }
    }
    if (!m_options.copy_preferences)
        return true;
    // Each set is written as the application writes its preference files
    // (byte 1, then the set), then copied under its own name.
    const std::pair<const std::shared_ptr<preference_set>*, const wchar_t*> sets[] = {
        {&local, L"local_user_preferences.cfg"}, {&site, L"site_user_preferences.cfg"}};
    for (const auto& [set, name] : sets) {
        if (!*set)
            continue;
        // The set is written into a scratch folder made new for it (never
        // one that was there), and only what the save makes there goes.
        std::string pattern =
            to_utf8(joined(m_temporary_folder.empty() ? target : m_temporary_folder, L"vemi_preferences_XXXXXX"));
        const bool made = ::mkdtemp(pattern.data()) != nullptr;
        const std::filesystem::path scratch(pattern);
        const std::wstring saved = from_utf8((scratch / db::local_preferences_file).string());
        const bool written = made && db::save_preference_set_file(**set, scratch) &&
                             copy_viewer_file(saved, joined(target, name));
        if (made) {
            std::error_code error;
            std::filesystem::remove(scratch / db::local_preferences_file, error);
            std::filesystem::remove(scratch, error);
        }
        if (!written) {
            failed_file = joined(target, name);
            return false;
        }
    }
    return true;
}

const std::wstring* export_media_layout::viewer_files(std::size_t& count)
{
    count = std::size(viewer_file_list);
    return viewer_file_list;
}

std::string export_media_layout::autorun_bytes()
{
    return "[autorun]\r\nopen=.\\SOFTWARES\\vemi_preview.exe";
}

std::string export_media_layout::product_url()
{
    return VEMI_PRODUCT_URL;
}

std::string export_media_layout::readme_bytes(const std::wstring& application_name, bool dicom_dir,
                                              bool autorun_written, bool add_preview)
{
    const std::string rule(77, '=');
    const std::string name = to_utf8(application_name);
    std::string text;
    const auto line = [&text](const std::string& content) { text += content + "\r\n"; };
    line(rule);
    line("                            VEMI CD/DVD OVERVIEW                             ");
    line(rule);
    line("");
    line("");
    line("This CD/DVD was created by " + name + " viewer");
    line(product_url());
    line("");
    line("");
    line("This file contains a summary of what you will find in each of the folders that");
    line("make up your DICOM CD/DVD.");
    line("");
    line("");
    if (dicom_dir || autorun_written)
    {
        line("ROOT");
        if (dicom_dir)
        {
            line("     - DICOMDIR: the DICOM File which contains the Media Storage");
            line("                 Directory SOP Class.");
        }
        if (autorun_written)
        {
            line("     - autorun.inf: instruction file that tells the operating system");
            line("                    to launch VEMI preview when the CD/DVD is inserted.");
        }
        line("");
        line("");
    }
    line("DICOM");
    line("     This folder contains all the DICOM images.");
    line("     All images are classified series by series.");
    line("");
    if (add_preview)
    {
        line("SOFTWARES");
        line("     This folder contains the preview version of " + name + ".");
        line("     Just double click on vemi_preview.exe to visualize all the");
        line("     DICOM images that are contained on this CD/DVD.");
        line("");
    }
    return text;
}

bool export_media_layout::is_safe_uid(const std::string& uid)
{
    if (uid.empty() || uid.size() > 64)
        return false;
    for (const char c : uid)
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    return true;
}

} // namespace vemi
