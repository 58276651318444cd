#pragma once
// The pieces of a game's course that do not need the application object: the
// end states, the pocket radars' places, the starting state of a dropped
// capsule toy, spawning the game's entities by class name, and what the game
// asks of the menus.
//
// The game's entity classes (player, world, pocket radar, tree, capsule toy)
// are reached only through the entity creators and their class names, so a
// game spawns whichever of them the program holds; a class it does not know
// yet spawns nothing and the game goes on without it. Main thread only.

#include "core/NHashedString.h"
#include "core/NVector.h"

#include <cstdint>

class NEntity;
struct NSpatialState;

enum GameEndState : int32_t
{
    kGamePlaying = 0,
    kGameVictory = 1,
    kGameOver = 2,
};

inline constexpr int32_t kPocketCount = 6;
inline constexpr int32_t kToysPerGame = 10;  // at most in play at once
inline constexpr float kEndCountdown = 3.0f; // seconds of engine time from an end state to its menu

// The bottoms of the six pocket wells of the default table: the four corners,
// then the two side pockets.
void ComputePocketPositions(Vec3 out[kPocketCount]);

// The seconds to the next drop once count toys are in play (the new one
// included).
float ToyDropInterval(uint32_t count);

// Where a capsule toy drops from and how it moves: over the table, swirling
// about its centre one way or the other, turned at random. Draws from the
// engine's shared random generator.
void DrawDroppedToyState(NSpatialState& out);

// An entity of the class from the definition file. Null when the definition
// yields nothing; an entity of another class is deleted again unless
// keepOtherClass, which hands it back as it is.
NEntity* SpawnGameEntity(NHashedString definition, NHashedString classId, bool keepOtherClass = false);

// Places the entity at position through its spatial component, with no
// interpolation from an earlier place; false without a spatial component.
bool PlaceGameEntity(NEntity* entity, const Vec3& position);

// What the game's flow and its menus ask of the menu framework beyond the
// engine's menu services (the open count, the title menu). Whoever gives the
// program its menus installs the entries; a missing entry is skipped.
struct NGameMenuAccess
{
    bool (*openGameEnd)(bool victory) = nullptr;
    void (*closeAll)() = nullptr;
};

NGameMenuAccess& GetGameMenuAccess();
