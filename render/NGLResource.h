#pragma once
// The records of the device objects the renderer creates: every one derives
// from NGLResource, whose first field is the device's object name. A record
// joins the global list of device objects when it is made and leaves it when
// it is deleted, so the list holds exactly the objects alive on the device.
// The renderer's device makes and deletes them: render/gl/ in Marrowby_TOSK,
// the Direct3D device (d3d9/backend/render/) in Marrowby, whose records carry
// its Direct3D objects beside a name of 0. The renderer and the objects above
// it hold them as opaque handles. Main thread only.

#include "core/NArray.h"

#include <cstdint>
#include <memory>

class NGLResource
{
public:
    explicit NGLResource(uint32_t name = 0);
    virtual ~NGLResource();
    NGLResource(const NGLResource&) = delete;
    NGLResource& operator=(const NGLResource&) = delete;

    uint32_t mName = 0; // the device's name of the object; 0 for none
};

// A vertex stream or an index buffer.
class NGLBuffer : public NGLResource
{
public:
    NGLBuffer(uint32_t name, bool dynamic) : NGLResource(name), mDynamic(dynamic) {}

    bool mDynamic = false; // rewritten often
};

class NGLTexture : public NGLResource
{
public:
    NGLTexture(uint32_t name, int32_t width, int32_t height, int32_t internalFormat, uint32_t pixelType)
        : NGLResource(name), mWidth(width), mHeight(height), mInternalFormat(internalFormat), mPixelType(pixelType),
          mByteSize(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4)
    {
    }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mInternalFormat = 0; // the device's format; -1 for a format code it has none for
    uint32_t mPixelType = 0;     // the device's unsigned-byte type
    // Level 0 as red, green, blue, alpha bytes between the two steps of an
    // image upload; null otherwise.
    std::unique_ptr<uint8_t[]> mPendingPixels;
    size_t mByteSize = 0; // width x height x 4
};

// The device objects alive now, in the order they were made.
const NArray<NGLResource*>& GetGLResourceList();
