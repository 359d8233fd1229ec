// Opening addresses through the desktop (with a fake opener: nothing is
// launched) and the icon of top-level windows.

#include "platform/message_queue.h"
#include "platform/shell.h"
#include "platform/window.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::platform {
namespace {

TEST(shell, open_url_hands_only_well_formed_absolute_addresses_to_the_opener)
{
    std::vector<std::wstring> opened;
    bool answer = true;
    shell::set_url_opener([&](const std::wstring& url) {
        opened.push_back(url);
        return answer;
    });
    struct url_case
    {
        const wchar_t* url;
        bool handed;
    };
    const url_case cases[] = {
        {L"https://example.org/vemi", true},
        {L"http://example.org", true},
        {L"mailto:someone@example.org", true},
        {L"", false},
        {L"www.example.org", false}, // no scheme: relative
        {L"https://exa mple.org", false},
        {L"://example.org", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(shell::open_url(c.url), c.handed) << std::wstring(c.url).size();
        EXPECT_EQ(opened.size(), c.handed ? 1u : 0u);
        if (c.handed && !opened.empty()) {
            EXPECT_EQ(opened[0], c.url);
        }
    }
    // The opener's answer is open_url's.
    answer = false;
    EXPECT_FALSE(shell::open_url(L"https://example.org"));
    shell::set_url_opener({});
}

QWidget* top_level_titled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title)
            return w;
    return nullptr;
}

TEST(window_icon, top_level_windows_show_an_icon_resource)
{
    window frame;
    window_create_params params;
    params.kind = window_kind::overlapped;
    params.position = {0, 0, 120, 80};
    params.text = L"icon test frame";
    ASSERT_TRUE(frame.create(params));
    QWidget* widget = top_level_titled(QStringLiteral("icon test frame"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(frame.icon(), 0);

    EXPECT_TRUE(frame.set_icon(128));
    EXPECT_EQ(frame.icon(), 128);
    EXPECT_FALSE(widget->windowIcon().isNull());
    EXPECT_FALSE(widget->windowIcon().availableSizes().isEmpty());
    // A missing resource leaves the icon.
    EXPECT_FALSE(frame.set_icon(9999));
    EXPECT_EQ(frame.icon(), 128);
    // WM_SETICON: the id in lparam; the answer is the id shown before.
    EXPECT_EQ(send(frame.handle(), wm::set_icon, 1, 128), 128);
    EXPECT_EQ(frame.icon(), 128);

    // A child window has no icon of its own.
    window child;
    window_create_params child_params;
    child_params.parent = frame.handle();
    child_params.position = {0, 0, 10, 10};
    ASSERT_TRUE(child.create(child_params));
    EXPECT_FALSE(child.set_icon(128));
    EXPECT_EQ(child.icon(), 0);
    child.destroy();
    frame.destroy();
    EXPECT_EQ(frame.icon(), 0);
}

} // namespace
} // namespace vemi::platform
