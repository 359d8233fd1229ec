/*
 * Edits one convolution filter item inside a preset editor dialog. controls() lays out the control
 * table, and on_init fills the texts, properties and shortcut before refresh_matrix copies the
 * item's kernel into the 25 cell edits. A typed cell or normalisation, a dimension radio click or
 * Calculate writes the whole kernel back through set_kernel and then calls notify_item_changed. In
 * 3 x 3 mode coefficient c lives in cell inner_cells[c], and the outer ring is disabled and blank.
 * on_ok checks every cell and the normalisation before confirm_properties gets the name error
 * keys.
 */
#include "preferences/editors/convolution_filter_wnd.h"

#include "db/preferences/convolution_filter_base.h"
#include "platform/control_messages.h"
#include "preferences/editors/editor_dialog.h"
#include "viewer/container/fixed_number.h"

#include <cmath>
#include <vector>

namespace vemi {

namespace {
using k = editor_control_kind;
using cf_wnd = convolution_filter_wnd;
// Codes of the shared property controls, in the order property_codes lists them; on_init passes
// them to init_properties and init_shortcut, and properties() returns them.
constexpr preset_editor_wnd::property_codes cf_codes{cf_wnd::name_edit, cf_wnd::description_edit, cf_wnd::active_check,
                                                     cf_wnd::modifier_chooser, cf_wnd::key_chooser};
// The nine cells of the inner block of the 5 x 5 grid. With cell = column x 5 + row, 6 to 8 are
// column 1, rows 1 to 3, so the 3 x 3 centre coefficient 4 lands on cell 12, the grid centre.
constexpr int inner_cells[9] = {6, 7, 8, 11, 12, 13, 16, 17, 18};

// Linear search of the nine inner cells; true only for a cell of the inner block.
bool is_inner(int cell)
{
    for (const int c : inner_cells)
        if (c == cell)
            return true;
    return false;
}

// The coefficients of the item's kernel (size x size) and its
// normalisation.
std::vector<double> kernel_of(const db::convolution_filter_base<wchar_t>& f, double& normalisation)
{
    // A null coefficient pointer gives an all-zero kernel of the same length, so callers can
    // always index size x size entries. normalisation keeps whatever get_kernel left in it, and
    // every caller presets it to 1.
    const double* c = f.get_kernel(normalisation);
    const int n = f.get_size() * f.get_size();
    return c ? std::vector<double>(c, c + n) : std::vector<double>(std::size_t(n), 0.0);
}
} // namespace

std::wstring format_kernel_value(double value)
{
    // The value is whole when rounding toward zero leaves it unchanged, e.g. -2.0 or 4.0. A whole
    // value is shown with no decimals, as "4"; 0.1 or -1.5 get three decimals.
    const bool integral = value < 0 ? std::ceil(value) == value : std::floor(value) == value;
    return viewer::format_fixed(value, integral ? 0 : 3);
}

// The dialog ids are not contiguous: cell 0 is 2469, cell 1 is 2471, cells 2 to 12 are 2473 to
// 2483, and cells 13 to 24 are 2485 to 2496, e.g. cell 13 gives 2485.
int convolution_filter_wnd::cell_id(int cell)
{
    if (cell == 0)
        return 2469;
    if (cell == 1)
        return 2471;
    return cell <= 12 ? 2473 + (cell - 2) : 2485 + (cell - 13);
}

// No range check: k must lie in 0 to 8.
int convolution_filter_wnd::inner_cell(int k) { return inner_cells[k]; }

const std::vector<editor_control>& convolution_filter_wnd::controls()
{
    // Built once, on the first call, by the immediately invoked lambda: fixed controls first, then
    // the 25 cell edits, then the rest.
    static const std::vector<editor_control> table = [] {
        std::vector<editor_control> t = {
            {ok_button, 3, k::button, "GEN_OK"},
            {cancel_button, 2, k::button, "GEN_CANCEL"},
            {active_check, 2465, k::check, "PREF_CF_CHECK_ACTIVE"},
            {name_label, 2467, k::label, "PREF_CF_STATIC_NAME"},
            {radio_3x3, 2500, k::radio, nullptr},
            {radio_5x5, 2501, k::radio, nullptr},
        };
        // Cell i gets code first_cell + i, so the codes run from 6 to 30, in cell order.
        for (int i = 0; i < 25; ++i)
            t.push_back({first_cell + i, cell_id(i), k::edit, nullptr});
        // Codes 60 to 66 are labels and groups that have no enum name.
        const std::vector<editor_control> rest = {
            {normalisation_edit, 2497, k::edit, nullptr},
            {name_edit, 2466, k::edit, nullptr},
            {description_edit, 2128, k::edit, nullptr},
            {modifier_chooser, 2280, k::chooser, nullptr},
            {key_chooser, 2272, k::chooser, nullptr},
            {60, 2136, k::label, "PREF_CF_STATIC_DESC"},
            {61, 2137, k::label, "PREF_CF_STATIC_SHORTCUT"},
            {62, 2082, k::group, "PREF_CF_GRP_PROP"},
            {63, 2178, k::group, "PREF_CF_GRP_FILTER"},
            {64, 2502, k::label, "PREF_CF_STATIC_DIMENSION"},
            {65, 2503, k::label, "PREF_CF_STATIC_MATRIX"},
            {66, 2504, k::label, "PREF_CF_STATIC_NORMAL"},
            {calculate_button, 2468, k::button, "PREF_CF_BUT_CALC"},
        };
        t.insert(t.end(), rest.begin(), rest.end());
        return t;
    }();
    return table;
}

convolution_filter_wnd::convolution_filter_wnd(std::shared_ptr<application> app,
                                               std::shared_ptr<db::convolution_filter_base<wchar_t>> edited,
                                               const item_list* sibling_items, int live)
    : preset_editor_wnd(std::move(app), sibling_items, live), item(std::move(edited))
{
}

convolution_filter_wnd::~convolution_filter_wnd() = default;

const preset_editor_wnd::property_codes& convolution_filter_wnd::properties() const { return cf_codes; }

void convolution_filter_wnd::on_init()
{
    // The texts are set before the null check, so a dialog with no item still shows its labels.
    init_texts("PREF_CF_TITLE", controls());
    if (!item)
        return;
    init_properties(*item, cf_codes);
    init_shortcut(*item, cf_codes);
    refresh_matrix();
}

void convolution_filter_wnd::refresh_matrix()
{
    if (!item)
        return;
    // Any nonzero active flag shows as checked.
    set_control_state(active_check, item->active != 0 ? 1 : 0);
    double normalisation = 1;
    const std::vector<double> kernel = kernel_of(*item, normalisation);
    const bool small = item->get_size() == 3;
    set_control_state(radio_3x3, small ? 1 : 0);
    set_control_state(radio_5x5, small ? 0 : 1);
    // In 3 x 3 mode each outer cell is disabled and cleared, and the inner cells are left for the
    // loop below. In 5 x 5 mode every cell is enabled and shows kernel[cell].
    for (int cell = 0; cell < 25; ++cell) {
        if (small && !is_inner(cell)) {
            enable_control(first_cell + cell, false);
            set_control_text(first_cell + cell, L"");
        } else if (!small) {
            enable_control(first_cell + cell, true);
            set_control_text(first_cell + cell, format_kernel_value(kernel[std::size_t(cell)]));
        }
    }
    // A 3 x 3 kernel has nine entries, so it is indexed by coefficient c, not by cell.
    if (small)
        for (int c = 0; c < 9; ++c)
            set_control_text(first_cell + inner_cells[c], format_kernel_value(kernel[std::size_t(c)]));
    set_control_text(normalisation_edit, format_kernel_value(normalisation));
}

void convolution_filter_wnd::on_cell_changed(int cell)
{
    if (!item || cell < 0 || cell > 24)
        return;
    std::wstring typed;
    get_control_text(first_cell + cell, typed);
    double value = 0;
    // Text that does not parse leaves the item unchanged; validate_matrix refuses it on OK.
    if (!viewer::parse_finite(typed, value))
        return;
    // In 5 x 5 mode the cell is the coefficient index. In 3 x 3 mode it maps back through
    // inner_cells, e.g. cell 12 gives c = 4, and an outer cell is ignored.
    int coefficient = cell;
    if (item->get_size() == 3) {
        coefficient = -1;
        for (int c = 0; c < 9; ++c)
            if (inner_cells[c] == cell)
                coefficient = c;
        if (coefficient < 0)
            return;
    }
    double normalisation = 1;
    std::vector<double> kernel = kernel_of(*item, normalisation);
    // Text that only echoes the stored value, as refresh_matrix writes it, causes no write and no
    // notification.
    if (typed == format_kernel_value(kernel[std::size_t(coefficient)]))
        return;
    kernel[std::size_t(coefficient)] = value;
    // The whole kernel goes back with the same size and the stored normalisation.
    item->set_kernel(item->get_size(), kernel.data(), normalisation);
    notify_item_changed();
}

void convolution_filter_wnd::on_normalisation_changed()
{
    if (!item)
        return;
    std::wstring typed;
    get_control_text(normalisation_edit, typed);
    double value = 0;
    if (!viewer::parse_finite(typed, value))
        return;
    double normalisation = 1;
    const std::vector<double> kernel = kernel_of(*item, normalisation);
    // The same echo check as for cells: unchanged text writes nothing.
    if (typed == format_kernel_value(normalisation))
        return;
    // The coefficients stay as stored; only the normalisation is replaced.
    item->set_kernel(item->get_size(), kernel.data(), value);
    notify_item_changed();
}

// Any state of radio_3x3 other than 1 counts as 5 x 5.
int convolution_filter_wnd::chosen_size() { return get_control_state(radio_3x3) == 1 ? 3 : 5; }

void convolution_filter_wnd::on_dimension_changed(int radio_code)
{
    if (!item)
        return;
    // Both radios are set from the clicked code first, so chosen_size reads the new choice.
    set_control_state(radio_3x3, radio_code == radio_3x3 ? 1 : 0);
    set_control_state(radio_5x5, radio_code == radio_3x3 ? 0 : 1);
    const int n = chosen_size();
    // 5 to 3 keeps the inner block and drops the outer ring. 3 to 5 zeroes all 25 entries and puts
    // coefficient c at inner_cells[c]. A round trip 5, 3, 5 therefore loses the outer ring.
    if (n != item->get_size()) {
        double normalisation = 1;
        const std::vector<double> kernel = kernel_of(*item, normalisation);
        std::vector<double> next;
        if (n == 3) {
            for (const int cell : inner_cells)
                next.push_back(kernel[std::size_t(cell)]);
        } else {
            next.assign(25, 0.0);
            for (int c = 0; c < 9; ++c)
                next[std::size_t(inner_cells[c])] = kernel[std::size_t(c)];
        }
        item->set_kernel(n, next.data(), normalisation);
    }
    // The matrix is redrawn and notified even when the size did not change.
    refresh_matrix();
    notify_item_changed();
}

bool convolution_filter_wnd::validate_matrix(bool with_normalisation)
{
    // The size comes from the radios, not from the item.
    const int n = chosen_size();
    double ignored = 0;
    for (int cell = 0; cell < 25; ++cell) {
        std::wstring typed;
        get_control_text(first_cell + cell, typed);
        // In 3 x 3 mode a blank outer cell is skipped. A non-empty outer cell and every inner cell
        // must parse.
        if (n == 3 && typed.empty() && !is_inner(cell))
            continue;
        if (!viewer::parse_finite(typed, ignored)) {
            // The first failing cell is refused with its own code, and no later control is
            // checked.
            refuse("PREF_CF_ERR_NAME", first_cell + cell);
            return false;
        }
    }
    if (with_normalisation) {
        std::wstring typed;
        get_control_text(normalisation_edit, typed);
        if (!viewer::parse_finite(typed, ignored)) {
            refuse("PREF_CF_ERR_NAME", normalisation_edit);
            return false;
        }
    }
    return true;
}

void convolution_filter_wnd::on_calculate()
{
    // The normalisation edit need not hold a number here, because it is overwritten.
    if (!item || !validate_matrix(false))
        return;
    double normalisation = 1;
    // The sum comes from the stored kernel, not the edits, e.g. 0,-1,0,-1,5,-1,0,-1,0 sums to 1,
    // and nine ones give 9. A sum of 0 is stored as it is.
    const std::vector<double> kernel = kernel_of(*item, normalisation);
    double sum = 0;
    for (const double c : kernel)
        sum += c;
    item->set_kernel(item->get_size(), kernel.data(), sum);
    set_control_text(normalisation_edit, format_kernel_value(sum));
    notify_item_changed();
}

void convolution_filter_wnd::on_control(int code, int notification)
{
    // Only button clicks are handled here. Cancel, the check and other codes fall to the default
    // and do nothing.
    if (notification != platform::bn::clicked)
        return;
    switch (code) {
    case ok_button: on_ok(); break;
    case radio_3x3:
    case radio_5x5: on_dimension_changed(code); break;
    case calculate_button: on_calculate(); break;
    default: break;
    }
}

void convolution_filter_wnd::on_ok()
{
    // The normalisation must parse too. confirm_properties gets the keys for a missing name and a
    // duplicate name.
    if (!item || !validate_matrix(true))
        return;
    confirm_properties(*item, {"PREF_CF_ERR_NAME", "PREF_CF_ERR_NAME_DUP"});
}

// Passes the raw item pointer on; every caller here has already checked item.
void convolution_filter_wnd::notify_item_changed() { preset_editor_wnd::notify_item_changed(item.get()); }

} // namespace vemi
