#pragma once
// Joins the audio manager to the running program: the audio entries of the
// application's service table (device start with the stored settings, master
// and bus volumes, the three buses, the release of all sounds, the stop of the
// streaming thread and the teardown), and the script verbs that play sounds.
// The program calls both once, before NBaseGame::run. Main thread only.

struct NAppServices;

void InstallAudioServices(NAppServices& services);
// Fills the audio entry of the verb services (entity/VerbServices.h).
void InstallAudioVerbServices();
