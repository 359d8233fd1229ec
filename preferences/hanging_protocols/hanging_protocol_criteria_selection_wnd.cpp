/*
 * Lets the user pick hanging-protocol criteria from the fixed key list of its mode. Each method
 * fetches that list again from hp_criteria_keys_for_mode rather than keeping a copy. Rows map one
 * to one onto the list, so row i is key i, and its label is the localised text of that key's
 * selection label.
 */
#include "preferences/hanging_protocols/hanging_protocol_criteria_selection_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "preferences/hanging_protocols/hp_criteria_keys.h"

namespace vemi {

hanging_protocol_criteria_selection_wnd::hanging_protocol_criteria_selection_wnd(std::shared_ptr<application> app,
                                                                                 int mode_)
    : hp_criteria_selection_wnd(std::move(app)), mode(mode_)
{
}

hanging_protocol_criteria_selection_wnd::~hanging_protocol_criteria_selection_wnd() = default;

int hanging_protocol_criteria_selection_wnd::row_count() const { return int(hp_criteria_keys_for_mode(mode).size()); }

std::wstring hanging_protocol_criteria_selection_wnd::get_row_label(int row) const
{
    const std::vector<std::wstring>& keys = hp_criteria_keys_for_mode(mode);
    // Rows outside the list give an empty label, as does a missing localisation table or a key
    // without a selection label.
    if (row < 0 || row >= int(keys.size()) || !m_localisation)
        return {};
    const char* label = hp_selection_label_key(keys[std::size_t(row)]);
    return label ? (*m_localisation)[label] : std::wstring();
}

void hanging_protocol_criteria_selection_wnd::on_init()
{
    if (!m_localisation)
        return;
    const localisation_table& t = *m_localisation;
    set_control_text(ok_code, t["GEN_OK"]);
    set_control_text(cancel_code, t["GEN_CANCEL"]);
    static constexpr const char* captions[] = {"PREF_HP_CRITERIA_STUDY", "PREF_HP_CRITERIA_SERIES",
                                               "PREF_HP_CRITERIA_PROTOCOL"};
    // Any other mode leaves the caption as it is.
    if (mode >= 0 && mode <= 2)
        set_control_text(caption_code, t[captions[mode]]);
}

void hanging_protocol_criteria_selection_wnd::on_ok()
{
    std::vector<int> rows;
    get_selected_rows(rows);
    const std::vector<std::wstring>& keys = hp_criteria_keys_for_mode(mode);
    // Selected rows outside the list are skipped. Keys are appended, so keys from an earlier OK
    // stay in front.
    for (int row : rows)
        if (row >= 0 && row < int(keys.size()))
            selected_keys.push_back(keys[std::size_t(row)]);
    end_modal(1);
}

} // namespace vemi
