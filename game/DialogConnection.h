#pragma once
// Connects the dialog components to the application, the control registry
// and the dialog drawing (ui/DialogDrawing.h), and gives the script verb "initdialog" its dialog entries.

void ConnectDialogs();
