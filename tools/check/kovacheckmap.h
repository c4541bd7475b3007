// kovacheckmap.h -- the checker's look at a level map: read by the game's map reader, its
// textures found, and floor under the places where the game drops bodies.
#pragma once

#include <string>

// Reads the map file as the level setup does and reports what is wrong with it and its
// textures. Returns the number of distinct texture files its layers take slots for.
// start is where the player is put (x, y, z).
int checkMap(const std::string& file, const float start[3]);
// Reports when nothing of the map lies below the world point (x, y, z); who names the spot.
void checkMapSpot(const std::string& file, double x, double y, double z, const std::string& who);

// Checks a picture the game loads from folder + name; false after reporting it.
bool checkPicture(const std::string& folder, const std::string& name, const std::string& namedBy);
