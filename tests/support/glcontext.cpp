// glcontext.cpp -- the test GL context and feedback-mode capture.
#include "glcontext.h"

#include <GL/gl.h>

#include "extern/glbuffers.h"
#include "extern/multitexture.h"
#include "extern/platform.h"

// Sets up a GL context, then records what drawing sends as flat floats and decodes them into
// primitives. beginFeedback, the drawing and endFeedback run in that order; the resulting count
// tells parseFeedback where to stop.
bool openTestContext(int width, int height) {
  if (!platformInit()) return false;
  if (!platformOpenWindow(width, height, 0, 1)) return false;
  kovaLoadMultitexture();
  kovaLoadBufferObjects();
  glViewport(0, 0, width, height);
  return true;
}

void closeTestContext() { platformTerminate(); }

void beginFeedback(std::vector<float>& buffer) {
  // GL writes into this memory until endFeedback, so the vector must not be resized in between.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
}

// Negative when the buffer overflowed, which parseFeedback turns into an empty list.
int endFeedback() { return glRenderMode(GL_RENDER); }

static FeedbackVertex readVertex(const std::vector<float>& b, int& i) {
  FeedbackVertex v;
  float* fields[] = {&v.x, &v.y, &v.z, &v.r, &v.g, &v.b, &v.a, &v.s, &v.t, &v.p, &v.q};
  for (float* f : fields) *f = b[i++];
  return v;
}

std::vector<FeedbackPrimitive> parseFeedback(const std::vector<float>& b, int count) {
  std::vector<FeedbackPrimitive> out;
  int i = 0;
  while (i < count) {
    FeedbackPrimitive prim;
    prim.token = b[i++];
    int vertices = 0;
    if (prim.token == GL_POLYGON_TOKEN) {
      // Only polygons carry a vertex count: a triangle takes 35 floats, the token, 3, then 3 x 11.
      vertices = static_cast<int>(b[i++]);
    } else if (prim.token == GL_LINE_TOKEN || prim.token == GL_LINE_RESET_TOKEN) {
      vertices = 2;
    } else if (prim.token == GL_POINT_TOKEN || prim.token == GL_BITMAP_TOKEN ||
               prim.token == GL_DRAW_PIXEL_TOKEN || prim.token == GL_COPY_PIXEL_TOKEN) {
      vertices = 1;
    } else if (prim.token == GL_PASS_THROUGH_TOKEN) {
      // Skips the marker's single value; it yields no primitive.
      i++;
      continue;
    }
    for (int k = 0; k < vertices; ++k) prim.vertices.push_back(readVertex(b, i));
    out.push_back(prim);
  }
  return out;
}
