/*
 * Builds the output paths of a 2D export. make_export_file_path makes the numbered root folder and
 * starts the DICOMDIR the first time they are needed. It keeps one record per source series,
 * holding that series' folder, counter and new UID. Each file is then named either "IMG" with a
 * four-digit counter or by expanding the naming template with values read from the image's DICOM
 * file. Without overwrite, each candidate name is reserved by creating its file exclusively; a
 * taken name moves on to the next number or gets a "_DUP" suffix.
 */
#include "viewer/view2d/export/view_type_2D_export_names.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/dicom_dir_writer.h"
#include "dicom/media/export_dicom_dir.h"
#include "entities/opened_image.h"
#include "viewer/view2d/view_type_2D_export_info.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace vemi {

namespace {

// Matches case 0 of extension_of; only this format can have a DICOMDIR, new series UIDs and the
// DICOMDIR's extensionless names.
constexpr int format_dicom = 0;
// The last number the free-number and "_DUP" searches try; "IMG%04d" keeps four digits up to it.
constexpr int largest_number = 9999;

std::wstring printf_w(const wchar_t* format, int value)
{
    wchar_t text[32];
    std::swprintf(text, 32, format, value);
    return text;
}

// A folder made inside `folder` ("name0000" ... "name9999"); empty when none
// could be made, whatever the reason.
std::wstring make_numbered_folder(const std::wstring& folder, const std::wstring& name)
{
    // A filesystem error becomes the empty result, which every caller treats as "no folder", so no
    // exception leaves the name builder.
    try {
        return create_unique_folder(folder, name, true);
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

enum class export_name_claim
{
    taken,  // the file was created new, empty, for this export
    exists, // something is there already: left as it is
    failed,
};

// Creates the file exclusively (never over anything, nor through a link)
// with the user's default permissions, as any file the user saves.
export_name_claim claim_export_name(const std::wstring& path)
{
    // O_CREAT with O_EXCL fails with EEXIST when the name is taken, reported as exists; any other
    // errno counts as failed. The mode is reduced by the process umask, and the descriptor is
    // closed at once, leaving an empty file for the writer.
    const int fd = ::open(to_utf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        ::close(fd);
        return export_name_claim::taken;
    }
    return errno == EEXIST ? export_name_claim::exists : export_name_claim::failed;
}

// UTF-8 byte count of one code point, e.g. 0x41 gives 1, 0xE9 gives 2 and 0x20AC gives 3.
std::size_t utf8_length(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

std::wstring extension_of(int format, int dicomdir)
{
    switch (format) {
    // Files listed by a DICOMDIR get no extension; a format outside 0 to 3 gets none either.
    case 0: return dicomdir ? std::wstring() : L".dcm";
    case 1: return L".bmp";
    case 2: return L".jpg";
    case 3: return L".png";
    default: return {};
    }
}

struct naming_token
{
    const wchar_t* token;
    std::uint32_t tag;
    const wchar_t* vr;
};

// The tokens read as text, each with the tag and VR passed to get_string_w; STDATE and STTIME are
// formatted separately below.
constexpr naming_token text_tokens[] = {
    {L"PID", 0x00100020, L"LO"},   {L"MOD", 0x00080060, L"CS"},   {L"STID", 0x00200010, L"SH"},
    {L"ACCNUM", 0x00080050, L"SH"}, {L"SRNUM", 0x00200011, L"IS"}, {L"INSTNUM", 0x00200013, L"IS"},
    {L"STUID", 0x0020000D, L"UI"},  {L"SRUID", 0x0020000E, L"UI"}, {L"SOP", 0x00080018, L"UI"},
};

// An unknown token, or a value that cannot be read, yields an empty string, which
// expand_naming_template then leaves out.
std::wstring token_value(const std::wstring& token, dicom_file& file, const std::wstring& charset)
{
    for (const naming_token& t : text_tokens) {
        if (token != t.token)
            continue;
        std::wstring value;
        if (!file.get_string_w(value, t.tag, t.vr, charset))
            return {};
        return value;
    }
    if (token == L"STDATE") {
        core::date_time date;
        int year = 0, month = 0, day = 0;
        if (!file.get_date(0x00080020, date) || !date.get_date(year, month, day))
            return {};
        wchar_t text[32];
        // The year is padded to four places with spaces, and month and day to two with zeros.
        std::swprintf(text, 32, L"%4d%02d%02d", year, month, day);
        return text;
    }
    if (token == L"STTIME") {
        std::int32_t hours = 0, minutes = 0, seconds = 0;
        if (!file.get_time(0x00080030, &hours, &minutes, &seconds, nullptr))
            return {};
        wchar_t text[32];
        std::swprintf(text, 32, L"%02d%02d%02d", hours, minutes, seconds);
        return text;
    }
    return {};
}

} // namespace

std::wstring make_file_name_part(const std::wstring& value)
{
    // The value is cut to max_token_characters before cleaning, so the cleaning never changes the
    // length; e.g. ".a/b" becomes "_a_b".
    std::wstring out = value.substr(0, max_token_characters);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const wchar_t c = out[i];
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F || (i == 0 && c == L'.'))
            out[i] = L'_';
    }
    return out;
}

std::wstring limit_utf8_bytes(const std::wstring& name, std::size_t bytes)
{
    std::size_t used = 0, count = 0;
    // Stops at the first character whose bytes would pass the limit; e.g. "aé" with 2 bytes keeps
    // "a", since 1 + 2 = 3 > 2.
    for (const wchar_t c : name) {
        used += utf8_length(c);
        if (used > bytes)
            break;
        ++count;
    }
    return name.substr(0, count);
}

std::wstring expand_naming_template(const std::wstring& naming_template, dicom_file& file)
{
    std::wstring charset;
    // Without the character set element the read fails and charset stays empty, which is then
    // passed on as the charset of every token.
    file.get_string_w(charset, 0x00080005, L"CS", L"");
    std::wstring name;
    for (const std::wstring& token : split_wstring(naming_template, L"_")) {
        const std::wstring value = make_file_name_part(token_value(token, file, charset));
        // An empty value is dropped together with its "_", so "PID_MOD_SOP" with no modality gives
        // "<pid>_<sop>".
        if (value.empty())
            continue;
        if (!name.empty())
            name += L'_';
        name += value;
    }
    // The cut applies to the whole joined name; the frame part and extension are added by the
    // caller afterwards.
    return limit_utf8_bytes(name, max_base_name_bytes);
}

std::wstring view_type_2D_export_names::export_folder() const
{
    return root_folder.empty() ? target_folder : root_folder;
}

view_type_2D_export_series* view_type_2D_export_names::find_series(const opened_series* series)
{
    // Linear search by pointer identity of the opened series.
    for (auto& s : series_list)
        if (s.series.get() == series)
            return &s;
    return nullptr;
}

std::wstring view_type_2D_export_names::make_export_file_path(dicom_manager& manager,
                                                              const view_type_2D_export_info& settings,
                                                              const std::shared_ptr<opened_series>& series,
                                                              opened_image& image, int frame)
{
    if (target_folder.empty())
        return {};
    // root_folder stays empty when making it fails, so the next call tries again.
    if (settings.create_root_folder == 1 && root_folder.empty()) {
        root_folder = make_numbered_folder(target_folder, L"Export");
        if (root_folder.empty())
            return {};
    }
    const bool dicom = settings.format == format_dicom;
    const bool with_dicomdir = settings.add_dicomdir != 0 && dicom;
    // Started once per export; a failed start leaves dicomdir null and is tried again on the next
    // DICOM file.
    if (with_dicomdir && !dicomdir) {
        // An earlier export's DICOMDIR in the folder keeps listing its files:
        // this export then goes into a new folder made inside it (the rule
        // of the database page's export too).
        const std::wstring folder = export_folder();
        std::wstring used;
        dicomdir = start_export_dicom_dir([&manager] { return manager.create_dir(); }, folder, used);
        // start_export_dicom_dir may pick a new folder inside the given one; it then becomes
        // root_folder, so export_folder returns it from here on.
        if (dicomdir && used != folder)
            root_folder = used;
    }
    // Folders and the DICOMDIR are set up even when there is no series to name a file for.
    if (!series)
        return {};

    // Frame -1 (a single file) or 0 (the first frame) starts a new image; later frames reuse the
    // number it took.
    const bool numbered_image = frame == -1 || frame == 0;
    view_type_2D_export_series* record = find_series(series.get());
    if (record) {
        // The first image of a new record keeps its initial number 1; each later image of that
        // series advances it.
        if (numbered_image)
            ++record->image_counter;
    } else {
        view_type_2D_export_series added;
        added.series = series;
        if (settings.create_series_folders == 1)
            added.folder = make_numbered_folder(export_folder(), L"SR");
        if (dicom) {
            manager.create_uid_w(2, added.series_uid);
            added.series_time.set_now();
        }
        series_list.push_back(std::move(added));
        record = &series_list.back();
    }
    // The first image of the export keeps image_counter at 1, and each later one advances it:
    // images 1 and 2 give IMG0001 and IMG0002.
    if (numbered_image) {
        if (m_images_named)
            ++image_counter;
        m_images_named = 1;
    }
    const bool series_folders = settings.create_series_folders == 1;
    // Series folders were asked for, but this series' folder could not be made.
    if (series_folders && record->folder.empty())
        return {};
    // A reference, so the free-number search below advances the stored counter and later images go
    // on past the numbers it skipped.
    int& counter = series_folders ? record->image_counter : image_counter;
    const std::wstring folder = series_folders ? record->folder : export_folder();
    const std::wstring extension = extension_of(settings.format, with_dicomdir);
    // E.g. frame 3 gives "_FRM3"; frame -1 gives nothing.
    const std::wstring frame_part = frame != -1 ? printf_w(L"_FRM%d", frame) : std::wstring();

    // With a DICOMDIR the names stay "IMG" numbers whatever the setting.
    const bool template_naming = settings.use_template_naming != 0 && !with_dicomdir;
    std::wstring base;
    if (template_naming) {
        const std::shared_ptr<dicom_file> file = image.get_file();
        if (file)
            base = expand_naming_template(settings.naming_template, *file);
    } else {
        base = printf_w(L"IMG%04d", counter);
    }
    // No DICOM file, or every token empty: no name.
    if (base.empty())
        return {};
    base += frame_part;
    std::wstring path = folder;
    append_path(path, base + extension);
    // With overwrite the name is returned without creating anything, and an existing file of that
    // name is left to the writer.
    if (settings.overwrite)
        return path;

    // Without overwrite every name is taken by creating its file exclusively
    // (the writer then fills that file): an existing file, whoever made it
    // and whenever, keeps its name and content.
    if (!template_naming && numbered_image) {
        // The image takes the next free number; its later frames follow it.
        for (;;) {
            // E.g. IMG0001.jpg exists, so the counter goes to 2 and IMG0002.jpg is tried; past
            // 9999, or on any other error, there is no name.
            const export_name_claim claim = claim_export_name(path);
            if (claim == export_name_claim::taken)
                return path;
            if (claim == export_name_claim::failed || ++counter > largest_number)
                return {};
            path = folder;
            append_path(path, printf_w(L"IMG%04d", counter) + frame_part + extension);
        }
    }
    // A template name, or a later frame of an image, that exists already
    // gets "_DUP" and a number.
    export_name_claim claim = claim_export_name(path);
    // Tries "_DUP0" up to "_DUP9999" after the base, which holds the frame part: "x_FRM1.png"
    // taken gives "x_FRM1_DUP0.png".
    for (int i = 0; claim == export_name_claim::exists && i <= largest_number; ++i) {
        path = folder;
        append_path(path, base + printf_w(L"_DUP%d", i) + extension);
        claim = claim_export_name(path);
    }
    // A creation error, or all 10000 suffixes taken, gives an empty path.
    return claim == export_name_claim::taken ? path : std::wstring();
}

} // namespace vemi
