// physics_bench.cpp -- cost of one physics step and of one ray query in a level-sized world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "extern/physics.h"

namespace {

constexpr int GRID = 100;  // 100 x 100 quads: 20,000 triangles
constexpr float CELL = 20.0f;
constexpr float LEVEL_Y = -60.0f;

struct Mover {
  float push[3];
};

float groundHeight(float x, float z) { return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f); }

void moverForce(PhysicsBody* body) {
  Mover* mover = static_cast<Mover*>(physicsBodyGetUserData(body));
  float mass, ixx, iyy, izz, matrix[16];
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  physicsBodyGetMatrix(body, matrix);
  // turn back towards the middle before leaving the level, so every step has its contacts
  float x = matrix[12], z = matrix[14];
  if (x * x + z * z > 600.0f * 600.0f && mover->push[0] * x + mover->push[2] * z > 0) {
    mover->push[0] = -mover->push[0];
    mover->push[2] = -mover->push[2];
  }
  float force[3] = {mover->push[0], mover->push[1] - 80.0f * mass, mover->push[2]};
  physicsBodyAddForce(body, force);
  float omega[3] = {0, 0.1f, 0};
  physicsBodySetOmega(body, omega);
}

void translation(float* matrix, float x, float y, float z) {
  for (int i = 0; i < 16; i++) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  matrix[12] = x;
  matrix[13] = y;
  matrix[14] = z;
}

// The level as the game builds it: a bumpy floor of 20,000 faces under the -60 offset,
// the player steering across it and 20 enemies walking about.
struct Level {
  PhysicsWorld* world;
  std::vector<Mover> movers = std::vector<Mover>(21);

  Level() {
    world = physicsCreateWorld();
    physicsSetSolverModel(world, 3);
    physicsSetFrictionModel(world, 1);
    PhysicsShape* tree = physicsCreateTreeShape(world);
    physicsTreeBeginBuild(tree);
    float half = GRID * CELL / 2;
    for (int i = 0; i < GRID; i++)
      for (int j = 0; j < GRID; j++) {
        float x0 = i * CELL - half, z0 = j * CELL - half, x1 = x0 + CELL, z1 = z0 + CELL;
        float a[3] = {x0, groundHeight(x0, z0), z0}, b[3] = {x1, groundHeight(x1, z0), z0};
        float c[3] = {x1, groundHeight(x1, z1), z1}, d[3] = {x0, groundHeight(x0, z1), z1};
        float first[9] = {a[0], a[1], a[2], c[0], c[1], c[2], b[0], b[1], b[2]};
        float second[9] = {a[0], a[1], a[2], d[0], d[1], d[2], c[0], c[1], c[2]};
        physicsTreeAddFace(tree, 3, first, 12, 1);
        physicsTreeAddFace(tree, 3, second, 12, 1);
      }
    physicsTreeEndBuild(tree, 1);
    PhysicsBody* level = physicsCreateBody(world, tree);
    float matrix[16];
    translation(matrix, 0, LEVEL_Y, 0);
    physicsBodySetMatrix(level, matrix);
    physicsReleaseShape(world, tree);

    for (int n = 0; n < 21; n++) {
      bool player = n == 0;
      float angle = n * 0.3f;
      movers[n] = {{(player ? 6000.0f : 400.0f) * std::sin(angle), 0, (player ? 6000.0f : 400.0f) * std::cos(angle)}};
      PhysicsShape* sphere = physicsCreateSphere(world, 5, 5, 5);
      PhysicsBody* body = physicsCreateBody(world, sphere);
      physicsBodySetMassMatrix(body, player ? 40.0f : 20.0f, 1, 1, 1);
      physicsBodySetForceCallback(body, moverForce);
      physicsBodySetUserData(body, &movers[n]);
      physicsBodySetLinearDamping(body, player ? 1.0f : 0.5f);
      if (player) physicsBodySetAutoSleep(body, 0);
      float x = player ? 100.0f : (n % 5) * 60.0f - 120.0f, z = player ? 0.0f : (n / 5) * 60.0f - 120.0f;
      translation(matrix, x, LEVEL_Y + 10, z);
      physicsBodySetMatrix(body, matrix);
      physicsReleaseShape(world, sphere);
    }
    for (int i = 0; i < 100; i++) physicsUpdate(world, 0.01f);  // land everyone first
  }
  ~Level() { physicsDestroyWorld(world); }
};

float keepNearestStatic(PhysicsBody* body, const float*, int, void* userData, float fraction) {
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  if (mass != 0.0f) return 1.0f;
  *static_cast<float*>(userData) = fraction;
  return fraction;
}

void BM_PhysicsStep(benchmark::State& state) {
  Level level;
  for (auto _ : state) physicsUpdate(level.world, 0.01f);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A ray grazing the bumpy floor from one corner of the level to the other: the tree is
// searched along its whole length (the worst case of the aiming ray).
void BM_RayAcrossLevel(benchmark::State& state) {
  Level level;
  float start[3] = {-1000, LEVEL_Y + 2.9f, -1000}, end[3] = {1000, LEVEL_Y + 2.9f, 1000};
  float parameter = 1.0f;
  for (auto _ : state) {
    parameter = 1.0f;
    physicsWorldRayCast(level.world, start, end, keepNearestStatic, &parameter);
    benchmark::DoNotOptimize(parameter);
  }
  state.counters["hit"] = parameter;
}
BENCHMARK(BM_RayAcrossLevel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor ray, straight down through the level.
void BM_FloorRay(benchmark::State& state) {
  Level level;
  float start[3] = {100, LEVEL_Y + 10, 0}, end[3] = {100, -500, 0};
  float parameter = 1.2f;
  for (auto _ : state) {
    parameter = 1.2f;
    physicsWorldRayCast(level.world, start, end, keepNearestStatic, &parameter);
    benchmark::DoNotOptimize(parameter);
  }
}
BENCHMARK(BM_FloorRay)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
