// physics.h -- the rigid-body physics the game needs, one world per level, on Bullet.
// Vectors are 3 floats; matrices are 16 floats in OpenGL's column-major order.
#pragma once

struct PhysicsWorld;
struct PhysicsBody;
struct PhysicsShape;

// Runs every step for every moving body, before the world moves: add forces, set the
// angular velocity, read and set the velocity. Forces act in that step only.
typedef void (*PhysicsForceFun)(PhysicsBody* body);
// Receives the body's new matrix after a step moved it.
typedef void (*PhysicsTransformFun)(PhysicsBody* body, const float* matrix);
// Called for each body a ray meets, with the hit fraction (0 at the start, 1 at the end);
// the value returned clips the ray, so later calls only report nearer hits.
typedef float (*PhysicsRayFilterFun)(PhysicsBody* body, const float* normal, int collisionId, void* userData,
                                     float fraction);

// --- World ---
PhysicsWorld* physicsCreateWorld();
void physicsDestroyWorld(PhysicsWorld* world);  // every body and shape goes with it
// Solver: 0 exact, 1 adaptive, n > 1 that many passes. Friction: 0 exact, 1 adaptive.
void physicsSetSolverModel(PhysicsWorld* world, int model);
void physicsSetFrictionModel(PhysicsWorld* world, int model);
// Recorded only: bodies outside the box go on moving (a player off the level falls on).
void physicsSetWorldSize(PhysicsWorld* world, const float* minCorner, const float* maxCorner);
// Advances the world by exactly one step of timestep seconds: every moving body's force
// callback (sleeping ones too: a new push wakes them), the drag, the move, then the transform
// callbacks of the bodies that moved.
void physicsUpdate(PhysicsWorld* world, float timestep);
// Calls filter for each body the segment meets, nearest first, as long as its hit is no
// farther than the smallest value a filter has returned (1 at first).
void physicsWorldRayCast(PhysicsWorld* world, const float* start, const float* end, PhysicsRayFilterFun filter,
                         void* userData);
int physicsWorldBodyCount(const PhysicsWorld* world);  // live bodies, the static level included

// --- Materials: rules per pair of groups ---
// A pair without a rule of its own gets softness 0.1, elasticity 0.4, friction 0.9 / 0.5 and
// collides. Contacts use the kinetic friction (the game's bodies slide); softness has no effect.
int physicsMaterialDefaultGroup(PhysicsWorld* world);
int physicsMaterialCreateGroup(PhysicsWorld* world);
void physicsMaterialSetSoftness(PhysicsWorld* world, int group0, int group1, float softness);
void physicsMaterialSetElasticity(PhysicsWorld* world, int group0, int group1, float elasticity);
void physicsMaterialSetFriction(PhysicsWorld* world, int group0, int group1, float staticFriction,
                                float kineticFriction);
void physicsMaterialSetCollidable(PhysicsWorld* world, int group0, int group1, int collidable);

// --- Shapes ---
PhysicsShape* physicsCreateTreeShape(PhysicsWorld* world);  // a static triangle mesh
void physicsTreeBeginBuild(PhysicsShape* tree);
void physicsTreeAddFace(PhysicsShape* tree, int vertexCount, const float* vertices, int strideBytes,
                        int faceAttribute);
void physicsTreeEndBuild(PhysicsShape* tree, int optimize);
PhysicsShape* physicsCreateSphere(PhysicsWorld* world, float radiusX, float radiusY, float radiusZ);
// The shape's axis-aligned bounding box under matrix.
void physicsShapeBoundingBox(const PhysicsShape* shape, const float* matrix, float* minCorner, float* maxCorner);
// The caller lets go of its reference; bodies made from the shape keep it.
void physicsReleaseShape(PhysicsWorld* world, PhysicsShape* shape);

// --- Bodies ---
PhysicsBody* physicsCreateBody(PhysicsWorld* world, PhysicsShape* shape);  // static until given mass
// Destroys the body; from inside its own force callback it goes after the step.
void physicsDestroyBody(PhysicsWorld* world, PhysicsBody* body);
void physicsBodySetMatrix(PhysicsBody* body, const float* matrix);
void physicsBodyGetMatrix(const PhysicsBody* body, float* matrix);
void physicsBodySetMassMatrix(PhysicsBody* body, float mass, float ixx, float iyy, float izz);
void physicsBodyGetMassMatrix(const PhysicsBody* body, float* mass, float* ixx, float* iyy, float* izz);
void physicsBodySetForceCallback(PhysicsBody* body, PhysicsForceFun callback);
void physicsBodySetTransformCallback(PhysicsBody* body, PhysicsTransformFun callback);
void physicsBodySetAutoSleep(PhysicsBody* body, int autoSleep);  // 0: never sleeps
void physicsWorldWakeBody(PhysicsWorld* world, PhysicsBody* body);
void physicsBodySetMaterialGroup(PhysicsBody* body, int group);
// A drag against the velocity that grows with the square of the speed.
void physicsBodySetLinearDamping(PhysicsBody* body, float damping);
void physicsBodySetUserData(PhysicsBody* body, void* userData);
void* physicsBodyGetUserData(const PhysicsBody* body);
// Only from inside the body's force callback:
void physicsBodyAddForce(PhysicsBody* body, const float* force);
void physicsBodySetOmega(PhysicsBody* body, const float* omega);
void physicsBodyGetVelocity(const PhysicsBody* body, float* velocity);
void physicsBodySetVelocity(PhysicsBody* body, const float* velocity);
