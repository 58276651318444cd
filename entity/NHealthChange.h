#pragma once
// One damage or healing event, made on the caller's stack and passed by
// pointer or reference to the health component (components/NHealthComponent.h),
// which may write back into it (the knockback speed, bApplied). Every field
// starts at the value every creator gives it.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NVector.h"

struct NHealthChange
{
    NHandle Source;                   // responsible entity; its allegiance is tested first
    NHandle Other;                    // delivering entity: the "other" entity of every event
    NHandle Target;                   // affected entity where the caller knows it
    float Amount = 0.0f;              // damage or healing
    NHashedString DamageType = gNullNameId;
    float KnockbackSpeed = 0.0f;      // sign ignored
    float KnockbackFalloff = 0.0f;
    Vec3 KnockbackDirection;          // only x of the normalised direction counts
    bool bIgnoreGodMode = false;      // damage passes an enabled god mode
    bool bFromWeakPoint = false;      // set when a weak point hands the damage on
    bool bApplied = false;            // out: the damage was accepted
    bool bReserved = true;            // read by nothing
    bool bCanHurt = true;             // false refuses the damage
};
