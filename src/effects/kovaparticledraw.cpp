// kovaparticledraw.cpp -- the per-frame particle pass: move, fall, fade, draw, and be born again or die.
#include "effects/kovaparticledraw.h"

#include <GL/gl.h>

#include "core/random_fl.h"
#include "effects/kovabillboard.h"

static constexpr unsigned int CYCLE_FRAMES = 25;  // a cycling stream changes colour after this
static constexpr unsigned int CYCLE_ROWS = 15;    // rainbow rows, white and black

// Born again at the stream's position, or dead for good once its emission time is over.
static void endLife(const particleStm* s, particles* p) {
  if (s->time < 0 || s->time > s->accum) {
    p->life = 1.0f;
  } else {
    p->life = 0;
    p->active = 0;
  }
  p->fade = (1.0f - s->duration) + static_cast<float>(kovaRand()) / KOVA_RAND_MAX;
  p->x = s->x;
  p->y = s->y;
  p->z = s->z;
  p->xi = static_cast<float>(((kovaRand() % 60) - 30) * 2);
  p->yi = static_cast<float>(((kovaRand() % 60) - 30) * 2);
  p->zi = static_cast<float>(((kovaRand() % 60) - 30) * 2);
  const float* row = colors[s->col < COLORMAXNUM ? s->col : 0];
  p->r = row[0];
  p->g = row[1];
  p->b = row[2];
}

static void stepParticle(const particleStm* s, particles* p, float t) {
  const float x = p->x, y = p->y, z = p->z;  // drawn where it stood before this frame's move
  p->x += p->xi / s->Cslowdown * t;
  p->y += p->yi / s->Cslowdown * t;
  p->z += p->zi / s->Cslowdown * t;
  p->xi += t * p->xg;
  p->yi += t * p->yg;
  p->zi += t * p->zg;
  p->life -= t * p->fade;
  const float opacity = s->alpha == 1.0f ? p->life : s->alpha;
  glColor4f(p->r, p->g, p->b, opacity);
  QuadBillboarded(s->size, x, y, z, p->rot);
  if (p->life < 0) endLife(s, p);
}

static void drawStream(particleStm* s, float t) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s->texid));
  if (s->rainbow != 0 && s->delay > CYCLE_FRAMES) {
    s->delay = 0;
    s->col = (s->col + 1) % CYCLE_ROWS;
  }
  s->delay += 1;
  for (int i = 0; i < s->nbpart; ++i)
    if (s->partList[i].active != 0) stepParticle(s, &s->partList[i], t);
}

int kova_particleDrawStatic(particleStm* PStm, float, float, float, float time) {
  for (particleStm* s = PStm; s; s = s->partSysNext) drawStream(s, time);
  return 0;
}

// A dynamic stream is placed by its creator only after its particles were made: their first
// life starts where the stream stands when it is first drawn, not where its preset stood.
static void placeFirstLife(particleStm* s) {
  for (int i = 0; i < s->nbpart; ++i) {
    s->partList[i].x = s->x;
    s->partList[i].y = s->y;
    s->partList[i].z = s->z;
  }
}

int kova_particleDrawDyn(particleStm* PStm, float, float, float, float time) {
  for (particleStm* s = PStm; s; s = s->partSysNext) {
    if (s->accum == 0) placeFirstLife(s);
    s->accum += time;
    drawStream(s, time);
  }
  return 0;
}
