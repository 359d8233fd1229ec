#pragma once

namespace vemi {

// The image exports a view window offers (the 2D view implements it), as the
// container commands start them: the custom export with its settings dialog
// and the export by the modality templates.  Both check the loading and
// playing state again and tell the user why they refuse; whether the user's
// options allow each export is the view type's answer.  GUI thread only.
class image_view_export
{
public:
    virtual ~image_view_export() = default;
    // Runs the custom export of the view's images.
    virtual void export_custom_images() = 0;
    // Runs the templated export; 0 when it was refused, else 1.
    virtual int export_template_images(int flag) = 0;
};

} // namespace vemi
