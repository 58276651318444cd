/*
 * Tests the tagged value type: its zeroed start, conversions between kinds, arithmetic,
 * comparisons and copying. Most tests walk a table of cases and compare kind and value together.
 * Two rules run through them: the left operand's kind decides how an operation works, and the
 * right operand is read through that kind's field without being converted, so a mismatched right
 * operand counts as 0. Kinds that an operation does not support give an empty datum or a false
 * comparison instead of an error.
 */
#include "entity/NDatum.h"

#include "entity/NEntity.h"
#include "tests/entity/DatumTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

void SampleCallback() {}

// A pointer with bits above the low 32, to show none are dropped.
void* WidePointer()
{
    // Only ever compared, never dereferenced: the address belongs to no object.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789ABCull));
}

NMatrix SampleMatrix()
{
    // Sixteen different numbers, so a lost or swapped element shows, and so does a fallback to the
    // identity matrix.
    return NMatrix::FromRows(Vec4(1, 2, 3, 4), Vec4(5, 6, 7, 8), Vec4(9, 10, 11, 12), Vec4(13, 14, 15, 16));
}


class NDatumTest : public ::testing::Test
{
protected:
    NHandle EntityHandle() const { return mEntity.GetHandle(); }

    // One datum of each kind, with a value that differs from zero.
    std::vector<NDatum> OneOfEachKind() const
    {
        // The order matters: each datum stands at the index equal to its tag, from 0 for empty to
        // 13 for callback. The conversion test relies on it to pair this list with its own table.
        return {
            NDatum(),
            NDatum::MakeInt(7),
            NDatum::MakeFloat(2.5f),
            NDatum::MakeBool(true),
            NDatum::MakeVec2(Vec2(1, 2)),
            NDatum::MakeVec3(Vec3(1, 2, 3)),
            NDatum::MakeVec4(Vec4(1, 2, 3, 4)),
            NDatum::MakeMatrix(SampleMatrix()),
            NDatum::MakeQuat(Quat(0.5f, 0.5f, 0.5f, 0.5f)),
            MakeStringDatum(NString("Datum Text")),
            NDatum::MakeHashedString(NHashedString::FromText("DatumTestName")),
            NDatum::MakeHandle(EntityHandle()),
            NDatum::MakeVoidPtr(WidePointer()),
            NDatum::MakeCallback(&SampleCallback),
        };
    }

    NEntity mEntity;
    // A second live entity, needed to compare handles to two different objects.
    NEntity mOther;
};

TEST_F(NDatumTest, FreshValueIsAllZerosEvenWhereTypesDefaultOtherwise)
{
    const NDatum datum;
    const NDatumValue& value = datum.GetValue();
    EXPECT_EQ(datum.GetTag(), NDatum::kEmpty);
    EXPECT_EQ(value.intValue, 0);
    // A default NMatrix is the identity and a default Quat is not all zeros either, so both are
    // compared with explicit zeros.
    EXPECT_EQ(value.matrix, NMatrix::FromRows(Vec4(), Vec4(), Vec4(), Vec4()));
    EXPECT_EQ(value.quat, Quat(0, 0, 0, 0));
    EXPECT_EQ(value.name.GetId(), 0); // not the "NULL" id
    EXPECT_TRUE(value.text.IsEmpty());
    EXPECT_TRUE(value.handle.IsNull());
    EXPECT_EQ(value.pointer, nullptr);
    EXPECT_EQ(value.callback, nullptr);
}

TEST_F(NDatumTest, PointerKindsKeepAllSixtyFourBits)
{
    // Checked when compiling: a field narrower than a pointer would cut off the upper bits.
    static_assert(sizeof(NDatumValue::pointer) == sizeof(void*));
    static_assert(sizeof(NDatumValue::callback) == sizeof(void (*)()));
    EXPECT_EQ(NDatum::MakeVoidPtr(WidePointer()).GetValue().pointer, WidePointer());
    // Converting to its own kind goes through ConvertTo's copying path, which must keep the upper
    // bits too.
    EXPECT_EQ(NDatum::MakeVoidPtr(WidePointer()).ConvertTo(NDatum::kVoidPtr).GetValue().pointer, WidePointer());
}

TEST_F(NDatumTest, ConversionsOfEveryKind)
{
    struct Expected
    {
        int32_t asInt;
        float asFloat;
        bool asBool;
        const char* asString;
        const char* nameText; // null: the "NULL" id
        bool hasHandle;
        bool hasMatrix;
    };
    // One row per kind, in tag order. Only Int, Float and Bool convert to numbers: vectors give 0
    // although their parts are not zero, and a live handle or a pointer that is not null still
    // reads as false. Text and names convert into each other, and the case of the letters makes no
    // difference to the resulting name. Where no conversion exists, the result is the "NULL" name,
    // the null handle or the identity matrix.
    const Expected expected[] = {
        {0, 0.0f, false, "", nullptr, false, false},                             // empty
        {7, 7.0f, true, "", nullptr, false, false},                              // Int
        {3, 2.5f, true, "", nullptr, false, false},                              // Float
        {1, 1.0f, true, "", nullptr, false, false},                              // Bool
        {0, 0.0f, false, "", nullptr, false, false},                             // Vec2
        {0, 0.0f, false, "", nullptr, false, false},                             // Vec3
        {0, 0.0f, false, "", nullptr, false, false},                             // Vec4
        {0, 0.0f, false, "", nullptr, false, true},                              // Matrix
        {0, 0.0f, false, "", nullptr, false, false},                             // Quat
        {0, 0.0f, false, "Datum Text", "datum text", false, false},              // String
        {0, 0.0f, false, "DatumTestName", "DatumTestName", false, false},        // HashedString
        {0, 0.0f, false, "", nullptr, true, false},                              // Handle
        {0, 0.0f, false, "", nullptr, false, false},                             // VoidPtr
        {0, 0.0f, false, "", nullptr, false, false},                             // Callback
    };
    const std::vector<NDatum> datums = OneOfEachKind();
    // Stops the test when the lists differ in length, as the loop indexes both with the same
    // number.
    ASSERT_EQ(datums.size(), std::size(expected));
    for (size_t i = 0; i < datums.size(); ++i)
    {
        SCOPED_TRACE("kind " + std::to_string(i));
        const NDatum& datum = datums[i];
        const Expected& e = expected[i];
        // Guards the pairing: a kind out of place in either list would be checked against the
        // wrong row.
        EXPECT_EQ(datum.GetTag(), static_cast<int32_t>(i));
        EXPECT_EQ(datum.AsInt(), e.asInt);
        EXPECT_FLOAT_EQ(datum.AsFloat(), e.asFloat);
        EXPECT_EQ(datum.AsBool(), e.asBool);
        EXPECT_STREQ(datum.AsString().GetText(), e.asString);
        EXPECT_EQ(datum.AsHashedString(), e.nameText ? NHashedString::FromText(e.nameText) : gNullNameId);
        EXPECT_EQ(datum.AsHandle(), e.hasHandle ? EntityHandle() : NHandle());
        EXPECT_EQ(datum.AsMatrix(), e.hasMatrix ? SampleMatrix() : NMatrix());
    }
}

TEST_F(NDatumTest, AsIntRoundsHalfUpAndSaturates)
{
    // Halves go up, not away from zero, as if 0.5 were added and the result rounded down: 2.5
    // becomes 3, -2.5 becomes -2 and -0.6 becomes -1. Values beyond the int32_t range stop at its
    // ends, and NaN gives 0.
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {
        {2.5f, 3}, {-2.5f, -2}, {2.4f, 2}, {-0.5f, 0}, {-0.6f, -1}, {0.0f, 0},
        {1e10f, kIntMax}, {-1e10f, kIntMin}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), kIntMax},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NDatum::MakeFloat(c.value).AsInt(), c.expected);
    }
}

TEST_F(NDatumTest, ConvertToEveryKind)
{
    const NDatum vec3 = NDatum::MakeVec3(Vec3(1, 2, 3));
    const NDatum quat = NDatum::MakeQuat(Quat(0.5f, 0.5f, 0.5f, 0.5f));
    const NDatum text = MakeStringDatum(NString("Datum Text"));
    const NDatum name = NDatum::MakeHashedString(NHashedString::FromText("DatumTestName"));
    const NDatum pointer = NDatum::MakeVoidPtr(WidePointer());
    const NDatum callback = NDatum::MakeCallback(&SampleCallback);
    const NDatum number = NDatum::MakeFloat(2.5f);
    const struct
    {
        const char* label;
        // A reference, so the named data above are not copied. A temporary such as MakeInt(-4)
        // stays alive as long as the table, because brace initialisation of a plain aggregate
        // extends its life; giving the struct a constructor would end that.
        const NDatum& source;
        int32_t tag;
        NDatum expected;
    } cases[] = {
        {"float to int rounds", number, NDatum::kInt, NDatum::MakeInt(3)},
        {"int to float", NDatum::MakeInt(-4), NDatum::kFloat, NDatum::MakeFloat(-4.0f)},
        {"float to bool", number, NDatum::kBool, NDatum::MakeBool(true)},
        {"vec2 from another kind is zero", vec3, NDatum::kVec2, NDatum::MakeVec2(Vec2())},
        {"vec3 from vec3 copies", vec3, NDatum::kVec3, vec3},
        {"vec4 from another kind is zero", number, NDatum::kVec4, NDatum::MakeVec4(Vec4())},
        {"matrix from another kind is identity", number, NDatum::kMatrix, NDatum::MakeMatrix(NMatrix())},
        {"quat from quat copies", quat, NDatum::kQuat, quat},
        {"quat from another kind is identity", vec3, NDatum::kQuat, NDatum::MakeQuat(Quat())},
        {"name to string", name, NDatum::kString, MakeStringDatum(NString("DatumTestName"))},
        {"string to name", text, NDatum::kHashedString,
         NDatum::MakeHashedString(NHashedString::FromText("datum text"))},
        {"number to name is NULL", number, NDatum::kHashedString, NDatum::MakeHashedString(gNullNameId)},
        {"handle from another kind is null", number, NDatum::kHandle, NDatum::MakeHandle(NHandle())},
        {"pointer from pointer copies", pointer, NDatum::kVoidPtr, pointer},
        {"pointer from callback is null", callback, NDatum::kVoidPtr, NDatum::MakeVoidPtr(nullptr)},
        {"callback from callback copies", callback, NDatum::kCallback, callback},
        {"callback from pointer is null", pointer, NDatum::kCallback, NDatum::MakeCallback(nullptr)},
        {"unknown tag is empty", number, 14, NDatum()},
        {"empty tag is empty", number, NDatum::kEmpty, NDatum()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(SameDatum(c.source.ConvertTo(c.tag), c.expected));
    }
    // The counterpart of the null row above: from its own kind, a handle still names its entity.
    EXPECT_TRUE(SameDatum(NDatum::MakeHandle(EntityHandle()).ConvertTo(NDatum::kHandle),
                          NDatum::MakeHandle(EntityHandle())));
}

enum class Op
{
    Add,
    Sub,
    Mul,
    Div,
    Min,
    Max
};

NDatum Apply(Op op, const NDatum& a, const NDatum& b)
{
    switch (op)
    {
    case Op::Add: return NDatum::Add(a, b);
    case Op::Sub: return NDatum::Sub(a, b);
    case Op::Mul: return NDatum::Mul(a, b);
    case Op::Min: return NDatum::Min(a, b);
    case Op::Max: return NDatum::Max(a, b);
    // Leaves the switch because Div has another shape: it returns whether there is a result and
    // writes that to an output.
    case Op::Div: break;
    }
    // A marker that none of the cases expects, so a Div that reports success without writing
    // anything is caught.
    NDatum out = NDatum::MakeInt(-999);
    // Apply therefore suits only divisions that have a result; the refused ones are tested with
    // Div directly.
    EXPECT_TRUE(NDatum::Div(a, b, out));
    return out;
}

TEST_F(NDatumTest, ArithmeticFollowsTheLeftKindAndReadsThatFieldOfTheRight)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Int results wrap at 32 bits: the largest plus 1 gives the smallest, and 0x10000 times itself
    // is 2 to the power 32, whose low 32 bits are 0. Int division drops the fraction towards zero,
    // so -7 by 2 is -3. Dividing the Float -1 by the Int 5 reads that datum's float field, which
    // is 0, and gives negative infinity.
    const struct
    {
        Op op;
        NDatum a;
        NDatum b;
        NDatum expected;
    } cases[] = {
        {Op::Add, NDatum::MakeInt(7), NDatum::MakeInt(3), NDatum::MakeInt(10)},
        // The Float datum's int field is 0.
        {Op::Add, NDatum::MakeInt(7), NDatum::MakeFloat(2.5f), NDatum::MakeInt(7)},
        {Op::Add, NDatum::MakeInt(kIntMax), NDatum::MakeInt(1), NDatum::MakeInt(kIntMin)},
        {Op::Sub, NDatum::MakeInt(7), NDatum::MakeInt(10), NDatum::MakeInt(-3)},
        {Op::Sub, NDatum::MakeInt(kIntMin), NDatum::MakeInt(1), NDatum::MakeInt(kIntMax)},
        {Op::Mul, NDatum::MakeInt(-6), NDatum::MakeInt(7), NDatum::MakeInt(-42)},
        {Op::Mul, NDatum::MakeInt(0x10000), NDatum::MakeInt(0x10000), NDatum::MakeInt(0)},
        {Op::Div, NDatum::MakeInt(7), NDatum::MakeInt(2), NDatum::MakeInt(3)},
        {Op::Div, NDatum::MakeInt(-7), NDatum::MakeInt(2), NDatum::MakeInt(-3)},
        {Op::Div, NDatum::MakeInt(kIntMin), NDatum::MakeInt(1), NDatum::MakeInt(kIntMin)},
        {Op::Min, NDatum::MakeInt(4), NDatum::MakeInt(-2), NDatum::MakeInt(-2)},
        {Op::Max, NDatum::MakeInt(4), NDatum::MakeInt(-2), NDatum::MakeInt(4)},
        {Op::Add, NDatum::MakeFloat(1.5f), NDatum::MakeFloat(2.25f), NDatum::MakeFloat(3.75f)},
        // The Int datum's float field is 0.
        {Op::Add, NDatum::MakeFloat(1.5f), NDatum::MakeInt(3), NDatum::MakeFloat(1.5f)},
        {Op::Sub, NDatum::MakeFloat(1.5f), NDatum::MakeFloat(2.0f), NDatum::MakeFloat(-0.5f)},
        {Op::Mul, NDatum::MakeFloat(1.5f), NDatum::MakeFloat(-2.0f), NDatum::MakeFloat(-3.0f)},
        {Op::Div, NDatum::MakeFloat(1.0f), NDatum::MakeFloat(4.0f), NDatum::MakeFloat(0.25f)},
        {Op::Div, NDatum::MakeFloat(1.0f), NDatum::MakeFloat(0.0f), NDatum::MakeFloat(inf)},
        {Op::Div, NDatum::MakeFloat(-1.0f), NDatum::MakeInt(5), NDatum::MakeFloat(-inf)},
        {Op::Min, NDatum::MakeFloat(0.5f), NDatum::MakeFloat(-0.5f), NDatum::MakeFloat(-0.5f)},
        {Op::Max, NDatum::MakeFloat(0.5f), NDatum::MakeFloat(-0.5f), NDatum::MakeFloat(0.5f)},
    };
    for (const auto& c : cases)
    {
        // The rows have no labels, so a failure is traced by the row's index, counted from 0.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_TRUE(SameDatum(Apply(c.op, c.a, c.b), c.expected));
    }
}

TEST_F(NDatumTest, ArithmeticOnKindsOtherThanIntAndFloatGivesTheEmptyDatum)
{
    const Op ops[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Min, Op::Max};
    for (const NDatum& a : OneOfEachKind())
    {
        // Int and Float have results of their own, which leaves twelve kinds to try with six
        // operations each.
        if (a.GetTag() == NDatum::kInt || a.GetTag() == NDatum::kFloat)
            continue;
        for (Op op : ops)
        {
            SCOPED_TRACE("kind " + std::to_string(a.GetTag()) + " op " + std::to_string(static_cast<int>(op)));
            // Div is included: for these kinds it must report success and write the empty datum,
            // unlike an Int division that is refused.
            EXPECT_TRUE(SameDatum(Apply(op, a, NDatum::MakeInt(2)), NDatum()));
        }
    }
}

TEST_F(NDatumTest, IntDivisionWithoutResultLeavesTheOutputAndReportsFalse)
{
    const struct
    {
        const char* label;
        NDatum a;
        NDatum b;
    } cases[] = {
        {"by zero", NDatum::MakeInt(7), NDatum::MakeInt(0)},
        {"zero by zero", NDatum::MakeInt(0), NDatum::MakeInt(0)},
        // The Float datum's int field is 0: still a division by zero.
        {"by a float datum", NDatum::MakeInt(7), NDatum::MakeFloat(2.5f)},
        {"most negative by -1", NDatum::MakeInt(kIntMin), NDatum::MakeInt(-1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A text, so that any number or empty datum written by mistake would show in the kind as
        // well as in the value.
        NDatum out = MakeStringDatum(NString("untouched"));
        EXPECT_FALSE(NDatum::Div(c.a, c.b, out));
        EXPECT_TRUE(SameDatum(out, MakeStringDatum(NString("untouched"))));
    }
    // Output and left operand are the same object here, so Div must decide that there is no result
    // before it writes anything.
    NDatum inPlace = NDatum::MakeInt(kIntMin);
    EXPECT_FALSE(NDatum::Div(inPlace, NDatum::MakeInt(-1), inPlace));
    EXPECT_TRUE(SameDatum(inPlace, NDatum::MakeInt(kIntMin)));
}

TEST_F(NDatumTest, ComparisonsFollowTheLeftKind)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Made from id numbers rather than text, so it is known which one is lower.
    const NHashedString low(1000);
    const NHashedString high(2000);
    // A handle whose object is gone resolves to nothing, like the null handle.
    NHandle stale;
    {
        NEntity gone;
        stale = gone.GetHandle();
    }
    // Handles to two live objects are ordered by address, and the test takes that order from the
    // objects themselves instead of assuming it.
    const bool otherIsHigher = reinterpret_cast<uintptr_t>(&mOther) > reinterpret_cast<uintptr_t>(&mEntity);
    struct Case
    {
        const char* label;
        NDatum a;
        NDatum b;
        // Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual
        bool eq, ne, lt, le, gt, ge;
    };
    // An Int 0 equals a Float 5.0 here, since the Float datum's int field is read and holds 0.
    // Names are ordered by id number, not by spelling.
    const Case cases[] = {
        {"int less", NDatum::MakeInt(3), NDatum::MakeInt(5), false, true, true, true, false, false},
        {"int equal", NDatum::MakeInt(5), NDatum::MakeInt(5), true, false, false, true, false, true},
        {"int against a float datum reads 0", NDatum::MakeInt(0), NDatum::MakeFloat(5.0f),
         true, false, false, true, false, true},
        {"float greater", NDatum::MakeFloat(1.5f), NDatum::MakeFloat(0.5f), false, true, false, false, true, true},
        {"float NaN is only unequal", NDatum::MakeFloat(nan), NDatum::MakeFloat(1.0f),
         false, true, false, false, false, false},
        {"bool true above false", NDatum::MakeBool(true), NDatum::MakeBool(false),
         false, true, false, false, true, true},
        {"names by id number", NDatum::MakeHashedString(low), NDatum::MakeHashedString(high),
         false, true, true, true, false, false},
        {"same object", NDatum::MakeHandle(mEntity.GetHandle()), NDatum::MakeHandle(mEntity.GetHandle()),
         true, false, false, true, false, true},
        {"stale equals null", NDatum::MakeHandle(stale), NDatum::MakeHandle(NHandle()),
         true, false, false, true, false, true},
        {"objects by address", NDatum::MakeHandle(mEntity.GetHandle()), NDatum::MakeHandle(mOther.GetHandle()),
         false, true, otherIsHigher, otherIsHigher, !otherIsHigher, !otherIsHigher},
        // Two equal texts are neither equal nor unequal.
        {"strings never compare", MakeStringDatum(NString("same")), MakeStringDatum(NString("same")),
         false, false, false, false, false, false},
        {"vectors never compare", NDatum::MakeVec3(Vec3(1, 2, 3)), NDatum::MakeVec3(Vec3(1, 2, 3)),
         false, false, false, false, false, false},
        {"empty never compares", NDatum(), NDatum(), false, false, false, false, false, false},
        {"pointers never compare", NDatum::MakeVoidPtr(nullptr), NDatum::MakeVoidPtr(nullptr),
         false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NDatum::Equal(c.a, c.b), c.eq);
        EXPECT_EQ(NDatum::NotEqual(c.a, c.b), c.ne);
        EXPECT_EQ(NDatum::Less(c.a, c.b), c.lt);
        EXPECT_EQ(NDatum::LessEqual(c.a, c.b), c.le);
        EXPECT_EQ(NDatum::Greater(c.a, c.b), c.gt);
        EXPECT_EQ(NDatum::GreaterEqual(c.a, c.b), c.ge);
    }
}

TEST_F(NDatumTest, CopiesOwnTheirText)
{
    NDatum original = MakeStringDatum(NString("first"));
    const NDatum copy = original;
    // Changes the original's text in place after the copy was made; a copy sharing that text would
    // now read "second".
    original.GetValue().text = "second";
    EXPECT_STREQ(copy.AsString().GetText(), "first");
}

} // namespace
