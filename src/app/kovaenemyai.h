// kovaenemyai.h -- what every enemy does each frame: idle, wander, chase, attack, flinch, die.
#pragma once

struct PhysicsBody;

// Runs every living enemy of the level's list, in order.
void kovaEnemyStep(double elapsed);
// Draws the enemies the last step ran (one it killed included), in the same order.
void kovaEnemyDraw();
// Ends the level as won once no counted enemy is left.
void kovaWinRule();
// Force callback of every enemy body: pushes it along its heading while it moves.
void EnmApplyForceAndTorque(PhysicsBody* body);
