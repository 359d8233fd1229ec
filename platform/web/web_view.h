#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi::platform {

// An embedded web page: one local HTML file (or "about:blank") shown in a
// window, with script calls, a hit test, a picture of the page and printing
// to PDF.  The page reaches nothing remote, runs no plug-ins and opens no
// windows; it navigates only to local files.
//
// The engine answers later: each waiting call runs a nested loop under a
// message hold (no posted message, window timer or input is delivered
// meanwhile) until the answer came or five seconds passed.  GUI thread only.
class web_view
{
public:
    // Which script world a call runs in: the helpers' own, isolated from the
    // page's script, or the page's.
    enum class world
    {
        helpers,
        page,
    };

    // A child of the window (placed with set_geometry), or a top-level view
    // for an empty handle.
    explicit web_view(window_handle parent = {});
    ~web_view();
    web_view(const web_view&) = delete;
    web_view& operator=(const web_view&) = delete;

    void set_geometry(int x, int y, int width, int height);
    void show(bool visible);
    // The page gets the keyboard.  Tab, Enter and Escape typed into the page
    // are the page's, never the surrounding dialog's.
    void set_focus();

    // Loads the file (or "about:blank") and waits for its load to finish
    // (behind a load under way, that load's end first); true when it
    // succeeded.
    bool load_file(const std::wstring& path);
    bool load_blank();
    // Called after every finished load (also those the page starts), with
    // its success and the number of the navigation it belongs to, once the
    // engine's notification has returned (so the handler may call scripts).
    // Each navigation asked is told once, in the order asked: its load's
    // end, or, overtaken while it waited, not finished.  A load the page
    // started belongs to the last navigation loaded.
    void set_load_finished_handler(std::function<void(bool ok, std::uint64_t navigation)> handler);

    // Starts loading the file (or "about:blank") without waiting; the load
    // finished handler tells its end.  Navigations load one at a time: one
    // asked while a load is under way waits for that load's end, and the
    // newest waiting one overtakes those asked before it.  False when the
    // view is gone or the file lies outside the allowed folders.
    bool navigate(const std::wstring& path);
    // As navigate(path), the allowed folders becoming `folders` (see
    // set_allowed_folders) when this navigation is handed to the engine:
    // a page still loading before it, the navigation waiting behind that
    // load, keeps its own folders until then.  False when the view is gone
    // or the file lies outside `folders`.
    bool navigate(const std::wstring& path, const std::vector<std::wstring>& folders);
    // The number of the last navigation asked (navigate and load_file count
    // one each, from 1); 0 before the first.
    std::uint64_t last_navigation() const;
    // The folders whose files the view may show (their sub-folders
    // included), at once; any navigation to another file, the view's own
    // loads and the page's links alike, is refused.  Empty (as a new view
    // starts): no file at all.  "about:blank" is always allowed.  Of those
    // files a page reads only regular ones (never a FIFO, a device or a
    // socket, which would hold its load for ever).
    void set_allowed_folders(std::vector<std::wstring> folders);
    bool is_allowed(const std::wstring& path) const;

    // Drags of local files over the view go to the target before the
    // engine sees them; the engine never gets a drag of files (it never
    // navigates to a dropped file).  Points are in the view's client
    // coordinates; answers are drag_drop::effect values.  Without a target
    // drags of files are refused.
    class file_drop_target
    {
    public:
        virtual ~file_drop_target();
        virtual std::uint32_t drag_enter(const std::vector<std::wstring>& files, point p) = 0;
        virtual std::uint32_t drag_over(const std::vector<std::wstring>& files, point p) = 0;
        virtual void drag_leave() = 0;
        virtual bool drop(const std::vector<std::wstring>& files, point p) = 0;
    };
    // The target is borrowed (null removes it).
    void set_file_drop_target(file_drop_target* target);

    // A right click on the page calls the handler with the point (client
    // coordinates) instead of showing the engine's menu; without a handler
    // nothing is shown.
    void set_context_menu_handler(std::function<void(point)> handler);

    // Input made by the program, delivered as the toolkit's own events to the
    // engine's widget under the point (client coordinates): for tests and
    // automation.  A drag of local files entering and moving to the point,
    // then dropped there when asked (else it leaves): the effect of the last
    // answer (drag_drop::effect).  A right click (press and release).
    std::uint32_t simulate_file_drag(const std::vector<std::wstring>& files, point p, bool drop);
    void simulate_right_click(point p);

    // Runs the script and waits for its value; `json` receives the value
    // when it is a text (scripts answer JSON.stringify(...)).  False on a
    // time-out or when the value is no text.  After a time-out the page
    // does not answer (is_answering) until an answer comes or another page
    // loads: meanwhile later scripts wait briefly, then, their few seconds
    // of budget spent, fail at once, so the exchanges with a page whose
    // script never ends cost a bounded wait in all.
    bool run_script(const std::wstring& script, world where, std::wstring& json);
    bool is_answering() const;

    // The page as drawn now, saved as a PNG file.
    bool grab(const std::wstring& png_path);
    // The page printed to a PDF file; waits for the printing to end.
    bool print_pdf(const std::wstring& pdf_path);

    // The print preview of the page over `owner`, modal; the user prints
    // from it.  With the printing responder installed (platform/printing.h)
    // no dialog shows: a PDF path makes the engine write the page as PDF
    // (text kept), an empty answer cancels.  A printer renders the page
    // into it.  0 printed, 1 cancelled, 2 failed.
    int print_preview(window_handle owner);

    // False where the engine would end the whole program on its first page:
    // run as root, it refuses to start its sandbox unless the environment
    // turns the sandbox off (QTWEBENGINE_DISABLE_SANDBOX, or "--no-sandbox"
    // in QTWEBENGINE_CHROMIUM_FLAGS).
    static bool engine_can_start();
    // Why the engine cannot start, as a sentence for the user; empty when
    // engine_can_start().
    static std::wstring engine_start_problem();

    // A local path as the page's URL text ("file:///..." with every
    // character that URLs escape escaped), and back; a text that is no file
    // URL comes back unchanged.
    static std::wstring file_url(const std::wstring& path);
    static std::wstring path_of_url(const std::wstring& url);

    struct impl;

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
