// The studies/series/icons view window: sorting of the study and series rows
// and selection by row index.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/view/studies_series_icons_sort.h"
#include "db/items/records.h"

#include <algorithm>
#include <unordered_map>

namespace vemi {

// Maps each shown study record to its row index, flags the rows whose study is selected, then
// appends the flagged indexes in ascending order. A study selected twice gives one row, and a
// selected study in no row gives none. `rows` is appended to, not cleared.
void ostudies_series_icons_view_type_wnd::get_selected_study_rows(std::vector<int>& rows)
{
    record_list studies;
    get_selected_studies(studies);
    if (studies.empty())
        return;
    std::unordered_map<const record*, int> row_of;
    row_of.reserve(m_study_rows.size());
    for (std::size_t i = 0; i < m_study_rows.size(); ++i)
        if (const auto study = study_of_row(m_study_rows[i]))
            row_of.emplace(study.get(), int(i));
    std::vector<char> selected(m_study_rows.size(), 0);
    for (const auto& s : studies)
        if (const auto found = row_of.find(s.get()); found != row_of.end())
            selected[std::size_t(found->second)] = 1;
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            rows.push_back(int(i));
}

// Indexes outside the row range and rows with no study are skipped; the studies found go to
// select_studies in one call.
void ostudies_series_icons_view_type_wnd::select_study_rows(const std::vector<int>& rows)
{
    record_list studies;
    for (int row : rows)
        if (row >= 0 && row < get_study_row_count())
            if (auto study = study_of_row(m_study_rows[std::size_t(row)]))
                studies.push_back(study);
    select_studies(studies);
}

// The selection is read as row indexes before the rows move, then mapped to their new positions.
void ostudies_series_icons_view_type_wnd::sort_study_rows(int key, int direction)
{
    const int column = find_column_by_grid_key(0, key);
    std::vector<int> selected;
    get_selected_study_rows(selected);
    // With a column that has no order kind, or fewer than two rows, the order stays as it is, but
    // the selection is still set again and the list refreshed.
    if (study_column_order_kind(column) != 0 && m_study_rows.size() > 1) {
        const auto& app = get_application();
        const std::vector<int> order =
            study_row_order(m_study_rows, column, direction, app ? &app->get_localisation_table() : nullptr,
                            [this](const std::wstring& id) { return source_name(id); });
        // The selection follows its rows: old index -> new index.
        std::vector<int> new_index(order.size());
        // `order` holds old indexes by new position, so it is inverted. For order {2, 0, 1},
        // new_index becomes {1, 2, 0}, and a selected old row 0 moves to row 1.
        for (std::size_t i = 0; i < order.size(); ++i)
            new_index[std::size_t(order[i])] = int(i);
        reorder_study_rows(order);
        for (int& row : selected)
            row = new_index[std::size_t(row)];
        std::sort(selected.begin(), selected.end());
    }
    // The selection first: setting it marks the whole list for repainting,
    // and the rows the refresh then paints are only shown.
    select_study_rows(selected);
    refresh_study_rows();
}

// Acts only while exactly one non-null study is selected; with one series or none it only
// refreshes. The series selection is saved as records before the children move and set again after
// show_series.
void ostudies_series_icons_view_type_wnd::sort_series_rows(int key, int direction)
{
    record_list studies;
    get_selected_studies(studies);
    if (studies.size() != 1 || !studies.front())
        return;
    const auto study = studies.front();
    if (study->children().size() <= 1) {
        refresh_series_rows();
        return;
    }
    record_list selected;
    get_selected_series(selected);
    std::vector<series_pointer> series;
    for (const auto& child : study->children())
        series.push_back(std::dynamic_pointer_cast<db::series_base>(child));
    const int column = find_column_by_grid_key(1, key);
    if (series_column_order_kind(column) != 0) {
        const std::vector<int> order = series_row_order(series, column, direction);
        std::vector<record::pointer> children;
        for (int i : order)
            children.push_back(study->children()[std::size_t(i)]);
        // The children are reordered in the study record itself, and the shown rows are then read
        // back from it.
        study->reorder_children(children);
    }
    std::vector<series_pointer> rows;
    for (const auto& child : study->children())
        if (auto s = std::dynamic_pointer_cast<db::series_base>(child))
            rows.push_back(s);
    // Children that are not series are left out of the shown rows.
    show_series(rows);
    select_series(selected);
}

} // namespace vemi
