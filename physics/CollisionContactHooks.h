#pragma once
// What the collision code reads of the contact components (facing, basing,
// attachment, surface override), which live in a library above this one. That
// library installs these functions when it registers its components; a query
// treats a missing function like an entity without the component, so the
// tests that need it are passed over.
//
// Global: gCollisionContactHooks, all null until installed. Main thread only;
// tests that install hooks put back the previous set.

#include "core/NHashedString.h"
#include "core/NVector.h"

class NEntity;

struct NCollisionContactHooks
{
    // The facing component's mirror scale (x is +1 or -1 by facing, y and z
    // are 1); false when the entity has no facing component.
    bool (*mGetMirrorScale)(NEntity* entity, Vec3& scale) = nullptr;
    // The entity the basing component rides on (null when none); false when
    // the entity has no basing component.
    bool (*mGetBase)(NEntity* entity, NEntity*& base) = nullptr;
    // The attachment component's target entity; false when the entity has no
    // attachment component.
    bool (*mGetAttachmentTarget)(NEntity* entity, NEntity*& target) = nullptr;
    // Lets the surface override component remap a surface name in place;
    // false when the entity has none.
    bool (*mOverrideSurface)(NEntity* entity, NHashedString& surface) = nullptr;
};

extern NCollisionContactHooks gCollisionContactHooks;
