#pragma once

#include "graphics/annotations/windows/oannotation_info_box_wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class annotation;
class container_wnd;
class renderer;

// The statistics of the selected surfaces pooled into one record.  Every
// field starts at 0 (a summary that sets no area shows the placeholder).
struct surface_selection_summary
{
    double centre_x = 0;
    double centre_y = 0;
    int centre_unit = 0;
    int area_unit = 0;
    double area = 0;
    double mean = 0;
    double minimum = 0;
    double maximum = 0;
    double standard_deviation = 0;
    double total = 0;
    std::uint32_t count = 0;
    double sum_of_squares = 0;
    // One per bit of label_items (1, 2, 4, 8, 16, 32): 0, 1 or 2 (mixed).
    int label_flags[6] = {};
    int min_threshold_enabled = 0;
    int max_threshold_enabled = 0;
    int fill = 0;
    double min_threshold = 0;
    double max_threshold = 0;
    int centre_valid = 0;
    int area_valid = 0;
    int statistics_valid = 0;
    int min_thresholds_equal = 0;
    int max_thresholds_equal = 0;
    int rescale_consistent = 0;
};

// The surface page of the annotation information box: the pooled region
// statistics of the selected surfaces, which of them their labels print,
// their fill and their two thresholds.  It keeps no copy of the selection;
// every edit searches it again through `selection_finder`.  The host
// reaches the dialog's controls by code: labels 1-9, value check boxes
// 10-18, threshold edits 19 and 20.  GUI thread only.
class oannotation_info_box_surface_wnd : public oannotation_info_box_sub_page
{
public:
    using annotation_list = std::list<std::shared_ptr<annotation>>;

    enum setting
    {
        min_threshold_on = 0,
        max_threshold_on = 1,
        min_threshold_value = 2,
        max_threshold_value = 3,
        fill_setting = 4,
        area_label = 5,
        min_max_label = 6,
        total_label = 7,
        mean_label = 8,
        deviation_label = 9,
        centre_label = 10,
    };

    explicit oannotation_info_box_surface_wnd(std::shared_ptr<application> app);
    ~oannotation_info_box_surface_wnd() override;

    // Control operations of the host.  States: 0, 1, 2 (mixed).
    virtual void set_check(int code, int state) = 0;
    virtual void set_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, int flag) = 0;
    virtual int get_check(int code) = 0;
    virtual void get_text(int code, std::wstring& out) = 0;
    using oannotation_info_box_sub_page::get_text;
    using oannotation_info_box_sub_page::set_text;

    // The nine labels.
    void on_init() override;

    // Shows the pooled statistics of `list` (all surfaces) in `r`.
    void refresh(const std::shared_ptr<renderer>& r, const annotation_list& list) override;
    // Pools the statistics of `list` in `r`; 0 with no renderer or an empty list.
    int summarize(const std::shared_ptr<renderer>& r, surface_selection_summary& out, const annotation_list& list);
    // Writes one setting into every surface of `list`; 1 when one changed
    // (then 2811 is broadcast with the container and the list).
    int apply(const std::shared_ptr<container_wnd>& container, const std::shared_ptr<renderer>& r, int setting,
              const annotation_list& list, int flag, double value);
    // A click on check box `code` for `setting`.
    void toggle(int code, int setting);
    // The threshold edit `code` (19 or 20) for `setting` (2 or 3) left or
    // confirmed with Enter.
    void apply_threshold_text(int setting, int code);

    // The selection restricted to its surfaces; 1 when any remain.
    int find_selection(std::shared_ptr<container_wnd>& container, annotation_list& out,
                       std::shared_ptr<renderer>& r);


private:
    std::wstring text(const char* key) const;
    void show_empty();
    void set_caption(int code, const std::wstring& text);
};

} // namespace vemi::graphics
