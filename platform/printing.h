#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <functional>
#include <memory>
#include <string>

// The platform's print job: the print dialog (the system's printers and a
// PDF file), then one printing dc per chosen page.  An installed responder
// answers the dialog instead of the user (tests: a PDF path, nothing shown).
// GUI thread.
namespace vemi::platform {
class dc;
}

namespace vemi::platform::printing {

// One page being printed: its number (min_page ... max_page), the printable
// rectangle in device pixels and the device's resolution.
struct page
{
    int number = 1;
    rect printable;
    int dpi_x = 0;
    int dpi_y = 0;
};

enum class result
{
    printed,
    cancelled, // the dialog was dismissed
    failed,    // no device could be opened, a page could not be started or the job not be finished
};

// Draws one page on its printing dc (the dc is only valid during the call).
using page_painter = std::function<void(platform::dc& d, const page& p)>;

// Shows the print dialog over `owner` offering pages min_page ... max_page,
// then calls `paint` for each page chosen, in order.  PDF files are made at
// 300 dpi without page margins.
result run(window_handle owner, int min_page, int max_page, const page_painter& paint);

// Answers the print dialog: a PDF path, or empty to cancel.
class responder
{
public:
    virtual ~responder();
    virtual std::wstring answer_pdf_path(int min_page, int max_page) = 0;
};

// Installs the responder (empty to remove it).
void set_responder(std::shared_ptr<responder> r);
// The installed responder; empty when none (other print paths answer it
// too).
std::shared_ptr<responder> get_responder();

} // namespace vemi::platform::printing
