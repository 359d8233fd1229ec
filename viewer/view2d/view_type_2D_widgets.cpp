/*
 * Builds the 2D view's toolbar widgets by id. The button and preset member tables are searched
 * first, and only then do "SYNC" and "TILING" get their own widget classes. Each widget is given
 * its title, read from the application's localisation table.
 */
#include "viewer/view2d/view_type_2D_widgets.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "viewer/view2d/oview_type_2D_widget_button.h"
#include "viewer/view2d/oview_type_2D_widget_preset.h"
#include "viewer/view2d/oview_type_2D_widget_sync.h"
#include "viewer/view2d/oview_type_2D_widget_tiling.h"

namespace vemi {

const wchar_t* const view_type_2D_widget_ids[15] = {
    L"TILING", L"WL",   L"CL",      L"OT",     L"CF",       L"FLIP",  L"ROTATE", L"RESET",
    L"SCALE",  L"KEY",  L"SYNC",    L"REORDER", L"EXPORT",  L"SHAPSHOT", L"PRINT",
};

// Lookup order decides the widget kind: an id found in the button or preset tables never reaches
// the SYNC or TILING comparisons. An id matching none of them yields nullptr.
std::shared_ptr<toolbar_widget> create_view_type_2D_widget(const std::shared_ptr<application>& app,
                                                           const std::wstring& id)
{
    // Without an application every title is an empty string, so widgets can still be built.
    const auto title = [&](const char* key) { return app ? app->get_localisation_table()[key] : std::wstring(); };
    if (const widget_button_member* m = find_widget_button_member(id))
        return std::make_shared<oview_type_2D_widget_button>(app, *m, title(m->title_key));
    if (const widget_preset_member* m = find_widget_preset_member(id))
        return std::make_shared<oview_type_2D_widget_preset>(app, *m, title(m->title_key));
    if (id == L"SYNC")
        return std::make_shared<oview_type_2D_widget_sync>(app, title("DIAL_VIEWTYPE_2D_WIDGET_TITLE_SYNC"));
    if (id == L"TILING")
        return std::make_shared<oview_type_2D_widget_tiling>(app, title("DIAL_VIEWTYPE_2D_WIDGET_TITLE_TILING"));
    return nullptr;
}

} // namespace vemi
