// Fonts need a GUI application object; this environment makes one for the
// drawing tests of this program (offscreen platform, see the CTest settings).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

class draw_test_app : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "vemi_tests_platform";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new draw_test_app);

} // namespace
