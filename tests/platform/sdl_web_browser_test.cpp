// The desktop's web browser: a browser that could not be started is a failure, never "Opened".

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/sdl_web_browser.hpp"
#include "tests/app/game_process.hpp"

namespace platform {
namespace {

struct OpenCase {
    const char* name;
    const char* script;  // the xdg-open found on PATH; empty: none at all
    bool opened;
    const char* said;  // in the error
};

class WebBrowserOpen : public ::testing::TestWithParam<OpenCase> {
  protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        oldPath_ = path ? path : "";
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    testing_support::TempDir dir;
    std::string oldPath_;
};

TEST_P(WebBrowserOpen, ReportsWhatTheStartCameTo) {
    const OpenCase& c = GetParam();
    if (*c.script != '\0') {
        const std::string tool = dir.path + "/xdg-open";
        std::ofstream(tool) << "#!/bin/sh\n" << c.script << "\n";
        chmod(tool.c_str(), 0755);
    }
    setenv("PATH", dir.path.c_str(), 1);
    SdlWebBrowser browser;
    std::string error;
    EXPECT_EQ(browser.Open("https://tumblet.example/", error), c.opened);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebBrowserOpen,
    ::testing::Values(OpenCase{"Found", "exit 0", true, ""},
                      OpenCase{"NoBrowser", "exit 3", false, "exited with 3"},
                      OpenCase{"NoXdgOpen", "", false, "no web browser could be started"},
                      // A browser taking its time to start is still a browser that started.
                      OpenCase{"SlowStart", "exec /bin/sleep 1", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
