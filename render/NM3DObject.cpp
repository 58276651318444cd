/*
 * Frees an object's blocks; null ones, as in a half-read object, are harmless.
 */
#include "render/NM3DObject.h"

void NM3DObject::Free(NM3DObject& object)
{
    delete[] object.mIndexData;
    object.mIndexData = nullptr;
    for (NM3DStream& stream : object.mStreams)
    {
        delete[] stream.mData;
        stream.mData = nullptr;
    }
}
