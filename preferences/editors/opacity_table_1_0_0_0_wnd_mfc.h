#pragma once

#include "preferences/editors/dial_opacity_table_bar_1_0_0_0.h"
#include "preferences/editors/point_table_editor_wnd.h"
#include "preferences/editors/preset_editor_mfc.h"

namespace vemi {

// The opacity table editor over its dialog (template 2072) with the
// opacity bar (template 2073) in the table group.
class opacity_table_1_0_0_0_wnd_mfc final : public preset_editor_mfc<opacity_table_1_0_0_0_wnd>
{
public:
    using preset_editor_mfc::preset_editor_mfc;
    ~opacity_table_1_0_0_0_wnd_mfc() override;

    void on_dialog_ready(editor_dialog& d) override;
    // Shows a point's position ("%d") and value ("%0.3lf").
    void show_current_point(int position, double value);
    dial_opacity_table_bar_1_0_0_0* bar() const;

protected:
    void on_initialised() override;
    void on_dialog_closing() override;

private:
    std::unique_ptr<dial_opacity_table_bar_1_0_0_0> m_bar;
};

} // namespace vemi
