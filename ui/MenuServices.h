#pragma once
// Joins the menus and the start-up cinematics to the application framework,
// which reaches them only through its service table (NAppServices) and the
// console's subsystem entries: the blocking count, the per-frame update and
// input, the title and pause menus, the engine's stock menu factories, the
// logo splash and lead-ins, the "uitest" page and the teardown. The program
// installs it once, before NBaseGame::run, together with what the menus draw
// with (NMenuEnvironment). Main thread only.

#include "core/NHashedString.h"

struct NAppServices;
struct NConsoleSubsystems;
struct NMenuEnvironment;

// Fills the menu entries; console may be null in a program without one.
void InstallMenus(NAppServices& services, NConsoleSubsystems* console, const NMenuEnvironment& environment);

// What a program that draws gives the menus: the application's menu font,
// the item quad, underlay (NBaseGame::CreateMenuUnderlayMaterial), title
// picture, backdrop and logo materials, and the menu sound player.
NMenuEnvironment GetDrawnMenuEnvironment();

// Plays a loaded sound once on a bus through the audio manager: the
// programs' menu sound player (NMenuEnvironment::playSound).
void PlayMenuSound(NHashedString sound, NHashedString bus);

