/*
 * Answers Now with GameTime, so core calls up into app.
 */
#include "core/Clock.h"
#include "app/Game.h"
float Now() { return GameTime(); }
