#pragma once

#include "database/page/database_page_type_wnd.h"
#include "database/page/database_progress_wnd.h"
#include "database/view/database_view_host.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class odatabase_page_type_left_wnd;
class odatabase_page_type_source_bar_wnd;
class odatabase_page_type_toolbar_wnd;
class page_type;
namespace xml {
class dictionary;
}

// The kinds of the source bar's indicators.
enum class operation_kind : int
{
    session = 0,
    import = 1,
    exporting = 2,
    transfer = 3,
    node_defined = 4,
};

// The logic of the database page window: the source bar on the left, the
// toolbar across the top, the selected source's area in the rest, the
// splitter between source bar and area, the running imports, transfers and
// exports with their 500 ms refresh, and the page settings read at start-up
// (event 50) and written when the application closes (event 51).  The
// source width and toolbar height are pixels at the window's display scale.
// GUI thread only.
class odatabase_page_type_wnd : public database_page_type_wnd, public database_view_page
{
public:
    static constexpr std::uint32_t refresh_timer_id = 23;
    static constexpr double source_bar_margin_inside = 5;
    static constexpr double source_bar_margin_outside = 0;

    odatabase_page_type_wnd(std::shared_ptr<application> app, std::weak_ptr<page_type> type);
    ~odatabase_page_type_wnd() override;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;
    void on_timer(std::uint32_t timer_id) override;

    void select_default_source(std::shared_ptr<node>& out) override;
    void select_source(const std::shared_ptr<node>& n) override;
    std::shared_ptr<node> get_current_source() override;
    void expand_source(const std::shared_ptr<node>& n, bool recursive, bool refresh) override;
    void collapse_source(const std::shared_ptr<node>& n, bool refresh) override;
    bool is_source_busy(const std::shared_ptr<node>& n) override;
    void set_source_width(double width) override;
    double get_source_width() override { return m_source_width; }
    void refresh_source_bar() override;
    bool can_drop_on_source(const std::shared_ptr<node>& n, const record_list& records) override;
    bool drop_on_source(const std::shared_ptr<node>& n, const record_list& records) override;
    void refresh_toolbar() override;
    void get_default_modalities(std::list<std::wstring>& out) override;
    void get_modalities(std::list<std::wstring>& out) override;
    void get_export_options(export_options& out) override { out = m_export_options; }
    void set_export_options(const export_options& options) override { m_export_options = options; }
    int add_left_column_item(const std::wstring& text, left_column_callback callback) override;
    void remove_left_column_item(int id) override;

    // database_view_page: the modality choices of the views' filters (the
    // preferences' codes) and whether `target` may receive the selection of
    // the current source's view (the drop rule of the source bar).
    std::vector<std::wstring> get_modalities() override;
    bool can_transfer(const std::shared_ptr<node>& target) override;

    void get_left_column_item_texts(std::list<std::wstring>& out) const;
    int get_left_column_item_count() const { return int(m_left_column_items.size()); }
    // The left column whose button follows the items (shown while there is one).
    void set_left_column(const std::shared_ptr<odatabase_page_type_left_wnd>& column);
    // Runs the callback of the item at `index`; other indexes do nothing.
    void run_left_column_item(int index);

    // ---- running operations ----
    // Each answers the new window, or empty when it could not be made.
    std::shared_ptr<database_progress_wnd> start_import(const std::shared_ptr<node>& n, const std::wstring& session_id,
                                                        std::list<std::wstring> files);
    std::shared_ptr<database_progress_wnd> start_transfer(const std::shared_ptr<node>& source,
                                                          const std::wstring& source_session,
                                                          const std::shared_ptr<node>& target,
                                                          const std::wstring& target_session,
                                                          const record_list& records);
    std::shared_ptr<database_progress_wnd> start_export(const std::shared_ptr<node>& n, const record_list& entities,
                                                        const export_options& options);
    bool is_idle() const;
    bool operation_applies(const std::shared_ptr<node>& n, int kind);
    std::wstring get_operation_progress_text(const std::shared_ptr<node>& n, int kind);
    void activate_operation(const std::shared_ptr<node>& n, int kind);
    // Stops, destroys and drops the windows working on `n` or below it.
    void stop_operations_of(const std::shared_ptr<node>& n);
    std::uint32_t get_refresh_timer() const { return m_refresh_timer; }
    const std::list<std::shared_ptr<database_progress_wnd>>& import_windows() const { return m_import_windows; }
    const std::list<std::shared_ptr<database_progress_wnd>>& transfer_windows() const { return m_transfer_windows; }
    const std::list<std::shared_ptr<database_progress_wnd>>& export_windows() const { return m_export_windows; }

    // ---- splitter ----
    // The top of the source bar and area: the toolbar height when the
    // toolbar shows, else 0.
    double layout_top() const;
    // (x, y) in the page's client pixels lies in the band where the splitter
    // is grabbed.
    bool in_splitter_band(double x, double y) const;
    // The width after a drag from `x` whose tracked rectangle ends at
    // `new_right`, clamped to [100, client width - 100].
    double dragged_width(double x, double new_right) const;
    // A drag ended: applies dragged_width.
    void finish_splitter_drag(double x, double new_right);

    // ---- page settings ----
    void read_page_settings();
    void write_page_settings();

    // Event 70 (pre-translate) of the page's dialog: see the _mfc class.
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

    const std::shared_ptr<odatabase_page_type_source_bar_wnd>& get_source_bar() const { return m_source_bar; }
    const std::shared_ptr<odatabase_page_type_toolbar_wnd>& get_toolbar() const { return m_toolbar; }
    double get_toolbar_height() const { return m_toolbar_height; }

protected:
    // Lays out the area of `n` (the single selected source when empty).
    void place_area(const std::shared_ptr<node>& n);
    std::weak_ptr<page_type> m_type;

private:
    struct left_column_item
    {
        int id;
        std::wstring text;
        left_column_callback callback;
    };
    using window_list = std::list<std::shared_ptr<database_progress_wnd>>;

    std::shared_ptr<database_progress_wnd> start_operation(window_list& list,
                                                           const database_progress_factories::maker& maker,
                                                           const std::function<void(database_progress_wnd&)>& give);
    void start_refresh_timer();

    std::shared_ptr<odatabase_page_type_source_bar_wnd> m_source_bar;
    std::shared_ptr<odatabase_page_type_toolbar_wnd> m_toolbar;
    int m_source_bar_visible = 1;
    int m_toolbar_visible = 1;
    double m_source_width = 250.0;
    double m_toolbar_height = 70.0;
    window_list m_import_windows;
    window_list m_transfer_windows;
    window_list m_export_windows;
    std::vector<std::wstring> m_default_modalities;
    export_options m_export_options;
    std::list<left_column_item> m_left_column_items;
    std::weak_ptr<odatabase_page_type_left_wnd> m_left_column;
    int m_next_item_id = 1;
    std::uint32_t m_refresh_timer = 0;
};

// The format names of the page settings: "DICOM", "BMP", "JPEG", "PNG",
// "TIFF"; -1 for any other text (exact case).
int export_format_from_name(const std::wstring& name);
std::wstring export_format_name(int format);

} // namespace vemi
