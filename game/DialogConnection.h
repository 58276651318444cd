#pragma once
// Connects the dialog components to the application and the control
// registry, and gives the script verb "initdialog" its dialog entries.

void ConnectDialogs();
