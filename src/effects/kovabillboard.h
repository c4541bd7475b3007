// kovabillboard.h -- short-lived flashes and rings, and the camera-facing square every effect draws.
#pragma once

constexpr int BILLBOARDMAXNUM = 50;

struct BILLBOARD {
  int isAligned;  // 1 camera-facing, 0 flat in the horizontal plane
  int isFading;
  int texId;
  int bindId;
  float bilPosX, bilPosY, bilPosZ;
  float bilRotX, bilRotY, bilRotZ;
  float bilOffX, bilOffY, bilOffZ;
  int bilState;  // 1 while the slot is taken
  float bilLifeTotal;
  float bilLifeCurrent;
  float bilSizeCurrent;  // half size drawn this frame
  float bilSizeStart;
  float bilSizeFinal;  // growth of the half size over the whole life
};

extern BILLBOARD billboardSlot[BILLBOARDMAXNUM];

// The camera's right and up directions in world coordinates, taken once per frame.
extern float bb_rg_x, bb_rg_y, bb_rg_z;
extern float bb_up_x, bb_up_y, bb_up_z;

// --- the billboard table
// Starts a billboard in the first free slot: its index, or 0 when every slot is taken.
int kovaAddBillboardSlot(float isAlign, float life, int texId, float x, float y, float z, float size);
// Draws every live billboard, then ages it by elapsed seconds and frees it at the end of its life.
void kovaUpdateBillboardList(double elapsed);

// --- camera-facing squares
// Takes the camera axes from the current modelview matrix (the view only).
void Prepare_Billboarding();
// One camera-facing square of half size Size centred on (x, y, z); angle is ignored.
void QuadBillboarded(float Size, float x, float y, float z, float angle);
