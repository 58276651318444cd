#pragma once
// The engine's upward boundaries: each library below the game states what it
// asks of the libraries above it as one interface, and the program fills
// every one of them here, in one place, before the game starts (the console
// commands' subsystems beside the console, in GameProgram.cpp). Both programs
// call InstallEngineServices and then RequireEngineServices; tests that run
// the game's start-up install them too. Calling it again changes nothing.
//
// Main thread only.

class NBaseGame;
struct NConsoleSubsystems;

void InstallEngineServices();

// The name of the first boundary left without its object, or null when every
// one is installed.
const char* FindMissingEngineService(const NConsoleSubsystems& console);

// Fails app's start-up, naming the missing boundary, when one is missing:
// the program then ends with that message and exit code 1.
void RequireEngineServices(NBaseGame& app, const NConsoleSubsystems& console);
