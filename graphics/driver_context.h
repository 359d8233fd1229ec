#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi::graphics {

class driver;
class driver_text;

// One drawing target of a driver with its back buffer and its cache of text
// objects, made only by its driver.  Keeps the driver weakly.  Used by the
// thread that binds it.
class driver_context : public base, public std::enable_shared_from_this<driver_context>
{
public:
    explicit driver_context(const std::shared_ptr<driver>& owner);
    ~driver_context() override;

    std::shared_ptr<driver> get_driver() const { return m_driver.lock(); }

    virtual void get_size(double& width, double& height) = 0;
    virtual std::shared_ptr<driver_context> get_delegate() = 0;
    // The target's size as its window last reported it.
    virtual void set_size(double width, double height) = 0;
    virtual void set_option(int value) = 0;
    // Ends the frame: the back buffer reaches the target.
    virtual void present() = 0;
    // Files a text under its owner; 0 when the owner already has a text object
    // with the same text.
    virtual int cache_text(const std::shared_ptr<driver_text>& text, const std::shared_ptr<void>& owner) = 0;
    // The owner's text object with that size, family and text, or empty.
    virtual std::shared_ptr<driver_text> find_cached_text(const std::shared_ptr<void>& owner, const std::wstring& text,
                                                          const std::wstring& family, int size) = 0;
    // Drops the entries of owners that are gone, then the oldest over the limit.
    virtual void trim_text_cache() = 0;
    virtual void clear_text_cache() = 0;
    // Accepted for 1 to 9999 only.
    virtual void set_text_cache_limit(unsigned limit) = 0;
    virtual std::shared_ptr<object> get_object(int key) = 0;
    virtual std::shared_ptr<object> get_named_object(const std::wstring& name) = 0;
    virtual int query_option(int option) = 0;
    virtual void get_max_image_size(int& width, int& height) = 0;
    virtual int get_state() = 0;
    virtual int query_value(int key) = 0;
    virtual void flush() = 0;

private:
    std::weak_ptr<driver> m_driver;
};

} // namespace vemi::graphics
