// kovaenemyai.h -- what every enemy does each frame: idle, wander, chase, attack, flinch, die.
#pragma once

struct ENEMY;
struct PhysicsBody;

// Whether the enemy's kind counts for the win (kinds 1 to 3, which have models): only these
// raise the enemy count at setup and lower it when they die.
bool kovaEnemyCounts(const ENEMY* e);

// Runs every living enemy of the level's list, in order, and draws it.
void kovaEnemyStep(double elapsed);
// Ends the level as won once no counted enemy is left.
void kovaWinRule();
// Force callback of every enemy body: pushes it along its heading while it moves.
void EnmApplyForceAndTorque(PhysicsBody* body);
