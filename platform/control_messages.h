#pragma once

#include "platform/geometry.h"
#include "platform/message.h"
#include "platform/window_handle.h"

#include <cstdint>

// Window styles, control styles, control messages, notification codes and
// the records that owner-drawn controls and WM_NOTIFY carry.  The values are
// the desktop ones: templates are written with them and the window code
// above this layer compares them directly.
namespace vemi::platform {

class dc;

namespace ws {
constexpr std::uint32_t overlapped = 0x00000000;
constexpr std::uint32_t popup = 0x80000000;
constexpr std::uint32_t child = 0x40000000;
constexpr std::uint32_t minimize = 0x20000000;
constexpr std::uint32_t visible = 0x10000000;
constexpr std::uint32_t disabled = 0x08000000;
constexpr std::uint32_t clip_siblings = 0x04000000;
constexpr std::uint32_t clip_children = 0x02000000;
constexpr std::uint32_t maximize = 0x01000000;
constexpr std::uint32_t caption = 0x00C00000;
constexpr std::uint32_t border = 0x00800000;
constexpr std::uint32_t dlg_frame = 0x00400000;
constexpr std::uint32_t vscroll = 0x00200000;
constexpr std::uint32_t hscroll = 0x00100000;
constexpr std::uint32_t sys_menu = 0x00080000;
constexpr std::uint32_t thick_frame = 0x00040000;
constexpr std::uint32_t group = 0x00020000;
constexpr std::uint32_t tab_stop = 0x00010000;
constexpr std::uint32_t minimize_box = 0x00020000;
constexpr std::uint32_t maximize_box = 0x00010000;
} // namespace ws

namespace ws_ex {
constexpr std::uint32_t dlg_modal_frame = 0x00000001;
constexpr std::uint32_t no_parent_notify = 0x00000004;
constexpr std::uint32_t topmost = 0x00000008;
constexpr std::uint32_t accept_files = 0x00000010;
constexpr std::uint32_t transparent = 0x00000020;
constexpr std::uint32_t tool_window = 0x00000080;
constexpr std::uint32_t window_edge = 0x00000100;
constexpr std::uint32_t client_edge = 0x00000200;
constexpr std::uint32_t control_parent = 0x00010000;
constexpr std::uint32_t static_edge = 0x00020000;
constexpr std::uint32_t app_window = 0x00040000;
} // namespace ws_ex

namespace ds {
constexpr std::uint32_t abs_align = 0x01;
constexpr std::uint32_t sys_modal = 0x02;
constexpr std::uint32_t local_edit = 0x20;
constexpr std::uint32_t fixed_sys = 0x08;
constexpr std::uint32_t set_font = 0x40;
constexpr std::uint32_t modal_frame = 0x80;
constexpr std::uint32_t no_idle_msg = 0x100;
constexpr std::uint32_t set_foreground = 0x200;
constexpr std::uint32_t control = 0x400;
constexpr std::uint32_t center = 0x800;
constexpr std::uint32_t center_mouse = 0x1000;
constexpr std::uint32_t context_help = 0x2000;
constexpr std::uint32_t shell_font = set_font | fixed_sys;
} // namespace ds

// Button styles (the low four bits are the kind).
namespace bs {
constexpr std::uint32_t push_button = 0x0;
constexpr std::uint32_t def_push_button = 0x1;
constexpr std::uint32_t check_box = 0x2;
constexpr std::uint32_t auto_check_box = 0x3;
constexpr std::uint32_t radio_button = 0x4;
constexpr std::uint32_t three_state = 0x5;
constexpr std::uint32_t auto_three_state = 0x6;
constexpr std::uint32_t group_box = 0x7;
constexpr std::uint32_t auto_radio_button = 0x9;
constexpr std::uint32_t owner_draw = 0xB;
constexpr std::uint32_t type_mask = 0xF;
constexpr std::uint32_t left_text = 0x20;
constexpr std::uint32_t left = 0x100;
constexpr std::uint32_t right = 0x200;
constexpr std::uint32_t center = 0x300;
constexpr std::uint32_t multi_line = 0x2000;
constexpr std::uint32_t notify = 0x4000;
constexpr std::uint32_t flat = 0x8000;
} // namespace bs

namespace ss {
constexpr std::uint32_t left = 0x0;
constexpr std::uint32_t center = 0x1;
constexpr std::uint32_t right = 0x2;
constexpr std::uint32_t type_mask = 0x1F;
constexpr std::uint32_t notify = 0x100;
constexpr std::uint32_t no_prefix = 0x80;
constexpr std::uint32_t center_image = 0x200;
} // namespace ss

namespace es {
constexpr std::uint32_t left = 0x0;
constexpr std::uint32_t center = 0x1;
constexpr std::uint32_t right = 0x2;
constexpr std::uint32_t multi_line = 0x4;
constexpr std::uint32_t password = 0x20;
constexpr std::uint32_t auto_hscroll = 0x80;
constexpr std::uint32_t read_only = 0x800;
constexpr std::uint32_t want_return = 0x1000;
constexpr std::uint32_t number = 0x2000;
} // namespace es

namespace lbs {
constexpr std::uint32_t notify = 0x1;
constexpr std::uint32_t sort = 0x2;
constexpr std::uint32_t multiple_sel = 0x8;
constexpr std::uint32_t owner_draw_fixed = 0x10;
constexpr std::uint32_t owner_draw_variable = 0x20;
constexpr std::uint32_t has_strings = 0x40;
constexpr std::uint32_t extended_sel = 0x800;
constexpr std::uint32_t no_integral_height = 0x100;
} // namespace lbs

namespace sbs {
constexpr std::uint32_t horz = 0x0;
constexpr std::uint32_t vert = 0x1;
} // namespace sbs

namespace tbs {
constexpr std::uint32_t horz = 0x0;
constexpr std::uint32_t vert = 0x2;
constexpr std::uint32_t no_ticks = 0x10;
constexpr std::uint32_t both = 0x8;
} // namespace tbs

namespace pbs {
constexpr std::uint32_t smooth = 0x1;
constexpr std::uint32_t vertical = 0x4;
} // namespace pbs

// Control messages.
namespace bm {
constexpr std::uint32_t get_check = 0x00F0;
constexpr std::uint32_t set_check = 0x00F1;
constexpr std::uint32_t get_state = 0x00F2;
constexpr std::uint32_t set_state = 0x00F3;
constexpr std::uint32_t set_style = 0x00F4;
constexpr std::uint32_t click = 0x00F5;
} // namespace bm
constexpr int bst_unchecked = 0;
constexpr int bst_checked = 1;
constexpr int bst_indeterminate = 2;
constexpr int bst_pushed = 4;
constexpr int bst_focus = 8;

namespace em {
constexpr std::uint32_t get_sel = 0x00B0;
constexpr std::uint32_t set_sel = 0x00B1;
constexpr std::uint32_t scroll_caret = 0x00B7;
constexpr std::uint32_t limit_text = 0x00C5;
constexpr std::uint32_t set_read_only = 0x00CF;
constexpr std::uint32_t get_password_char = 0x00D2;
constexpr std::uint32_t char_from_pos = 0x00D7;
} // namespace em

// The width of an edit's non-client border on each side: 2 with
// ws_ex::client_edge, else 1 with ws::border, else 0.  The edit's text
// field sits inside it; the edit answers WM_NCPAINT for the border (the
// message carries the window's paint dc in paint_dc, in window
// coordinates) before each WM_PAINT, and asks its parent for
// WM_CTLCOLOREDIT on a dc whose origin is the field's top-left, clipped to
// the field.  A reply that leaves that dc's clip empty has drawn the field
// itself: the field then draws nothing over it.
int edit_border_width(std::uint32_t style, std::uint32_t ex_style);

namespace lb {
constexpr std::uint32_t add_string = 0x0180;
constexpr std::uint32_t insert_string = 0x0181;
constexpr std::uint32_t delete_string = 0x0182;
constexpr std::uint32_t reset_content = 0x0184;
constexpr std::uint32_t set_sel = 0x0185;
constexpr std::uint32_t set_cur_sel = 0x0186;
constexpr std::uint32_t get_sel = 0x0187;
constexpr std::uint32_t get_cur_sel = 0x0188;
constexpr std::uint32_t get_text = 0x0189;
constexpr std::uint32_t get_text_len = 0x018A;
constexpr std::uint32_t get_count = 0x018B;
constexpr std::uint32_t get_top_index = 0x018E;
constexpr std::uint32_t get_sel_count = 0x0190;
constexpr std::uint32_t set_horizontal_extent = 0x0194;
constexpr std::uint32_t get_horizontal_extent = 0x0193;
constexpr std::uint32_t set_top_index = 0x0197;
constexpr std::uint32_t get_item_rect = 0x0198;
constexpr std::uint32_t get_item_data = 0x0199;
constexpr std::uint32_t set_item_data = 0x019A;
constexpr std::uint32_t set_anchor_index = 0x019C;
constexpr std::uint32_t get_anchor_index = 0x019D;
constexpr std::uint32_t set_caret_index = 0x019E;
constexpr std::uint32_t get_caret_index = 0x019F;
constexpr std::uint32_t set_item_height = 0x01A0;
constexpr std::uint32_t get_item_height = 0x01A1;
constexpr std::uint32_t item_from_point = 0x01A9;
// Multiple-selection list boxes.  get_sel_items: wparam the room in the int
// array at lparam; fills it with the selected indexes in ascending order and
// answers how many it wrote.  set_sel_items (this platform's own): wparam
// the count of the int array at lparam; exactly those indexes end selected
// (others cleared, invalid ones skipped) with one repaint; answers the
// number selected.  Both answer lb_err in single-selection list boxes.
constexpr std::uint32_t get_sel_items = 0x0191;
constexpr std::uint32_t set_sel_items = 0x01C0;
} // namespace lb
constexpr lresult lb_err = -1;

// The scroll bars a window carries with ws::hscroll / ws::vscroll (list
// boxes): which one, and its state.  `max` is the largest position the
// thumb can reach (the range's end less the page).
constexpr int sb_horz = 0;
constexpr int sb_vert = 1;
struct scroll_info
{
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};
namespace sbm {
constexpr std::uint32_t set_pos = 0x00E0;
constexpr std::uint32_t get_pos = 0x00E1;
constexpr std::uint32_t set_range = 0x00E2;
constexpr std::uint32_t get_range = 0x00E3;
// The length of what is seen at once, in the range's units (w): the thumb
// takes that share of the track.  0 (the default): a thumb of fixed size.
constexpr std::uint32_t set_page = 0x00E9;
} // namespace sbm

namespace tbm {
constexpr std::uint32_t get_pos = 0x0400;
constexpr std::uint32_t get_range_min = 0x0401;
constexpr std::uint32_t get_range_max = 0x0402;
constexpr std::uint32_t set_pos = 0x0405;
constexpr std::uint32_t set_range = 0x0406;
constexpr std::uint32_t set_range_min = 0x0407;
constexpr std::uint32_t set_range_max = 0x0408;
constexpr std::uint32_t set_page_size = 0x0415;
constexpr std::uint32_t get_thumb_rect = 0x0419;
constexpr std::uint32_t get_channel_rect = 0x041A;
} // namespace tbm

namespace pbm {
constexpr std::uint32_t set_range = 0x0401;
constexpr std::uint32_t set_pos = 0x0402;
constexpr std::uint32_t delta_pos = 0x0403;
constexpr std::uint32_t set_range32 = 0x0406;
constexpr std::uint32_t get_range = 0x0407;
constexpr std::uint32_t get_pos = 0x0408;
} // namespace pbm

namespace mcm {
constexpr std::uint32_t get_cur_sel = 0x1001;
constexpr std::uint32_t set_cur_sel = 0x1002;
// lparam: rect* receiving the smallest size that shows a whole month.
constexpr std::uint32_t get_min_req_rect = 0x1009;
} // namespace mcm

namespace dtm {
constexpr std::uint32_t get_system_time = 0x1001;
constexpr std::uint32_t set_system_time = 0x1002;
} // namespace dtm

// Scroll codes of WM_HSCROLL / WM_VSCROLL (low word of wparam).
namespace sb {
constexpr int line_up = 0;
constexpr int line_down = 1;
constexpr int page_up = 2;
constexpr int page_down = 3;
constexpr int thumb_position = 4;
constexpr int thumb_track = 5;
constexpr int top = 6;
constexpr int bottom = 7;
constexpr int end_scroll = 8;
} // namespace sb

// Notification codes (high word of WM_COMMAND's wparam).
namespace bn {
constexpr int clicked = 0;
constexpr int double_clicked = 5;
constexpr int set_focus = 6;
constexpr int kill_focus = 7;
} // namespace bn
namespace en {
constexpr int set_focus = 0x0100;
constexpr int kill_focus = 0x0200;
constexpr int change = 0x0300;
constexpr int update = 0x0400;
} // namespace en
namespace lbn {
constexpr int sel_change = 1;
constexpr int double_click = 2;
constexpr int sel_cancel = 3;
constexpr int set_focus = 4;
constexpr int kill_focus = 5;
} // namespace lbn
namespace stn {
constexpr int clicked = 0;
constexpr int double_clicked = 1;
} // namespace stn

// WM_NOTIFY codes.
namespace nm {
constexpr int click = -2;
constexpr int double_click = -3;
constexpr int custom_draw = -12;
} // namespace nm
constexpr int ttn_need_text = -530;
constexpr int mcn_sel_change = -749;
// A day chosen by the user (click or Enter), after MCN_SELCHANGE.
constexpr int mcn_select = -746;
constexpr int dtn_date_time_change = -759;

// WM_GETDLGCODE answers.
namespace dlgc {
constexpr lresult want_arrows = 0x0001;
constexpr lresult want_tab = 0x0002;
constexpr lresult want_all_keys = 0x0004;
constexpr lresult want_message = 0x0004;
constexpr lresult has_set_sel = 0x0008;
constexpr lresult def_push_button = 0x0010;
constexpr lresult undef_push_button = 0x0020;
constexpr lresult radio_button = 0x0040;
constexpr lresult want_chars = 0x0080;
constexpr lresult static_ = 0x0100;
constexpr lresult button = 0x2000;
} // namespace dlgc

// Owner-drawn controls: kinds, actions and states.
constexpr unsigned odt_menu = 1;
constexpr unsigned odt_listbox = 2;
constexpr unsigned odt_combobox = 3;
constexpr unsigned odt_button = 4;
constexpr unsigned odt_static = 5;

constexpr unsigned oda_draw_entire = 0x1;
constexpr unsigned oda_select = 0x2;
constexpr unsigned oda_focus = 0x4;

constexpr unsigned ods_selected = 0x0001;
constexpr unsigned ods_grayed = 0x0002;
constexpr unsigned ods_disabled = 0x0004;
constexpr unsigned ods_checked = 0x0008;
constexpr unsigned ods_focus = 0x0010;
constexpr unsigned ods_default = 0x0020;
constexpr unsigned ods_hotlight = 0x0040;
constexpr unsigned ods_no_accel = 0x0100;
constexpr unsigned ods_no_focus_rect = 0x0200;

// The lparam of WM_DRAWITEM, valid during the call.
struct draw_item_struct
{
    unsigned ctl_type = 0;
    unsigned ctl_id = 0;
    unsigned item_id = 0;
    unsigned item_action = 0;
    unsigned item_state = 0;
    window_handle item_window; // the control (for menus: none)
    dc* item_dc = nullptr;     // borrowed for the call
    rect item_rect;
    std::uintptr_t item_data = 0;
};

// The lparam of WM_MEASUREITEM; the handler fills width and height.
struct measure_item_struct
{
    unsigned ctl_type = 0;
    unsigned ctl_id = 0;
    unsigned item_id = 0;
    unsigned item_width = 0;
    unsigned item_height = 0;
    std::uintptr_t item_data = 0;
};

// The lparam of WM_DELETEITEM: an owner-drawn list box tells its parent
// (reflected first) of every item it removes, also when it is emptied.
struct delete_item_struct
{
    unsigned ctl_type = 0;
    unsigned ctl_id = 0;
    unsigned item_id = 0;
    window_handle item_window;
    std::uintptr_t item_data = 0;
};

// The head of every WM_NOTIFY record (lparam points at it).
struct notify_header
{
    window_handle from;
    std::uintptr_t id_from = 0;
    int code = 0;
};

// NM_CUSTOMDRAW (the trackbar's): the stage, the dc being painted (borrowed
// for the call), the rectangle and the item of an item stage.  The answer
// to the prepaint stage may ask for item stages (cdrf::notify_item_draw);
// the answer to an item stage may skip the control's own drawing of it.
namespace cdds {
constexpr std::uint32_t prepaint = 0x00000001;
constexpr std::uint32_t postpaint = 0x00000002;
constexpr std::uint32_t item = 0x00010000;
constexpr std::uint32_t item_prepaint = item | prepaint;
} // namespace cdds
namespace cdrf {
constexpr lresult do_default = 0x00;
constexpr lresult skip_default = 0x04;
constexpr lresult notify_item_draw = 0x20;
} // namespace cdrf
namespace tbcd {
constexpr std::uintptr_t tics = 1;
constexpr std::uintptr_t thumb = 2;
constexpr std::uintptr_t channel = 3;
} // namespace tbcd
struct custom_draw_record
{
    notify_header header;
    std::uint32_t draw_stage = 0;
    dc* item_dc = nullptr;
    rect item_rect;
    std::uintptr_t item_spec = 0;
    unsigned item_state = 0;
};

// TTN_NEEDTEXTW: the handler writes up to 79 characters and a terminating
// zero into `text`, or points `text_pointer` at a text of its own that lives
// until the tooltip has copied it.
struct tooltip_text_request
{
    notify_header header;
    const wchar_t* text_pointer = nullptr;
    wchar_t text[80] = {};
    std::uintptr_t user_data = 0;
};

// A date and time as the calendar controls exchange it.
struct system_time
{
    int year = 0;
    int month = 0; // 1..12
    int day_of_week = 0; // 0 Sunday
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    friend bool operator==(const system_time&, const system_time&) = default;
};

// MCN_SELCHANGE / DTN_DATETIMECHANGE.
struct date_change_notification
{
    notify_header header;
    system_time time;
};

} // namespace vemi::platform
