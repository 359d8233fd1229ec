#pragma once

#include "viewer/page/viewer_history_bar_wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class history_element;
namespace graphics {
class client_window;
}
class history_strip;
class history_tree;
class opened_patient;
class opened_series;

// The history bar of a viewer page: a header (the patient's ID, name and
// sex, and the button of the patient menu) above the strip of the patient's
// studies and series.  It follows the application's opening, closing, icon
// and view events.  Pixels; GUI thread only.
class oviewer_default_history_bar_wnd final : public viewer_history_bar_wnd
{
public:
    static constexpr int template_id = 2024;
    static constexpr int strip_template_id = 2030;
    static constexpr int header_line_ids[3] = {2063, 2064, 2065};
    static constexpr int patient_button_id = 2066;
    // The "BITMAP" resource of the patient menu button at a display scale:
    // 1412 to 1419 at 1.25 to 3.0, 1248 at any other (1.0 included).
    static int button_bitmap_for(double scale);

    explicit oviewer_default_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner);
    ~oviewer_default_history_bar_wnd() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;

    // Sets header line 0, 1 or 2; other numbers do nothing.
    void set_header_line(int line, const std::wstring& text);
    std::wstring get_header_line(int line) const;
    // Shows the patient menu at the pointer; the chosen patient, or empty.
    std::shared_ptr<opened_patient> choose_patient();
    // Drags the element's study or series (as a token, never an address);
    // the entity is kept alive until the drag ends.  0 when there is
    // nothing to drag.
    int start_drag(const std::shared_ptr<history_element>& element);
    // The page's views: what the active view's container shows and what the
    // others show (the page sets it; without it nothing is marked).
    std::function<void(std::vector<std::shared_ptr<opened_series>>& active,
                       std::vector<std::shared_ptr<opened_series>>& others)>
        collect_shown_series;

    // Places the header lines, the button and the strip.
    void layout_header();
    history_tree& tree() { return *m_tree; }
    history_strip* strip() { return m_strip.get(); }
    int get_header_height() const { return m_header_height; }
    // The strip's logic window (its dialog is the strip's window).
    std::shared_ptr<wnd> get_strip_wnd() const { return m_strip_wnd; }

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

    // The events the bar follows (the listener's work).
    void on_event(int event_id, std::intptr_t a, std::intptr_t b);

private:
    void redraw();

    std::unique_ptr<history_tree> m_tree;
    std::unique_ptr<history_strip> m_strip;
    std::shared_ptr<wnd> m_strip_wnd;
    // The strip's client area as its drawing context sees it; the context
    // keeps only a plain pointer to it, so it lives as long as the bar.
    std::shared_ptr<graphics::client_window> m_strip_client;
    int m_header_height = 100;
    bool m_listening = false;
};

} // namespace vemi
