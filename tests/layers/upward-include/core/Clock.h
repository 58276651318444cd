/*
 * Declares Now, which core/Clock.cpp answers through app's GameTime.
 */
#pragma once
float Now();
