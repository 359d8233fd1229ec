#pragma once

#include "database/page/odatabase_page_type_modify_host.h"
#include "database/page/odatabase_page_type_modify_wnd.h"
#include "database/page/record_fields.h"

namespace vemi {

// The items the modify-study and modify-series dialogs share (one layout).
namespace modify_study_series_item {
inline constexpr int uid_label = 0;
inline constexpr int label_first = 0; // 0 to 5
inline constexpr int uid = 6;
inline constexpr int date = study_series_fields::date;
inline constexpr int time = study_series_fields::time;
inline constexpr int field1 = study_series_fields::first_text;  // study ID / series number
inline constexpr int field2 = study_series_fields::second_text; // accession number / body part
inline constexpr int description = study_series_fields::description;
inline constexpr int modify_button = 12;
inline constexpr int cancel_button = 13;
} // namespace modify_study_series_item

// Corrects a study's date and time, study ID (SH, 16), accession number
// (SH, 16) and description (LO, 64).  Each non-empty text gets a character
// set in turn from a working list that starts as the patient's list and
// gains every set settled, confirmed by the user when the list holds none
// that fits; "modify study" carries one "charset" when the three sets are
// equal, else one per field.  GUI thread only.
class odatabase_page_type_modify_study_wnd : public odatabase_page_type_modify_wnd
{
public:
    using odatabase_page_type_modify_wnd::odatabase_page_type_modify_wnd;
    ~odatabase_page_type_modify_study_wnd() override;

    void on_init() override;
    void modify() override;

protected:
    // The caption, the labels (identifier, date, time and the three texts)
    // and the buttons.
    void show_labels(const char* title_key, std::initializer_list<const char*> label_keys);
};

// kept apart: each window names its own host and maker.
// The modify-study window on its dialog (template 2108).
using odatabase_page_type_modify_study_wnd_mfc =
    odatabase_page_type_modify_host<odatabase_page_type_modify_study_wnd, dial_database_page_type_modify_study>;

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_study_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify);

// The character-set list of the patient above `rec` (or of `rec` itself);
// empty without one.
std::wstring patient_charsets_of(const std::shared_ptr<db::item_base<wchar_t>>& rec);

} // namespace vemi
