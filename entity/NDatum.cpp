/*
 * Builds, converts, calculates with and compares tagged values. The Make functions set one tag and
 * its matching field through MakeWith, the As functions read a value out as one plain type, and
 * ConvertTo chains the two. Arithmetic and comparison choose the field from the left operand's tag
 * in two shared templates, so each public operation only supplies the function to apply. Nothing
 * is kept between calls, and the operands are never modified.
 */
#include "entity/NDatum.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace
{
template <typename T>
NDatum MakeWith(int32_t tag, T NDatumValue::*field, const T& value)
{
    NDatum datum;
    datum.SetTag(tag);
    datum.GetValue().*field = value;
    return datum;
}

// The unsigned operation on the ints' bits: two's-complement wrap-around, as
// 32-bit hardware computes, without the undefined behaviour of signed
// overflow.
template <typename UnsignedOp>
auto Wrapping(UnsignedOp op)
{
    // Unsigned arithmetic is modulo 2^32, so 2147483647 + 1 becomes 2147483648 and casts back to
    // -2147483648. Sums, differences and the low 32 bits of products have the same bits signed or
    // unsigned. Quotients do not, so division must not go through here.
    return [op](int32_t x, int32_t y) {
        return static_cast<int32_t>(op(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    };
}

// The Int or Float operation on a's field and b's field of a's kind; the
// empty datum for the other kinds.
template <typename IntOp, typename FloatOp>
NDatum Arithmetic(const NDatum& a, const NDatum& b, IntOp intOp, FloatOp floatOp)
{
    // Only a's tag is tested; the result takes that kind, and b's tag plays no part.
    if (a.GetTag() == NDatum::kInt)
        return NDatum::MakeInt(intOp(a.GetValue().intValue, b.GetValue().intValue));
    if (a.GetTag() == NDatum::kFloat)
        return NDatum::MakeFloat(floatOp(a.GetValue().floatValue, b.GetValue().floatValue));
    return NDatum();
}

// Computes in double because a float cannot hold 2147483647 exactly, while a double holds both int
// limits. 2.5 gives floor(3.0) = 3, and -2.5 gives floor(-2.0) = -2.
int32_t RoundHalfUpSaturated(float value)
{
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    // Must come before the final cast: NaN fails both range tests below, and casting it to int is
    // undefined. Infinities pass through floor and are caught by the range tests.
    if (std::isnan(rounded))
        return 0;
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// The live object's address; 0 for null and stale handles.
uintptr_t ResolvedAddress(NHandle handle)
{
    // An integer gives the ordering comparisons a defined result for unrelated objects. Two
    // handles without a live object both yield 0 and so compare equal; the order of live ones
    // follows memory, not anything stable between runs.
    return reinterpret_cast<uintptr_t>(handle.Get());
}

// Applies the comparison to the fields of a's kind; false for the kinds
// that do not compare.
template <typename Compare>
bool CompareFields(const NDatum& a, const NDatum& b, Compare compare)
{
    const NDatumValue& left = a.GetValue();
    const NDatumValue& right = b.GetValue();
    switch (a.GetTag())
    {
    case NDatum::kInt:
        return compare(left.intValue, right.intValue);
    case NDatum::kFloat:
        return compare(left.floatValue, right.floatValue);
    case NDatum::kBool:
        // As ints, false is 0 and true is 1, so false orders before true.
        return compare(static_cast<int>(left.boolValue), static_cast<int>(right.boolValue));
    case NDatum::kHashedString:
        // Orders by id number, which is not alphabetical order.
        return compare(left.name.GetId(), right.name.GetId());
    case NDatum::kHandle:
        return compare(ResolvedAddress(left.handle), ResolvedAddress(right.handle));
    default:
        return false;
    }
}
} // namespace

NDatum NDatum::MakeInt(int32_t value)
{
    return MakeWith(kInt, &NDatumValue::intValue, value);
}

NDatum NDatum::MakeFloat(float value)
{
    return MakeWith(kFloat, &NDatumValue::floatValue, value);
}

NDatum NDatum::MakeBool(bool value)
{
    return MakeWith(kBool, &NDatumValue::boolValue, value);
}

NDatum NDatum::MakeVec2(const Vec2& value)
{
    return MakeWith(kVec2, &NDatumValue::vec2, value);
}

NDatum NDatum::MakeVec3(const Vec3& value)
{
    return MakeWith(kVec3, &NDatumValue::vec3, value);
}

NDatum NDatum::MakeVec4(const Vec4& value)
{
    return MakeWith(kVec4, &NDatumValue::vec4, value);
}

NDatum NDatum::MakeMatrix(const NMatrix& value)
{
    return MakeWith(kMatrix, &NDatumValue::matrix, value);
}

NDatum NDatum::MakeQuat(const Quat& value)
{
    return MakeWith(kQuat, &NDatumValue::quat, value);
}

NDatum NDatum::MakeHandle(NHandle value)
{
    return MakeWith(kHandle, &NDatumValue::handle, value);
}

NDatum NDatum::MakeVoidPtr(void* value)
{
    return MakeWith(kVoidPtr, &NDatumValue::pointer, value);
}

NDatum NDatum::MakeHashedString(NHashedString value)
{
    return MakeWith(kHashedString, &NDatumValue::name, value);
}

NDatum NDatum::MakeCallback(NDatumCallback value)
{
    return MakeWith(kCallback, &NDatumValue::callback, value);
}

NDatum MakeStringDatum(const NString& text)
{
    return MakeWith(NDatum::kString, &NDatumValue::text, text);
}

int32_t NDatum::AsInt() const
{
    switch (mTag)
    {
    case kInt:
        return mValue.intValue;
    case kFloat:
        return RoundHalfUpSaturated(mValue.floatValue);
    case kBool:
        return mValue.boolValue ? 1 : 0;
    default:
        return 0;
    }
}

float NDatum::AsFloat() const
{
    switch (mTag)
    {
    case kInt:
        // A float has 24 significant bits, so large ints are rounded: 16777217 becomes 16777216.
        return static_cast<float>(mValue.intValue);
    case kFloat:
        return mValue.floatValue;
    case kBool:
        return mValue.boolValue ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

bool NDatum::AsBool() const
{
    switch (mTag)
    {
    case kInt:
        return mValue.intValue != 0;
    case kFloat:
        // NaN is unequal to zero and so counts as true; negative zero counts as false.
        return mValue.floatValue != 0.0f;
    case kBool:
        return mValue.boolValue;
    default:
        return false;
    }
}

NMatrix NDatum::AsMatrix() const
{
    return mTag == kMatrix ? mValue.matrix : NMatrix();
}

NString NDatum::AsString() const
{
    if (mTag == kString)
        return mValue.text;
    if (mTag == kHashedString)
        return NString(mValue.name);
    return NString();
}

NHashedString NDatum::AsHashedString() const
{
    if (mTag == kHashedString)
        return mValue.name;
    if (mTag == kString)
        return mValue.text.ToHashedString();
    return gNullNameId;
}

NHandle NDatum::AsHandle() const
{
    return mTag == kHandle ? mValue.handle : NHandle();
}

// Always builds a fresh datum, even for the same kind, so only the requested kind's field is
// carried over and the others return to their defaults.
NDatum NDatum::ConvertTo(int32_t tag) const
{
    // Needed for the kinds that have no As function: their field is read only when this datum
    // already has that kind.
    const bool same = tag == mTag;
    switch (tag)
    {
    case kInt:
        return MakeInt(AsInt());
    case kFloat:
        return MakeFloat(AsFloat());
    case kBool:
        return MakeBool(AsBool());
    case kVec2:
        return MakeVec2(same ? mValue.vec2 : Vec2());
    case kVec3:
        return MakeVec3(same ? mValue.vec3 : Vec3());
    case kVec4:
        return MakeVec4(same ? mValue.vec4 : Vec4());
    case kMatrix:
        return MakeMatrix(AsMatrix());
    case kQuat:
        return MakeQuat(same ? mValue.quat : Quat());
    case kString:
        return MakeStringDatum(AsString());
    case kHashedString:
        return MakeHashedString(AsHashedString());
    case kHandle:
        return MakeHandle(AsHandle());
    case kVoidPtr:
        return MakeVoidPtr(same ? mValue.pointer : nullptr);
    case kCallback:
        return MakeCallback(same ? mValue.callback : nullptr);
    default:
        return NDatum();
    }
}

NDatum NDatum::Add(const NDatum& a, const NDatum& b)
{
    return Arithmetic(a, b, Wrapping(std::plus<uint32_t>()), std::plus<float>());
}

NDatum NDatum::Sub(const NDatum& a, const NDatum& b)
{
    return Arithmetic(a, b, Wrapping(std::minus<uint32_t>()), std::minus<float>());
}

NDatum NDatum::Mul(const NDatum& a, const NDatum& b)
{
    return Arithmetic(a, b, Wrapping(std::multiplies<uint32_t>()), std::multiplies<float>());
}

NDatum NDatum::Min(const NDatum& a, const NDatum& b)
{
    // When either float is NaN the test is false and b's value is returned: Min(NaN, 3) is 3, but
    // Min(3, NaN) is NaN. Max behaves the same way.
    const auto smaller = [](auto x, auto y) { return x < y ? x : y; };
    return Arithmetic(a, b, smaller, smaller);
}

NDatum NDatum::Max(const NDatum& a, const NDatum& b)
{
    const auto larger = [](auto x, auto y) { return x > y ? x : y; };
    return Arithmetic(a, b, larger, larger);
}

bool NDatum::Div(const NDatum& a, const NDatum& b, NDatum& out)
{
    // Read before a's kind is known, which is possible because every field exists in every record.
    // It matters only for an Int a: Int 6 divided by a Float 2.0 datum finds 0 here and reports
    // false.
    const int32_t divisor = b.mValue.intValue;
    // Both would trap the processor; a script line must not end the program.
    if (a.mTag == kInt && (divisor == 0 || (divisor == -1 && a.mValue.intValue == std::numeric_limits<int32_t>::min())))
        return false;
    // The result is complete before it is assigned, so out may be the same datum as a or b. Kinds
    // other than Int and Float store the empty datum and still return true.
    out = Arithmetic(a, b, std::divides<int32_t>(), std::divides<float>());
    return true;
}

bool NDatum::Equal(const NDatum& a, const NDatum& b)
{
    return CompareFields(a, b, std::equal_to<>());
}

bool NDatum::NotEqual(const NDatum& a, const NDatum& b)
{
    // Not written as the negation of Equal, which would turn true for the kinds that do not
    // compare.
    return CompareFields(a, b, std::not_equal_to<>());
}

bool NDatum::Less(const NDatum& a, const NDatum& b)
{
    return CompareFields(a, b, std::less<>());
}

bool NDatum::LessEqual(const NDatum& a, const NDatum& b)
{
    return CompareFields(a, b, std::less_equal<>());
}

bool NDatum::Greater(const NDatum& a, const NDatum& b)
{
    return CompareFields(a, b, std::greater<>());
}

bool NDatum::GreaterEqual(const NDatum& a, const NDatum& b)
{
    return CompareFields(a, b, std::greater_equal<>());
}
