// The output actions of the containers offscreen: the single-image test of
// the clipboard and the tag browser, the clipboard holding the image at its
// own size (also for an image too large to draw), the exports of the 2D view
// above the container and the print controller's answers.
#include "action_fixture.h"
#include "viewer/container/container_fixture.h"
#include "viewer/view2d/view2d_test_files.h"

#include "dicom/tags/dicom_tag_wnd.h"
#include "graphics/container_action.h"
#include "graphics/print_controller.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "support/gui_loop.h"
#include "support/temp_folder.h"
#include "viewer/container/actions/container_output_actions.h"
#include "viewer/container/ocontainer_wnd.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using view2d_testing::view_world;

// A file of `columns` x `rows` 8-bit pixels rising one grey level every two
// columns.
std::shared_ptr<opened_image> ramp_image(view_world& w, const std::filesystem::path& path, int columns, int rows,
                                         int shown_width = -1, int shown_height = -1)
{
    // Column x gets grey level x / 2 masked to 8 bits, so columns 0 and 1 hold 0, column 4 holds
    // 2, column 500 holds 250 and column 511 holds 255; from column 512 on the mask wraps back to
    // 0. The tags give the file's own size, which a non-negative `shown_width` overrides further
    // down.
    test::write_dicom_file(path.string(),
                           {{DCM_Modality, "OT"}, {DCM_Columns, std::to_string(columns)}, {DCM_Rows, std::to_string(rows)}},
                           {}, true, [columns, rows](DcmDataset& data) {
                               // The pixel count is multiplied in `std::size_t`, so the vector
                               // holds one byte per pixel; 512 x 256 gives 131072 bytes.
                               std::vector<Uint8> pixels(std::size_t(columns) * std::size_t(rows));
                               for (int y = 0; y < rows; ++y)
                                   for (int x = 0; x < columns; ++x)
                                       pixels[std::size_t(y * columns + x)] = static_cast<Uint8>((x / 2) & 0xFF);
                               data.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                                           static_cast<unsigned long>(pixels.size()));
                           });
    // With the default -1 the image opens the way the view world opens any file and keeps the
    // file's size.
    if (shown_width < 0)
        return w.open_image(path);
    // The size the image information gives instead of the file's.
    auto file = w.app->dicom->create_file();
    // A file that cannot be created or loaded yields no image; the callers assert on that before
    // showing anything.
    if (!file || !file->load(path.wstring(), 0, 0))
        return nullptr;
    auto image = opened_image::create();
    // The width and height handed here are what `get_size` reports later, which is how an 8 x 8
    // file comes to claim 200000 x 200000.
    image->set_file(file, 1, shown_width, shown_height, 0);
    image->set_status(operation_result{0, 0, {}});
    return image;
}

// A 2D view in a 300 x 300 layout showing the series of `images`, box 0
// selected.
struct shown_view
{
    // `folder` holds the written files and lives as long as the view that shows them.
    view_world w;
    test::temp_folder folder;
    // `view` and `container` stay null until `show` succeeds.
    std::shared_ptr<view_type_2D_wnd> view;
    std::shared_ptr<ocontainer_wnd> container;

    // Builds one series in which image i sits at index i of `images.size()`, shows it and selects
    // the first box. It answers false when the view, the container (as an `ocontainer_wnd`), its
    // controller or any renderer is missing, so every test can stop at its `ASSERT_TRUE`.
    bool show(const std::vector<std::shared_ptr<opened_image>>& images)
    {
        w.owner->set_position(0, 0, 300, 300);
        view = w.make_view(L"OUTPUT");
        if (!view)
            return false;
        w.layouts.front()->set_rect({0, 0, 300, 300});
        auto series = opened_series::create();
        for (std::size_t i = 0; i < images.size(); ++i)
            series->set_image(images[i], int(i), int(images.size()));
        view->show_series({series});
        container = std::dynamic_pointer_cast<ocontainer_wnd>(view->get_active_container());
        const auto c = w.controller_of(view);
        if (!container || !c || c->renderers.empty())
            return false;
        // Exactly one box is then selected, which is what the single-image actions require to be
        // enabled.
        container->select_renderer(c->renderers.front(), 1, 1, 0, 1, nullptr);
        return true;
    }
    std::shared_ptr<graphics::container_action> clipboard()
    {
        // Each call builds a fresh action from the factory; the action keeps no state between the
        // tests.
        return create_container_action_clipboard(w.app, L"CLIPBOARD", L"Copy to Clipboard");
    }
};

// Puts a 2 x 2 marker picture on the clipboard.
void mark_clipboard()
{
    // The marker is 2 x 2, so a clipboard bitmap that is 2 pixels wide after `execute` shows that
    // nothing replaced it.
    platform::bitmap marker(2, 2, platform::pixel_format::bgra32_premultiplied);
    platform::clipboard::set_bitmap(marker);
}

// The image (512 x 256) is larger than the 300 x 300 layout, so a copy of the right size can only
// come from drawing the image at its own size.
TEST(ClipboardAction, HoldsTheImageAtItsOwnSizeOverBlack)
{
    shown_view s;
    auto image = ramp_image(s.w, s.folder.path() / "ramp.dcm", 512, 256);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(s.show({image}));
    const auto copy = s.clipboard();
    ASSERT_EQ(copy->is_enabled(s.container), 1);
    mark_clipboard();
    // `execute` answers 0 here and also in the test where nothing is copied, so these tests judge
    // the outcome only by what the clipboard holds.
    EXPECT_EQ(copy->execute(s.container, 0), 0);
    platform::bitmap held = platform::clipboard::get_bitmap();
    ASSERT_FALSE(held.is_null());
    EXPECT_EQ(held.width(), 512);
    EXPECT_EQ(held.height(), 256);
    // The picture is also saved under the build folder's gallery, where a person can look at it;
    // nothing else in the test reads the file back.
    held.save(std::filesystem::path(VEMI_BINARY_DIR) / "gallery" / "clipboard_action_512x256.png",
              platform::image_file_type::png);
    // `bits()` is read only between `lock` and `unlock`.
    ASSERT_TRUE(held.lock());
    // Opaque everywhere, dark at the left and bright at the right.
    int transparent = 0;
    // Every 16th pixel on both axes is checked: 16 rows x 32 columns gives 512 samples, each with
    // its alpha at byte 3 of the 4-byte BGRA pixel.
    for (int y = 0; y < held.height(); y += 16)
        for (int x = 0; x < held.width(); x += 16)
            if (held.bits()[std::ptrdiff_t(y) * held.stride() + x * 4 + 3] != 255)
                ++transparent;
    // Row 128 at column 4 holds grey level 2 and at column 500 holds level 250. The first byte of
    // each pixel is read; for a grey picture all three colour bytes carry the same level. The
    // limits of 40 and 200 leave room for the display mapping.
    const int left = held.bits()[std::ptrdiff_t(128) * held.stride() + 4 * 4];
    const int right = held.bits()[std::ptrdiff_t(128) * held.stride() + 500 * 4];
    held.unlock();
    EXPECT_EQ(transparent, 0);
    EXPECT_LT(left, 40);
    EXPECT_GT(right, 200);
}

TEST(ClipboardAction, AnImageTooLargeToDrawLeavesTheClipboardAlone)
{
    shown_view s;
    // The file itself is 8 x 8, but the image reports 200000 x 200000, a size too large for the
    // offscreen drawing.
    auto image = ramp_image(s.w, s.folder.path() / "huge.dcm", 8, 8, 200000, 200000);
    ASSERT_NE(image, nullptr);
    int columns = 0, rows = 0;
    ASSERT_TRUE(image->get_size(&columns, &rows));
    ASSERT_EQ(columns, 200000) << "the size the off-screen drawing is asked for";
    ASSERT_TRUE(s.show({image}));
    const auto copy = s.clipboard();
    ASSERT_EQ(copy->is_enabled(s.container), 1);
    mark_clipboard();
    // The failed copy still answers 0, just as the successful one did.
    EXPECT_EQ(copy->execute(s.container, 0), 0);
    const platform::bitmap held = platform::clipboard::get_bitmap();
    EXPECT_EQ(held.width(), 2) << "the clipboard still holds what it held";
}

// Two images fill the series while only box 0 is selected. The information action is checked
// alongside the clipboard action because the two are enabled under the same condition.
TEST(ClipboardAction, NeedsExactlyOneSelectedBoxWithAFile)
{
    shown_view s;
    auto first = ramp_image(s.w, s.folder.path() / "a.dcm", 16, 8);
    ASSERT_TRUE(s.show({first, ramp_image(s.w, s.folder.path() / "b.dcm", 16, 8)}));
    const auto copy = s.clipboard();
    const auto info = create_container_action_information(s.w.app, L"INFORMATION", L"Information");
    EXPECT_EQ(copy->is_enabled(s.container), 1);
    EXPECT_EQ(info->is_enabled(s.container), 1);
    std::shared_ptr<dicom_file> file;
    // `find_single_image` also hands out the selected image's file, and that file must be the
    // first image's.
    EXPECT_NE(find_single_image(s.container, &file), nullptr);
    EXPECT_EQ(file, first->get_file());
    s.container->select_all(1, 1, nullptr, nullptr);
    EXPECT_EQ(copy->is_enabled(s.container), 0) << "two selected boxes";
    EXPECT_EQ(info->is_enabled(s.container), 0);
    // A null container disables the action instead of failing.
    EXPECT_EQ(copy->is_enabled(nullptr), 0);

    // A placeholder: its image has no file yet.
    auto app = std::make_shared<action_app>();
    // This fake container's only selected box shows an image whose opened image has no file set.
    // The box is selected but has no file, so both actions stay off, and running the copy anyway
    // still answers 0.
    auto container = std::make_shared<fake_action_container>(app);
    auto box = std::make_shared<box_renderer>(app);
    auto item = graphics::image::create(L"waiting");
    auto waiting = opened_image::create();
    item->set_opened_image(waiting);
    box->images = {item};
    container->selected = {box};
    EXPECT_EQ(copy->is_enabled(container), 0);
    EXPECT_EQ(info->is_enabled(container), 0);
    EXPECT_EQ(copy->execute(container, 0), 0);
}

TEST(InformationAction, RunsTheTagBrowserOfTheSelectedImage)
{
    shown_view s;
    ASSERT_TRUE(s.show({ramp_image(s.w, s.folder.path() / "a.dcm", 16, 8)}));
    const auto info = create_container_action_information(s.w.app, L"INFORMATION", L"Information");
    ASSERT_EQ(info->is_enabled(s.container), 1);
    // Shared with the closing step, which may outlive the test when no loop
    // ran it.
    auto shown = std::make_shared<bool>(false);
    // Clearing the remembered size means that a non-zero width can only come from the browser this
    // test opens.
    set_remembered_tag_browser_size({});
    // The step is scheduled before `execute` and runs while the browser is up: it waits up to 2
    // seconds for the browser to measure itself, pumps 20 ms more, and then closes the browser so
    // that `execute` can return.
    vemi::testing::soon([shown] {
        // Shown, the browser measures its size; it holds the focus.
        *shown = vemi::testing::pump_until([] { return get_remembered_tag_browser_size().width != 0; },
                                           std::chrono::milliseconds(2000));
        vemi::testing::pump_for(std::chrono::milliseconds(20));
        // The dialog holding the focused control is the browser (its own
        // parent is its owner, the container's window).
        platform::window_handle browser = platform::get_focus();
        // The walk goes up the parents of the focused window until it reaches one that is a
        // `platform::dialog`, or until there are no parents left.
        while (browser && !dynamic_cast<platform::dialog*>(platform::window_from_handle(browser)))
            browser = platform::get_parent(browser);
        if (browser)
            platform::send_command(browser, 2, 0, {});
    });
    EXPECT_EQ(info->execute(s.container, 0), 0);
    EXPECT_TRUE(*shown) << "the browser was shown while the action ran";
}

TEST(ExportActions, FollowTheViewTypeAndTheContainersState)
{
    shown_view s;
    ASSERT_TRUE(s.show({ramp_image(s.w, s.folder.path() / "a.dcm", 16, 8)}));
    const auto custom = create_container_action_custom_export(s.w.app, L"CUSTOM_EXPORT", L"Custom");
    const auto templated = create_container_action_template_export(s.w.app, L"TEMPLATE_EXPORT", L"Template");
    // Without stored options the custom export is on and the templated one
    // off.
    EXPECT_EQ(custom->is_enabled(s.container), 1);
    // The templated export is off here, even though the view is the same and is fully loaded.
    EXPECT_EQ(templated->is_enabled(s.container), 0);
    const auto c = s.w.controller_of(s.view);
    // The controller's `loading` field stands for series still in a loading state; while it is set
    // the custom export is off, and clearing it turns the export back on.
    c->loading = 1;
    EXPECT_EQ(custom->is_enabled(s.container), 0) << "still loading";
    c->loading = 0;
    EXPECT_EQ(custom->is_enabled(s.container), 1);

    // A container outside any 2D view window.
    auto app = std::make_shared<action_app>();
    auto outside = std::make_shared<fake_action_container>(app);
    outside->selected = {std::make_shared<box_renderer>(app)};
    // Both the container's window and that window's parent are plain `parented_window`s, so no 2D
    // view window is found above the container.
    outside->window = std::make_shared<parented_window>(std::make_shared<parented_window>());
    EXPECT_EQ(custom->is_enabled(outside), 0);
    EXPECT_EQ(templated->is_enabled(outside), 0);
    // Unlike the clipboard action, the exports answer 1 when run on a container where they are
    // disabled.
    EXPECT_EQ(custom->execute(outside, 0), 1);
    EXPECT_EQ(templated->execute(outside, 0), 1);
}

TEST(ExportActions, APlayingContainerCannotExport)
{
    // The action is built without an application; the checks below never get past the container's
    // own state.
    const auto custom = create_container_action_custom_export(nullptr, L"CUSTOM_EXPORT", L"Custom");
    auto app = std::make_shared<action_app>();
    auto container = std::make_shared<fake_action_container>(app);
    auto controller = std::make_shared<fake_controller>();
    auto box = std::make_shared<box_renderer>(app);
    controller->renderers.push_back(box);
    container->controller = controller;
    container->selected = {box};
    container->playing = 1;
    EXPECT_EQ(custom->is_enabled(container), 0);
    // With playback stopped but no renderer left, the export is still off.
    controller->renderers.clear();
    container->playing = 0;
    EXPECT_EQ(custom->is_enabled(container), 0) << "no renderer";
}

// It answers `can_print` from `printable` and records each container it is asked to print. It
// answers 7, a value no other code path gives, so the test can see that the action passes the
// controller's result through unchanged.
class answering_print_controller final : public print_controller
{
public:
    answering_print_controller() : print_controller(nullptr) {}
    int can_print(const std::shared_ptr<graphics::container_wnd>&) override { return printable; }
    int print(const std::shared_ptr<graphics::container_wnd>& c) override
    {
        printed.push_back(c);
        return 7;
    }
    std::shared_ptr<print_option_wnd> create_option_wnd() override { return nullptr; }
    std::shared_ptr<graphics::container_controller_type> get_controller_type() override { return nullptr; }
    int printable = 1;
    std::vector<std::shared_ptr<graphics::container_wnd>> printed;
};

TEST(PrintAction, AnswersThePrintControllersAnswer)
{
    // This is a container with two recording renderers in a 300 x 300 window, made without any
    // view.
    container_setup setup(300, 300, 2);
    setup.container->show_page(0, 1);
    const auto print = create_container_action_print(nullptr, L"PRINT", L"Print");
    EXPECT_EQ(print->is_enabled(setup.container), 0) << "no print controller";
    // With no print controller the action is off, and running it anyway answers 0.
    EXPECT_EQ(print->execute(setup.container, 0), 0);
    auto controller = std::make_shared<answering_print_controller>();
    setup.container->set_print_controller(controller);
    EXPECT_EQ(print->is_enabled(setup.container), 1);
    controller->printable = 0;
    // `can_print` decides only whether the action is enabled. `execute` still prints and passes
    // the 7 on, as the single recorded call below confirms.
    EXPECT_EQ(print->is_enabled(setup.container), 0);
    EXPECT_EQ(print->execute(setup.container, 0), 7);
    ASSERT_EQ(controller->printed.size(), 1u);
    EXPECT_EQ(controller->printed.front(), setup.container);
}

} // namespace
} // namespace vemi::viewer::testing
