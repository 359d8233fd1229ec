/*
 * Maps each of the seven criterion keys to its two localisation keys and gives the rows of keys
 * that each selection mode offers.
 */
#include "preferences/hanging_protocols/hp_criteria_keys.h"

namespace vemi {

namespace {

// One criterion key with the localisation key of its selection row and that of its protocol grid
// label.
struct key_labels
{
    const wchar_t* key;
    const char* selection;
    const char* grid;
};

constexpr key_labels all_labels[] = {
    {L"MODALITY", "PREF_HP_CRITERIA_MODALITY", "PREF_HP_CRIT_MOD"},
    {L"BODYPART", "PREF_HP_CRITERIA_BODY", "PREF_HP_CRIT_BODY"},
    {L"ACCNUM", "PREF_HP_CRITERIA_ACCNUM", "PREF_HP_CRIT_ACCNUM"},
    {L"STUDYID", "PREF_HP_CRITERIA_STUDYID", "PREF_HP_CRIT_STUDYID"},
    {L"STUDYDESC", "PREF_HP_CRITERIA_STDESC", "PREF_HP_CRIT_DESC"},
    {L"SERIESDESC", "PREF_HP_CRITERIA_SRDESC", "PREF_HP_CRIT_SRDESC"},
    {L"SERIESNUM", "PREF_HP_CRITERIA_SRNUM", "PREF_HP_CRIT_SRNUM"},
};

// A linear, exact and case-sensitive match over the table; null for any key not listed.
const key_labels* find_labels(const std::wstring& key)
{
    for (const key_labels& l : all_labels)
        if (key == l.key)
            return &l;
    return nullptr;
}

} // namespace

const std::vector<std::wstring>& hp_criteria_keys_for_mode(int mode)
{
    // These are function-local statics, so the returned references stay valid for the life of the
    // program. Modes 0 and 2 share the seven-key list, and mode 1 has four keys.
    static const std::vector<std::wstring> study_or_protocol = {L"MODALITY",  L"BODYPART",   L"ACCNUM",   L"STUDYID",
                                                                L"STUDYDESC", L"SERIESDESC", L"SERIESNUM"};
    static const std::vector<std::wstring> series = {L"MODALITY", L"BODYPART", L"SERIESDESC", L"SERIESNUM"};
    static const std::vector<std::wstring> none;
    switch (mode) {
    case 0:
    case 2: return study_or_protocol;
    case 1: return series;
    // Any other mode, negative ones included, gets the shared empty list.
    default: return none;
    }
}

const char* hp_selection_label_key(const std::wstring& key)
{
    const key_labels* l = find_labels(key);
    return l ? l->selection : nullptr;
}

const char* hp_grid_label_key(const std::wstring& key)
{
    const key_labels* l = find_labels(key);
    return l ? l->grid : nullptr;
}

} // namespace vemi
