#pragma once
// Where the object behind one of the engine's upward boundaries lives: an
// interface a lower library declares and the program installs at start-up
// (programs/common/EngineServices.cpp). The slot owns nothing and is null
// until installed; it is constant-initialised, so static initialisers may
// read it. Main thread only.

template <typename T>
class NServiceSlot
{
public:
    static T* Get() { return sObject; }
    static void Set(T* object) { sObject = object; }

private:
    static inline constinit T* sObject = nullptr;
};
