#pragma once

#include "graphics/responder.h"

#include <memory>
#include <vector>

namespace vemi::graphics {

// A vertical track with a thumb and optional marks drawn over an image
// container (item type id 3).  Model coordinates: origin at the centre of
// the track, y up; `minimum` puts the thumb at the bottom end and `maximum`
// at the top.  Marks are given in the reversed direction of the value (a
// mark m is drawn where the thumb centre would be for minimum + maximum -
// m).  Drawn in the driver's current colour.  GUI thread only.
class slider : public responder
{
public:
    static std::shared_ptr<slider> create(const std::wstring& name);
    explicit slider(const std::wstring& name);
    ~slider() override;

    // A slider of the same name with the item fields copied; its own range,
    // value and marks are the constructor's.
    std::shared_ptr<item> clone() override;
    // The item comparison, then range, value, orientation and marks.
    int equals(const std::shared_ptr<item>& other) override;
    // Nothing when minimum >= maximum; else the thumb outline, the track
    // below and above it (each only off its end) and 5-pixel mark points.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;

    // Stores both, unchecked.
    virtual void set_range(double minimum, double maximum);
    // Stores the value; notify is for subclasses.
    virtual void set_value(double value, int notify);

    // Centre x, centre y, width, height; all zeros when hidden, when minimum
    // >= maximum or when not vertical.
    void get_thumb_rect(double out[4]) const;
    void set_container(const std::weak_ptr<container_wnd>& container);
    std::shared_ptr<container_wnd> get_container() const { return m_container.lock(); }

    double minimum = 1.0;
    double maximum = 362.0;
    double value = 300.0;
    int orientation = 1;
    double length = 200.0;
    double thickness = 30.0;
    double minimum_thumb = 10.0;
    std::vector<double> marks;

private:
    std::weak_ptr<container_wnd> m_container;
};

} // namespace vemi::graphics
