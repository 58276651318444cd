#pragma once
// Joins the localization manager to the application framework, which reaches
// it only through its service table (NAppServices) and the console's
// subsystem entries (NConsoleSubsystems): start-up registers the languages and
// string files and loads them, the "Language" setting and the console switch
// languages, the overlays read their labels, and the console commands
// "dumpstrings", "exportcsv", "importcsv" and "locstats" reach the tables.
// The program installs it once, before NBaseGame::run; the engine teardown
// deletes the manager through the table. Main thread only.

struct NAppServices;
struct NConsoleSubsystems;

// Fills the localization entries; console may be null in a program without one.
void InstallLocalization(NAppServices& services, NConsoleSubsystems* console);
