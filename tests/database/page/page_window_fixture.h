/*
 * Opens the real page window inside a parent_wnd for a test's scope. The constructor opens the
 * parent at the given scale and size, creates the page as its child and places it to fill the
 * parent. The destructor destroys the page before the parent. Copying is disabled so that each
 * pair of windows is destroyed only once.
 */
#pragma once

// The page window on real dialogs inside a test parent, at a chosen scale.

#include "page_test_support.h"

#include "database/page/odatabase_page_type_wnd_mfc.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {

struct open_page
{
    std::shared_ptr<parent_wnd> parent;
    std::shared_ptr<odatabase_page_type_wnd_mfc> page;

    open_page(const std::shared_ptr<page_application>& app, double scale, int width, int height = 600)
    {
        parent = std::make_shared<parent_wnd>(app, scale);
        EXPECT_TRUE(parent->open(width, height));
        page = std::make_shared<odatabase_page_type_wnd_mfc>(app, std::weak_ptr<page_type>());
        EXPECT_TRUE(page->create_window(parent, true));
        page->set_position(0, 0, width, height);
    }
    ~open_page()
    {
        page->destroy_window();
        parent->destroy_window();
    }
    open_page(const open_page&) = delete;
    open_page& operator=(const open_page&) = delete;
};

} // namespace vemi::page_testing
