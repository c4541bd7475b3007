// physics_test.cpp -- the physics layer as the game drives it: steps, callbacks, drag, rays, materials.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "extern/physics.h"

namespace {

constexpr float STEP = 0.01f;

// What a test body's callbacks do and what they saw; reached through the body's user data.
struct Probe {
  float push[3] = {0, 0, 0};  // added in every step on top of the gravity
  float gravity = 0.0f;       // units/s^2, times the mass, downwards
  bool dieInCallback = false;
  bool forceAfterDeath = false;
  int forceCalls = 0;
  int transformCalls = 0;
  float seenY = 0.0f;  // the body's height when its force callback last ran
  float lastMatrix[16] = {};
};

std::vector<std::string> events;
PhysicsWorld* currentWorld = nullptr;

void probeForce(PhysicsBody* body) {
  Probe* probe = static_cast<Probe*>(physicsBodyGetUserData(body));
  probe->forceCalls++;
  events.push_back("force");
  float matrix[16];
  physicsBodyGetMatrix(body, matrix);
  probe->seenY = matrix[13];
  if (probe->dieInCallback) {
    physicsDestroyBody(currentWorld, body);
    if (!probe->forceAfterDeath) return;
  }
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  float force[3] = {probe->push[0], probe->push[1] - probe->gravity * mass, probe->push[2]};
  physicsBodyAddForce(body, force);
  float omega[3] = {0, 0.1f, 0};
  physicsBodySetOmega(body, omega);
}

void probeTransform(PhysicsBody* body, const float* matrix) {
  Probe* probe = static_cast<Probe*>(physicsBodyGetUserData(body));
  probe->transformCalls++;
  events.push_back("transform");
  for (int i = 0; i < 16; i++) probe->lastMatrix[i] = matrix[i];
}

void translation(float* matrix, float x, float y, float z) {
  for (int i = 0; i < 16; i++) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  matrix[12] = x;
  matrix[13] = y;
  matrix[14] = z;
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = physicsCreateWorld();
    currentWorld = world;
    physicsSetSolverModel(world, 3);
    physicsSetFrictionModel(world, 1);
    events.clear();
  }
  void TearDown() override { physicsDestroyWorld(world); }

  // A static mesh of quads, each given as its four corners, built face by face as two triangles
  // of nine floats at 12-byte stride, the way the level is compiled.
  PhysicsBody* addMesh(const std::vector<std::vector<float>>& quads, float offsetY, int attribute = 1,
                       PhysicsShape** shapeOut = nullptr) {
    PhysicsShape* tree = physicsCreateTreeShape(world);
    physicsTreeBeginBuild(tree);
    for (const std::vector<float>& q : quads) {
      float first[9] = {q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8]};
      float second[9] = {q[0], q[1], q[2], q[6], q[7], q[8], q[9], q[10], q[11]};
      physicsTreeAddFace(tree, 3, first, 12, attribute);
      physicsTreeAddFace(tree, 3, second, 12, attribute);
    }
    physicsTreeEndBuild(tree, 1);
    PhysicsBody* body = physicsCreateBody(world, tree);
    float matrix[16];
    translation(matrix, 0, offsetY, 0);
    physicsBodySetMatrix(body, matrix);
    if (shapeOut)
      *shapeOut = tree;
    else
      physicsReleaseShape(world, tree);
    return body;
  }

  PhysicsBody* addFloor(float offsetY, float half = 200.0f) {
    return addMesh({{-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half}}, offsetY);
  }

  // A wall across the x axis at x, facing the ray's start.
  std::vector<float> wallAt(float x) { return {x, -50, -50, x, 50, -50, x, 50, 50, x, -50, 50}; }

  PhysicsBody* addSphere(Probe* probe, float x, float y, float z, float radius, float mass, float damping = 0.0f) {
    PhysicsShape* sphere = physicsCreateSphere(world, radius, radius, radius);
    PhysicsBody* body = physicsCreateBody(world, sphere);
    physicsBodySetMassMatrix(body, mass, 1, 1, 1);
    physicsBodySetForceCallback(body, probeForce);
    physicsBodySetUserData(body, probe);
    physicsBodySetLinearDamping(body, damping);
    float matrix[16];
    translation(matrix, x, y, z);
    physicsBodySetMatrix(body, matrix);
    physicsReleaseShape(world, sphere);
    return body;
  }

  void run(int steps) {
    for (int i = 0; i < steps; i++) physicsUpdate(world, STEP);
  }

  static float positionY(const PhysicsBody* body) {
    float matrix[16];
    physicsBodyGetMatrix(body, matrix);
    return matrix[13];
  }

  static float speed(const PhysicsBody* body) {
    float v[3];
    physicsBodyGetVelocity(body, v);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }

  PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsTest, SphereRestsFiveAboveAFaceBuiltFloorUnderTheLevelOffset) {
  for (float offset : {0.0f, -60.0f}) {
    SCOPED_TRACE(offset);
    physicsDestroyWorld(world);
    SetUp();
    addFloor(offset);
    Probe player;
    player.gravity = 80.0f;
    PhysicsBody* body = addSphere(&player, 3, offset + 30, 7, 5.0f, 40.0f);
    physicsBodySetAutoSleep(body, 0);
    run(400);
    EXPECT_NEAR(positionY(body), offset + 5.0f, 0.05f);
    EXPECT_LT(speed(body), 0.05f);
  }
}

// A step is exactly the time given: a free body under a steady force gains F/m per second,
// whatever the step length, and the force of one step does not carry into the next.
TEST_F(PhysicsTest, OneUpdateIsOneStepOfTheTimeGiven) {
  for (float step : {0.01f, 0.004f, 0.02f}) {
    SCOPED_TRACE(step);
    Probe probe;
    probe.push[0] = 600.0f;
    PhysicsBody* body = addSphere(&probe, 0, 0, 0, 1.0f, 40.0f);
    for (int i = 0; i < 50; i++) physicsUpdate(world, step);
    float v[3];
    physicsBodyGetVelocity(body, v);
    EXPECT_NEAR(v[0], 600.0f / 40.0f * step * 50, 1e-3f);
    EXPECT_EQ(probe.forceCalls, 50);
    probe.push[0] = 0;
    physicsUpdate(world, step);
    float after[3];
    physicsBodyGetVelocity(body, after);
    EXPECT_NEAR(after[0], v[0], 1e-4f);
    physicsDestroyBody(world, body);
  }
}

// The drag grows with the square of the speed: a steady force F against damping d ends at
// the top speed sqrt(F / d), whatever the mass, and stays there.
TEST_F(PhysicsTest, SteadyForceReachesAFiniteSteadyTopSpeed) {
  struct Case {
    float force, mass, damping;
  } cases[] = {{6000.0f, 40.0f, 1.0f}, {2000.0f, 20.0f, 0.5f}, {300.0f, 20.0f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    Probe probe;
    probe.push[2] = c.force;
    PhysicsBody* body = addSphere(&probe, 0, 0, 0, 5.0f, c.mass, c.damping);
    run(1500);
    float early = speed(body);
    run(500);
    float top = std::sqrt(c.force / c.damping);
    EXPECT_NEAR(speed(body), top, top * 0.01f);
    EXPECT_NEAR(speed(body), early, top * 0.002f);
    physicsDestroyBody(world, body);
  }
}

// The player as the game sets it up: on the floor, gravity, damping 1, a steering force of
// 100 x 60 each step. It keeps moving, at a speed that settles.
TEST_F(PhysicsTest, SteeredPlayerOnTheFloorKeepsASteadySpeed) {
  addFloor(-60.0f, 5000.0f);
  Probe player;
  player.gravity = 80.0f;
  player.push[2] = 6000.0f;
  PhysicsBody* body = addSphere(&player, 0, -55, 0, 5.0f, 40.0f, 1.0f);
  physicsBodySetAutoSleep(body, 0);
  run(300);
  float early = speed(body);
  run(200);
  EXPECT_GT(speed(body), 30.0f);
  EXPECT_LT(speed(body), std::sqrt(6000.0f) * 1.01f);
  EXPECT_NEAR(speed(body), early, 0.5f);
  EXPECT_NEAR(positionY(body), -55.0f, 0.1f);
}

// The game's filter: keeps the nearest hit on a massless body, lets moving bodies through.
struct RayCall {
  PhysicsBody* body;
  float fraction;
  float normal[3];
  int collisionId;
};
std::vector<RayCall> rayCalls;

float gameFilter(PhysicsBody* body, const float* normal, int collisionId, void* userData, float fraction) {
  rayCalls.push_back({body, fraction, {normal[0], normal[1], normal[2]}, collisionId});
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  if (mass != 0.0f) return 1.0f;
  *static_cast<float*>(userData) = fraction;
  return fraction;
}

TEST_F(PhysicsTest, FilterRayKeepsTheNearestStaticHitThroughAMovingBody) {
  // far wall first in the tree, a nearer wall after it, a third wall on a body of its own
  PhysicsBody* level = addMesh({wallAt(150), wallAt(50)}, 0.0f, 7);
  PhysicsBody* beyond = addMesh({wallAt(100)}, 0.0f, 3);
  Probe enemy;
  PhysicsBody* sphere = addSphere(&enemy, 25, 0, 0, 5.0f, 20.0f);
  float start[3] = {0, 0, 0}, end[3] = {200, 0, 0};
  float parameter = 1.0f;
  rayCalls.clear();
  physicsWorldRayCast(world, start, end, gameFilter, &parameter);
  EXPECT_NEAR(parameter, 0.25f, 1e-4f);
  ASSERT_EQ(rayCalls.size(), 2u);  // the sphere, then the near wall; nothing beyond the clip
  EXPECT_EQ(rayCalls[0].body, sphere);
  EXPECT_NEAR(rayCalls[0].fraction, 0.1f, 1e-3f);
  EXPECT_EQ(rayCalls[1].body, level);
  EXPECT_EQ(rayCalls[1].collisionId, 7);
  EXPECT_NEAR(std::fabs(rayCalls[1].normal[0]), 1.0f, 1e-4f);
  EXPECT_NE(rayCalls[1].body, beyond);

  // reversed, the same geometry is met in the other order
  float back[3] = {200, 0, 0}, home[3] = {0, 0, 0};
  parameter = 1.0f;
  rayCalls.clear();
  physicsWorldRayCast(world, back, home, gameFilter, &parameter);
  EXPECT_NEAR(parameter, 0.25f, 1e-4f);
  ASSERT_EQ(rayCalls.size(), 1u);
  EXPECT_EQ(rayCalls[0].body, level);

  // a ray meeting nothing leaves the preset value alone and calls no filter
  float up[3] = {0, 500, 0};
  parameter = 1.2f;
  rayCalls.clear();
  physicsWorldRayCast(world, start, up, gameFilter, &parameter);
  EXPECT_FLOAT_EQ(parameter, 1.2f);
  EXPECT_TRUE(rayCalls.empty());
}

// The floor ray the game casts from 5 above the player's centre down to -500.
TEST_F(PhysicsTest, FloorRayFindsTheFloorUnderThePlayer) {
  addFloor(-60.0f);
  Probe player;
  addSphere(&player, 10, -55, 10, 5.0f, 40.0f);
  float start[3] = {10, -50, 10}, end[3] = {10, -500, 10};
  float parameter = 1.2f;
  physicsWorldRayCast(world, start, end, gameFilter, &parameter);
  EXPECT_NEAR(-50.0f - (-50.0f + 500.0f) * parameter, -60.0f, 1e-3f);
}

TEST_F(PhysicsTest, ForceCallbacksRunOncePerStepBeforeTheMoveTransformsAfter) {
  addFloor(0.0f);
  Probe player, enemy, still;
  player.gravity = enemy.gravity = 80.0f;
  PhysicsBody* playerBody = addSphere(&player, 0, 50, 0, 5.0f, 40.0f);
  physicsBodySetTransformCallback(playerBody, probeTransform);
  addSphere(&enemy, 30, 50, 0, 5.0f, 20.0f);
  // a massless body with a callback is static: it gets none
  PhysicsBody* statue = addSphere(&still, -30, 5, 0, 5.0f, 40.0f);
  physicsBodySetMassMatrix(statue, 0, 0, 0, 0);
  for (int step = 1; step <= 5; step++) {
    events.clear();
    float before = positionY(playerBody);
    physicsUpdate(world, STEP);
    EXPECT_EQ(events, (std::vector<std::string>{"force", "force", "transform"}));
    EXPECT_EQ(player.forceCalls, step);
    EXPECT_EQ(enemy.forceCalls, step);
    EXPECT_FLOAT_EQ(player.seenY, before);  // the callback saw the body before it moved
    EXPECT_LT(player.lastMatrix[13], before);
    EXPECT_FLOAT_EQ(player.lastMatrix[13], positionY(playerBody));
  }
  EXPECT_EQ(still.forceCalls, 0);
}

TEST_F(PhysicsTest, BodyDestroyedInItsOwnCallbackIsGoneAfterTheStep) {
  addFloor(0.0f);
  Probe dying, living;
  dying.gravity = living.gravity = 80.0f;
  dying.forceAfterDeath = true;  // the callback goes on pushing after it destroyed its body
  dying.push[0] = 1e6f;
  addSphere(&dying, 0, 5, 0, 5.0f, 20.0f);
  PhysicsBody* other = addSphere(&living, 30, 5, 0, 5.0f, 20.0f);
  run(3);
  ASSERT_EQ(physicsWorldBodyCount(world), 3);
  dying.dieInCallback = true;
  run(1);
  EXPECT_EQ(physicsWorldBodyCount(world), 2);
  EXPECT_EQ(dying.forceCalls, 4);
  run(5);
  EXPECT_EQ(dying.forceCalls, 4);
  EXPECT_EQ(living.forceCalls, 9);
  // the killed body took no part: the ray along its old place meets only its neighbour
  float start[3] = {-20, 5, 0}, end[3] = {60, 5, 0};
  float parameter = 1.0f;
  rayCalls.clear();
  physicsWorldRayCast(world, start, end, gameFilter, &parameter);
  ASSERT_EQ(rayCalls.size(), 1u);
  EXPECT_EQ(rayCalls[0].body, other);
  physicsDestroyBody(world, other);
  EXPECT_EQ(physicsWorldBodyCount(world), 1);
}

TEST_F(PhysicsTest, LevelShapeBoundingBoxUnderTheLevelOffset) {
  PhysicsShape* tree = nullptr;
  addMesh({{-10, 0, -20, 30, 0, -20, 30, 5, 40, -10, 5, 40}}, -60.0f, 1, &tree);
  float matrix[16], low[3], high[3];
  translation(matrix, 0, -60, 0);
  physicsShapeBoundingBox(tree, matrix, low, high);
  const float wantLow[3] = {-10, -60, -20}, wantHigh[3] = {30, -55, 40};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(low[i], wantLow[i], 1e-3f) << i;
    EXPECT_NEAR(high[i], wantHigh[i], 1e-3f) << i;
  }
  physicsReleaseShape(world, tree);

  PhysicsShape* sphere = physicsCreateSphere(world, 5, 5, 5);
  translation(matrix, 100, 10, 0);
  physicsShapeBoundingBox(sphere, matrix, low, high);
  EXPECT_NEAR(low[0], 95.0f, 1e-3f);
  EXPECT_NEAR(high[1], 15.0f, 1e-3f);
  physicsReleaseShape(world, sphere);
}

// Pair rules: a pair made not collidable passes through, elasticity decides the rebound.
TEST_F(PhysicsTest, MaterialPairRulesDecideContact) {
  struct Case {
    int collidable;
    float elasticity;
    float lowestY, highestRebound;  // bounds on what the dropped ball does
  } cases[] = {{0, 0.1f, -1000.0f, 0.0f}, {1, 0.01f, 0.0f, 1.0f}, {1, 0.9f, 0.0f, 1000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elasticity);
    physicsDestroyWorld(world);
    SetUp();
    int level = physicsMaterialDefaultGroup(world);
    int balls = physicsMaterialCreateGroup(world);
    ASSERT_NE(level, balls);
    physicsMaterialSetCollidable(world, level, balls, c.collidable);
    physicsMaterialSetElasticity(world, balls, level, c.elasticity);
    physicsMaterialSetFriction(world, level, balls, 0.9f, 0.3f);
    addFloor(0.0f);
    Probe probe;
    probe.gravity = 80.0f;
    PhysicsBody* ball = addSphere(&probe, 0, 60, 0, 5.0f, 20.0f);
    physicsBodySetMaterialGroup(ball, balls);
    float lowest = 1e9f, rebound = 0.0f;
    bool landed = false;
    for (int i = 0; i < 300; i++) {
      physicsUpdate(world, STEP);
      float v[3];
      physicsBodyGetVelocity(ball, v);
      lowest = std::min(lowest, positionY(ball));
      if (lowest < 10.0f) landed = true;
      if (landed) rebound = std::max(rebound, v[1]);
    }
    if (c.collidable) {
      EXPECT_GT(lowest, 4.0f);
      if (c.highestRebound > 1.0f)
        EXPECT_GT(rebound, 20.0f);
      else
        EXPECT_LT(rebound, c.highestRebound);
    } else {
      EXPECT_LT(lowest, -100.0f);
    }
  }
}

// The player never sleeps; an enemy at rest may, and wakes when its callback pushes it anew.
TEST_F(PhysicsTest, NeverSleepingPlayerAndSleepingEnemy) {
  addFloor(0.0f);
  Probe player, enemy;
  player.gravity = enemy.gravity = 80.0f;
  PhysicsBody* playerBody = addSphere(&player, 0, 5, 0, 5.0f, 40.0f, 1.0f);
  physicsBodySetAutoSleep(playerBody, 0);
  physicsWorldWakeBody(world, playerBody);
  physicsBodySetTransformCallback(playerBody, probeTransform);
  PhysicsBody* enemyBody = addSphere(&enemy, 50, 5, 0, 5.0f, 20.0f, 0.5f);
  physicsBodySetTransformCallback(enemyBody, probeTransform);
  run(500);
  int playerSeen = player.transformCalls, enemySeen = enemy.transformCalls;
  run(100);
  EXPECT_EQ(player.transformCalls, playerSeen + 100);
  EXPECT_EQ(enemy.transformCalls, enemySeen);  // asleep: nothing moved it
  EXPECT_EQ(enemy.forceCalls, 600);            // its callback still runs, so it can decide to move

  float startZ = enemy.lastMatrix[14];
  enemy.push[2] = 500.0f;  // it starts chasing
  run(100);
  EXPECT_GT(enemy.transformCalls, enemySeen);
  float matrix[16];
  physicsBodyGetMatrix(enemyBody, matrix);
  EXPECT_GT(matrix[14], startZ + 5.0f);
}

TEST_F(PhysicsTest, WorldGoesWithAllItsBodiesAndShapes) {
  PhysicsShape* tree = nullptr;
  addMesh({wallAt(10)}, 0.0f, 1, &tree);  // the shape still held by the caller too
  Probe probes[20];
  for (int i = 0; i < 20; i++) addSphere(&probes[i], i * 20.0f, 50, 0, 5.0f, 20.0f);
  run(10);
  EXPECT_EQ(physicsWorldBodyCount(world), 21);
  physicsDestroyWorld(world);  // under the sanitizers: nothing leaks, nothing is freed twice
  world = physicsCreateWorld();
  EXPECT_EQ(physicsWorldBodyCount(world), 0);
  // an empty tree makes a body that collides with nothing
  PhysicsShape* empty = physicsCreateTreeShape(world);
  physicsTreeBeginBuild(empty);
  physicsTreeEndBuild(empty, 1);
  PhysicsBody* nothing = physicsCreateBody(world, empty);
  physicsReleaseShape(world, empty);
  EXPECT_EQ(physicsWorldBodyCount(world), 1);
  float start[3] = {0, 0, 0}, end[3] = {0, -500, 0};
  float parameter = 1.2f;
  physicsWorldRayCast(world, start, end, gameFilter, &parameter);
  EXPECT_FLOAT_EQ(parameter, 1.2f);
  physicsDestroyBody(world, nothing);
  EXPECT_EQ(physicsWorldBodyCount(world), 0);
}

}  // namespace
