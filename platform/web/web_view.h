#pragma once

#include "platform/window_handle.h"

#include <functional>
#include <memory>
#include <string>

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

    // Loads the file (or "about:blank") and waits for the load to finish;
    // true when it succeeded.
    bool load_file(const std::wstring& path);
    bool load_blank();
    // Called after every finished load (also those the page starts), with
    // its success.
    void set_load_finished_handler(std::function<void(bool)> handler);

    // Runs the script and waits for its value; `json` receives the value
    // when it is a text (scripts answer JSON.stringify(...)).  False on a
    // time-out or when the value is no text.
    bool run_script(const std::wstring& script, world where, std::wstring& json);

    // The page as drawn now, saved as a PNG file.
    bool grab(const std::wstring& png_path);
    // The page printed to a PDF file; waits for the printing to end.
    bool print_pdf(const std::wstring& pdf_path);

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
