#pragma once
// Gives the script verb "initdialog" its dialog entries (what the dialog
// components ask of the program is filled in programs/common/EngineServices.cpp).

void ConnectDialogs();
