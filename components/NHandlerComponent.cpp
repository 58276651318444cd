/*
 * Keeps a link to another entity's handler and resolves chains of such links. SetHandler shortens
 * the chain once, when the link is stored; GetHandler walks what remains on each call.
 */
#include "components/NHandlerComponent.h"

#include "components/BlockReading.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NHandlerComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    EZNode::GetHandle(block, FixedName<"MyHandler">(), MyHandler);
    ReadBlockBool(block, FixedName<"PassThrough">(), PassThrough);
}

NHashedString NHandlerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Handler");
    return id;
}

void NHandlerComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetHandle(node, FixedName<"MyHandler">(), MyHandler);
}

void NHandlerComponent::SetHandler(NHandle handler)
{
    MyHandler = handler;
    for (int link = 0; link < kMaxLinks; ++link)
    {
        const NHandlerComponent* next = Cast<NHandlerComponent>(MyHandler);
        // If B passes through to C and C does not, setting B stores C. A later change to B's own
        // handler is then not seen here.
        if (next == nullptr || !next->PassThrough || next == this)
            return;
        MyHandler = next->MyHandler;
    }
}

NHandle NHandlerComponent::GetHandler() const
{
    const NHandlerComponent* current = this;
    for (int link = 0; link < kMaxLinks; ++link)
    {
        NRTTIBase* object = current->MyHandler.Get();
        if (object == nullptr)
            return current == this ? HandleOf(GetOwner()) : HandleOf(current->GetOwner());
        // The walk ignores PassThrough: it goes on through each handler component and ends at an
        // object that has none.
        const NHandlerComponent* next = Cast<NHandlerComponent>(object);
        if (next == nullptr)
            return current->MyHandler;
        current = next;
    }
    return current->MyHandler;
}
