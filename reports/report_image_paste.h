#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vemi {

class application;
class ohtlm_helper;
namespace graphics {
class container_wnd;
class renderer;
} // namespace graphics
namespace platform {
class bitmap;
}

// The pictures of image boxes that a report page takes: what the page asks
// for (its BODY attributes, see report_page_values.h), the off-screen
// rendering of one image box's renderer, and the PNG file in the report's
// "images" folder that the page's first empty image slot then shows.
// GUI thread.

// The page's four attributes (upper-cased) and the client size of its first
// empty image slot (-1 when it has none).
struct report_picture_request
{
    std::wstring size;
    std::wstring font_size;
    std::wstring flags;
    std::wstring type;
    int slot_width = -1;
    int slot_height = -1;
};
report_picture_request read_report_picture_request(ohtlm_helper& page);

// A copy of `source` dressed as the request says (fonts, switches, size,
// off-screen mode) and drawn into a new bitmap; `container` (may be null)
// gives the view's size and its display switches.  Empty when the renderer
// cannot be copied or drawn.
std::shared_ptr<platform::bitmap> render_report_picture(const std::shared_ptr<application>& app,
                                                        graphics::container_wnd* container,
                                                        graphics::renderer& source,
                                                        const report_picture_request& request);

// Saves `picture` as "<report_folder>/images/<guid>.png" (the "images"
// folder made when missing) and hands the path to `fill_slot`; when that
// answers false the file is deleted.  False, with nothing left behind, when
// the report folder or its "images" folder is not there, the PNG is not
// written or no slot took it.
bool store_report_picture(const platform::bitmap& picture, const std::wstring& report_folder,
                          const std::function<bool(const std::wstring& path)>& fill_slot);

// The three steps for one page: its request, the picture, the file in its
// first empty slot.
bool paste_report_picture(const std::shared_ptr<application>& app, ohtlm_helper& page,
                          graphics::container_wnd* container, graphics::renderer& source,
                          const std::wstring& report_folder);

} // namespace vemi
