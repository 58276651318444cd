#pragma once
// The D3DX effect as the Direct3D build's renderer uses it, and nothing more:
// D3DXCreateEffect over a compiled effect file (d3d9/layer/fxo), the
// description of the effect, its parameters with their annotations, its
// techniques and passes (a pass's vertex shader function declares the vertex
// inputs its program reads; D3DXGetShaderInputSemantics lists them), the
// parameter setters, and the technique and pass brackets of drawing. Values
// are those of the platform.
//
// Handles are the effect's own records; a handle of another effect is not
// looked at. On a device that draws, each pass's programs are compiled and
// linked once, when the effect is made (a failure is the effect's error
// text). BeginPass puts the pass's render states on the device, makes its
// program current and uploads every value set; CommitChanges uploads those
// set since. Each sampler of a pass reads the texture parameter it names
// through the device's texture stage of its place in the pass, with its
// sampler states on that texture. Calls of an effect on a recording device
// are recorded as "effect#1.BeginPass(0)". Main thread only.

#include "d3d9/layer/d3d/D3D9.h"

using D3DXHANDLE = const char*;

enum D3DXPARAMETER_CLASS : DWORD
{
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : DWORD
{
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_SAMPLER2D = 12,
};

// Begin saves and restores no device state.
inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 1u << 0;

inline constexpr HRESULT D3DXERR_INVALIDDATA = HRESULT(0x88760B59u);

struct D3DXEFFECT_DESC
{
    LPCSTR Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

struct D3DXPARAMETER_DESC
{
    LPCSTR Name;
    LPCSTR Semantic;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT Annotations;
    UINT StructMembers;
    DWORD Flags;
    UINT Bytes;
};

struct D3DXTECHNIQUE_DESC
{
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

struct D3DXPASS_DESC
{
    LPCSTR Name;
    UINT Annotations;
    const DWORD* pVertexShaderFunction;
    const DWORD* pPixelShaderFunction;
};

// A vertex input: its declaration usage and usage index.
struct D3DXSEMANTIC
{
    UINT Usage;
    UINT UsageIndex;
};

struct D3DXMATRIX
{
    float m[4][4];
};

struct D3DXVECTOR4
{
    float x, y, z, w;
};

struct ID3DXBuffer : IUnknown
{
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    ~ID3DXBuffer() = default;
};

struct ID3DXEffect : IUnknown
{
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* out) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* out) = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* out) = 0;
    virtual HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* out) = 0;
    // parent null: the top-level parameters; else a struct's members.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) = 0;

    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT GetBool(D3DXHANDLE parameter, BOOL* out) = 0;
    virtual HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, int value) = 0;
    virtual HRESULT SetIntArray(D3DXHANDLE parameter, const int* values, UINT count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* values, UINT count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* values, UINT count) = 0;
    virtual HRESULT GetString(D3DXHANDLE parameter, LPCSTR* out) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    // The values set, as 32-bit words, for the device's programs.
    virtual HRESULT GetValue(D3DXHANDLE parameter, void* out, UINT bytes) = 0;

    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXEffect() = default;
};

// An effect from a compiled effect file's bytes (length may count zero
// bytes after the file). A file that cannot be read gives
// D3DXERR_INVALIDDATA and, when errors is given, a buffer with the reason.
// defines, include, flags and pool are accepted and not used.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length, const void* defines,
                         void* include, DWORD flags, void* pool, ID3DXEffect** effect, ID3DXBuffer** errors);

// The input registers a shader function declares, in its order: count gets
// how many, semantics (null: only the count) one entry each, at most
// MAXD3DDECLLENGTH. A null function or count is D3DERR_INVALIDCALL.
HRESULT D3DXGetShaderInputSemantics(const DWORD* function, D3DXSEMANTIC* semantics, UINT* count);
