/*
 * Fills and submits the image-correction dialog. on_init shows the localised captions, the image's
 * identifier and its two numbers. modify checks both numbers and hands them to the base window's
 * send_with_ancestors. A stored -1 is shown as an empty box, and an empty box passes the checks
 * and is sent as an empty string, so an unset number goes back out as empty.
 * create_modify_image_wnd builds the dialog-hosted variant.
 */
#include "database/page/odatabase_page_type_modify_image_wnd.h"

#include "core/managers/node.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"

namespace vemi {

odatabase_page_type_modify_image_wnd::~odatabase_page_type_modify_image_wnd() = default;

void odatabase_page_type_modify_image_wnd::on_init()
{
    set_text(text("DB_EDIT_IMAGE_TITLE"));
    set_item_text(sop_label, text("DB_EDIT_IMAGE_SOP"));
    set_item_text(instance_label, text("DB_EDIT_IMAGE_INSTNUM"));
    set_item_text(acquisition_label, text("DB_EDIT_IMAGE_ACQNUM"));
    set_item_text(modify_button, text("GEN_MODIFY"));
    set_item_text(cancel_button, text("GEN_CANCEL"));
    // The record is cast to an image; for any other record kind only the captions are set and the
    // edit boxes keep what the dialog gave them.
    if (const auto image = std::dynamic_pointer_cast<db::image_base>(get_record())) {
        set_item_text(sop_edit, image->header().id);
        // -1 marks an unset number in the record: -1 shows an empty box, while 7 shows "7".
        const auto number = [](std::int32_t value) { return value == -1 ? std::wstring() : std::to_wstring(value); };
        set_item_text(instance_edit, number(image->instance_number));
        set_item_text(acquisition_edit, number(image->acquisition_number));
    }
    focus_item(instance_edit);
}

// kept apart: each window checks and sends its own record's fields.
void odatabase_page_type_modify_image_wnd::modify()
{
    const std::wstring instance = get_item_text(instance_edit);
    // Only text that is non-empty and not an integer is refused; the window stays open with that
    // box focused so the user can correct it.
    if (!instance.empty() && !is_integer(instance)) {
        tell("DB_EDIT_IMAGE_ERR_INSTNUM", nullptr);
        focus_item(instance_edit);
        return;
    }
    const std::wstring acquisition = get_item_text(acquisition_edit);
    if (!acquisition.empty() && !is_integer(acquisition)) {
        tell("DB_EDIT_IMAGE_ERR_ACQNUM", nullptr);
        focus_item(acquisition_edit);
        return;
    }
    // If the record is not an image, nothing is sent and no message appears, even after both
    // numbers passed.
    const auto image = std::dynamic_pointer_cast<db::image_base>(get_record());
    if (!image)
        return;
    // kind 3 makes ancestors_or_tell collect three records above the image, and makes take_reply
    // accept only a returned record of kind 3.
    send_with_ancestors(
        L"modify image", L"sop", L"sop seq",
        [&](property_map_base<wchar_t>& p) {
            p.set_string(L"instance number", instance);
            p.set_string(L"acquisition number", acquisition);
        },
        "DB_EDIT_IMAGE_ERR_FAIL", L"image", 3);
}

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_image_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_image_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
