// kovaplayerctl.h -- the player's control: input callbacks, the force and transform
// callbacks of its body, the floor and aiming rays, the camera and the per-frame steps.
#pragma once

struct PhysicsBody;

// --- Window callbacks ---
void handle_key_down(int key, int action);
void MousePosFun(int x, int y);
void MouseWheelFun(int pos);
void MouseButtonFun(int button, int action);

// --- Physics callbacks of the player's body ---
void PhysicsApplyForceAndTorque(PhysicsBody* body);
void PhysicsSetTransform(PhysicsBody* body, const float* matrix);
// Ray filter: keeps the nearest hit on a massless body, passes through moving ones.
float RayCast(PhysicsBody* body, const float* normal, int collisionID, void* userData, float intersetParam);

// Height of the nearest static surface below (x, y, z).
float kovaGetFloor(float x, float y, float z);
// Distance to the first static hit from (x, y, z) to (x1, y1, z1); castDist without a hit.
double kovaGetIntersect(float x, float y, float z, float x1, float y1, float z1, double castDist);

// Wraps an angle into (0, 360]: above 0 fmod(a, 360), else 360 - |a|.
double kovaWrapAngle(double angle);

// --- Per-frame steps, in the frame's order ---
void kovaPlayerInputStep(double elapsed);
void kovaPlayerProbeStep();
void kovaPlayerDeathRule();
void kovaPlayerCameraStep();
void kovaPlayerFireStep(double elapsed);
void kovaPlayerPickupStep(double elapsed);
void kovaPlayerDashStep(double elapsed);

// The camera: the eye sits 100 x level behind the player and KOVA_CAMERA_RISE x 100 x level
// above it, looking at it, and never farther than the nearest wall on the way there minus a
// small gap; a wall close behind swings it up over the player, in steps up to
// KOVA_CAMERA_STEEPEST degrees. The wheel keeps level between the two bounds.
constexpr float KOVA_CAMERA_RISE = 0.5f;
constexpr float KOVA_CAMERA_LEVEL_DEFAULT = 0.6f;
constexpr float KOVA_CAMERA_LEVEL_MIN = 0.3f;
constexpr float KOVA_CAMERA_LEVEL_MAX = 2.0f;
constexpr float KOVA_CAMERA_WALL_GAP = 2.0f;
constexpr float KOVA_CAMERA_NEAREST = 20.0f;  // the eye comes no closer, unless walls leave no room
constexpr float KOVA_CAMERA_STEEPEST = 85.0f;
constexpr int KOVA_CAMERA_SWING_STEPS = 6;

// Depth below the level's lowest point at which a fall costs all life.
constexpr float KOVA_FALL_DEPTH = 200.0f;
// The lowest point of the current level, world frame (set by the level setup).
extern float levelLowestY;
