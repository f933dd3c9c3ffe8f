// What the window program sets up before its windows: the common controls and GDI+.
#include <windows.h>
// After windows.h, whose types they use.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

#include "win32/gdiplus_session.h"

namespace wl::test {
namespace {

class WindowEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC = 0xFF;
        ASSERT_TRUE(::InitCommonControlsEx(&controls));
        pictures_ = std::make_unique<GdiplusSession>();
        ASSERT_TRUE(pictures_->started());
    }
    void TearDown() override { pictures_.reset(); }

  private:
    std::unique_ptr<GdiplusSession> pictures_;
};

[[maybe_unused]] testing::Environment* const kRegistered =
    testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace
}  // namespace wl::test
