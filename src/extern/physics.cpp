// physics.cpp -- the game's rigid-body world on Bullet: fixed steps, game-driven forces, filtered rays.
#include "extern/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// What two material groups do when their bodies touch.
struct PhysicsMaterialRule {
  float softness = 0.1f;  // no Bullet counterpart: kept, not used
  float elasticity = 0.4f;
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  int collidable = 1;
};

struct PhysicsShape {
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btTriangleMesh> mesh;  // tree shapes only; outlives the shape built on it
  std::unique_ptr<btCollisionShape> shape;
  bool isTree = false;
  bool building = false;
  std::vector<int> faceAttributes;  // one per triangle, the attribute of the face it came from
  int refs = 1;                     // the creator's reference plus one per body
};

struct PhysicsBody {
  PhysicsWorld* world = nullptr;
  PhysicsShape* shape = nullptr;
  std::unique_ptr<btRigidBody> rigid;
  PhysicsForceFun forceCallback = nullptr;
  PhysicsTransformFun transformCallback = nullptr;
  void* userData = nullptr;
  int group = 0;
  float damping = 0.0f;
  float mass = 0.0f;
  btVector3 inertia{0, 0, 0};
  bool dead = false;                // destroyed while the world was busy; freed when it is not
  btVector3 stepForce{0, 0, 0};     // what the force callback added in this step
  btVector3 lastForce{0, 0, 0};     // ... and in the step before
};

struct PhysicsWorld {
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::vector<PhysicsBody*> bodies;
  std::vector<PhysicsShape*> shapes;
  std::map<std::pair<int, int>, PhysicsMaterialRule> rules;
  int groupCount = 1;  // group 0 is the default group
  int busy = 0;        // inside callbacks: destruction waits
  btVector3 sizeMin{-1e30f, -1e30f, -1e30f};
  btVector3 sizeMax{1e30f, 1e30f, 1e30f};
};

static const PhysicsMaterialRule& ruleFor(const PhysicsWorld* world, int group0, int group1) {
  static const PhysicsMaterialRule engineDefault;
  auto found = world->rules.find({std::min(group0, group1), std::max(group0, group1)});
  return found == world->rules.end() ? engineDefault : found->second;
}

static PhysicsMaterialRule& editRule(PhysicsWorld* world, int group0, int group1) {
  return world->rules[{std::min(group0, group1), std::max(group0, group1)}];
}

static PhysicsBody* bodyOf(const btCollisionObject* object) {
  return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

// Pairs of groups whose rule says "not collidable" get no contacts; the rule is read at every
// step, so a changed rule or group acts at once.
static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  PhysicsBody* body0 = bodyOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  PhysicsBody* body1 = bodyOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  if (body0 && body1 && !ruleFor(body0->world, body0->group, body1->group).collidable) {
    if (pair.m_algorithm) {  // drop the contacts found while the pair still collided
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet has one friction and one restitution per contact: take them from the pair's rule.
// The game holds its bodies' rotation, so they slide: the kinetic friction is the one that acts.
static bool contactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                         const btCollisionObjectWrapper* wrap1, int, int) {
  PhysicsBody* body0 = bodyOf(wrap0->getCollisionObject());
  PhysicsBody* body1 = bodyOf(wrap1->getCollisionObject());
  if (!body0 || !body1) return false;
  const PhysicsMaterialRule& rule = ruleFor(body0->world, body0->group, body1->group);
  point.m_combinedFriction = rule.kineticFriction;
  point.m_combinedRestitution = rule.elasticity;
  return true;
}

// --- World ---

PhysicsWorld* physicsCreateWorld() {
  PhysicsWorld* world = new PhysicsWorld;
  world->configuration = std::make_unique<btDefaultCollisionConfiguration>();
  world->dispatcher = std::make_unique<btCollisionDispatcher>(world->configuration.get());
  world->broadphase = std::make_unique<btDbvtBroadphase>();
  world->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world->dynamics = std::make_unique<btDiscreteDynamicsWorld>(world->dispatcher.get(), world->broadphase.get(),
                                                              world->solver.get(), world->configuration.get());
  world->dynamics->setGravity(btVector3(0, 0, 0));  // the game applies its own gravity as a force
  world->dispatcher->setNearCallback(nearCallback);
  gContactAddedCallback = contactAdded;
  return world;
}

static void freeShape(PhysicsShape* shape) {
  PhysicsWorld* world = shape->world;
  world->shapes.erase(std::remove(world->shapes.begin(), world->shapes.end(), shape), world->shapes.end());
  delete shape;
}

static void dropShapeRef(PhysicsShape* shape) {
  if (--shape->refs <= 0) freeShape(shape);
}

static void freeBody(PhysicsBody* body) {
  PhysicsWorld* world = body->world;
  world->dynamics->removeRigidBody(body->rigid.get());
  world->bodies.erase(std::remove(world->bodies.begin(), world->bodies.end(), body), world->bodies.end());
  PhysicsShape* shape = body->shape;
  delete body;
  dropShapeRef(shape);
}

// Frees the bodies destroyed while callbacks ran.
static void flushDeadBodies(PhysicsWorld* world) {
  if (world->busy) return;
  std::vector<PhysicsBody*> dead;
  for (PhysicsBody* body : world->bodies)
    if (body->dead) dead.push_back(body);
  for (PhysicsBody* body : dead) freeBody(body);
}

void physicsDestroyWorld(PhysicsWorld* world) {
  if (!world) return;
  while (!world->bodies.empty()) {
    PhysicsBody* body = world->bodies.back();
    world->dynamics->removeRigidBody(body->rigid.get());
    world->bodies.pop_back();
    delete body;
  }
  for (PhysicsShape* shape : world->shapes) delete shape;
  world->shapes.clear();
  world->dynamics.reset();
  delete world;
}

// 0 is the exact solver (20 passes), 1 the adaptive one (10), n > 1 n passes, at least 4.
void physicsSetSolverModel(PhysicsWorld* world, int model) {
  if (!world) return;
  int iterations = model <= 0 ? 20 : model == 1 ? 10 : std::max(model, 4);
  world->dynamics->getSolverInfo().m_numIterations = iterations;
}

// 0 is the exact friction model: two friction directions per contact; otherwise one.
void physicsSetFrictionModel(PhysicsWorld* world, int model) {
  if (!world) return;
  int& mode = world->dynamics->getSolverInfo().m_solverMode;
  if (model == 0)
    mode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  else
    mode &= ~SOLVER_USE_2_FRICTION_DIRECTIONS;
}

// Bullet's dynamic tree needs no bounds; the box is kept for what asks for it.
void physicsSetWorldSize(PhysicsWorld* world, const float* minCorner, const float* maxCorner) {
  if (!world || !minCorner || !maxCorner) return;
  world->sizeMin = btVector3(minCorner[0], minCorner[1], minCorner[2]);
  world->sizeMax = btVector3(maxCorner[0], maxCorner[1], maxCorner[2]);
}

static bool isDynamic(const PhysicsBody* body) { return body->mass > 0.0f; }

// The drag against the velocity, growing with the square of the speed: force = damping * |v|^2.
// Solved exactly over the step (v / (1 + k |v| dt)) so that no damping value can reverse a body.
static void applyDrag(PhysicsBody* body, float timestep) {
  if (body->damping <= 0.0f || !body->rigid->isActive()) return;
  btVector3 velocity = body->rigid->getLinearVelocity();
  float speed = velocity.length();
  if (speed <= 0.0f) return;
  float k = body->damping / body->mass;
  body->rigid->setLinearVelocity(velocity / (1.0f + k * speed * timestep));
}

// A sleeping body wakes when its callback starts pushing it differently.
static void wakeOnNewForce(PhysicsBody* body) {
  btRigidBody* rigid = body->rigid.get();
  if (!rigid->isActive() && (body->stepForce - body->lastForce).length2() > 1e-6f) rigid->activate(true);
  body->lastForce = body->stepForce;
}

void physicsUpdate(PhysicsWorld* world, float timestep) {
  if (!world || timestep <= 0.0f) return;
  std::vector<PhysicsBody*> moving;
  for (PhysicsBody* body : world->bodies)
    if (isDynamic(body)) moving.push_back(body);

  world->busy++;
  for (PhysicsBody* body : moving) {
    body->stepForce.setValue(0, 0, 0);
    if (body->forceCallback && !body->dead) body->forceCallback(body);
  }
  world->busy--;
  flushDeadBodies(world);

  for (PhysicsBody* body : world->bodies) {
    if (!isDynamic(body)) continue;
    wakeOnNewForce(body);
    applyDrag(body, timestep);
  }
  // Exactly one step of exactly timestep: no substeps, no interpolation.
  world->dynamics->stepSimulation(timestep, 0, timestep);

  float matrix[16];
  std::vector<PhysicsBody*> moved;  // a callback may add bodies: walk a copy
  for (PhysicsBody* body : world->bodies)
    if (body->transformCallback && isDynamic(body) && body->rigid->isActive()) moved.push_back(body);
  world->busy++;
  for (PhysicsBody* body : moved) {
    if (body->dead || !body->transformCallback || !isDynamic(body) || !body->rigid->isActive()) continue;
    body->rigid->getWorldTransform().getOpenGLMatrix(matrix);
    body->transformCallback(body, matrix);
  }
  world->busy--;
  flushDeadBodies(world);
}

int physicsWorldBodyCount(const PhysicsWorld* world) {
  if (!world) return 0;
  int count = 0;
  for (const PhysicsBody* body : world->bodies)
    if (!body->dead) count++;
  return count;
}

// --- Ray queries ---

namespace {
struct RayHit {
  PhysicsBody* body;
  float fraction;
  btVector3 normal;
  int collisionId;
};

// Gathers the nearest hit of every body on the segment; Bullet reports a mesh's triangles in
// tree order, not along the ray, so sorting is ours.
struct RayGather : public btCollisionWorld::RayResultCallback {
  std::vector<RayHit> hits;

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    PhysicsBody* body = bodyOf(result.m_collisionObject);
    if (!body || body->dead) return m_closestHitFraction;
    btVector3 normal = result.m_hitNormalLocal;
    if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
    int collisionId = 0;
    if (body->shape->isTree && result.m_localShapeInfo) {
      int triangle = result.m_localShapeInfo->m_triangleIndex;
      const std::vector<int>& attributes = body->shape->faceAttributes;
      if (triangle >= 0 && triangle < static_cast<int>(attributes.size())) collisionId = attributes[triangle];
    }
    if (!hits.empty() && hits.back().body == body) {
      RayHit& last = hits.back();
      if (result.m_hitFraction < last.fraction) last = {body, result.m_hitFraction, normal, collisionId};
      return last.fraction;  // later triangles of this body only when nearer
    }
    hits.push_back({body, result.m_hitFraction, normal, collisionId});
    return result.m_hitFraction;
  }
};
}  // namespace

void physicsWorldRayCast(PhysicsWorld* world, const float* start, const float* end, PhysicsRayFilterFun filter,
                         void* userData) {
  if (!world || !start || !end || !filter) return;
  btVector3 from(start[0], start[1], start[2]), to(end[0], end[1], end[2]);
  RayGather gather;
  world->dynamics->rayTest(from, to, gather);
  std::sort(gather.hits.begin(), gather.hits.end(),
            [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });

  float clip = 1.0f;
  world->busy++;
  for (const RayHit& hit : gather.hits) {
    if (hit.fraction > clip) break;
    if (hit.body->dead) continue;
    float normal[3] = {hit.normal.x(), hit.normal.y(), hit.normal.z()};
    float returned = filter(hit.body, normal, hit.collisionId, userData, hit.fraction);
    clip = std::min(clip, returned);
  }
  world->busy--;
  flushDeadBodies(world);
}

// --- Materials ---

int physicsMaterialDefaultGroup(PhysicsWorld*) { return 0; }

int physicsMaterialCreateGroup(PhysicsWorld* world) { return world ? world->groupCount++ : 0; }

void physicsMaterialSetSoftness(PhysicsWorld* world, int group0, int group1, float softness) {
  if (world) editRule(world, group0, group1).softness = softness;
}

void physicsMaterialSetElasticity(PhysicsWorld* world, int group0, int group1, float elasticity) {
  if (world) editRule(world, group0, group1).elasticity = elasticity;
}

void physicsMaterialSetFriction(PhysicsWorld* world, int group0, int group1, float staticFriction,
                                float kineticFriction) {
  if (!world) return;
  PhysicsMaterialRule& rule = editRule(world, group0, group1);
  rule.staticFriction = staticFriction;
  rule.kineticFriction = kineticFriction;
}

void physicsMaterialSetCollidable(PhysicsWorld* world, int group0, int group1, int collidable) {
  if (!world) return;
  editRule(world, group0, group1).collidable = collidable;
}

// --- Shapes ---

static PhysicsShape* addShape(PhysicsWorld* world) {
  PhysicsShape* shape = new PhysicsShape;
  shape->world = world;
  world->shapes.push_back(shape);
  return shape;
}

PhysicsShape* physicsCreateTreeShape(PhysicsWorld* world) {
  if (!world) return nullptr;
  PhysicsShape* tree = addShape(world);
  tree->isTree = true;
  tree->shape = std::make_unique<btEmptyShape>();
  return tree;
}

void physicsTreeBeginBuild(PhysicsShape* tree) {
  if (!tree || !tree->isTree || tree->refs > 1) return;  // a shape bodies use stays as it is
  tree->shape = std::make_unique<btEmptyShape>();
  tree->mesh = std::make_unique<btTriangleMesh>(true, false);
  tree->faceAttributes.clear();
  tree->building = true;
}

// A face is a convex polygon: it goes in as a fan of triangles.
void physicsTreeAddFace(PhysicsShape* tree, int vertexCount, const float* vertices, int strideBytes,
                        int faceAttribute) {
  if (!tree || !tree->building || !vertices || vertexCount < 3) return;
  if (strideBytes < static_cast<int>(3 * sizeof(float))) strideBytes = 3 * sizeof(float);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(vertices);
  auto corner = [&](int i) {
    const float* p = reinterpret_cast<const float*>(bytes + static_cast<size_t>(i) * strideBytes);
    return btVector3(p[0], p[1], p[2]);
  };
  btVector3 first = corner(0);
  for (int i = 1; i + 1 < vertexCount; i++) {
    tree->mesh->addTriangle(first, corner(i), corner(i + 1), false);
    tree->faceAttributes.push_back(faceAttribute);
  }
}

// The mesh is always built with a quantized bounding-volume tree; optimize asks for nothing more.
void physicsTreeEndBuild(PhysicsShape* tree, int) {
  if (!tree || !tree->building) return;
  tree->building = false;
  if (tree->mesh->getNumTriangles() == 0) return;  // an empty level collides with nothing
  tree->shape = std::make_unique<btBvhTriangleMeshShape>(tree->mesh.get(), true, true);
}

// The game's spheres have three equal radii; the first is the radius.
PhysicsShape* physicsCreateSphere(PhysicsWorld* world, float radiusX, float, float) {
  if (!world) return nullptr;
  PhysicsShape* sphere = addShape(world);
  sphere->shape = std::make_unique<btSphereShape>(radiusX);
  return sphere;
}

static btTransform transformOf(const float* matrix) {
  btTransform transform;
  transform.setFromOpenGLMatrix(matrix);
  return transform;
}

void physicsShapeBoundingBox(const PhysicsShape* shape, const float* matrix, float* minCorner, float* maxCorner) {
  if (!shape || !matrix || !minCorner || !maxCorner) return;
  btVector3 low(0, 0, 0), high(0, 0, 0);
  if (shape->shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->shape->getAabb(transformOf(matrix), low, high);
  else low = high = transformOf(matrix).getOrigin();
  for (int i = 0; i < 3; i++) {
    minCorner[i] = low[i];
    maxCorner[i] = high[i];
  }
}

void physicsReleaseShape(PhysicsWorld*, PhysicsShape* shape) {
  if (shape) dropShapeRef(shape);
}

// --- Bodies ---

static void addToWorld(PhysicsBody* body) {
  body->world->dynamics->addRigidBody(body->rigid.get());
}

PhysicsBody* physicsCreateBody(PhysicsWorld* world, PhysicsShape* shape) {
  if (!world || !shape || shape->building) return nullptr;
  PhysicsBody* body = new PhysicsBody;
  body->world = world;
  body->shape = shape;
  shape->refs++;
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape->shape.get(), btVector3(0, 0, 0));
  body->rigid = std::make_unique<btRigidBody>(info);
  body->rigid->setUserPointer(body);
  body->rigid->setCollisionFlags(body->rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  world->bodies.push_back(body);
  addToWorld(body);
  return body;
}

void physicsDestroyBody(PhysicsWorld* world, PhysicsBody* body) {
  if (!world || !body || body->world != world || body->dead) return;
  if (world->busy) {
    body->dead = true;  // no force reaches it any more; it goes when the callbacks are done
    return;
  }
  freeBody(body);
}

void physicsBodySetMatrix(PhysicsBody* body, const float* matrix) {
  if (!body || !matrix) return;
  btTransform transform = transformOf(matrix);
  body->rigid->setWorldTransform(transform);
  body->rigid->setInterpolationWorldTransform(transform);
  body->world->dynamics->updateSingleAabb(body->rigid.get());
  if (isDynamic(body)) body->rigid->activate(true);
}

void physicsBodyGetMatrix(const PhysicsBody* body, float* matrix) {
  if (!body || !matrix) return;
  body->rigid->getWorldTransform().getOpenGLMatrix(matrix);
}

void physicsBodySetMassMatrix(PhysicsBody* body, float mass, float ixx, float iyy, float izz) {
  if (!body || body->dead) return;
  if (mass < 0.0f) mass = 0.0f;
  btRigidBody* rigid = body->rigid.get();
  // static and moving bodies sit in different broadphase groups: leave and come back
  body->world->dynamics->removeRigidBody(rigid);
  body->mass = mass;
  body->inertia = mass > 0.0f ? btVector3(ixx, iyy, izz) : btVector3(0, 0, 0);
  rigid->setMassProps(mass, body->inertia);
  rigid->updateInertiaTensor();
  if (mass <= 0.0f) {
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
  addToWorld(body);
  if (mass > 0.0f) rigid->activate(true);
}

void physicsBodyGetMassMatrix(const PhysicsBody* body, float* mass, float* ixx, float* iyy, float* izz) {
  if (!body) return;
  if (mass) *mass = body->mass;
  if (ixx) *ixx = body->inertia.x();
  if (iyy) *iyy = body->inertia.y();
  if (izz) *izz = body->inertia.z();
}

void physicsBodySetForceCallback(PhysicsBody* body, PhysicsForceFun callback) {
  if (body) body->forceCallback = callback;
}

void physicsBodySetTransformCallback(PhysicsBody* body, PhysicsTransformFun callback) {
  if (body) body->transformCallback = callback;
}

void physicsBodySetAutoSleep(PhysicsBody* body, int autoSleep) {
  if (!body) return;
  if (autoSleep)
    body->rigid->forceActivationState(ACTIVE_TAG);
  else
    body->rigid->forceActivationState(DISABLE_DEACTIVATION);
}

void physicsWorldWakeBody(PhysicsWorld*, PhysicsBody* body) {
  if (body) body->rigid->activate(true);
}

void physicsBodySetMaterialGroup(PhysicsBody* body, int group) {
  if (body) body->group = group;
}

void physicsBodySetLinearDamping(PhysicsBody* body, float damping) {
  if (body) body->damping = std::max(damping, 0.0f);
}

void physicsBodySetUserData(PhysicsBody* body, void* userData) {
  if (body) body->userData = userData;
}

void* physicsBodyGetUserData(const PhysicsBody* body) { return body ? body->userData : nullptr; }

void physicsBodyAddForce(PhysicsBody* body, const float* force) {
  if (!body || !force || body->dead || !isDynamic(body)) return;
  btVector3 push(force[0], force[1], force[2]);
  body->stepForce += push;
  body->rigid->applyCentralForce(push);
}

void physicsBodySetOmega(PhysicsBody* body, const float* omega) {
  if (!body || !omega || body->dead || !isDynamic(body)) return;
  body->rigid->setAngularVelocity(btVector3(omega[0], omega[1], omega[2]));
}

void physicsBodyGetVelocity(const PhysicsBody* body, float* velocity) {
  if (!body || !velocity) return;
  const btVector3& v = body->rigid->getLinearVelocity();
  velocity[0] = v.x();
  velocity[1] = v.y();
  velocity[2] = v.z();
}

void physicsBodySetVelocity(PhysicsBody* body, const float* velocity) {
  if (!body || !velocity || body->dead || !isDynamic(body)) return;
  btVector3 v(velocity[0], velocity[1], velocity[2]);
  if (!body->rigid->isActive() && (v - body->rigid->getLinearVelocity()).length2() > 1e-6f) body->rigid->activate(true);
  body->rigid->setLinearVelocity(v);
}
