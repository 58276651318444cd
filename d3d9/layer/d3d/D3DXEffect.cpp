/*
 * Turns a compiled effect file into an object with the D3DX effect interface and draws with it.
 * D3DXCreateEffect parses the bytes, makes a record for each parameter, annotation, technique and
 * pass, and builds the passes' programs if the device draws. The address of a record is the handle
 * callers hold. Setters copy into a parameter's record and mark it dirty; BeginPass and
 * CommitChanges carry the values to the pass's program and the device's texture stages. Drawing
 * runs in the order SetTechnique, Begin, BeginPass, EndPass, End, and calls out of that order are
 * refused.
 */
#include "d3d9/layer/d3d/D3DX.h"

#include "d3d9/layer/d3d/D3D9GL.h"
#include "d3d9/layer/d3d/D3D9Internal.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/d3d/D3DXProgram.h"
#include "d3d9/layer/fxo/FxoFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// Compares without regard to case; a null name equals nothing. The lengths are compared first, so
// the loop cannot run past b. The casts are needed because tolower is undefined for negative char
// values.
bool SameName(const std::string& a, const char* b)
{
    if (!b || a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Holds an error text for the caller. The closing zero is part of the bytes and of the size, so
// "abc" gives 4 and the pointer can be read as a C string.
class D3DXBuffer : public D3D9Object<ID3DXBuffer>
{
public:
    explicit D3DXBuffer(const std::string& text) : mBytes(text.begin(), text.end()) { mBytes.push_back(0); }
    void* GetBufferPointer() override { return mBytes.data(); }
    DWORD GetBufferSize() override { return DWORD(mBytes.size()); }

private:
    std::vector<char> mBytes;
};

// Shader function tokens: a version, instructions, the end. An instruction
// token holds its opcode in the low word and, from shader model 2, the count
// of tokens that follow it in bits 24 to 27; a comment holds that count in
// bits 16 to 30. A declaration is followed by its usage token (usage in bits
// 0 to 4, index in bits 16 to 19) and its register token (type in bits 28 to
// 30 with bits 11 and 12 above them, number in bits 0 to 10, write mask in
// bits 16 to 19).
constexpr DWORD kOpcodeDeclaration = 31;
constexpr DWORD kOpcodeComment = 0xFFFE;
constexpr DWORD kOpcodeEnd = 0xFFFF;
constexpr DWORD kRegisterInput = 1;

// Joins the two parts of the type: bits 28 to 30 become the low three, bits 11 and 12 move down to
// 3 and 4. The token 0x900F0001 gives 1, an input register.
DWORD RegisterType(DWORD token)
{
    return ((token >> 28) & 0x7) | ((token >> 8) & 0x18);
}

// A pass's vertex shader function as far as the effect file tells it: one
// input register declared for each of the pass's inputs, v0 upwards. An
// input whose usage or index a usage token cannot hold is left out; no
// declaration of a stream can feed it.
std::vector<DWORD> VertexFunction(const NFxoPass& pass)
{
    std::vector<DWORD> tokens{D3DVS_VERSION(3, 0)};
    DWORD number = 0;
    for (const NFxoInput& input : pass.mInputs)
    {
        if (input.mUsage > 0x1F || input.mUsageIndex > 0xF)
            continue;
        // The 2 in bits 24 to 27 says that two tokens follow, which readers use to step to the
        // next instruction.
        tokens.push_back(kOpcodeDeclaration | (2u << 24));
        // Parameter tokens have the top bit set. Usage 5 with index 1 becomes 0x80010005.
        tokens.push_back(0x80000000u | input.mUsage | (input.mUsageIndex << 16));
        // The number rises for inputs that are kept, so a skipped one leaves no gap in the
        // registers. The second kept input is v1, token 0x900F0001.
        tokens.push_back(0x80000000u | (kRegisterInput << 28) | (0xFu << 16) | (number++ & 0x7FF));
    }
    tokens.push_back(kOpcodeEnd);
    return tokens;
}

// Every handle the effect gives is one of these records; the kind tells
// what it stands for.
struct Record
{
    enum Kind
    {
        kParameter,
        kAnnotation,
        kTechnique,
        kPass,
    };
    // The kind decides which one of the four pointers below is set; test it before following any
    // of them. They point into the effect's mFile, which owns what they show.
    Kind mKind = kParameter;
    const NFxoParameter* mParameter = nullptr;
    const NFxoAnnotation* mAnnotation = nullptr;
    const NFxoTechnique* mTechnique = nullptr;
    const NFxoPass* mPass = nullptr;
    std::vector<Record*> mChildren;    // members of a parameter, passes of a technique
    std::vector<Record*> mAnnotations; // of a parameter
    // Sized once by AddParameter. Setters write within that size, and Upload relies on it to work
    // out the words of an element.
    std::vector<uint32_t> mValue;      // what was set, as 32-bit words
    std::string mUniformName;          // a parameter's in the programs: "name", or "struct.member"
    // Holds a reference, taken in SetTexture and given back when replaced or when the effect goes.
    IDirect3DBaseTexture9* mTexture = nullptr;
    bool mDirty = false;                  // set since the last upload
    std::unique_ptr<D3DXProgram> mProgram; // of a pass, when the device draws
    std::vector<DWORD> mVertexFunction;     // of a pass
};

// Records refer to each other and to mFile by plain pointers, so neither mFile nor the set of
// records may change after the constructor.
class D3DXEffect : public D3D9Object<ID3DXEffect>
{
public:
    D3DXEffect(D3D9Device* device, NFxoFile file)
        : mDevice(device), mName(device->NextName("effect")), mFile(std::move(file))
    {
        mDevice->AddRef();
        // Walks mFile and not the argument, which has been moved from; the records keep addresses
        // of what is walked here.
        for (const NFxoParameter& parameter : mFile.mParameters)
            mParameters.push_back(AddParameter(parameter));
        for (const NFxoTechnique& technique : mFile.mTechniques)
        {
            Record* record = Add(Record::kTechnique);
            record->mTechnique = &technique;
            for (const NFxoPass& pass : technique.mPasses)
            {
                Record* passRecord = Add(Record::kPass);
                passRecord->mPass = &pass;
                // Built once and kept in the record, so the pointer GetPassDesc gives out stays
                // good as long as the effect lives.
                passRecord->mVertexFunction = VertexFunction(pass);
                record->mChildren.push_back(passRecord);
            }
            mTechniques.push_back(record);
        }
    }

    // Each pass's program, when the device draws; false with the reason.
    bool BuildPrograms(std::string& error)
    {
        // A recording device has no GL, so its passes keep a null mProgram, and the drawing calls
        // test for that.
        if (!mDevice->GetGL())
            return true;
        for (Record* technique : mTechniques)
        {
            for (Record* pass : technique->mChildren)
            {
                pass->mProgram = std::make_unique<D3DXProgram>();
                std::string log;
                if (!pass->mProgram->Build(mDevice->GetGL()->GetEntryPoints(), *pass->mPass, log))
                {
                    // Building stops at the first failure, and the text names the technique and
                    // pass ahead of the program's own log. Programs already built stay with their
                    // records until the effect is released.
                    error = "technique " + technique->mTechnique->mName + ", pass " + pass->mPass->mName + ", " + log;
                    return false;
                }
            }
        }
        return true;
    }

    // Counts top-level parameters; members of structs are reached through their parent and are not
    // in the number.
    HRESULT GetDesc(D3DXEFFECT_DESC* out) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = D3DXEFFECT_DESC{"VELK fxo", UINT(mParameters.size()), UINT(mTechniques.size()), 0};
        return D3D_OK;
    }

    // Also answers for annotations, but with name, class and type alone; the other fields stay
    // zero. The names point into the effect's file data and last as long as the effect.
    HRESULT GetParameterDesc(D3DXHANDLE handle, D3DXPARAMETER_DESC* out) override
    {
        const Record* record = Find(handle);
        if (!out || !record || (record->mKind != Record::kParameter && record->mKind != Record::kAnnotation))
            return D3DERR_INVALIDCALL;
        *out = D3DXPARAMETER_DESC{};
        if (record->mKind == Record::kAnnotation)
        {
            out->Name = record->mAnnotation->mName.c_str();
            out->Class = D3DXPARAMETER_CLASS(record->mAnnotation->mClass);
            out->Type = D3DXPARAMETER_TYPE(record->mAnnotation->mType);
            return D3D_OK;
        }
        const NFxoParameter& parameter = *record->mParameter;
        out->Name = parameter.mName.c_str();
        out->Semantic = nullptr;
        out->Class = D3DXPARAMETER_CLASS(parameter.mClass);
        out->Type = D3DXPARAMETER_TYPE(parameter.mType);
        // Shapes are fixed by class: a matrix is 4 by 4, a scalar 1 by 1, anything else 1 by 4. An
        // array of three matrices reports 4 rows, 4 columns, 3 elements and 3 * 16 * 4 = 192
        // bytes.
        out->Rows = parameter.mClass == kFxoClassMatrixRows || parameter.mClass == kFxoClassMatrixColumns ? 4 : 1;
        out->Columns = parameter.mClass == kFxoClassScalar ? 1 : 4;
        out->Elements = parameter.mElements;
        out->Annotations = UINT(record->mAnnotations.size());
        out->StructMembers = UINT(record->mChildren.size());
        out->Bytes = UINT(Words(*record) * 4);
        return D3D_OK;
    }

    HRESULT GetTechniqueDesc(D3DXHANDLE handle, D3DXTECHNIQUE_DESC* out) override
    {
        const Record* record = Find(handle);
        if (!out || !record || record->mKind != Record::kTechnique)
            return D3DERR_INVALIDCALL;
        *out = D3DXTECHNIQUE_DESC{record->mTechnique->mName.c_str(), UINT(record->mChildren.size()), 0};
        return D3D_OK;
    }

    HRESULT GetPassDesc(D3DXHANDLE handle, D3DXPASS_DESC* out) override
    {
        const Record* record = Find(handle);
        if (!out || !record || record->mKind != Record::kPass)
            return D3DERR_INVALIDCALL;
        *out = D3DXPASS_DESC{record->mPass->mName.c_str(), 0, record->mVertexFunction.data(), nullptr};
        return D3D_OK;
    }

    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override
    {
        const std::vector<Record*>* list = ParametersOf(parent);
        return list && index < list->size() ? Handle((*list)[index]) : nullptr;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override
    {
        const std::vector<Record*>* list = ParametersOf(parent);
        if (!list)
            return nullptr;
        for (Record* record : *list)
        {
            // Matches the exact spelling, unlike GetTechniqueByName, and the first match wins.
            // Members are found by giving their struct as the parent, not by a dotted name.
            if (record->mParameter->mName == (name ? name : ""))
                return Handle(record);
        }
        return nullptr;
    }

    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override
    {
        const Record* record = Find(object);
        // Records other than parameters have an empty list here, so asking them for an annotation
        // gives null.
        if (!record || index >= record->mAnnotations.size())
            return nullptr;
        return Handle(record->mAnnotations[index]);
    }

    D3DXHANDLE GetTechnique(UINT index) override
    {
        return index < mTechniques.size() ? Handle(mTechniques[index]) : nullptr;
    }

    D3DXHANDLE GetTechniqueByName(LPCSTR name) override
    {
        for (Record* record : mTechniques)
        {
            if (SameName(record->mTechnique->mName, name))
                return Handle(record);
        }
        return nullptr;
    }

    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override
    {
        const Record* record = Find(technique);
        if (!record || record->mKind != Record::kTechnique || index >= record->mChildren.size())
            return nullptr;
        return Handle(record->mChildren[index]);
    }

    // The setters copy 32-bit words as they are and convert nothing, so the caller has to use the
    // setter that fits the parameter's type.
    HRESULT SetBool(D3DXHANDLE handle, BOOL value) override { return SetWords(handle, &value, 1, "SetBool"); }
    HRESULT GetBool(D3DXHANDLE handle, BOOL* out) override
    {
        const Record* record = Find(handle);
        if (!out || !record)
            return D3DERR_INVALIDCALL;
        // An annotation's value comes from the file and must be a bool. A parameter's comes from
        // what was set: its first word, or FALSE when it holds none.
        if (record->mKind == Record::kAnnotation)
        {
            if (record->mAnnotation->mType != kFxoTypeBool)
                return D3DERR_INVALIDCALL;
            *out = record->mAnnotation->mValue != 0;
            return D3D_OK;
        }
        *out = !record->mValue.empty() && record->mValue[0] != 0;
        return D3D_OK;
    }
    HRESULT SetBoolArray(D3DXHANDLE handle, const BOOL* values, UINT count) override
    {
        return SetWords(handle, values, count, "SetBoolArray");
    }
    HRESULT SetInt(D3DXHANDLE handle, int value) override { return SetWords(handle, &value, 1, "SetInt"); }
    HRESULT SetIntArray(D3DXHANDLE handle, const int* values, UINT count) override
    {
        return SetWords(handle, values, count, "SetIntArray");
    }
    HRESULT SetFloat(D3DXHANDLE handle, float value) override { return SetWords(handle, &value, 1, "SetFloat"); }
    HRESULT SetFloatArray(D3DXHANDLE handle, const float* values, UINT count) override
    {
        return SetWords(handle, values, count, "SetFloatArray");
    }
    HRESULT SetVector(D3DXHANDLE handle, const D3DXVECTOR4* value) override { return SetWords(handle, value, 4, "SetVector"); }
    HRESULT SetVectorArray(D3DXHANDLE handle, const D3DXVECTOR4* values, UINT count) override
    {
        // Counts arrive in whole vectors or matrices and SetWords wants words: three vectors are
        // 12, three matrices 48.
        return SetWords(handle, values, count * 4, "SetVectorArray");
    }
    HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* value) override { return SetWords(handle, value, 16, "SetMatrix"); }
    HRESULT SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* values, UINT count) override
    {
        return SetWords(handle, values, count * 16, "SetMatrixArray");
    }

    HRESULT GetString(D3DXHANDLE handle, LPCSTR* out) override
    {
        const Record* record = Find(handle);
        // Strings are read from annotations alone. The pointer leads into the effect's file data,
        // so the caller must not free it or use it after the effect is gone.
        if (!out || !record || record->mKind != Record::kAnnotation || record->mAnnotation->mType != kFxoTypeString)
            return D3DERR_INVALIDCALL;
        *out = record->mAnnotation->mString.c_str();
        return D3D_OK;
    }

    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) override
    {
        Record* record = Find(handle);
        Note([&] {
            // The cast reaches the name through the tracked base class, and a null texture simply
            // gives null, recorded as "null".
            const auto* tracked = dynamic_cast<const D3D9Tracked*>(texture);
            return "SetTexture(" + NameOf(record) + ", " + (tracked ? tracked->mName : std::string("null")) + ")";
        });
        if (!record || record->mKind != Record::kParameter || record->mParameter->mClass != kFxoClassObject)
            return D3DERR_INVALIDCALL;
        // The new texture is referenced before the old one is released. When both are the same
        // object, the other order could destroy it in between.
        if (texture)
            texture->AddRef();
        if (record->mTexture)
            record->mTexture->Release();
        record->mTexture = texture;
        record->mDirty = true;
        return D3D_OK;
    }

    HRESULT GetValue(D3DXHANDLE handle, void* out, UINT bytes) override
    {
        const Record* record = Find(handle);
        if (!out || !record || record->mKind != Record::kParameter)
            return D3DERR_INVALIDCALL;
        // The buffer is cleared first, so a request longer than the value ends in zeros: 20 bytes
        // of a vector are its 16 and four zero bytes.
        std::memset(out, 0, bytes);
        std::memcpy(out, record->mValue.data(), std::min<size_t>(bytes, record->mValue.size() * 4));
        return D3D_OK;
    }

    HRESULT SetTechnique(D3DXHANDLE handle) override
    {
        Record* record = Find(handle);
        const bool technique = record && record->mKind == Record::kTechnique;
        Note([&] { return "SetTechnique(" + (technique ? record->mTechnique->mName : std::string("?")) + ")"; });
        // The technique is locked in between Begin and End, because BeginPass, CommitChanges and
        // the saved states all depend on it.
        if (!technique || mBegun)
            return D3DERR_INVALIDCALL;
        mTechnique = record;
        return D3D_OK;
    }
    // Null until SetTechnique has succeeded; no technique is chosen by itself, and Begin refuses
    // to start without one.
    D3DXHANDLE GetCurrentTechnique() override { return Handle(mTechnique); }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        Note([&] { return "Begin(" + RecordNumber(flags) + ")"; });
        if (!mTechnique || mBegun)
            return D3DERR_INVALIDCALL;
        mBegun = true;
        mSaved.clear();
        // Without D3DXFX_DONOTSAVESTATE the render states the passes set
        // come back at End.
        if (!(flags & D3DXFX_DONOTSAVESTATE))
        {
            // The states of all passes are read now, before the first pass changes any. A state
            // set by two passes is saved twice with the same value. Textures and sampler states
            // are not saved.
            for (const Record* pass : mTechnique->mChildren)
            {
                for (const NFxoState& state : pass->mPass->mRenderStates)
                {
                    DWORD value = 0;
                    // A state the device will not report is left out, so End does not write back a
                    // made-up zero.
                    if (mDevice->GetRenderState(D3DRENDERSTATETYPE(state.mType), &value) == D3D_OK)
                        mSaved.push_back(NFxoState{state.mType, value});
                }
            }
        }
        if (passes)
            *passes = UINT(mTechnique->mChildren.size());
        return D3D_OK;
    }
    HRESULT BeginPass(UINT pass) override
    {
        Note([&] { return "BeginPass(" + RecordNumber(pass) + ")"; });
        // Passes do not nest: mPass stays at -1 between them, so EndPass must come before the next
        // BeginPass.
        if (!mBegun || mPass >= 0 || pass >= mTechnique->mChildren.size())
            return D3DERR_INVALIDCALL;
        mPass = int(pass);
        const Record& passRecord = *mTechnique->mChildren[pass];
        for (const NFxoState& state : passRecord.mPass->mRenderStates)
            mDevice->SetRenderState(D3DRENDERSTATETYPE(state.mType), state.mValue);
        // The program is made current before its values are uploaded, as OpenGL's plain uniform
        // calls write to the program in use.
        if (passRecord.mProgram)
            passRecord.mProgram->Use();
        // Everything is uploaded, not just dirty values: an upload for another pass clears the
        // dirty marks although this pass's program never got those values.
        Upload(passRecord, true);
        return D3D_OK;
    }
    HRESULT CommitChanges() override
    {
        Note([] { return std::string("CommitChanges()"); });
        if (mPass < 0)
            return D3DERR_INVALIDCALL;
        // Values set inside a pass reach the program here, so this has to be called after the
        // setters and before the draw that needs them.
        Upload(*mTechnique->mChildren[size_t(mPass)], false);
        return D3D_OK;
    }
    HRESULT EndPass() override
    {
        Note([] { return std::string("EndPass()"); });
        if (mPass < 0)
            return D3DERR_INVALIDCALL;
        // Render states and the program stay as the pass left them; End puts the saved states
        // back.
        mPass = -1;
        return D3D_OK;
    }
    HRESULT End() override
    {
        Note([] { return std::string("End()"); });
        if (!mBegun)
            return D3DERR_INVALIDCALL;
        mBegun = false;
        // Ending also closes a pass still open, so the next Begin starts with none.
        mPass = -1;
        // Goes backwards, so that for a state saved more than once the first saved value is
        // written last. With D3DXFX_DONOTSAVESTATE the list is empty and nothing is written.
        for (auto state = mSaved.rbegin(); state != mSaved.rend(); ++state)
            mDevice->SetRenderState(D3DRENDERSTATETYPE(state->mType), state->mValue);
        mSaved.clear();
        return D3D_OK;
    }

    // The programs live in the device's context, which a reset keeps; the
    // effect holds nothing of the default pool.
    HRESULT OnLostDevice() override
    {
        Note([] { return std::string("OnLostDevice()"); });
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        Note([] { return std::string("OnResetDevice()"); });
        return D3D_OK;
    }

protected:
    ~D3DXEffect() override
    {
        for (const auto& record : mRecords)
        {
            if (record->mTexture)
                record->mTexture->Release();
        }
        // The records, and with them the passes' programs, go while the device is still
        // referenced. Left to the member destructors, they would go after the Release below.
        mRecords.clear();
        mDevice->Release();
    }

private:
    Record* Add(Record::Kind kind)
    {
        // Records are allocated one by one so that their addresses, which serve as handles, do not
        // move when the vector grows.
        mRecords.push_back(std::make_unique<Record>());
        mRecords.back()->mKind = kind;
        mHandles.insert(mRecords.back().get());
        return mRecords.back().get();
    }

    // One call line, "effect#1.BeginPass(0)", when the device records;
    // text makes what follows the dot.
    template <class Text>
    void Note(Text&& text) const
    {
        mDevice->Record([&] { return mName + "." + text(); });
    }

    static std::string NameOf(const Record* record)
    {
        return record && record->mKind == Record::kParameter ? record->mParameter->mName : "?";
    }

    // The values of the pass's program and its samplers' textures: all of
    // them when the pass begins, else those set since the last upload.
    void Upload(const Record& pass, bool all)
    {
        for (Record* parameter : mParameters)
            UploadParameter(pass, *parameter, all);
        const std::vector<NFxoSampler>& samplers = pass.mPass->mSamplers;
        // A sampler's place in the pass is its texture stage: the third sampler sets stage 2.
        for (size_t unit = 0; unit < samplers.size(); ++unit)
        {
            const std::vector<Record*>* list = &mParameters;
            // Looks through top-level parameters alone, by exact name; a sampler naming anything
            // else is skipped and its stage keeps what it had.
            const auto found = std::find_if(list->begin(), list->end(), [&](const Record* record) {
                return record->mParameter->mName == samplers[unit].mTexture;
            });
            if (found == list->end() || (!all && !(*found)->mDirty))
                continue;
            // May be null when no texture was set, and the stage is then given null.
            IDirect3DBaseTexture9* texture = (*found)->mTexture;
            mDevice->SetTexture(DWORD(unit), texture);
            // The device puts them on the stage's texture when it draws.
            for (const NFxoState& state : samplers[unit].mStates)
                mDevice->SetSamplerState(DWORD(unit), D3DSAMPLERSTATETYPE(state.mType), state.mValue);
        }
        // Marks are cleared on all records, also for values this pass does not use. BeginPass
        // makes up for that by uploading everything.
        for (const auto& record : mRecords)
            record->mDirty = false;
    }

    void UploadParameter(const Record& pass, const Record& parameter, bool all)
    {
        // Members carry their own dirty marks and uniform names, so they are visited before the
        // test below, which ends the call for a struct because it holds no words.
        for (const Record* member : parameter.mChildren)
            UploadParameter(pass, *member, all);
        const size_t words = parameter.mValue.size();
        if (!pass.mProgram || words == 0 || (!all && !parameter.mDirty))
            return;
        // Must be limited in the same way as in Words, or the division below would not come out
        // even. An array of three matrices has 48 words, hence 16 for each of 3 elements; a count
        // of 0 is one element.
        const size_t elements = std::max<size_t>(1, std::min<uint32_t>(parameter.mParameter->mElements, 4096));
        const uint32_t type = parameter.mParameter->mType;
        // The last argument tells the program that the words are integers and not floats.
        pass.mProgram->Upload(parameter.mUniformName, parameter.mValue.data(), words / elements, elements,
                              type == kFxoTypeInt || type == kFxoTypeBool);
    }

    // prefix: the enclosing struct's uniform name and a dot, for a member.
    Record* AddParameter(const NFxoParameter& parameter, const std::string& prefix = std::string())
    {
        Record* record = Add(Record::kParameter);
        record->mParameter = &parameter;
        // A member "color" of a struct "fog" becomes "fog.color", and deeper members add further
        // dots. This name has to match the uniform in the program.
        record->mUniformName = prefix + parameter.mName;
        for (const NFxoAnnotation& annotation : parameter.mAnnotations)
        {
            Record* annotationRecord = Add(Record::kAnnotation);
            annotationRecord->mAnnotation = &annotation;
            record->mAnnotations.push_back(annotationRecord);
        }
        for (const NFxoParameter& member : parameter.mMembers)
            record->mChildren.push_back(AddParameter(member, record->mUniformName + "."));
        // Values start as zeros. Words needs mParameter, so this comes after it is set.
        record->mValue.assign(Words(*record), 0);
        return record;
    }

    // 32-bit words of a parameter's value: a vector is four, a matrix
    // sixteen, each array element alike; objects and structs hold none.
    static size_t Words(const Record& record)
    {
        const NFxoParameter& parameter = *record.mParameter;
        size_t words = 0;
        switch (parameter.mClass)
        {
        case kFxoClassScalar:
            words = 1;
            break;
        case kFxoClassVector:
            words = 4;
            break;
        case kFxoClassMatrixRows:
        case kFxoClassMatrixColumns:
            words = 16;
            break;
        // Covers objects as well as structs: a texture is kept in mTexture, and a struct's values
        // are in its members.
        default:
            return 0;
        }
        // A count of 0 means no array and gives one element, so a plain vector has 4 words and an
        // array of five scalars 5. Counts above 4096 are cut there, which bounds the memory a file
        // can ask for.
        return words * std::max<size_t>(1, std::min<uint32_t>(parameter.mElements, 4096));
    }

    HRESULT SetWords(D3DXHANDLE handle, const void* values, size_t words, const char* method)
    {
        Record* record = Find(handle);
        // The inner brackets build a std::string first; without them two character pointers would
        // be added, which does not compile.
        Note([&] { return method + ("(" + NameOf(record) + ")"); });
        if (!record || record->mKind != Record::kParameter || (!values && words > 0))
            return D3DERR_INVALIDCALL;
        // The shorter length wins. Five vectors given to an array of three copy 12 words and drop
        // the rest; one float given to a vector changes the first word and leaves the other three.
        std::memcpy(record->mValue.data(), values, std::min(words, record->mValue.size()) * 4);
        record->mDirty = true;
        return D3D_OK;
    }

    // The top-level parameters (no parent) or a parameter's members; null
    // for a handle that is no parameter.
    const std::vector<Record*>* ParametersOf(D3DXHANDLE parent) const
    {
        if (!parent)
            return &mParameters;
        const Record* record = Find(parent);
        return record && record->mKind == Record::kParameter ? &record->mChildren : nullptr;
    }

    // Looks the address up before anything is read through it, so a null handle, or one that is
    // not in this effect's set, gives null. The cast drops const, which comes from the set's key
    // type; the records themselves are not const.
    Record* Find(D3DXHANDLE handle) const
    {
        const auto* record = reinterpret_cast<const Record*>(handle);
        return mHandles.count(record) ? const_cast<Record*>(record) : nullptr;
    }

    static D3DXHANDLE Handle(const Record* record) { return reinterpret_cast<D3DXHANDLE>(record); }

    D3D9Device* mDevice; // referenced
    std::string mName;   // for the recorder: "effect#1"
    NFxoFile mFile;
    std::vector<std::unique_ptr<Record>> mRecords;
    std::unordered_set<const Record*> mHandles;
    std::vector<NFxoState> mSaved; // render states Begin saved for End
    std::vector<Record*> mParameters;
    std::vector<Record*> mTechniques;
    Record* mTechnique = nullptr;
    bool mBegun = false;
    int mPass = -1;
};
} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length, const void*, void*, DWORD, void*,
                         ID3DXEffect** effect, ID3DXBuffer** errors)
{
    // The outputs are cleared before any check, so a caller who ignores the result finds null and
    // not an old pointer.
    if (effect)
        *effect = nullptr;
    if (errors)
        *errors = nullptr;
    if (!device || !effect)
        return D3DERR_INVALIDCALL;
    NFxoFile file;
    std::string error;
    // With null data the length counts as 0, so the reader is not told of bytes that are not
    // there.
    if (!ReadFxo(static_cast<const uint8_t*>(data), data ? length : 0, file, error))
    {
        if (errors)
            *errors = new D3DXBuffer(error);
        return D3DXERR_INVALIDDATA;
    }
    // The device has to be one of this layer's, as the cast does not check. The new effect's first
    // reference is passed on to the caller at the end.
    auto* made = new D3DXEffect(static_cast<D3D9Device*>(device), std::move(file));
    if (!made->BuildPrograms(error))
    {
        // Releasing the one reference destroys the effect, the programs built so far and its hold
        // on the device. The reason is in the local string and outlives it.
        made->Release();
        if (errors)
            *errors = new D3DXBuffer(error);
        return D3DXERR_INVALIDDATA;
    }
    *effect = made;
    return D3D_OK;
}

HRESULT D3DXGetShaderInputSemantics(const DWORD* function, D3DXSEMANTIC* semantics, UINT* count)
{
    if (!function || !count)
        return D3DERR_INVALIDCALL;
    UINT found = 0;
    // Starts after the version token and stops at the end token alone, so the function must have
    // one.
    for (const DWORD* token = function + 1; (*token & 0xFFFF) != kOpcodeEnd;)
    {
        const DWORD opcode = *token & 0xFFFF;
        // A comment keeps its length in other bits than an instruction, and using the wrong ones
        // would land the walk in the middle of the comment's data. A declaration token 0x0200001F
        // has 2 tokens after it, so the walk moves on by 3.
        const DWORD following = opcode == kOpcodeComment ? (*token >> 16) & 0x7FFF : (*token >> 24) & 0xF;
        // Declarations of other register types, such as samplers, are passed over. The count is
        // tested first, so that token[2] belongs to this instruction.
        if (opcode == kOpcodeDeclaration && following >= 2 && RegisterType(token[2]) == kRegisterInput &&
            found < MAXD3DDECLLENGTH)
        {
            // Takes apart what VertexFunction put together: 0x80010005 gives usage 5 and index 1.
            // The incoming count is not read as a size, so the array needs room for all inputs
            // found, at most MAXD3DDECLLENGTH; a first call with null semantics tells how many.
            if (semantics)
                semantics[found] = D3DXSEMANTIC{token[1] & 0x1F, (token[1] >> 16) & 0xF};
            ++found;
        }
        token += 1 + following;
    }
    *count = found;
    return D3D_OK;
}
