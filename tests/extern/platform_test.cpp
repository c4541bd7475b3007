// The platform's pointer reports under a real X server: a steady motion, re-centred after
// every move as the game does, reaches the game as equal steps, none dropped.
#include <gtest/gtest.h>

#include <vector>

#include "extern/platform.h"

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: its headers come last.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

namespace {

std::vector<int> reported;

// What the game does with a move: note it and put the pointer back in the middle.
void recentre(int x, int) {
  reported.push_back(x);
  platformSetMousePos(160, 120);
}

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platformInit()) GTEST_SKIP() << "no display";
    if (!platformOpenWindow(320, 240, 0)) GTEST_SKIP() << "no window";
    outside = XOpenDisplay(nullptr);
    if (!outside) GTEST_SKIP() << "no second X connection";
    target = glfwGetX11Window(glfwGetCurrentContext());
    for (int i = 0; i < 100 && !glfwGetWindowAttrib(glfwGetCurrentContext(), GLFW_FOCUSED); ++i) platformPollEvents();
    if (!glfwGetWindowAttrib(glfwGetCurrentContext(), GLFW_FOCUSED)) GTEST_SKIP() << "the window has no focus";
    platformSetMousePos(160, 120);
    platformSetMousePosCallback(recentre);
    reported.clear();
  }
  void TearDown() override {
    platformSetMousePosCallback(nullptr);
    if (outside) XCloseDisplay(outside);
    platformTerminate();
  }
  // The user moves the pointer to (x, y) of the window; the game sees it at its next polls.
  void userMovesTo(int x, int y) {
    XWarpPointer(outside, None, target, 0, 0, 0, 0, x, y);
    XSync(outside, False);
    const size_t before = reported.size();
    for (int i = 0; i < 50 && reported.size() == before; ++i) platformPollEvents();
  }
  Display* outside = nullptr;
  Window target = 0;
};

TEST_F(Pointer, EqualMovesFromTheCentreAreAllReported) {
  for (int i = 0; i < 6; ++i) userMovesTo(170, 120);
  EXPECT_EQ(reported, std::vector<int>(6, 170));
}

TEST_F(Pointer, TheGamesOwnWarpIsNotAMove) {
  userMovesTo(150, 120);
  ASSERT_EQ(reported, std::vector<int>{150});
  for (int i = 0; i < 10; ++i) platformPollEvents();
  EXPECT_EQ(reported, std::vector<int>{150}) << "the warp back to the centre came back as a move";
}

}  // namespace
