// glcontext.h -- a real GL context for drawing tests: a hidden window under Xvfb and Mesa.
#pragma once

#include <vector>

// Opens a hidden window of the given size, makes its context current and fetches the
// multitexture entry points. False when no display is reachable.
bool openTestContext(int width = 800, int height = 600);
void closeTestContext();

// One vertex as GL feedback mode reports it (GL_3D_COLOR_TEXTURE): window coordinates,
// colour and texture coordinates.
struct FeedbackVertex {
  float x, y, z;
  float r, g, b, a;
  float s, t, p, q;
};

// One polygon (or line, or point) that reached the rasteriser.
struct FeedbackPrimitive {
  float token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN, ...
  std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode and returns what it sent, in order.
template <typename Draw>
std::vector<FeedbackPrimitive> captureFeedback(Draw draw);

std::vector<FeedbackPrimitive> parseFeedback(const std::vector<float>& buffer, int count);
void beginFeedback(std::vector<float>& buffer);
int endFeedback();

template <typename Draw>
std::vector<FeedbackPrimitive> captureFeedback(Draw draw) {
  std::vector<float> buffer(1 << 20);
  beginFeedback(buffer);
  draw();
  int count = endFeedback();
  return parseFeedback(buffer, count);
}
