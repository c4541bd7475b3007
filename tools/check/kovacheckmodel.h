// kovacheckmodel.h -- the checker's look at the characters of a level: the models the player and
// the enemies wear, their <model> settings, clips, key frames and how they stand on their bodies.
#pragma once

#include <set>
#include <string>

#include "gameplay/kovacharmodel.h"
#include "gameplay/kovaenemy.h"
#include "kovacheckxml.h"

// Reads a model file as the level setup does and reports what is wrong with it (once per
// file); its texture files go into textures. False when the game could not load it.
bool checkModelFile(const std::string& path, const std::string& namedBy, std::set<std::string>* textures);

// The <model> elements of an entity file, then every character the level shows: the player
// and each kind among enemies, with their models, clips and stance. Returns the settings the
// game will use in looks.
void checkCharacters(const XmlFile& entity, const ENEMY* enemies, CHARMODELSET* looks,
                     std::set<std::string>* textures);
