/*
 * Runs the calibration dialog's logic over `values`. on_init fills in the texts and values and
 * enables controls according to whether there is a single series. Radio clicks re-enable their
 * group, and commit_calibration_field validates each edit into its field. field_of maps each edit
 * to a double: the spacing is shown times 10, and the axis edits keep the Z axis equal to the
 * normal of X and Y. calibrate passes each group's choice (0 keep, 1 original, 2 calibrate) to
 * apply_calibration and ends the run with 1. The dialog side implements the pure virtual control
 * accessors.
 */
#include "viewer/container/ocontainer_calibration_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/containers/container_controller.h"
#include "viewer/container/fixed_number.h"

#include <utility>

namespace vemi::viewer {

namespace {

// Four decimals in every edit; also the precision used to compare typed text with the stored
// value.
constexpr int field_digits = 4;

// Elements of the geometry shown in edits 17 to 28.
constexpr int geometry_elements[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

} // namespace

ocontainer_calibration_wnd::ocontainer_calibration_wnd(std::shared_ptr<application> app,
                                                       std::shared_ptr<graphics::container_controller> controller)
    : wnd(std::move(app)), m_controller(std::move(controller))
{
    // The series list is read at construction, before on_init; a null controller leaves it empty.
    if (m_controller)
        m_controller->get_series_list(values.series);
}

ocontainer_calibration_wnd::~ocontainer_calibration_wnd() = default;

std::wstring ocontainer_calibration_wnd::text(const char* key) const
{
    const auto& app = get_application();
    // An empty text when there is no application.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

// For example, index 20 maps to geometry_elements[3], which is geometry[4], and index 26 maps to
// geometry[12]; geometry 3, 7, 11 and 15 are never shown.
double* ocontainer_calibration_wnd::field_of(int index, double& scale)
{
    scale = 1.0;
    if (index == spacing_x_edit || index == spacing_y_edit) {
        scale = 10.0;
        return index == spacing_x_edit ? &values.pixel_spacing_x : &values.pixel_spacing_y;
    }
    if (index == interval_edit)
        return &values.slice_interval;
    if (index >= first_axis_edit && index < first_axis_edit + 12)
        return &values.geometry[geometry_elements[index - first_axis_edit]];
    return nullptr;
}

void ocontainer_calibration_wnd::show_field(int index)
{
    double scale = 1.0;
    // Shows the field times its scale; indices without a field are ignored. For example, a spacing
    // of 0.05 shows as "0.5000".
    if (const double* f = field_of(index, scale))
        set_control_text(index, format_fixed(*f * scale, field_digits));
}

void ocontainer_calibration_wnd::on_init()
{
    set_text(text("DIAL_CONT_CALIBRATION_TITLE"));
    const std::pair<int, const char*> texts[] = {
        {1, "DIAL_CONT_CALIBRATION_RADIO_PIXRES_NO_MODIF"},  {2, "DIAL_CONT_CALIBRATION_RADIO_PIXRES_ORIG"},
        {3, "DIAL_CONT_CALIBRATION_RADIO_PIXRES_CALIB"},     {8, "DIAL_CONT_CALIBRATION_RADIO_DATASET_NO_MODIF"},
        {9, "DIAL_CONT_CALIBRATION_RADIO_DATASET_ORIG"},     {10, "DIAL_CONT_CALIBRATION_RADIO_DATASET_CALIB"},
        {11, "DIAL_CONT_CALIBRATION_RADIO_STATIC_INTERVAL"}, {13, "DIAL_CONT_CALIBRATION_RADIO_STATIC_XVEC"},
        {14, "DIAL_CONT_CALIBRATION_RADIO_STATIC_YVEC"},     {15, "DIAL_CONT_CALIBRATION_RADIO_STATIC_ZVEC"},
        {16, "DIAL_CONT_CALIBRATION_RADIO_STATIC_ORIG"},     {29, "GEN_CANCEL"},
        {30, "DIAL_CONT_CALIBRATION_RADIO_BUT_CALIB"}};
    for (const auto& [index, key] : texts)
        set_control_text(index, text(key));

    // The values are filled in before any field is shown.
    initialize_calibration_values(values);
    show_field(spacing_x_edit);
    show_field(spacing_y_edit);
    // One series: the geometry is shown, and pixel calibrate and data set keep are checked.
    if (values.single_series) {
        for (int i = first_axis_edit; i < first_axis_edit + 12; ++i)
            show_field(i);
        show_field(interval_edit);
        set_check(pixel_calibrate, 1);
        set_check(dataset_keep, 1);
        update_pixel_controls();
        on_dataset_choice();
    } else {
        // Several series: the data set radios and the geometry stay disabled and unchecked, so
        // data set keep reads 0 and Calibrate stays enabled.
        for (const int i : {int(dataset_keep), int(dataset_original), int(dataset_calibrate), int(interval_edit)})
            enable_control(i, false);
        for (int i = first_axis_edit; i < first_axis_edit + 12; ++i)
            enable_control(i, false);
        set_check(pixel_calibrate, 1);
        update_pixel_controls();
    }
}

void ocontainer_calibration_wnd::update_pixel_controls()
{
    const bool calibrate_pixels = get_check(pixel_calibrate) == 1;
    enable_control(spacing_x_edit, calibrate_pixels);
    enable_control(spacing_y_edit, calibrate_pixels);
    // Calibrate is disabled only when both groups keep; pixel keep with data set original still
    // enables it.
    enable_control(calibrate_button, !(get_check(pixel_keep) == 1 && get_check(dataset_keep) == 1));
}

void ocontainer_calibration_wnd::update_dataset_controls()
{
    const bool calibrate_dataset = get_check(dataset_calibrate) == 1;
    enable_control(interval_edit, calibrate_dataset);
    // X and Y (17-22), then the origin (26-28); Z (23-25) is always disabled because it is
    // derived.
    for (int i = first_axis_edit; i < first_z_edit; ++i)
        enable_control(i, calibrate_dataset);
    for (int i = first_origin_edit; i < first_origin_edit + 3; ++i)
        enable_control(i, calibrate_dataset);
    for (int i = first_z_edit; i < first_origin_edit; ++i)
        enable_control(i, false);
}

void ocontainer_calibration_wnd::on_dataset_choice()
{
    update_dataset_controls();
    enable_control(calibrate_button, !(get_check(pixel_keep) == 1 && get_check(dataset_keep) == 1));
}

void ocontainer_calibration_wnd::on_radio_clicked(int index)
{
    // Checking the clicked radio also unchecks the rest of its group; then only the affected group
    // is refreshed.
    set_check(index, 1);
    if (index >= pixel_keep && index <= pixel_calibrate)
        update_pixel_controls();
    else if (index >= dataset_keep && index <= dataset_calibrate)
        on_dataset_choice();
}

void ocontainer_calibration_wnd::commit_calibration_field(int index)
{
    double scale = 1.0;
    double* field = field_of(index, scale);
    // The Z edits never commit; their values come only from the normal.
    if (!field || (index >= first_z_edit && index < first_origin_edit))
        return;
    // Compared as text at four decimals, so an untouched edit keeps the full value. For example, a
    // spacing of 0.0123456 shows "0.1235", and leaving it unchanged does not round it.
    const std::wstring previous = format_fixed(*field * scale, field_digits);
    std::wstring typed;
    get_control_text(index, typed);
    if (typed == previous)
        return;
    double value = 0;
    // Spacing and interval must be above 0; `value` is already finite by then.
    const bool positive = index == spacing_x_edit || index == spacing_y_edit || index == interval_edit;
    if (!parse_finite(typed, value) || (positive && !(value > 0))) {
        set_control_text(index, previous);
        return;
    }
    const bool axis = index >= first_axis_edit && index < first_z_edit;
    if (axis) {
        // Parallel or zero axes have no normal: the stack would get NaN
        // positions.
        double x[3] = {values.geometry[0], values.geometry[1], values.geometry[2]};
        double y[3] = {values.geometry[4], values.geometry[5], values.geometry[6]};
        const int element = geometry_elements[index - first_axis_edit];
        (element < 4 ? x[element] : y[element - 4]) = value;
        double z[3];
        if (!normal_of_axes(x, y, z)) {
            set_control_text(index, previous);
            return;
        }
        *field = value;
        values.geometry[8] = z[0];
        values.geometry[9] = z[1];
        values.geometry[10] = z[2];
        show_field(index);
        for (int i = first_z_edit; i < first_origin_edit; ++i)
            show_field(i);
        return;
    }
    *field = value / scale;
    show_field(index);
}

void ocontainer_calibration_wnd::calibrate()
{
    // A group with no checked radio, like the multi-series data set group, gives 0.
    const int pixel = get_check(pixel_calibrate) == 1 ? 2 : get_check(pixel_original) == 1 ? 1 : 0;
    const int dataset = get_check(dataset_calibrate) == 1 ? 2 : get_check(dataset_original) == 1 ? 1 : 0;
    apply_calibration(values, pixel, dataset);
    // Virtual, so the dialog side decides how the run ends.
    end_run(1);
}

} // namespace vemi::viewer
