#pragma once

#include "core/object.h"

#include <list>
#include <memory>

namespace vemi::graphics {

class annotation;
class camera;
class image;

// The renderer of one cell of an image box: owns the cell's scene and draws
// it through a driver.  Declared here with only what the scene graph needs
// of it (items take it as selection owner, as the owner of a render pass and
// as the caller of release_resources); the renderers fill it in.  Held by
// shared_ptr.
class renderer : public base, public std::enable_shared_from_this<renderer>
{
public:
    explicit renderer(std::shared_ptr<application> app);
    ~renderer() override;

    using image_list = std::list<std::shared_ptr<image>>;
    using annotation_list = std::list<std::shared_ptr<annotation>>;

    // The renderer's images in order (none in the base).
    virtual image_list get_images() { return {}; }
    // The image shown now (empty in the base).
    virtual std::shared_ptr<image> get_current_image() { return nullptr; }
    // Smooth scaling of the pictures (0 in the base).
    virtual int get_smoothing() { return 0; }
    // Recomputes where annotations meet the images (nothing in the base).
    virtual void update_annotation_intersections() {}

    // The hosting object: non-null for a renderer shown inside another
    // object rather than as an image of its container (null in the base).
    virtual void* get_host() { return nullptr; }
    // 1 when the cell frame is drawn, that is the image box is selected (0
    // in the base).
    virtual int get_frame_visible() { return 0; }
    // The camera of the renderer's scene (empty in the base).
    virtual std::shared_ptr<camera> get_camera() { return nullptr; }
    // Window pixels per logical pixel of the cell (1.0 in the base).
    virtual double get_display_scale() { return 1.0; }

    // Annotations of the images, this renderer the selection owner; modes as
    // image::collect_annotations (0 unselected, 1 selected, 2 all).
    virtual void collect_annotations(annotation_list& out, int mode);
    // 1 when any image deselected one.
    virtual int deselect_annotations();
    // 1 at the first image with annotations of that mode.
    virtual int has_annotations(int mode);
    // Removes each image's annotations of that mode: 0 when nothing was
    // removed, else for the last image that had some 2 when one removed was
    // selected by this renderer, 1 otherwise.  Updates the intersections
    // after each image that had some.
    virtual int delete_annotations(int mode);
};

} // namespace vemi::graphics
