// The window tests need one QApplication for the whole run; gtest_main provides main(), so a
// global test environment creates it before the first test and removes it after the last.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

class ApplicationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        if (!QApplication::instance())
            m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }

    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[20] = "loftwing_gui_tests";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
