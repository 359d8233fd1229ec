#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class container_wnd;

// Reference lines of one view: the slice shown in the reference container is
// drawn across the images of the other registered containers.  The item
// only decides each container's scout line settings (set_scout_line of the
// container); the renderers compute and draw the intersection.  GUI thread
// only.
class container_scout_item : public base
{
public:
    using container_ptr = std::shared_ptr<container_wnd>;
    using container_list = std::list<container_ptr>;
    using registration = std::weak_ptr<container_wnd>;

    container_scout_item(std::shared_ptr<application> app, std::wstring name);
    ~container_scout_item() override;

    virtual void get_reference_container(container_ptr& out);
    virtual void set_reference_container(const container_ptr& container);
    // Recomputes the settings from the reference container's reference image
    // (the image of its single box; in a grid of boxes, its one selected
    // image while one of the boxes shows it, else none) and hands them to
    // every registered container (disabled for the reference itself).  A container whose settings changed is appended
    // to `list` when given (once), else redrawn at its position.
    virtual void update(const container_ptr& ignored, container_list* list);

    std::wstring get_name() const { return m_name; }
    int get_mode() const { return m_mode; }
    int get_require_study() const { return m_require_study; }
    // Stores the mode (0: no lines anywhere) and updates.
    void set_mode(int mode);
    // add 1 appends the container once; add 0 removes it (clearing the
    // reference when it was the reference).
    void register_container(const container_ptr& container, int add);
    // The registration of that container (dead ones met are deleted), or
    // null.
    registration* find_registered(const container_ptr& container);
    const std::list<registration>& get_registered() const { return m_containers; }

private:
    std::wstring m_name;
    int m_mode = 1;
    int m_require_study = 1;
    std::list<registration> m_containers;
    std::weak_ptr<container_wnd> m_reference;
};

// A new item (mode 1).
std::shared_ptr<container_scout_item> create_container_scout_item(std::shared_ptr<application> app,
                                                                  const std::wstring& name);

} // namespace vemi::graphics
