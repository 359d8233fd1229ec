#pragma once

#include "preferences/editors/point_table_editor_wnd.h"
#include "preferences/editors/dial_color_lut_bar_1_0_0_0.h"
#include "preferences/editors/preset_editor_mfc.h"

namespace vemi {

// The colour LUT editor over its dialog (template 2070) with the LUT bar
// (template 2071) in the LUT group, and the colour button that recolours
// the selected point through the standard colour chooser.
class color_lut_1_0_0_0_wnd_mfc : public preset_editor_mfc<color_lut_1_0_0_0_wnd>
{
public:
    using preset_editor_mfc::preset_editor_mfc;
    ~color_lut_1_0_0_0_wnd_mfc() override;

    void on_control(int code, int notification) override;
    void on_dialog_ready(editor_dialog& d) override;
    // Shows a point's position ("%d") and gives the colour button its colour.
    void show_current_point(int position, platform::colorref colour);
    // The bar while the dialog runs (null otherwise).
    dial_color_lut_bar_1_0_0_0* bar() const;

protected:
    void on_initialised() override;
    void on_dialog_closing() override;

private:
    std::unique_ptr<dial_color_lut_bar_1_0_0_0> m_bar;
    void choose_colour();
};

} // namespace vemi
