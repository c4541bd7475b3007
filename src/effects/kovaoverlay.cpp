// kovaoverlay.cpp -- sky box, box primitive, letterbox bars and the fade veil that opens and closes a level.
#include "effects/kovaoverlay.h"

#include <GL/gl.h>

#include "extern/multitexture.h"

// Draws the sky and a textured box in the scene, and flat overlays on top of the screen. The bars,
// the hit tint and the veil all pass through screenQuad, so they need a projection measured in
// pixels. The veil is a small state machine shared through fadeState and fadeLevel:
// kovaFadeSetState starts a fade, then kovaFadeOut or kovaFadeIn is called once per frame to
// advance and draw it until it falls idle.
static int fadeState = 0;      // 0 idle, -1 lifting, 1 falling
static float fadeLevel = 0.0f;  // darkness of the veil, 0 none to 1 black

// Sky texture coordinates go to unit 0 through the multitexture entry point.
static void skyVertex(float x, float y, float z, float s, float t) {
  // The entry point is a pointer that may be null; glTexCoord2f then does the same job, as it also
  // sets unit 0.
  if (kova_glMultiTexCoord2fARB)
    kova_glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
  else
    glTexCoord2f(s, t);
  glVertex3f(x, y, z);
}

void kovaSkyBoxDraw(float x, float y, float z, float width, float height, float length, const int* texid) {
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  // The camera sits inside the box and the faces do not share one winding, so culling would drop
  // some of them.
  glDisable(GL_CULL_FACE);

  // The position is the centre: x 0 with width 10 spans -5 to 5.
  const float x0 = x - width / 2, x1 = x0 + width;
  const float y0 = y - height / 2, y1 = y0 + height;
  const float z0 = z - length / 2, z1 = z0 + length;

  // The ids are not used in array order: texid[1] goes on the low z side and texid[0] on the high
  // z side.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[1]));  // back
  glBegin(GL_QUADS);
  skyVertex(x0, y0, z0, 0, 0);
  skyVertex(x0, y1, z0, 0, 1);
  skyVertex(x1, y1, z0, 1, 1);
  skyVertex(x1, y0, z0, 1, 0);
  glEnd();

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[0]));  // front
  glBegin(GL_QUADS);
  // s runs against x here, unlike the back face, because a viewer inside looking toward +z has +x
  // on the left; the picture would otherwise appear mirrored.
  skyVertex(x0, y0, z1, 1, 0);
  skyVertex(x0, y1, z1, 1, 1);
  skyVertex(x1, y1, z1, 0, 1);
  skyVertex(x1, y0, z1, 0, 0);
  glEnd();

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[3]));  // down
  glBegin(GL_QUADS);
  skyVertex(x0, y0, z0, 1, 0);
  skyVertex(x0, y0, z1, 1, 1);
  skyVertex(x1, y0, z1, 0, 1);
  skyVertex(x1, y0, z0, 0, 0);
  glEnd();

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[2]));  // up
  glBegin(GL_QUADS);
  skyVertex(x0, y1, z0, 1, 1);
  skyVertex(x0, y1, z1, 1, 0);
  skyVertex(x1, y1, z1, 0, 0);
  skyVertex(x1, y1, z0, 0, 1);
  glEnd();

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[4]));  // left
  glBegin(GL_QUADS);
  skyVertex(x0, y0, z0, 1, 0);
  skyVertex(x0, y0, z1, 0, 0);
  skyVertex(x0, y1, z1, 0, 1);
  skyVertex(x0, y1, z0, 1, 1);
  glEnd();

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texid[5]));  // right
  glBegin(GL_QUADS);
  skyVertex(x1, y0, z0, 0, 0);
  skyVertex(x1, y0, z1, 1, 0);
  skyVertex(x1, y1, z1, 1, 1);
  skyVertex(x1, y1, z0, 0, 1);
  glEnd();

  // Texturing ends up off and culling on, whatever they were before the call; later textured
  // drawing must enable texturing again.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
}

static void boxVertex(float x, float y, float z, float s, float t) {
  glTexCoord2f(s, t);
  glVertex3f(x, y, z);
}

void kovaBoxDraw(float length, float width, float height, float offX, float offY, float offZ) {
  const float l = length, w = width, h = height;
  const float ox = offX, oy = offY, oz = offZ;
  // Every face is wound counter-clockwise seen from outside, matching its normal, so the box
  // survives back-face culling. Keep the vertex order when editing texture coordinates.
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  boxVertex(ox - l, oy - w, oz + h, 0, 0);
  boxVertex(ox + l, oy - w, oz + h, 1, 0);
  boxVertex(ox + l, oy + w, oz + h, 1, 1);
  boxVertex(ox - l, oy + w, oz + h, 0, 1);

  glNormal3f(0, 0, -1);
  boxVertex(ox - l, oy - w, oz - h, 1, 0);
  boxVertex(ox - l, oy + w, oz - h, 1, 1);
  boxVertex(ox + l, oy + w, oz - h, 0, 1);
  boxVertex(ox + l, oy - w, oz - h, 0, 0);

  glNormal3f(0, 1, 0);
  boxVertex(ox - l, oy + w, oz - h, 0, 1);
  boxVertex(ox - l, oy + w, oz + h, 0, 0);
  boxVertex(ox + l, oy + w, oz + h, 1, 0);
  boxVertex(ox + l, oy + w, oz - h, 1, 1);

  glNormal3f(0, -1, 0);
  boxVertex(ox - l, oy - w, oz - h, 1, 1);
  boxVertex(ox + l, oy - w, oz - h, 0, 1);
  boxVertex(ox + l, oy - w, oz + h, 0, 0);
  boxVertex(ox - l, oy - w, oz + h, 1, 0);

  glNormal3f(1, 0, 0);
  boxVertex(ox + l, oy - w, oz - h, 1, 0);
  boxVertex(ox + l, oy + w, oz - h, 1, 1);
  boxVertex(ox + l, oy + w, oz + h, 0, 1);
  boxVertex(ox + l, oy - w, oz + h, 0, 0);

  glNormal3f(-1, 0, 0);
  boxVertex(ox - l, oy - w, oz - h, 0, 0);
  boxVertex(ox - l, oy - w, oz + h, 1, 0);
  boxVertex(ox - l, oy + w, oz + h, 1, 1);
  boxVertex(ox - l, oy + w, oz - h, 0, 1);
  glEnd();
}

static void screenQuad(float x0, float y0, float x1, float y1) {
  // With x0 < x1 and y0 < y1 and the origin at the bottom left, this order is counter-clockwise
  // and faces the viewer.
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void kovaCinemascope(int resX, int resY, int cinemascopeLo, int cinemascopeHi) {
  // Replaces the current matrix without saving it, so the caller gets identity back.
  glLoadIdentity();
  glColor3f(0, 0, 0);
  screenQuad(0, 0, static_cast<float>(resX), static_cast<float>(cinemascopeLo));
  // cinemascopeHi is the height of the open band, not a coordinate: with resY 600, 75 and 450
  // leave bars at 0 to 75 and 525 to 600.
  screenQuad(0, static_cast<float>(cinemascopeLo + cinemascopeHi), static_cast<float>(resX),
             static_cast<float>(resY));
}

void kovaHitFlash(float alpha, int resX, int resY) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 0, 0, alpha);
  screenQuad(0, 0, static_cast<float>(resX), static_cast<float>(resY));
  glDisable(GL_BLEND);
}

void kovaFadeSetState(int state) {
  // Starting a fade also sets its starting darkness, 1 for lifting and 0 for falling, so setting
  // the same state again restarts it.
  fadeState = state;
  if (state == -1)
    fadeLevel = 1.0f;
  else if (state == 0 || state == 1)
    fadeLevel = 0.0f;
}

int kovaFadeGetState() { return fadeState; }

// Darkens every pixel to its colour times (1 - fadeLevel).
static void drawVeil(float resX, float resY) {
  glEnable(GL_BLEND);
  // The quad's own colour is multiplied by zero and serves only as the factor: at level 0.25 a
  // channel of 200 becomes 150.
  glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
  glColor4f(fadeLevel, fadeLevel, fadeLevel, fadeLevel);
  screenQuad(0, 0, resX, resY);
  glDisable(GL_BLEND);
}

void kovaFadeOut(float elapsed, float resX, float resY) {
  // Each fade function ignores the other's state, so both can be called every frame.
  if (fadeState != -1) return;
  fadeLevel -= elapsed;
  // The level drops by elapsed, so a full lift takes one unit of time. Once below 0 the veil goes
  // idle and nothing is drawn.
  if (fadeLevel < 0) {
    kovaFadeSetState(0);
    return;
  }
  drawVeil(resX, resY);
}

int kovaFadeIn(float elapsed, float resX, float resY) {
  if (fadeState != 1) return 0;
  fadeLevel += elapsed;
  // Reports the end once per fall: 0.9 plus 0.2 passes 1, the state goes idle and 1 is returned,
  // and later calls give 0. That last call draws no veil and clears the level, so the caller has
  // to act on the 1.
  if (fadeLevel > 1) {
    kovaFadeSetState(0);
    return 1;
  }
  drawVeil(resX, resY);
  return 0;
}
