#pragma once
// The reference count of our COM-style objects: one reference on creation,
// deleted by the last Release. Main thread only, like the objects.

#include "d3d9/layer/win32/WinTypes.h"

template <class Interface>
class ComObject : public Interface
{
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        const ULONG left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

    ULONG mReferences = 1;
};
