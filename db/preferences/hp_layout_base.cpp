/*
 * Implements hanging-protocol layouts, their monitors and the viewports they hold. A layout keeps
 * one configuration for each monitor count n from 1 to max_monitors. Each configuration holds n
 * monitors, a synchronisation table and a propagation table, each table keyed by group name. A
 * monitor keeps its viewports in a row-major vector of rows x columns cells. write stores each
 * viewport as a type name, a byte size and its bytes. read brings every viewport back as an
 * unknown viewport holding raw bytes, using the size to find the next cell. same_content compares
 * the bytes two layouts write.
 */
#include "db/preferences/hp_layout_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"

namespace vemi::db {

namespace {

// The synchronisation and propagation tables hold one entry per group name.
// Updates every entry of `group` (there is one unless the table was built
// otherwise), or appends added() while the table has fewer than
// `max_entries`; false only when the table is full.
template <typename Table, typename String, typename Update, typename Added>
bool set_group_entry(Table& table, const String& group, std::size_t max_entries, Update update, Added added)
{
    // The loop does not stop at the first match, so every entry with this group name is updated.
    bool found = false;
    for (auto& entry : table)
        if (entry.group == group) {
            update(entry);
            found = true;
        }
    if (found)
        return true;
    // A new group is refused once the table holds max_entries entries, and the table is then left
    // unchanged.
    if (table.size() >= max_entries)
        return false;
    table.push_back(added());
    return true;
}

template <typename Table, typename String>
void append_groups(const Table& table, std::list<String>& out)
{
    // Group names are appended in table order, and `out` is not cleared first.
    for (const auto& entry : table)
        out.push_back(entry.group);
}

} // namespace

// The base viewport's apply and synchronize do nothing.
template <typename Char>
void hp_viewport_base<Char>::apply(const std::shared_ptr<application>&, const std::shared_ptr<opened_study>&, int,
                                   graphics::view_wnd&)
{
}

template <typename Char>
void hp_viewport_base<Char>::synchronize(const std::shared_ptr<application>&, graphics::view_wnd&, int)
{
}

template <typename Char>
hp_viewport_base<Char>::~hp_viewport_base() = default;

template <typename Char>
hp_monitor_base<Char>::~hp_monitor_base() = default;

template <typename Char>
hp_layout_base<Char>::~hp_layout_base() = default;

// ---- unknown viewport -------------------------------------------------------

template <typename Char>
std::shared_ptr<hp_viewport_base<Char>> hp_unknown_viewport_base<Char>::clone() const
{
    auto copy = std::make_shared<hp_unknown_viewport_base>();
    copy->type_name = this->type_name;
    // The raw payload is deep-copied, and a missing payload stays missing.
    copy->m_payload = m_payload ? m_payload->clone() : nullptr;
    return copy;
}

template <typename Char>
void hp_unknown_viewport_base<Char>::write(core::blob& blob, std::int32_t) const
{
    // Without a payload nothing is written, so the size that the layout records for this cell is
    // 0.
    if (m_payload)
        blob.write_blob(*m_payload);
}

template <typename Char>
bool hp_unknown_viewport_base<Char>::read(core::blob& blob, std::uint32_t size, std::int32_t)
{
    // The cell's byte size from the layout is passed on, and the result of read_raw_bytes is
    // returned.
    return read_raw_bytes(blob, size, 0, m_payload);
}

// ---- monitor ----------------------------------------------------------------

template <typename Char>
std::shared_ptr<hp_monitor_base<Char>> ohp_monitor_base_1_0_0_0<Char>::clone() const
{
    auto copy = std::make_shared<ohp_monitor_base_1_0_0_0>();
    copy->m_show_toolbar = m_show_toolbar;
    copy->m_show_inspector = m_show_inspector;
    copy->m_show_history = m_show_history;
    copy->m_rows = m_rows;
    copy->m_columns = m_columns;
    copy->m_invert_vertical = m_invert_vertical;
    copy->m_viewports.clear();
    // Empty cells stay null in the copy, and other cells get their own viewport clones.
    for (const viewport_pointer& viewport : m_viewports)
        copy->m_viewports.push_back(viewport ? viewport->clone() : nullptr);
    return copy;
}

template <typename Char>
long long ohp_monitor_base_1_0_0_0<Char>::cell_index(int row, int column) const
{
    // The index is computed in long long so the product cannot overflow int. Worked example: with
    // 3 columns, row 1 and column 2 give index 5. Any index below 0 or past the vector gives -1.
    const long long index = static_cast<long long>(row) * m_columns + column;
    return index < 0 || index >= static_cast<long long>(m_viewports.size()) ? -1 : index;
}

template <typename Char>
bool ohp_monitor_base_1_0_0_0<Char>::set_viewport(int row, int column, viewport_pointer viewport)
{
    const long long index = cell_index(row, column);
    if (index < 0)
        return false;
    m_viewports[static_cast<std::size_t>(index)] = std::move(viewport);
    return true;
}

template <typename Char>
typename ohp_monitor_base_1_0_0_0<Char>::viewport_pointer ohp_monitor_base_1_0_0_0<Char>::get_viewport(
    int row, int column) const
{
    const long long index = cell_index(row, column);
    return index < 0 ? nullptr : m_viewports[static_cast<std::size_t>(index)];
}

template <typename Char>
void ohp_monitor_base_1_0_0_0<Char>::grow()
{
    // The vector only ever grows. Worked example: going from 2 x 3 to 1 x 3 keeps all 6 cells, and
    // the cells beyond the new grid keep their viewports.
    const auto cells = static_cast<std::size_t>(m_rows * m_columns);
    if (m_viewports.size() < cells)
        m_viewports.resize(cells);
}

template <typename Char>
void ohp_monitor_base_1_0_0_0<Char>::set_rows(int rows)
{
    // Rows outside 1 to 10 are ignored without any report, as are columns in set_columns.
    if (rows < 1 || rows > 10)
        return;
    m_rows = rows;
    grow();
}

template <typename Char>
void ohp_monitor_base_1_0_0_0<Char>::set_columns(int columns)
{
    if (columns < 1 || columns > 10)
        return;
    m_columns = columns;
    grow();
}

// ---- layout -----------------------------------------------------------------

template <typename Char>
ohp_layout_base_1_0_0_0<Char>::ohp_layout_base_1_0_0_0(const string_type& name) : m_name(name)
{
    // Configuration n - 1 gets n new monitors, so configuration 0 has one monitor, configuration 1
    // has two, and so on.
    for (int n = 1; n <= this->max_monitors; ++n)
        for (int i = 0; i < n; ++i)
            m_configurations[n - 1].monitors.push_back(std::make_shared<ohp_monitor_base_1_0_0_0<Char>>());
}

template <typename Char>
std::shared_ptr<hp_layout_base<Char>> ohp_layout_base_1_0_0_0<Char>::clone() const
{
    // The copy starts with an empty name, and copy_to then overwrites the name along with
    // everything else.
    auto copy = std::make_shared<ohp_layout_base_1_0_0_0>(string_type());
    copy_to(*copy);
    return copy;
}

template <typename Char>
void ohp_layout_base_1_0_0_0<Char>::copy_to(hp_layout_base<Char>& target) const
{
    // Only a layout of this same class can be a target, and copying onto itself does nothing.
    auto* other = dynamic_cast<ohp_layout_base_1_0_0_0*>(&target);
    if (!other || other == this)
        return;
    other->m_active = m_active;
    other->m_name = m_name;
    // Both layouts are this class, so they have the same number of configurations. For each one
    // the monitors are cloned, and the sync and propagation tables are copied by value.
    for (std::size_t c = 0; c < m_configurations.size(); ++c) {
        const configuration& from = m_configurations[c];
        configuration& to = other->m_configurations[c];
        to.monitors.clear();
        for (const monitor_pointer& monitor : from.monitors)
            to.monitors.push_back(monitor ? monitor->clone() : nullptr);
        to.sync = from.sync;
        to.propagation = from.propagation;
    }
}

template <typename Char>
bool ohp_layout_base_1_0_0_0<Char>::same_content(const hp_layout_base<Char>& other) const
{
    // Both layouts are serialised with version -1 into new blobs and compared byte by byte. Any
    // field that write stores counts, including raw viewport bytes and the order of table entries.
    auto a = core::blob::create(0, core::blob::default_chunk_size);
    auto b = core::blob::create(0, core::blob::default_chunk_size);
    write(*a, -1);
    other.write(*b, -1);
    return !a->differs(b);
}

template <typename Char>
typename ohp_layout_base_1_0_0_0<Char>::monitor_pointer ohp_layout_base_1_0_0_0<Char>::get_monitor(int n,
                                                                                                  int index) const
{
    // n must be between 1 and max_monitors, and index must be below n.
    if (n < 1 || n > this->max_monitors || index < 0 || index >= n)
        return nullptr;
    const auto& monitors = m_configurations[n - 1].monitors;
    return static_cast<std::size_t>(index) < monitors.size() ? monitors[static_cast<std::size_t>(index)] : nullptr;
}

template <typename Char>
int ohp_layout_base_1_0_0_0<Char>::get_sync_setting(const string_type& group, int n, int* option) const
{
    // -1 means a bad n or no entry for the group. `option` is written only when an entry is found
    // and the pointer is not null.
    if (n < 1 || n > this->max_monitors)
        return -1;
    for (const sync_entry& entry : m_configurations[n - 1].sync)
        if (entry.group == group) {
            if (option)
                *option = entry.option;
            return entry.mode;
        }
    return -1;
}

template <typename Char>
bool ohp_layout_base_1_0_0_0<Char>::set_sync_setting(const string_type& group, int n, int mode, int option)
{
    if (n < 1 || n > this->max_monitors)
        return false;
    // The entry is updated if the group already has one; otherwise one is appended, as long as the
    // table holds fewer than max_table_entries.
    return set_group_entry(
        m_configurations[n - 1].sync, group, this->max_table_entries,
        [&](sync_entry& entry) {
            entry.mode = mode;
            entry.option = option;
        },
        [&] { return sync_entry{group, mode, option}; });
}

template <typename Char>
void ohp_layout_base_1_0_0_0<Char>::get_sync_groups(int n, std::list<string_type>& out) const
{
    if (n < 1 || n > this->max_monitors)
        return;
    append_groups(m_configurations[n - 1].sync, out);
}

template <typename Char>
bool ohp_layout_base_1_0_0_0<Char>::set_propagation(const string_type& group, int n,
                                                    const std::list<std::int32_t>& flags)
{
    // More than max_flags flags are refused before the table is touched.
    if (n < 1 || n > this->max_monitors || flags.size() > this->max_flags)
        return false;
    return set_group_entry(
        m_configurations[n - 1].propagation, group, this->max_table_entries,
        [&](propagation_entry& entry) { entry.flags.assign(flags.begin(), flags.end()); },
        [&] { return propagation_entry{group, std::vector<std::int32_t>(flags.begin(), flags.end())}; });
}

template <typename Char>
void ohp_layout_base_1_0_0_0<Char>::get_propagation(const string_type& group, int n,
                                                    std::list<std::int32_t>& out) const
{
    if (n < 1 || n > this->max_monitors)
        return;
    for (const propagation_entry& entry : m_configurations[n - 1].propagation)
        if (entry.group == group) {
            // Only the first entry for the group is used, and its flags are appended to `out`,
            // which is not cleared.
            out.insert(out.end(), entry.flags.begin(), entry.flags.end());
            return;
        }
}

template <typename Char>
void ohp_layout_base_1_0_0_0<Char>::get_propagation_groups(int n, std::list<string_type>& out) const
{
    if (n < 1 || n > this->max_monitors)
        return;
    append_groups(m_configurations[n - 1].propagation, out);
}

template <typename Char>
void ohp_layout_base_1_0_0_0<Char>::write(core::blob& blob, std::int32_t version) const
{
    // The format is the name and the active value, then for each configuration the sync table, the
    // propagation table and its monitors.
    write_text(blob, m_name);
    blob.write_int32(m_active);
    for (const configuration& config : m_configurations) {
        // The setters keep every count within one byte.
        write_byte(blob, static_cast<std::uint8_t>(config.sync.size()));
        for (const sync_entry& entry : config.sync) {
            write_text(blob, entry.group);
            blob.write_int32(entry.mode);
            // The option is stored as one byte, 1 for any nonzero value.
            write_byte(blob, entry.option ? 1 : 0);
        }
        write_byte(blob, static_cast<std::uint8_t>(config.propagation.size()));
        for (const propagation_entry& entry : config.propagation) {
            write_text(blob, entry.group);
            write_byte(blob, static_cast<std::uint8_t>(entry.flags.size()));
            for (std::int32_t flag : entry.flags)
                blob.write_int32(flag);
        }
        // Each monitor writes six int32 settings, then its rows x columns cells in row-major
        // order.
        for (const monitor_pointer& monitor : config.monitors) {
            blob.write_int32(monitor->get_show_toolbar());
            blob.write_int32(monitor->get_show_inspector());
            blob.write_int32(monitor->get_show_history());
            blob.write_int32(monitor->get_rows());
            blob.write_int32(monitor->get_columns());
            blob.write_int32(monitor->get_invert_vertical());
            for (int row = 0; row < monitor->get_rows(); ++row)
                for (int column = 0; column < monitor->get_columns(); ++column) {
                    auto viewport = monitor->get_viewport(row, column);
                    // An empty cell is an empty type name followed by a size of 0.
                    if (!viewport) {
                        write_text(blob, string_type());
                        blob.write_int32(0);
                        continue;
                    }
                    write_text(blob, viewport->type_name);
                    // The size is filled in only after the viewport's bytes are written, so a
                    // reader can skip a viewport it cannot parse.
                    const std::uint32_t position = write_placeholder(blob);
                    viewport->write(blob, version);
                    blob.write_size_at(position);
                }
        }
    }
}

template <typename Char>
bool ohp_layout_base_1_0_0_0<Char>::read(core::blob& blob, std::int32_t version)
{
    int error = 0;
    // Fields are read in the same order write uses.
    read_text(blob, m_name, error);
    const std::int32_t active = blob.read_int32(error);
    if (!error)
        m_active = active;
    for (int n = 1; n <= this->max_monitors && !error; ++n) {
        const std::uint8_t sync_count = read_byte(blob, error);
        for (int i = 0; i < sync_count && !error; ++i) {
            string_type group;
            read_text(blob, group, error);
            const std::int32_t mode = blob.read_int32(error);
            const std::uint8_t option = read_byte(blob, error);
            // The entry goes through set_sync_setting, so the table limit applies. An entry over
            // the limit is dropped while reading goes on.
            if (!error)
                set_sync_setting(group, n, mode, option);
        }
        const std::uint8_t propagation_count = read_byte(blob, error);
        for (int i = 0; i < propagation_count && !error; ++i) {
            string_type group;
            read_text(blob, group, error);
            const std::uint8_t flag_count = read_byte(blob, error);
            std::list<std::int32_t> flags;
            for (int f = 0; f < flag_count && !error; ++f)
                flags.push_back(blob.read_int32(error));
            // set_propagation refuses more than max_flags flags or a full table. Its result is
            // ignored, so such an entry is lost but the read still succeeds.
            if (!error)
                set_propagation(group, n, flags);
        }
        for (int m = 0; m < n && !error; ++m) {
            // The monitors were created by the constructor, n of them in configuration n - 1.
            monitor_pointer monitor = get_monitor(n, m);
            monitor->set_show_toolbar(blob.read_int32(error));
            monitor->set_show_inspector(blob.read_int32(error));
            monitor->set_show_history(blob.read_int32(error));
            const std::int32_t rows = blob.read_int32(error);
            const std::int32_t columns = blob.read_int32(error);
            // Rows and columns are checked here because the setters ignore out-of-range values
            // without any report. A bad grid makes the whole read fail instead.
            if (error || rows < 1 || rows > 10 || columns < 1 || columns > 10) {
                error = 1;
                break;
            }
            // Each setter calls grow, so after both the monitor has at least rows x columns cells.
            monitor->set_rows(rows);
            monitor->set_columns(columns);
            monitor->set_invert_vertical(blob.read_int32(error));
            for (int row = 0; row < rows && !error; ++row)
                for (int column = 0; column < columns && !error; ++column) {
                    string_type type_name;
                    read_text(blob, type_name, error);
                    if (error)
                        break;
                    if (type_name.empty()) {
                        monitor->set_viewport(row, column, nullptr);
                        // An empty cell's size field is read and discarded.
                        blob.read_int32(error);
                        continue;
                    }
                    const auto size = static_cast<std::uint32_t>(blob.read_int32(error));
                    // A size above max_viewport_bytes, including a negative int32 turned into a
                    // large unsigned value, fails the read.
                    if (error || size > this->max_viewport_bytes) {
                        error = 1;
                        break;
                    }
                    const std::uint32_t data_start = blob.read_position();
                    auto viewport = std::make_shared<hp_unknown_viewport_base<Char>>();
                    // Every viewport comes back as an unknown viewport holding raw bytes, and the
                    // result of its read is not checked.
                    viewport->read(blob, size, version);
                    viewport->type_name = type_name;
                    monitor->set_viewport(row, column, viewport);
                    // The next cell starts after this cell's data, whatever
                    // the viewport consumed.
                    blob.seek_read(data_start + size);
                }
        }
    }
    // Configurations after a failure are not read, and whatever was set before the failure stays
    // in the layout.
    return !error;
}

// These explicit instantiations build every viewport, monitor and layout class for both character
// types.
template class hp_viewport_base<wchar_t>;
template class hp_viewport_base<char>;
template class hp_unknown_viewport_base<wchar_t>;
template class hp_unknown_viewport_base<char>;
template class hp_monitor_base<wchar_t>;
template class hp_monitor_base<char>;
template class ohp_monitor_base_1_0_0_0<wchar_t>;
template class ohp_monitor_base_1_0_0_0<char>;
template class hp_layout_base<wchar_t>;
template class hp_layout_base<char>;
template class ohp_layout_base_1_0_0_0<wchar_t>;
template class ohp_layout_base_1_0_0_0<char>;

} // namespace vemi::db
