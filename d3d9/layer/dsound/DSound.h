#pragma once
// Our DirectSound 8 over SDL2's audio device: the names, records, constants
// and interface methods the Marrowby program's sound output calls. The
// device object opens one SDL playback device (44100 Hz, signed 16-bit,
// stereo) whose callback mixes every playing secondary buffer. A secondary
// buffer is a ring of 16-bit PCM frames at 44100 Hz with a play cursor that
// the callback moves and a write cursor one device read ahead of it; locks
// hand out the span asked for as one region or, where it wraps, two. A
// looping buffer is cleared where the callback has read it and plays only
// what was written for the read since (PlatformRingFill.h): a writer that
// falls behind is heard as silence, never as the buffer's old data.
// Buffers that did not ask for global focus fall silent while another
// window than the device's has the focus (WinFocus.h); their cursors go on.
//
// Records keep the field layout of the 32-bit platform; the size word of a
// buffer description is that layout's 36 bytes. Objects count their
// references and are freed by their last Release; a buffer keeps its device
// open. Threads: any thread may use a buffer; the device lock (SDL's) is held
// briefly by every buffer call and by the callback, which allocates nothing.

#include "d3d9/layer/win32/WinTypes.h"

inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_ALLOCATED = HRESULT(0x8878000Au);
inline constexpr HRESULT DSERR_INVALIDCALL = HRESULT(0x88780032u);
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = HRESULT(0x88780046u);
inline constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078u);
inline constexpr HRESULT DSERR_UNINITIALIZED = HRESULT(0x887800AAu);

// Cooperative levels.
inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;

// The bytes a secondary buffer holds at least and at most.
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Buffer capabilities.
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Lock and play flags.
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
inline constexpr DWORD DSBPLAY_LOOPING = 0x1;

// Speaker configuration and device capability flags.
inline constexpr DWORD DSSPEAKER_STEREO = 4;
inline constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
inline constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;
inline constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x200;
inline constexpr DWORD DSCAPS_SECONDARY16BIT = 0x800;

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD kDSBufferDescSize = 36;
inline constexpr DWORD kDSCapsSize = 96;

#pragma pack(push, 1)
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct DSBUFFERDESC
{
    DWORD dwSize; // kDSBufferDescSize
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

struct DSCAPS
{
    DWORD dwSize; // kDSCapsSize
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(DSCAPS) == 96);

// {6825A449-7524-4D82-920F-50E36AB3AB1E}
extern const GUID IID_IDirectSoundBuffer8;

struct IDirectSoundBuffer : IUnknown
{
};

struct IDirectSoundBuffer8 : IDirectSoundBuffer
{
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // bytes from offset (or from the write cursor, or the whole buffer, by
    // flags) as up to two regions, the second from the start of the buffer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                         DWORD* secondBytes, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
    // This layer's own, which DirectSound lacks: the device's reads of a
    // looping buffer since the last call that met bytes not written for them
    // (they played silence), how many bytes the device has read past the end
    // of the last write (0 when it has not gone past it), and when it last
    // read the buffer (PlatformCounter; 0 before its first read).
    virtual HRESULT TakeLateReads(DWORD* reads, uint64_t* behind, uint64_t* lastReadAt) = 0;
};

struct IDirectSound8 : IUnknown
{
    // Buffers of 16-bit PCM at 44100 Hz, one or two channels; DSERR_BADFORMAT
    // for any other format.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
};

// Opens the default playback device (device must be null): DSERR_NODRIVER
// when SDL has none to open.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer);

// The symbolic name and the description of a DirectSound result.
const char* DSoundResultName(HRESULT result);
const char* DSoundResultDescription(HRESULT result);
