/*
 * Declares GameTime and brings in Now from core/Clock.h for its includers.
 */
#pragma once
#include "core/Clock.h"
float GameTime();
