#pragma once

#include <memory>
#include <vector>

namespace vemi::graphics {
class driver;
class driver_image;
class item;
struct render_info;
struct render_request;
} // namespace vemi::graphics

namespace vemi::viewer {

// The icons of a container toolbar button: one driver image per "PNG"
// resource id, made at the first preparation that needs it and loaded again
// when the image reports that the drawing context changed.  A missing
// resource or a failed load leaves the slot empty (the button is then drawn
// without an icon).  GUI thread only.
class container_toolbar_icons
{
public:
    explicit container_toolbar_icons(std::vector<int> resource_ids);
    ~container_toolbar_icons();

    // Makes icon `index` ready for the request's context; 1 when it is.
    int prepare(int index, const graphics::render_request& request);
    // Draws icon `index` (when ready) through the item's transform.
    void draw(int index, const graphics::item& button, const std::shared_ptr<graphics::driver>& d,
              graphics::render_info& info);
    // The driver image of `index`; empty before preparation or after a
    // failed load.
    std::shared_ptr<graphics::driver_image> get(int index) const;
    int get_resource_id(int index) const;
    int size() const { return int(m_ids.size()); }

private:
    std::vector<int> m_ids;
    std::vector<std::shared_ptr<graphics::driver_image>> m_images;
};

} // namespace vemi::viewer
