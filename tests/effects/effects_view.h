// effects_view.h -- a known orthographic view for the effects' feedback tests, and the way back
// from window coordinates to the scene's.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "glcontext.h"

// 800 x 600 viewport showing x in [-8, 8], y in [-6, 6], z in [-100, 100]: 50 pixels a unit.
inline void setUnitView() {
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-8, 8, -6, 6, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

struct ScenePoint {
  float x, y, z;
};

// Undoes setUnitView's projection: eye coordinates of a feedback vertex.
inline ScenePoint toEye(const FeedbackVertex& v) {
  return {v.x / 50.0f - 8.0f, v.y / 50.0f - 6.0f, (0.5f - v.z) * 200.0f};
}

// Mesa's feedback splits each quad A B C D into the triangles A B D and B C D; this puts the
// quads back together, in drawing order. A triangle pair that does not fit that pattern is
// kept apart, so the comparison that follows fails visibly.
inline std::vector<std::vector<FeedbackVertex>> feedbackQuads(const std::vector<FeedbackPrimitive>& prims) {
  auto same = [](const FeedbackVertex& a, const FeedbackVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  };
  std::vector<std::vector<FeedbackVertex>> quads;
  for (size_t i = 0; i < prims.size(); ++i) {
    const auto& a = prims[i].vertices;
    if (a.size() == 3 && i + 1 < prims.size()) {
      const auto& b = prims[i + 1].vertices;
      if (b.size() == 3 && same(a[1], b[0]) && same(a[2], b[2])) {
        quads.push_back({a[0], a[1], b[1], a[2]});
        ++i;
        continue;
      }
    }
    quads.push_back(a);
  }
  return quads;
}
