#pragma once

#include "core/object.h"

#include <string>

namespace vemi {

class gui_theme_database;
class gui_theme_dialog;
class gui_theme_preference_panel;

// The source bar's parts: toolbar, selected toolbar, bar (owned, deleted in
// that order).
class gui_theme_srv
{
public:
    gui_theme_srv();
    virtual ~gui_theme_srv();
    gui_theme_srv(const gui_theme_srv&) = delete;
    gui_theme_srv& operator=(const gui_theme_srv&) = delete;
    gui_theme_dialog* toolbar = nullptr;
    gui_theme_dialog* toolbar_selection = nullptr;
    gui_theme_dialog* bar = nullptr;
};

// The viewer's parts (owned, deleted in member order).
class gui_theme_viewer
{
public:
    gui_theme_viewer();
    virtual ~gui_theme_viewer();
    gui_theme_viewer(const gui_theme_viewer&) = delete;
    gui_theme_viewer& operator=(const gui_theme_viewer&) = delete;
    gui_theme_dialog* toolbar = nullptr;
    gui_theme_dialog* viewer = nullptr;
    gui_theme_dialog* menu_bar = nullptr;
    gui_theme_srv* source_bar = nullptr;
    gui_theme_dialog* info_box = nullptr;
    gui_theme_dialog* info_box_page = nullptr;
};

// The 2D view type's toolbar part (owned).
class gui_theme_2D_view_type
{
public:
    gui_theme_2D_view_type();
    virtual ~gui_theme_2D_view_type();
    gui_theme_2D_view_type(const gui_theme_2D_view_type&) = delete;
    gui_theme_2D_view_type& operator=(const gui_theme_2D_view_type&) = delete;
    gui_theme_dialog* toolbar = nullptr;
};

// The print preview's dialog part (owned).
class gui_theme_print_preview
{
public:
    gui_theme_print_preview();
    virtual ~gui_theme_print_preview();
    gui_theme_print_preview(const gui_theme_print_preview&) = delete;
    gui_theme_print_preview& operator=(const gui_theme_print_preview&) = delete;
    gui_theme_dialog* dialog = nullptr;
};

// A theme: a name and the tree of parts every kind of window takes its look
// from.  Owns its parts; the destructor deletes them in the order database,
// preference panel, general 100, general 101, viewer, 2D view type, print
// preview, status bar.  The application owns registered themes and deletes
// them at its shut-down (hence the object base).
class gui_theme : public object
{
public:
    gui_theme();
    ~gui_theme() override;
    gui_theme(const gui_theme&) = delete;
    gui_theme& operator=(const gui_theme&) = delete;

    std::wstring name;
    gui_theme_dialog* status_bar = nullptr;
    gui_theme_database* database = nullptr;
    gui_theme_preference_panel* preference_panel = nullptr;
    gui_theme_dialog* general_100 = nullptr;
    gui_theme_dialog* general_101 = nullptr;
    gui_theme_viewer* viewer = nullptr;
    gui_theme_2D_view_type* view_type_2D = nullptr;
    gui_theme_print_preview* print_preview = nullptr;
};

} // namespace vemi
