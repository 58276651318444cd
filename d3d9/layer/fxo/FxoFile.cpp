/*
 * Turns an effect description into a little-endian byte stream and back. The writer appends to one
 * growing vector; the reader moves a single cursor over the caller's bytes, and a failed read ends
 * the parse through a chain of false results. No field carries a tag, so both directions must
 * visit the fields in the same order, and a change to one needs the same change in the other.
 * Parameters recurse through their struct members in both directions.
 */
#include "d3d9/layer/fxo/FxoFile.h"

#include <cstring>

namespace
{
constexpr char kMagic[4] = {'V', 'F', 'X', 'O'};
// ReadFxo accepts this number and no other, so a changed layout needs a new value here or old
// files would be parsed with the wrong fields.
constexpr uint32_t kVersion = 2;

// Shifting the value, not copying its memory, fixes the byte order whatever the host's: 0x00000102
// becomes 02 01 00 00.
void Put(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// No terminator is written, so the length alone marks the end: "Scope" takes 9 bytes, 05 00 00 00
// and then its five letters.
void Put(std::vector<uint8_t>& out, const std::string& text)
{
    Put(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void PutParameter(std::vector<uint8_t>& out, const NFxoParameter& parameter)
{
    Put(out, parameter.mName);
    Put(out, parameter.mClass);
    Put(out, parameter.mType);
    Put(out, parameter.mElements);
    Put(out, uint32_t(parameter.mAnnotations.size()));
    // The type goes out before the value because the reader needs it to tell whether a string or a
    // number follows.
    for (const NFxoAnnotation& annotation : parameter.mAnnotations)
    {
        Put(out, annotation.mName);
        Put(out, annotation.mClass);
        Put(out, annotation.mType);
        if (annotation.mType == kFxoTypeString)
            Put(out, annotation.mString);
        else
            Put(out, annotation.mValue);
    }
    Put(out, uint32_t(parameter.mMembers.size()));
    for (const NFxoParameter& member : parameter.mMembers)
        PutParameter(out, member);
}

void PutStates(std::vector<uint8_t>& out, const std::vector<NFxoState>& states)
{
    Put(out, uint32_t(states.size()));
    for (const NFxoState& state : states)
    {
        Put(out, state.mType);
        Put(out, state.mValue);
    }
}

// Keeps mAt at or below mLength: each read checks what is left before it advances, so mLength -
// mAt cannot wrap below zero.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t length) : mBytes(bytes), mLength(length) {}

    bool Get(uint32_t& value)
    {
        if (mLength - mAt < 4)
            return Fail("the file ends inside a number");
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        value = uint32_t(mBytes[mAt]) | uint32_t(mBytes[mAt + 1]) << 8 | uint32_t(mBytes[mAt + 2]) << 16 |
                uint32_t(mBytes[mAt + 3]) << 24;
        mAt += 4;
        return true;
    }

    bool Get(std::string& text)
    {
        uint32_t length = 0;
        if (!Get(length))
            return false;
        // Compares with the bytes left, not mAt + length, a sum that could wrap where size_t has
        // 32 bits.
        if (mLength - mAt < length)
            return Fail("a text runs past the end of the file");
        text.assign(reinterpret_cast<const char*>(mBytes + mAt), length);
        mAt += length;
        return true;
    }

    // A count of records at least minimum bytes each, which must fit in
    // what is left, so a garbage count cannot reserve memory.
    bool GetCount(uint32_t& count, size_t minimum)
    {
        if (!Get(count))
            return false;
        // Dividing avoids the overflow a product could have. With 100 bytes left and records of
        // 24, 100 / 24 gives 4, so a count of 5 is refused. A minimum is the record's size with
        // its strings and lists empty, and must follow any layout change.
        if (count > (mLength - mAt) / minimum)
            return Fail("a count is larger than the file");
        return true;
    }

    // Depth is 0 for a parameter of the file and grows by one per member level, so depth 8 is
    // still read and 9 is refused. The limit keeps nested input from exhausting the stack.
    bool GetParameter(NFxoParameter& out, int depth)
    {
        if (depth > kFxoMaxDepth)
            return Fail("struct members nest too deep");
        uint32_t count = 0;
        // An annotation takes at least 16 bytes: name length, class, type, and a value or string
        // length.
        if (!Get(out.mName) || !Get(out.mClass) || !Get(out.mType) || !Get(out.mElements) || !GetCount(count, 16))
            return false;
        out.mAnnotations.resize(count);
        for (NFxoAnnotation& annotation : out.mAnnotations)
        {
            if (!Get(annotation.mName) || !Get(annotation.mClass) || !Get(annotation.mType))
                return false;
            if (!(annotation.mType == kFxoTypeString ? Get(annotation.mString) : Get(annotation.mValue)))
                return false;
        }
        // count is reused here, as the annotations are already sized. The 24 bytes are a member's
        // six numbers: name length, class, type, elements and two counts.
        if (!GetCount(count, 24))
            return false;
        out.mMembers.resize(count);
        for (NFxoParameter& member : out.mMembers)
        {
            if (!GetParameter(member, depth + 1))
                return false;
        }
        return true;
    }

    bool GetPass(NFxoPass& pass)
    {
        uint32_t count = 0;
        // An input is at least 12 bytes: an empty name's length, the usage and its index.
        if (!Get(pass.mName) || !Get(pass.mVertexProgram) || !Get(pass.mFragmentProgram) || !GetCount(count, 12))
            return false;
        pass.mInputs.resize(count);
        for (NFxoInput& input : pass.mInputs)
        {
            if (!Get(input.mName) || !Get(input.mUsage) || !Get(input.mUsageIndex))
                return false;
        }
        if (!GetStates(pass.mRenderStates) || !GetCount(count, 12))
            return false;
        pass.mSamplers.resize(count);
        for (NFxoSampler& sampler : pass.mSamplers)
        {
            if (!Get(sampler.mName) || !Get(sampler.mTexture) || !GetStates(sampler.mStates))
                return false;
        }
        return true;
    }

    bool GetStates(std::vector<NFxoState>& states)
    {
        uint32_t count = 0;
        if (!GetCount(count, 8))
            return false;
        states.resize(count);
        for (NFxoState& state : states)
        {
            if (!Get(state.mType) || !Get(state.mValue))
                return false;
        }
        return true;
    }

    bool OnlyPaddingLeft() const
    {
        for (size_t at = mAt; at < mLength; ++at)
        {
            if (mBytes[at] != 0)
                return false;
        }
        return true;
    }
    const std::string& Error() const { return mError; }

    // Returns false so that callers can fail in one statement, and keeps the first reason if
    // called again.
    bool Fail(const char* reason)
    {
        if (mError.empty())
            mError = reason;
        return false;
    }

private:
    const uint8_t* mBytes;
    size_t mLength;
    size_t mAt = 0;
    std::string mError;
};
} // namespace

std::vector<uint8_t> WriteFxo(const NFxoFile& file)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put(out, kVersion);
    Put(out, uint32_t(file.mParameters.size()));
    for (const NFxoParameter& parameter : file.mParameters)
        PutParameter(out, parameter);
    Put(out, uint32_t(file.mTechniques.size()));
    for (const NFxoTechnique& technique : file.mTechniques)
    {
        Put(out, technique.mName);
        Put(out, uint32_t(technique.mPasses.size()));
        for (const NFxoPass& pass : technique.mPasses)
        {
            Put(out, pass.mName);
            Put(out, pass.mVertexProgram);
            Put(out, pass.mFragmentProgram);
            Put(out, uint32_t(pass.mInputs.size()));
            for (const NFxoInput& input : pass.mInputs)
            {
                Put(out, input.mName);
                Put(out, input.mUsage);
                Put(out, input.mUsageIndex);
            }
            PutStates(out, pass.mRenderStates);
            Put(out, uint32_t(pass.mSamplers.size()));
            for (const NFxoSampler& sampler : pass.mSamplers)
            {
                Put(out, sampler.mName);
                Put(out, sampler.mTexture);
                PutStates(out, sampler.mStates);
            }
        }
    }
    return out;
}

bool ReadFxo(const uint8_t* bytes, size_t length, NFxoFile& out, std::string& error)
{
    // Cleared before any check, so every failure leaves the caller with an empty file, never a
    // partial or earlier one.
    out = NFxoFile();
    if (!bytes || length < 8 || std::memcmp(bytes, kMagic, 4) != 0)
    {
        error = "not a compiled effect file";
        return false;
    }
    Reader reader(bytes + 4, length - 4);
    uint32_t version = 0;
    // The result can go unchecked: at least 8 bytes were required above, so four remain after the
    // magic.
    reader.Get(version);
    if (version != kVersion)
    {
        error = "an effect file of another version";
        return false;
    }
    uint32_t count = 0;
    bool ok = reader.GetCount(count, 24);
    if (ok)
        out.mParameters.resize(count);
    for (size_t i = 0; ok && i < out.mParameters.size(); ++i)
        ok = reader.GetParameter(out.mParameters[i], 0);
    ok = ok && reader.GetCount(count, 8);
    if (ok)
        out.mTechniques.resize(count);
    // The bound is the vector's size, not count, which each pass count overwrites inside the loop.
    for (size_t i = 0; ok && i < out.mTechniques.size(); ++i)
    {
        NFxoTechnique& technique = out.mTechniques[i];
        ok = reader.Get(technique.mName) && reader.GetCount(count, 24);
        if (ok)
            technique.mPasses.resize(count);
        for (size_t p = 0; ok && p < technique.mPasses.size(); ++p)
            ok = reader.GetPass(technique.mPasses[p]);
    }
    if (ok && !reader.OnlyPaddingLeft())
        ok = reader.Fail("bytes follow the last technique");
    if (!ok)
    {
        error = reader.Error();
        out = NFxoFile();
    }
    return ok;
}
