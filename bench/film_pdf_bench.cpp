// A film printed to PDF: the print window, offscreen, with four 512 x 512
// signed 16-bit CT slices in a 2 x 2 layout (STANDARD\2.2), printed onto a
// PDF file that a responder names (what the print dialog would), against,
// in alternating rounds of the same run, the anchor: the toolkit rendering
// the same four slices at their own windows, each smoothly scaled to its
// cell's size at the printer's resolution (8-bit grey), and the platform's
// print job drawing them into the four cells of one PDF page where the
// print window places its cells, with its page counter.  Only the print
// call and the anchor's print job are timed (wall time: the PDF is written
// by the print job's own threads too).  Both PDFs
// are checked after each round: one page each (pdfinfo), and the two pages
// drawn alike (both rasterised in grey at 30 dpi by pdftoppm, their mean
// difference and the share of pixels far apart within limits).  The median
// of the rounds' time ratios is judged against its limit (see
// time_ratio_limit) beside both sides' times.  Answers as bench/verdict.h
// says.

#include "bench/ct_phantom.h"
#include "bench/verdict.h"
#include "tests/print/print_test_support.h"
#include "tests/support/gui_loop.h"
#include "tests/support/run_command.h"
#include "tests/tools/render_session.h"

#include "core/text/text_utils.h"
#include "graphics/container_controller_type.h"
#include "graphics/print_controller.h"
#include "graphics/print_manager.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/printing.h"
#include "platform/toolkit_warnings.h"
#include "print/oprint_wnd.h"
#include "print/oprint_wnd_mfc.h"
#include "print/print_page_layout.h"
#include "viewer/container/controllers/container_controller_2d_type.h"

#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int cells = 4;

class film_application final : public render_tool::render_application
{
public:
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    const localisation_table& get_localisation_table() const override { return texts; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<print_manager> printing;
    localisation_table texts = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

class film_print_controller final : public print_controller
{
public:
    explicit film_print_controller(const std::shared_ptr<application>& app)
        : print_controller(app), type(viewer::container_controller_2d_type::create(app))
    {
    }
    int can_print(const std::shared_ptr<graphics::container_wnd>&) override { return 1; }
    int print(const std::shared_ptr<graphics::container_wnd>&) override { return 0; }
    std::shared_ptr<print_option_wnd> create_option_wnd() override { return nullptr; }
    std::shared_ptr<graphics::container_controller_type> get_controller_type() override { return type; }
    std::shared_ptr<graphics::container_controller_type> type;
};

class pdf_responder final : public platform::printing::responder
{
public:
    explicit pdf_responder(std::wstring p) : path(std::move(p)) {}
    std::wstring answer_pdf_path(int, int) override { return path; }
    std::wstring path;
};

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

using bench::median_of;

// The print window renders its cells and hands them to the print job as
// the anchor does; it may cost what the print cell may against its own
// baseline, 1.3 times.  Measured: 0.87 (rounds 0.60 to 1.06; print window
// 0.169 s, anchor 0.205 s, wall time, load 23 on 8 cores).
constexpr double time_ratio_limit = 1.3;

// Whether a PDF holds exactly one page.
bool one_page_pdf(const fs::path& pdf)
{
    return fs::exists(pdf) &&
           test::run_command("pdfinfo '" + pdf.string() + "' 2>&1").find("Pages:           1\n") != std::string::npos;
}

// A PDF's single page rasterised in grey at `dpi` (pdftoppm); empty when
// it could not be.
struct grey_page
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

grey_page rasterised(const fs::path& pdf, int dpi)
{
    grey_page page;
    fs::path stem = pdf;
    stem.replace_extension();
    const fs::path pgm = fs::path(stem.string() + ".pgm");
    fs::remove(pgm);
    test::run_command("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile '" + pdf.string() + "' '" +
                      stem.string() + "' 2>&1");
    std::FILE* in = std::fopen(pgm.c_str(), "rb");
    if (!in)
        return page;
    int maximum = 0;
    if (std::fscanf(in, "P5 %d %d %d", &page.width, &page.height, &maximum) == 3 && maximum == 255 &&
        std::fgetc(in) != EOF && page.width > 0 && page.height > 0) {
        page.pixels.resize(std::size_t(page.width) * std::size_t(page.height));
        if (std::fread(page.pixels.data(), 1, page.pixels.size(), in) != page.pixels.size())
            page.pixels.clear();
    }
    std::fclose(in);
    if (page.pixels.empty())
        page.width = page.height = 0;
    return page;
}

// How far two pages' pictures are apart: the mean absolute grey difference
// and the share of pixels more than 64 grey levels apart.
struct page_difference
{
    bool comparable = false; // both rasterised, at the same size
    double mean = 0;
    double far_share = 0;
};

// Tolerances: the two sides scale the same slices onto the same cells but
// not to the pixel (the print window's own rendering and its placing on a
// 1/300-inch grid); one slice's insert in another's cell already exceeds
// both.
constexpr double mean_tolerance = 2.0;
constexpr double far_share_tolerance = 0.005;

page_difference compare_pages(const fs::path& ours, const fs::path& anchor)
{
    constexpr int dpi = 30;
    const grey_page a = rasterised(ours, dpi), b = rasterised(anchor, dpi);
    page_difference d;
    if (a.pixels.empty() || a.width != b.width || a.height != b.height)
        return d;
    d.comparable = true;
    double sum = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int delta = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        sum += delta;
        far += delta > 64 ? 1 : 0;
    }
    d.mean = sum / double(a.pixels.size());
    d.far_share = double(far) / double(a.pixels.size());
    return d;
}

bool alike(const page_difference& d)
{
    return d.comparable && d.mean <= mean_tolerance && d.far_share <= far_share_tolerance;
}

struct film_window
{
    explicit film_window(const std::vector<fs::path>& slices)
    {
        for (const auto& path : slices) {
            auto s = std::make_unique<render_tool::session>();
            if (!s->open(path))
                std::abort();
            // As a container's box showed it before it was sent to print.
            if (!s->renderer->fit_to_view(512, 512))
                std::abort();
            images.push_back(std::move(s));
        }
        const auto& first = *images.front();
        app->manager = first.app->manager;
        app->dicom = first.app->dicom;
        app->user_set = first.app->user_set;
        app->printing = std::make_shared<print_testing::counting_manager>(app);
        window = create_print_wnd(app, std::make_shared<film_print_controller>(app), nullptr);
    }

    // Prints the page to `pdf` from inside the window's modal run; the
    // print call's time.
    double print(const fs::path& pdf)
    {
        fs::remove(pdf);
        platform::printing::set_responder(std::make_shared<pdf_responder>(pdf.wstring()));
        double seconds = -1;
        vemi::testing::soon([&] {
            window->set_layout(L"STANDARD\\2.2");
            window->clear_images(1);
            for (std::size_t i = 0; i < images.size(); ++i)
                window->add_image(images[i]->renderer, i + 1 == images.size() ? 1 : 0);
            const auto start = clock_type::now();
            window->print(0);
            seconds = seconds_since(start);
            window->end_modal(0);
        });
        window->run_modal_over(nullptr);
        platform::printing::set_responder(nullptr);
        return seconds;
    }

    std::vector<std::unique_ptr<render_tool::session>> images;
    std::shared_ptr<film_application> app = std::make_shared<film_application>();
    std::shared_ptr<oprint_wnd> window;
};

// A toolkit rendering of a slice at its own window, scaled smoothly to
// `side` x `side` (8-bit grey), as a 24-bit picture.
platform::bitmap toolkit_picture(const fs::path& path, int side)
{
    DicomImage source(path.c_str());
    if (source.getStatus() != EIS_Normal || !source.setWindow(0))
        std::abort();
    const std::unique_ptr<DicomImage> image(source.createScaledImage(static_cast<unsigned long>(side), static_cast<unsigned long>(side), 1, 0));
    if (!image || !image->setWindow(0))
        std::abort();
    const auto* grey = static_cast<const Uint8*>(image->getOutputData(8));
    platform::bitmap picture(side, side, platform::pixel_format::bgr24);
    if (!grey || !picture.lock())
        std::abort();
    for (int y = 0; y < side; ++y) {
        std::uint8_t* out = picture.bits() + std::ptrdiff_t(picture.stride()) * y;
        for (int x = 0; x < side; ++x, out += 3)
            out[0] = out[1] = out[2] = grey[std::size_t(y) * std::size_t(side) + std::size_t(x)];
    }
    picture.unlock();
    return picture;
}

// The toolkit's four pictures, each rendered at the size of its cell on the
// page (as the print window renders its cells at the printer's resolution),
// drawn into the four cells of one PDF page.
double anchor_print(const std::vector<fs::path>& slices, const fs::path& pdf)
{
    fs::remove(pdf);
    platform::printing::set_responder(std::make_shared<pdf_responder>(pdf.wstring()));
    const auto start = clock_type::now();
    const auto result = platform::printing::run(
        platform::window_handle{}, 1, 1, [&](platform::dc& d, const platform::printing::page& page) {
            // The film's place on the page as the print window has it: the
            // printable area less margins of 5 % and 2.5 % of its width, the
            // page counter's line below, square cells 1.5 mm apart, centred.
            platform::font text_font;
            text_font.face = L"MS Shell Dlg";
            text_font.height = -int(std::lround(10.0 * page.dpi_y / 72.0));
            text_font.weight = 700;
            const platform::font old_font = d.select_font(text_font);
            const platform::rect sheet{page.printable.left - 1, page.printable.top - 1, page.printable.right + 1,
                                       page.printable.bottom + 1};
            platform::rect measured = page.printable;
            d.draw_text(L"0", measured, platform::dt_calcrect | platform::dt_wordbreak);
            const int text_height = measured.height();
            const int mx = int(0.05f * float(sheet.width())), my = int(0.025f * float(sheet.width()));
            const int left = sheet.left + mx, top = sheet.top + my;
            const int width = sheet.width() - 2 * mx, height = sheet.height() - 2 * my - text_height;
            const int gap = int(float(page.dpi_x) * 1.5f / 25.4f);
            const int side = print_cell_side(2, 2, width, height, gap);
            const int ox = (width - (side * 2 + 3 * gap)) / 2, oy = (height - (side * 2 + 3 * gap)) / 2;
            for (int i = 0; i < cells; ++i) {
                const int x = left + ox + gap + (i % 2) * (side + gap);
                const int y = top + oy + gap + (i / 2) * (side + gap);
                const platform::bitmap picture = toolkit_picture(slices[std::size_t(i)], side);
                d.bit_blt(x, y, side, side, picture, 0, 0);
            }
            platform::rect counter{sheet.left, sheet.bottom - text_height, sheet.right, sheet.bottom};
            d.set_bk_mode(platform::background_mode::transparent);
            d.draw_text(print_page_counter(1, 1), counter, platform::dt_center | platform::dt_wordbreak);
            d.select_font(old_font);
        });
    const double seconds = seconds_since(start);
    platform::printing::set_responder(nullptr);
    if (result != platform::printing::result::printed)
        std::abort();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int rounds = 7;
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "rounds=", 7))
            rounds = std::max(1, std::atoi(argv[i] + 7));
    bench::verdict verdict;
    platform::application gui(argc, argv);
    // The display plugin without a screen says so whenever a window is
    // raised: filtered as in the tests, any other warning still shows.
    platform::watch_drawing_warnings({});
    const fs::path folder = fs::temp_directory_path() / "vemi_film_pdf_bench";
    fs::create_directories(folder);
    std::vector<fs::path> slices;
    for (int i = 0; i < cells; ++i) {
        slices.push_back(folder / ("ct" + std::to_string(i) + ".dcm"));
        if (!bench::write_ct_phantom_slice(slices.back(), i * 10)) {
            verdict.not_measured("the slices could not be written");
            return verdict.finish(1);
        }
    }
    film_window film(slices);
    const fs::path ours_pdf = folder / "film.pdf", anchor_pdf = folder / "anchor.pdf";
    // One of each first, not counted, both checked.
    const double warm_ours = film.print(ours_pdf);
    const double warm_anchor = anchor_print(slices, anchor_pdf);
    // Each PDF one page, and the pages drawn alike.
    const auto check = [&](const std::string& when) {
        const bool pages = one_page_pdf(ours_pdf) && one_page_pdf(anchor_pdf);
        const page_difference d = compare_pages(ours_pdf, anchor_pdf);
        verdict.check(when + ": one page each, drawn alike", pages && alike(d),
                      bench::format("%s; mean difference %.2f (limit %.1f), pixels far apart %.2f %% (limit %.1f %%)%s",
                                    pages ? "one page each" : "NOT one page each", d.mean, mean_tolerance,
                                    100 * d.far_share, 100 * far_share_tolerance,
                                    d.comparable ? "" : ", not rasterised alike"));
    };
    std::printf("film to PDF warm-up (not counted): print window %.3f s, toolkit and print job %.3f s\n", warm_ours,
                warm_anchor);
    check("warm-up");
    std::vector<double> ours, anchor, ratios;
    for (int round = 0; round < rounds; ++round) {
        double o = 0, a = 0;
        if (round % 2 == 0) {
            o = film.print(ours_pdf);
            a = anchor_print(slices, anchor_pdf);
        } else {
            a = anchor_print(slices, anchor_pdf);
            o = film.print(ours_pdf);
        }
        std::printf("  round %d (%s first): print window %.3f s, toolkit and print job %.3f s, ratio %.2f\n",
                    round + 1, round % 2 == 0 ? "window" : "toolkit", o, a, o / a);
        check("round " + std::to_string(round + 1));
        ours.push_back(o);
        anchor.push_back(a);
        ratios.push_back(o / a);
    }
    verdict.at_most("film 2 x 2 to PDF: print window / anchor (median of rounds)", median_of(ratios), time_ratio_limit,
                    bench::format("toolkit and print job %.3f s, print window %.3f s (medians of %d, wall time)",
                                  median_of(anchor), median_of(ours), rounds));
    film.window.reset();
    // VEMI_BENCH_KEEP keeps the PDFs and their pictures (film.pgm, anchor.pgm).
    std::error_code error;
    if (!std::getenv("VEMI_BENCH_KEEP"))
        fs::remove_all(folder, error);
    return verdict.finish(1);
}
