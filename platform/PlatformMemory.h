#pragma once
// The process's memory as the system sees it. Main thread or any thread.

// Gives the pages of freed heap memory back to the system. For the moment a
// large set of objects was just deleted (a game's end): the allocator keeps
// them otherwise, and the process's footprint stays that of its largest moment.
void PlatformReleaseFreeMemory();
