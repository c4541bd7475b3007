// kovabillboard.cpp -- impact flashes and rings that grow and fade out, from a fixed pool of slots.
#include "effects/kovabillboard.h"

#include <GL/gl.h>

#include <cstdio>

#include "core/kovamatrix.h"

// Runs a fixed pool of growing, fading quads and supplies the camera-facing square they share with
// other effects. Adding claims a slot whose bilState is 0; the per-frame update draws it, ages it
// and hands it back at the end of its life. Prepare_Billboarding must have stored the camera axes
// before aligned slots are drawn, since QuadBillboarded builds its corners from those globals.
BILLBOARD billboardSlot[BILLBOARDMAXNUM];

float bb_rg_x, bb_rg_y, bb_rg_z;
float bb_up_x, bb_up_y, bb_up_z;

int kovaAddBillboardSlot(float isAlign, float life, int texId, float x, float y, float z, float size) {
  for (int i = 0; i < BILLBOARDMAXNUM; ++i) {
    BILLBOARD* b = &billboardSlot[i];
    if (b->bilState != 0) continue;
    printf(" adding billboard : %d\n", i);
    // The cast truncates, so 0.9 counts as flat and 1.0 as camera-facing.
    b->isAligned = static_cast<int>(isAlign);
    b->texId = texId;
    b->isFading = 1;
    b->bilState = 1;
    b->bilLifeTotal = life;
    b->bilLifeCurrent = 0;
    b->bilSizeStart = 0;
    b->bilSizeFinal = size;
    b->bilPosX = x;
    b->bilPosY = y;
    b->bilPosZ = z;
    return i;
  }
  return 0;
}

// The flat ring: one square in the plane y = 0 of the current frame.
static void drawFlatQuad(float s) {
  // The corners run counter-clockwise seen from above, so under GL's default winding the front
  // face points up.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-s, 0, s);
  glTexCoord2f(0, 1);
  glVertex3f(s, 0, s);
  glTexCoord2f(1, 1);
  glVertex3f(s, 0, -s);
  glTexCoord2f(1, 0);
  glVertex3f(-s, 0, -s);
  glEnd();
}

static void drawBillboard(int i, BILLBOARD* b) {
  // delta is the spent share of the life. With a life of 2, an age of 0.5 and a final size of 8,
  // it is 0.25: half size 2, brightness 0.75.
  float delta = b->bilLifeCurrent / b->bilLifeTotal;
  float s = delta * b->bilSizeFinal + b->bilSizeStart;
  float c = 1.0f - delta;
  b->bilSizeCurrent = s;

  MATRIX m;
  MatrixLoadIdentity(&m);
  MatrixTranslate(&m, b->bilPosX, b->bilPosY, b->bilPosZ);
  glPushMatrix();
  kovaGlBodyDraw(&m);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(b->texId));
  if (b->isAligned) {
    if (b->isFading) glColor3f(c, c, c);
    // each slot shows its square at a tilt of its own, so overlapping flashes differ
    glRotatef(5.0f * i, 1, 1, 0);
    // The centre is the origin because the matrix already carries the position; that also makes
    // the tilt turn about the billboard's own centre.
    QuadBillboarded(s, 0, 0, 0, 0);
  } else {
    glColor3f(c, c, c);
    drawFlatQuad(s);
  }
  glPopMatrix();
  glColor3f(1, 1, 1);
}

void kovaUpdateBillboardList(double elapsed) {
  for (int i = 0; i < BILLBOARDMAXNUM; ++i) {
    BILLBOARD* b = &billboardSlot[i];
    // Age against life decides what is drawn, not bilState; a never-used slot fails 0 > 0 and is
    // skipped.
    if (!(b->bilLifeTotal > b->bilLifeCurrent)) continue;
    drawBillboard(i, b);
    b->bilLifeCurrent += elapsed;
    if (b->bilLifeCurrent >= b->bilLifeTotal) {
      b->bilState = 0;
      printf(" killing billboard : %d\n", i);
    }
  }
}

void Prepare_Billboarding() {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // GL stores matrices by column, so elements 0, 4, 8 form the first row of the view rotation,
  // which is the camera's right axis in world space; 1, 5, 9 give up.
  bb_rg_x = m[0];
  bb_rg_y = m[4];
  bb_rg_z = m[8];
  bb_up_x = m[1];
  bb_up_y = m[5];
  bb_up_z = m[9];
}

void QuadBillboarded(float Size, float x, float y, float z, float /*angle*/) {
  // Scaled axes reach from the centre to the edges, so Size 2 draws a square 4 units wide.
  const float rx = bb_rg_x * Size, ry = bb_rg_y * Size, rz = bb_rg_z * Size;
  const float ux = bb_up_x * Size, uy = bb_up_y * Size, uz = bb_up_z * Size;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(x - rx - ux, y - ry - uy, z - rz - uz);
  glTexCoord2f(0, 1);
  glVertex3f(x + rx - ux, y + ry - uy, z + rz - uz);
  glTexCoord2f(1, 1);
  glVertex3f(x + rx + ux, y + ry + uy, z + rz + uz);
  glTexCoord2f(1, 0);
  glVertex3f(x + ux - rx, y + uy - ry, z + uz - rz);
  glEnd();
}
