#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class application;
class opened_study;
namespace graphics {
class view_wnd;
}
} // namespace vemi

namespace vemi::core {
class blob;
}

namespace vemi::db {

// The content of one cell of a hanging-protocol monitor, in the format of
// the view type named by type_name ("VIEWTYPE_2D").  The view type's own
// viewports derive from this; the layout keeps every viewport it reads as an
// hp_unknown_viewport_base.
template <typename Char>
class hp_viewport_base : public std::enable_shared_from_this<hp_viewport_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;

    hp_viewport_base() = default;
    hp_viewport_base(const hp_viewport_base&) = delete;
    hp_viewport_base& operator=(const hp_viewport_base&) = delete;

    virtual std::shared_ptr<hp_viewport_base> clone() const = 0;
    // Appends the viewport's own data.
    virtual void write(core::blob& blob, std::int32_t version) const = 0;
    // Parses `size` bytes of data at the blob's read position.
    virtual bool read(core::blob& blob, std::uint32_t size, std::int32_t version) = 0;
    // Shows in `view` what the viewport chooses among the opened studies of
    // `selected`'s patient (`selected` may be empty; `limit` non-zero lets
    // the viewport stop at `selected`).  This base does nothing.
    virtual void apply(const std::shared_ptr<application>& app, const std::shared_ptr<opened_study>& selected,
                       int limit, graphics::view_wnd& view);
    // Joins `view`'s container to its synchronization group for `pass` (-1,
    // 0 or another value, chosen by the caller per group).  This base does
    // nothing.
    virtual void synchronize(const std::shared_ptr<application>& app, graphics::view_wnd& view, int pass);
    virtual ~hp_viewport_base();

    string_type type_name;
};

// A viewport held as its type name and raw data, written back unchanged.
template <typename Char>
class hp_unknown_viewport_base : public hp_viewport_base<Char>
{
public:
    std::shared_ptr<hp_viewport_base<Char>> clone() const override;
    void write(core::blob& blob, std::int32_t version) const override;
    // The next `size` bytes become the payload; false when fewer remain.
    bool read(core::blob& blob, std::uint32_t size, std::int32_t version) override;

    const std::shared_ptr<core::blob>& payload() const { return m_payload; }

private:
    std::shared_ptr<core::blob> m_payload;
};

// The viewer settings of one monitor: bars shown, a rows x columns grid of
// views (1 to 10 each) and one viewport per cell.  Cell (row, column) is
// entry row x columns + column of the viewport list, which grows to rows x
// columns and never shrinks.
template <typename Char>
class hp_monitor_base : public std::enable_shared_from_this<hp_monitor_base<Char>>
{
public:
    using viewport_pointer = std::shared_ptr<hp_viewport_base<Char>>;

    hp_monitor_base() = default;
    hp_monitor_base(const hp_monitor_base&) = delete;
    hp_monitor_base& operator=(const hp_monitor_base&) = delete;

    virtual std::shared_ptr<hp_monitor_base> clone() const = 0;
    virtual int get_show_toolbar() const = 0;
    virtual int get_show_inspector() const = 0;
    virtual int get_show_history() const = 0;
    virtual int get_rows() const = 0;
    virtual int get_columns() const = 0;
    virtual int get_invert_vertical() const = 0;
    // False when the cell's index lies outside the viewport list.
    virtual bool set_viewport(int row, int column, viewport_pointer viewport) = 0;
    virtual viewport_pointer get_viewport(int row, int column) const = 0;
    virtual void set_show_toolbar(int value) = 0;
    virtual void set_show_inspector(int value) = 0;
    virtual void set_show_history(int value) = 0;
    // Values outside 1 to 10 are ignored.
    virtual void set_rows(int rows) = 0;
    virtual void set_columns(int columns) = 0;
    virtual void set_invert_vertical(int value) = 0;
    virtual std::size_t viewport_count() const = 0;
    virtual ~hp_monitor_base();
};

template <typename Char>
class ohp_monitor_base_1_0_0_0 : public hp_monitor_base<Char>
{
public:
    using viewport_pointer = typename hp_monitor_base<Char>::viewport_pointer;

    std::shared_ptr<hp_monitor_base<Char>> clone() const override;
    int get_show_toolbar() const override { return m_show_toolbar; }
    int get_show_inspector() const override { return m_show_inspector; }
    int get_show_history() const override { return m_show_history; }
    int get_rows() const override { return m_rows; }
    int get_columns() const override { return m_columns; }
    int get_invert_vertical() const override { return m_invert_vertical; }
    bool set_viewport(int row, int column, viewport_pointer viewport) override;
    viewport_pointer get_viewport(int row, int column) const override;
    void set_show_toolbar(int value) override { m_show_toolbar = value; }
    void set_show_inspector(int value) override { m_show_inspector = value; }
    void set_show_history(int value) override { m_show_history = value; }
    void set_rows(int rows) override;
    void set_columns(int columns) override;
    void set_invert_vertical(int value) override { m_invert_vertical = value; }
    std::size_t viewport_count() const override { return m_viewports.size(); }

private:
    // The list index of a cell, -1 when outside the list.
    long long cell_index(int row, int column) const;
    void grow();

    std::int32_t m_show_toolbar = 1;
    std::int32_t m_show_inspector = 1;
    std::int32_t m_show_history = 1;
    std::int32_t m_rows = 1;
    std::int32_t m_columns = 1;
    std::int32_t m_invert_vertical = 0;
    std::vector<viewport_pointer> m_viewports{1};
};

// One layout of a hanging protocol: for every monitor count n from 1 to 8,
// n monitor descriptions and the synchronization and propagation tables of
// that configuration.  The format counts table entries and flags in one
// byte each, so a configuration holds at most 255 entries of each table and
// an entry at most 255 flags: the setters refuse more.
template <typename Char>
class hp_layout_base : public std::enable_shared_from_this<hp_layout_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;
    using monitor_pointer = std::shared_ptr<hp_monitor_base<Char>>;

    static constexpr int max_monitors = 8;
    static constexpr std::size_t max_table_entries = 255;
    static constexpr std::size_t max_flags = 255;
    static constexpr std::uint32_t max_viewport_bytes = 999999;

    hp_layout_base() = default;
    hp_layout_base(const hp_layout_base&) = delete;
    hp_layout_base& operator=(const hp_layout_base&) = delete;

    virtual std::shared_ptr<hp_layout_base> clone() const = 0;
    virtual void copy_to(hp_layout_base& target) const = 0;
    virtual const string_type& get_name() const = 0;
    virtual int get_active() const = 0;
    // Both written with version -1 give the same bytes.
    virtual bool same_content(const hp_layout_base& other) const = 0;
    virtual void set_name(const string_type& name) = 0;
    virtual void set_active(int active) = 0;
    // Empty when n is outside 1 to 8 or index outside 0 to n - 1.
    virtual monitor_pointer get_monitor(int n, int index) const = 0;
    // -1 when n is outside 1 to 8 or the group has no entry.
    virtual int get_sync_setting(const string_type& group, int n, int* option) const = 0;
    // Replaces the group's entry or appends one; false, changing nothing,
    // when n is outside 1 to 8 or the table is full.
    virtual bool set_sync_setting(const string_type& group, int n, int mode, int option) = 0;
    virtual void get_sync_groups(int n, std::list<string_type>& out) const = 0;
    // As set_sync_setting; false also for more than 255 flags.
    virtual bool set_propagation(const string_type& group, int n, const std::list<std::int32_t>& flags) = 0;
    virtual void get_propagation(const string_type& group, int n, std::list<std::int32_t>& out) const = 0;
    virtual void get_propagation_groups(int n, std::list<string_type>& out) const = 0;
    virtual void write(core::blob& blob, std::int32_t version) const = 0;
    virtual bool read(core::blob& blob, std::int32_t version) = 0;
    virtual ~hp_layout_base();
};

template <typename Char>
class ohp_layout_base_1_0_0_0 : public hp_layout_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using monitor_pointer = typename hp_layout_base<Char>::monitor_pointer;

    // Active 1 and 36 default monitors.
    explicit ohp_layout_base_1_0_0_0(const string_type& name);

    std::shared_ptr<hp_layout_base<Char>> clone() const override;
    void copy_to(hp_layout_base<Char>& target) const override;
    const string_type& get_name() const override { return m_name; }
    int get_active() const override { return m_active; }
    bool same_content(const hp_layout_base<Char>& other) const override;
    void set_name(const string_type& name) override { m_name = name; }
    void set_active(int active) override { m_active = active; }
    monitor_pointer get_monitor(int n, int index) const override;
    int get_sync_setting(const string_type& group, int n, int* option) const override;
    bool set_sync_setting(const string_type& group, int n, int mode, int option) override;
    void get_sync_groups(int n, std::list<string_type>& out) const override;
    bool set_propagation(const string_type& group, int n, const std::list<std::int32_t>& flags) override;
    void get_propagation(const string_type& group, int n, std::list<std::int32_t>& out) const override;
    void get_propagation_groups(int n, std::list<string_type>& out) const override;
    void write(core::blob& blob, std::int32_t version) const override;
    bool read(core::blob& blob, std::int32_t version) override;

private:
    struct sync_entry
    {
        string_type group;
        std::int32_t mode;
        std::int32_t option;
    };
    struct propagation_entry
    {
        string_type group;
        std::vector<std::int32_t> flags;
    };
    struct configuration
    {
        std::vector<monitor_pointer> monitors;
        std::vector<sync_entry> sync;
        std::vector<propagation_entry> propagation;
    };

    string_type m_name;
    std::int32_t m_active = 1;
    std::array<configuration, 8> m_configurations; // index n - 1
};

extern template class hp_viewport_base<wchar_t>;
extern template class hp_viewport_base<char>;
extern template class hp_unknown_viewport_base<wchar_t>;
extern template class hp_unknown_viewport_base<char>;
extern template class hp_monitor_base<wchar_t>;
extern template class hp_monitor_base<char>;
extern template class ohp_monitor_base_1_0_0_0<wchar_t>;
extern template class ohp_monitor_base_1_0_0_0<char>;
extern template class hp_layout_base<wchar_t>;
extern template class hp_layout_base<char>;
extern template class ohp_layout_base_1_0_0_0<wchar_t>;
extern template class ohp_layout_base_1_0_0_0<char>;

} // namespace vemi::db
