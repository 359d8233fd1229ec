/*
 * Toolbar icons, one slot per "PNG" resource id, made lazily. prepare creates the slot's driver
 * image from the request context's driver, decodes the resource into premultiplied BGRA and
 * assigns the bitmap to the image. draw uses whatever prepare left in the slot and places it
 * through the button's local matrix. The two vectors are built with the same length and stay in
 * step by index.
 */
#include "viewer/container/container_toolbar_icons.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/item.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "platform/bitmap.h"
#include "platform/resources.h"

namespace vemi::viewer {

container_toolbar_icons::container_toolbar_icons(std::vector<int> resource_ids)
    : m_ids(std::move(resource_ids)), m_images(m_ids.size())
{
}

container_toolbar_icons::~container_toolbar_icons() = default;

int container_toolbar_icons::prepare(int index, const graphics::render_request& request)
{
    // An index out of range, or a request without a context, answers 0 and leaves the slot
    // untouched.
    if (index < 0 || index >= int(m_ids.size()) || !request.context)
        return 0;
    auto& image = m_images[std::size_t(index)];
    bool load = false;
    if (!image) {
        const auto d = request.context->get_driver();
        if (!d)
            return 0;
        image = d->create_image();
        if (!image)
            return 0;
        load = true;
    } else if (image->query_option(request)) {
        load = true;
    }
    if (!load)
        return 1;
    platform::bitmap decoded = platform::resources::load_bitmap("PNG", m_ids[std::size_t(index)]);
    // Each bitmap is converted unless it is already premultiplied BGRA, so the image is only ever
    // given that one format.
    if (!decoded.is_null() && decoded.format() != platform::pixel_format::bgra32_premultiplied)
        decoded = decoded.converted(platform::pixel_format::bgra32_premultiplied);
    if (decoded.is_null()) {
        // After a failed load the slot is emptied, so get answers empty and the next prepare makes
        // a new image and tries again.
        image.reset();
        return 0;
    }
    const auto picture = std::make_shared<platform::bitmap>(std::move(decoded));
    if (!image->assign_bitmap(picture, 1)) {
        image.reset();
        return 0;
    }
    image->set_smooth(1);
    return 1;
}

void container_toolbar_icons::draw(int index, const graphics::item& button, const std::shared_ptr<graphics::driver>& d,
                                   graphics::render_info& info)
{
    const auto image = get(index);
    if (!image || !d)
        return;
    // The push and pop keep the button's transform out of whatever is drawn after it.
    info.push_matrices();
    info.multiply_model_matrix(button.get_local_matrix());
    image->draw(d, info, 1);
    info.pop_matrices();
}

std::shared_ptr<graphics::driver_image> container_toolbar_icons::get(int index) const
{
    // An index out of range answers empty here and 0 from get_resource_id; neither call fails.
    return index >= 0 && index < int(m_images.size()) ? m_images[std::size_t(index)] : nullptr;
}

int container_toolbar_icons::get_resource_id(int index) const
{
    return index >= 0 && index < int(m_ids.size()) ? m_ids[std::size_t(index)] : 0;
}

} // namespace vemi::viewer
