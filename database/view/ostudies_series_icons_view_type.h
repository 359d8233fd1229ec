#pragma once

#include "database/view/database_view_column.h"
#include "database/view/database_view_type.h"

#include <array>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class node;
struct ostudies_series_icons_filter_memo;

// Study column ids (index into the studies table).
enum study_column : int
{
    STUDY_COL_SEQ = 0,
    STUDY_COL_PSEQ,
    STUDY_COL_SRC,
    STUDY_COL_NAME,
    STUDY_COL_PID,
    STUDY_COL_BDATE,
    STUDY_COL_SEX,
    STUDY_COL_AGE,
    STUDY_COL_UID,
    STUDY_COL_DATE,
    STUDY_COL_MODALITIES,
    STUDY_COL_BODY,
    STUDY_COL_ACCNUM,
    STUDY_COL_STUDYID,
    STUDY_COL_DESC,
    STUDY_COL_INSTITUTION,
    STUDY_COL_COMMENT,
    STUDY_COL_RSTATUS,
    STUDY_COL_STATION,
    STUDY_COL_SRCNT,
    STUDY_COL_IMCNT,
    STUDY_COL_RTCNT,
    STUDY_COL_CREATEDATE,
    STUDY_COL_DISPO,
    study_column_count
};

// Series column ids.
enum series_column : int
{
    SERIES_COL_SEQ = 0,
    SERIES_COL_UID,
    SERIES_COL_MOD,
    SERIES_COL_NUM,
    SERIES_COL_BODY,
    SERIES_COL_DESC,
    SERIES_COL_DATE,
    SERIES_COL_STATION,
    SERIES_COL_IMCNT,
    SERIES_COL_CREATEDATE,
    SERIES_COL_DISPO,
    series_column_count
};

// The studies/series/icons view type "OSDBTYPE_STUDIES_SERIES_ICONS": the
// column tables of its two lists, its default preference group (installed at
// construction), its filter memos and the per-source filter sets kept in the
// database page's settings under "Node Filters".  GUI thread only.
class ostudies_series_icons_view_type final : public database_view_type
{
public:
    using property_map = property_map_base<wchar_t>;
    // Where the display scale comes from; the database page's by default.
    using scale_source = std::function<double()>;
    // Seconds since the epoch, now; the system clock by default.
    using clock_source = std::function<std::time_t()>;

    ostudies_series_icons_view_type(std::shared_ptr<application> app, std::wstring id, std::wstring name,
                                    scale_source scale = {});
    ~ostudies_series_icons_view_type() override;

    std::shared_ptr<database_view_type_wnd> create_window(const std::shared_ptr<base_wnd>& parent) override;
    std::shared_ptr<database_view_type_preference_wnd> create_preference_window(
        const std::shared_ptr<db::preference_set_base<wchar_t>>& set, int notify) override;
    bool fill_default_preferences(property_map& group) override;
    bool load_node_settings(const std::shared_ptr<xml::pdoc>& settings,
                            const std::shared_ptr<xml::dictionary>& group) override;
    bool save_node_settings(const std::shared_ptr<xml::pdoc>& settings,
                            const std::shared_ptr<xml::dictionary>& group) override;

    // Writes "Node Filters" into `group` when the registry's save_filters is 1
    // and at least one saved filter set has a title; nothing otherwise.
    void save_node_filters(xml::pdoc& settings, xml::dictionary& group) const;
    // Replaces the saved filter sets by those of "Node Filters" (when
    // save_filters is 1), dropping entries 30 days old or older.
    void load_node_filters(const xml::dictionary& group);

    const std::array<database_view_column, study_column_count>& get_study_columns() const { return m_study_columns; }
    const std::array<database_view_column, series_column_count>& get_series_columns() const
    {
        return m_series_columns;
    }
    // (column id, table 0 studies / 1 series) of a column key; (-1, -1) when
    // no column has it (exact comparison).
    std::pair<int, int> find_column(const std::wstring& key) const;
    // Stores a copy of `filters` with "node title" = title, replacing the
    // first saved set of that title and going to the end of the list.
    void set_node_filter(const std::wstring& title, const property_map& filters);
    const std::list<std::shared_ptr<property_map>>& get_saved_node_filters() const { return m_saved_node_filters; }
    // The memo of `n` (the unbound memo for an empty node), made when
    // missing; drops at most one memo whose node has gone first.
    std::shared_ptr<ostudies_series_icons_filter_memo> get_filter_memo(const std::shared_ptr<node>& n);
    const std::list<std::shared_ptr<ostudies_series_icons_filter_memo>>& get_filter_memos() const
    {
        return m_filter_memos;
    }

    void set_clock(clock_source clock) { m_clock = std::move(clock); }
    double get_display_scale() const;

private:
    void fill_columns();
    int save_filters_switch() const;

    scale_source m_scale;
    clock_source m_clock;
    std::array<database_view_column, study_column_count> m_study_columns;
    std::array<database_view_column, series_column_count> m_series_columns;
    std::list<std::shared_ptr<property_map>> m_saved_node_filters;
    std::list<std::shared_ptr<ostudies_series_icons_filter_memo>> m_filter_memos;
};

// Makes the view type (its default preferences installed).
std::shared_ptr<ostudies_series_icons_view_type> create_studies_series_icons_view_type(
    std::shared_ptr<application> app, std::wstring id, std::wstring name);

} // namespace vemi
