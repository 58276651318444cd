#pragma once
// Data values: one typed value, as the data component stores it under a name
// and as script expressions pass it between steps. A datum is a kind tag and a
// value record that holds one field per kind at once; only the field of the
// datum's own kind means anything.
//
// Binary operations are decided by the left operand's kind, and they read the
// right operand's field of that same kind whatever the right operand's own
// kind is: Int 7 + Float 2.5 reads the Float datum's int field (0) and stays
// 7. Mixing kinds on purpose goes through ConvertTo first.
//
// Datums are plain values: copies are deep (the text is copied). Pointers and
// callbacks are only carried, never called or freed here. Main thread only,
// as the handles they resolve.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NMatrix.h"
#include "core/NQuat.h"
#include "core/NString.h"
#include "core/NVector.h"

#include <cstdint>

// A function carried by a Callback datum; nothing in the engine calls it.
using NDatumCallback = void (*)();

// Every field at once. A fresh record is all zeros: the matrix and the
// quaternion too, and the name id 0 rather than the "NULL" id.
struct NDatumValue
{
    int32_t intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    Vec2 vec2;
    Vec3 vec3;
    Vec4 vec4;
    NMatrix matrix = NMatrix::FromRows(Vec4(), Vec4(), Vec4(), Vec4());
    Quat quat{0.0f, 0.0f, 0.0f, 0.0f};
    NString text;
    NHashedString name{0};
    NHandle handle;
    void* pointer = nullptr;           // pointer-sized: never narrowed
    NDatumCallback callback = nullptr;
};

class NDatum
{
public:
    // Kind tags; the numbers are part of the script layer's contract.
    enum Tag : int32_t
    {
        kEmpty = 0, // what unsupported operations produce
        kInt = 1,
        kFloat = 2,
        kBool = 3,
        kVec2 = 4,
        kVec3 = 5,
        kVec4 = 6,
        kMatrix = 7,
        kQuat = 8,
        kString = 9,
        kHashedString = 10,
        kHandle = 11,
        kVoidPtr = 12,
        kCallback = 13,
    };

    // The empty datum.
    NDatum() = default;

    static NDatum MakeInt(int32_t value);
    static NDatum MakeFloat(float value);
    static NDatum MakeBool(bool value);
    static NDatum MakeVec2(const Vec2& value);
    static NDatum MakeVec3(const Vec3& value);
    static NDatum MakeVec4(const Vec4& value);
    static NDatum MakeMatrix(const NMatrix& value);
    static NDatum MakeQuat(const Quat& value);
    static NDatum MakeHashedString(NHashedString value);
    static NDatum MakeHandle(NHandle value);
    static NDatum MakeVoidPtr(void* value);
    static NDatum MakeCallback(NDatumCallback value);

    // Float rounds half up (floor(x + 0.5)), saturating at the int range;
    // NaN gives 0. Bool gives 1 or 0; other kinds 0.
    int32_t AsInt() const;
    // Int and Bool converted; other kinds 0.
    float AsFloat() const;
    // Int and Float non-zero; other kinds false.
    bool AsBool() const;
    // A Matrix datum's matrix, else the identity.
    NMatrix AsMatrix() const;
    // A String datum's text or a HashedString datum's name text (empty when
    // the name has none); else the empty text.
    NString AsString() const;
    // A HashedString datum's id or the id of a String datum's text; else the
    // "NULL" id.
    NHashedString AsHashedString() const;
    // A Handle datum's handle, else the null handle.
    NHandle AsHandle() const;

    // A new datum of the requested kind, converted as the As operations do.
    // Vectors, pointers and callbacks are copied only from a datum of the same
    // kind (zero or null otherwise); a Quat comes from a Quat or is the
    // identity. Any other tag gives the empty datum.
    NDatum ConvertTo(int32_t tag) const;

    // Int arithmetic wraps around at 32 bits and divides truncating; Float
    // follows float arithmetic (division by zero included). Any other kind of
    // a gives the empty datum.
    static NDatum Add(const NDatum& a, const NDatum& b);
    static NDatum Sub(const NDatum& a, const NDatum& b);
    static NDatum Mul(const NDatum& a, const NDatum& b);
    static NDatum Min(const NDatum& a, const NDatum& b);
    static NDatum Max(const NDatum& a, const NDatum& b);
    // As the others, except that an Int division with no result (by zero, or
    // of the most negative int by -1) returns false and leaves out untouched.
    static bool Div(const NDatum& a, const NDatum& b, NDatum& out);

    // Int, Float and Bool compare as numbers, HashedString by id number,
    // Handle by the addresses of the live objects the handles resolve to.
    // For every other kind all six are false, NotEqual included (two String
    // datums are neither equal nor unequal).
    static bool Equal(const NDatum& a, const NDatum& b);
    static bool NotEqual(const NDatum& a, const NDatum& b);
    static bool Less(const NDatum& a, const NDatum& b);
    static bool LessEqual(const NDatum& a, const NDatum& b);
    static bool Greater(const NDatum& a, const NDatum& b);
    static bool GreaterEqual(const NDatum& a, const NDatum& b);

    int32_t GetTag() const { return mTag; }
    void SetTag(int32_t tag) { mTag = tag; }
    const NDatumValue& GetValue() const { return mValue; }
    NDatumValue& GetValue() { return mValue; }

private:
    int32_t mTag = kEmpty;  // one of Tag; 0 is the empty datum
    NDatumValue mValue;
};

// A String datum holding a copy of text.
NDatum MakeStringDatum(const NString& text);
