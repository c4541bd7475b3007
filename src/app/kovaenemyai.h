// kovaenemyai.h -- what every enemy does each frame: idle, wander, chase, attack, flinch, die.
#pragma once

struct PhysicsBody;

// Runs every living enemy of the level's list, in order, and draws it.
void kovaEnemyStep(double elapsed);
// Ends the level as won once no counted enemy is left.
void kovaWinRule();
// Force callback of every enemy body: pushes it along its heading while it moves.
void EnmApplyForceAndTorque(PhysicsBody* body);
