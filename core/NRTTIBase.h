#pragma once
// Class type ids and the object base. The engine names classes by hashed name,
// not by the compiler's run-time type information: a class's type id is the
// NHashedString of its class name, computed once and kept (while the program
// starts, for every class the program uses).
// A type test walks the ids from the object's class up to NRTTIBase, and every
// chain ends with NEnforcer.
//
// Every NRTTIBase object takes a handle number from NHandleMgr when it is
// constructed and gives it back when it is destroyed, so handles to it resolve
// exactly while it lives. Objects with type ids are created and destroyed on
// the main thread only.
//
// A class joins the tree by deriving through NRTTIClass with its base and its
// own class name:
//
//     class NEntity : public NRTTIClass<NRTTIBase, "NEntity"> { ... };
//
// which gives it kClassName, StaticTypeId, StaticIsA and the overrides of
// GetTypeId and IsA.

#include "core/BlockPool.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"

#include <cstddef>
#include <new>

// The name at the top of every chain. No object has it as its own class.
class NEnforcer
{
public:
    static constexpr const char kClassName[] = "NEnforcer";
    static NHashedString StaticTypeId();
};

class NRTTIBase
{
public:
    static constexpr const char kClassName[] = "NRTTIBase";
    static NHashedString StaticTypeId();
    // True for the NRTTIBase and NEnforcer ids, the end of every chain.
    static bool StaticIsA(NHashedString id);

    NRTTIBase();
    // A copy is a new object: it takes a handle number of its own.
    NRTTIBase(const NRTTIBase& other);
    NRTTIBase& operator=(const NRTTIBase& other);
    virtual ~NRTTIBase();

    // The type id of the object's most derived class.
    virtual NHashedString GetTypeId() const;
    // True when the id names the object's class or any class above it.
    virtual bool IsA(NHashedString id) const;

    NHandle GetHandle() const { return mHandle; }

    // Objects come from the block pool: spawning and deleting entities and
    // components reuses their memory. A class aligned beyond the pool's
    // blocks takes the heap's aligned ones.
    static void* operator new(std::size_t size) { return AllocateBlock(size, alignof(std::max_align_t)); }
    static void operator delete(void* object, std::size_t size)
    {
        FreeBlock(object, size, alignof(std::max_align_t));
    }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* object, std::align_val_t align) { ::operator delete(object, align); }

private:
    friend class NHandleMgr; // moves an object onto a reserved number

    NHandle mHandle; // never null while the object lives
};

// Base helper for a class named Name directly below Base in the class tree;
// constructors of Base are inherited.
template <class Base, NFixedText Name>
class NRTTIClass : public Base
{
public:
    using Base::Base;

    static constexpr const char* kClassName = Name.value;

    static NHashedString StaticTypeId()
    {
        (void)&sInternedAtStart;
        // A function-local static: should the lookup throw, the next call retries.
        return FixedName<Name>();
    }

    static bool StaticIsA(NHashedString id) { return id == StaticTypeId() || Base::StaticIsA(id); }

    NHashedString GetTypeId() const override { return StaticTypeId(); }
    bool IsA(NHashedString id) const override { return StaticIsA(id); }

private:
    // Interns the class name while the program starts, so a class's first
    // type test in a frame of play asks the name table for no memory.
    static inline const NHashedString sInternedAtStart = StaticTypeId();
};

// The object as a T when it is one (by type id), else null. Never adjusts the
// pointer and never calls anything for a null pointer.
template <class T>
T* DynamicCast(NRTTIBase* object)
{
    return object != nullptr && object->IsA(T::StaticTypeId()) ? static_cast<T*>(object) : nullptr;
}

template <class T>
const T* DynamicCast(const NRTTIBase* object)
{
    return object != nullptr && object->IsA(T::StaticTypeId()) ? static_cast<const T*>(object) : nullptr;
}

// The object's handle, or the null handle for a null pointer.
inline NHandle HandleOf(const NRTTIBase* object)
{
    return object != nullptr ? object->GetHandle() : NHandle();
}
