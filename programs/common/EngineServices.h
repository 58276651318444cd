#pragma once
// The engine's upward boundaries: each library below the game states what it
// asks of the libraries above it as one interface, and the program fills
// every one of them here, in one place, before the game starts (the console
// commands' subsystems beside the console, in GameProgram.cpp, and the
// application framework's service table, NAppServices, by the subsystems the
// program makes there). Both programs call InstallEngineServices and then
// RequireEngineServices, which checks all three kinds; tests that run the
// game's start-up install them too. Calling it again changes nothing.
//
// Main thread only.

class NBaseGame;
struct NAppServices;
struct NConsoleSubsystems;

void InstallEngineServices();

// The name of the first boundary left without its object, or null when every
// one is installed: the libraries' own slots, the console commands'
// subsystems and the application's service table.
const char* FindMissingEngineService(const NAppServices& app, const NConsoleSubsystems& console);

// Fails app's start-up, naming the missing boundary, when one is missing:
// the program then ends with that message and exit code 1.
void RequireEngineServices(NBaseGame& app, const NConsoleSubsystems& console);
