#include "sources/disc_burn_texts.h"

#include "core/text/localisation_table.h"

namespace vemi {

namespace {

// `text` with the staging folder's place on a line of its own, when known.
std::wstring with_staging_place(std::wstring text, optical_drive& drive)
{
    if (const std::wstring place = drive.get_staging_folder_place(); !place.empty())
        text += L"\n" + place;
    return text;
}

} // namespace

std::wstring burn_obstacle_text(const localisation_table& texts, optical_drive& drive,
                                optical_drive::burn_obstacle obstacle)
{
    switch (obstacle) {
    case optical_drive::burn_obstacle::none:
        return {};
    case optical_drive::burn_obstacle::no_staging_folder:
        return with_staging_place(texts["DB_AREA_BURN_NO_STAGING"], drive);
    case optical_drive::burn_obstacle::no_program:
        return texts["DB_AREA_BURN_NO_PROGRAM"];
    case optical_drive::burn_obstacle::no_recorder:
        break;
    }
    return texts["DB_AREA_BURN_NO_DEVICE"];
}

std::wstring files_kept_text(const localisation_table& texts, optical_drive& drive)
{
    return with_staging_place(texts["DB_AREA_BURN_FILES_KEPT"], drive);
}

std::wstring burn_not_started_text(const localisation_table& texts, optical_drive& drive)
{
    // The running burn reads the staging folder: its files are the ones
    // being burnt, not files kept.
    if (drive.is_burning())
        return texts["DB_AREA_BURN_RUNNING"];
    std::wstring why = burn_obstacle_text(texts, drive, drive.find_burn_obstacle());
    if (why.empty())
        why = texts["DB_AREA_BURN_NO_DEVICE"];
    return why + L"\n" + files_kept_text(texts, drive);
}

} // namespace vemi
