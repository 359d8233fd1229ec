#pragma once

#include "graphics/driver_context.h"
#include "graphics/render_target.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vemi::platform {
class memory_dc;
}

namespace vemi::graphics {

class client_window;

// A drawing target of the driver with a back buffer (a 32-bit premultiplied
// memory dc of the target's size, kept while the size holds) and the cache of
// text objects.  All drawing state lives here; the driver reads and writes it
// through its current context.  Nothing drawn reaches the target before
// present.  Used by the thread that binds it.
class ocontext_gdi final : public driver_context
{
public:
    ocontext_gdi(const std::shared_ptr<driver>& owner, const render_target& target);
    ~ocontext_gdi() override;

    void get_size(double& width, double& height) override;
    std::shared_ptr<driver_context> get_delegate() override;
    void set_size(double width, double height) override;
    void set_option(int value) override;
    // Window: blits the back buffer into the client area through the window's
    // dc.  Bitmap: copies it into the bitmap (converted to 24 bits when the
    // bitmap is 24-bit).
    void present() override;
    int cache_text(const std::shared_ptr<driver_text>& text, const std::shared_ptr<void>& owner) override;
    std::shared_ptr<driver_text> find_cached_text(const std::shared_ptr<void>& owner, const std::wstring& text,
                                                  const std::wstring& family, int size) override;
    void trim_text_cache() override;
    void clear_text_cache() override;
    void set_text_cache_limit(unsigned limit) override;
    std::shared_ptr<object> get_object(int key) override;
    std::shared_ptr<object> get_named_object(const std::wstring& name) override;
    int query_option(int option) override;
    void get_max_image_size(int& width, int& height) override;
    int get_state() override;
    int query_value(int key) override;
    void flush() override;

    // ---- for the driver ----
    // Makes the back buffer for the target's current size, or keeps the one
    // there when the size holds; none when the target has no pixels.
    void prepare_back_buffer();
    // Null until prepared, or when the target has none.
    platform::memory_dc* back_buffer() { return m_back_buffer.get(); }
    // Selects the clip rectangle into the back buffer, or removes it.
    void apply_clipping();
    std::size_t text_cache_size() const { return m_cache.size(); }
    unsigned text_cache_limit() const { return m_cache_limit; }

    std::array<int, 4> viewport{}; // left, top, right, bottom
    std::array<int, 4> clip{};     // left, top, right, bottom
    int clipping = 0;
    std::uint32_t clear_color = 0; // 0x00BBGGRR
    std::array<unsigned char, 4> color{0, 0, 0, 255}; // r, g, b, a
    double line_width = 1.0;
    int dashed = 0;
    double point_size = 1.0;

private:
    struct cache_entry
    {
        std::vector<std::shared_ptr<driver_text>> texts;
        std::weak_ptr<void> owner;
    };

    // Binds this context to its driver when another one is current; false
    // when the driver is gone.
    bool bind_to_driver();
    cache_entry* entry_of(const std::shared_ptr<void>& owner);

    client_window* m_window;
    std::shared_ptr<platform::bitmap> m_bitmap;
    std::unique_ptr<platform::memory_dc> m_back_buffer;
    double m_width = 0;
    double m_height = 0;
    std::vector<cache_entry> m_cache;
    unsigned m_cache_limit = 20;
};

} // namespace vemi::graphics
