/*
 * Gives tests a gtest assertion that checks the kind first and then the one field that kind uses,
 * and reports the kind number when they differ.
 */
#pragma once
// Comparing datums in tests: the kind and the field of that kind, which is
// all a datum means.

#include "entity/NDatum.h"

#include <gtest/gtest.h>

#include <cmath>

inline ::testing::AssertionResult SameDatum(const NDatum& actual, const NDatum& expected)
{
    // Kinds must match before a field is read: an int 1 and a float 1 are different datums here.
    if (actual.GetTag() != expected.GetTag())
        return ::testing::AssertionFailure() << "tag " << actual.GetTag() << ", expected " << expected.GetTag();
    const NDatumValue& a = actual.GetValue();
    const NDatumValue& e = expected.GetValue();
    bool same = true;
    switch (expected.GetTag())
    {
    case NDatum::kEmpty: break;
    case NDatum::kInt: same = a.intValue == e.intValue; break;
    // NaN never equals itself, so two NaNs are accepted by an extra test.
    case NDatum::kFloat:
        same = a.floatValue == e.floatValue || (std::isnan(a.floatValue) && std::isnan(e.floatValue));
        break;
    case NDatum::kBool: same = a.boolValue == e.boolValue; break;
    case NDatum::kVec2: same = a.vec2 == e.vec2; break;
    case NDatum::kVec3: same = a.vec3 == e.vec3; break;
    case NDatum::kVec4: same = a.vec4 == e.vec4; break;
    case NDatum::kMatrix: same = a.matrix == e.matrix; break;
    case NDatum::kQuat: same = a.quat == e.quat; break;
    case NDatum::kString: same = a.text == e.text; break;
    case NDatum::kHashedString: same = a.name == e.name; break;
    case NDatum::kHandle: same = a.handle == e.handle; break;
    case NDatum::kVoidPtr: same = a.pointer == e.pointer; break;
    case NDatum::kCallback: same = a.callback == e.callback; break;
    // A kind without a case fails, so a new kind cannot pass uncompared.
    default: same = false; break;
    }
    if (!same)
        return ::testing::AssertionFailure() << "field of kind " << expected.GetTag() << " differs";
    return ::testing::AssertionSuccess();
}
