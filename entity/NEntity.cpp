/*
 * Tears down an entity's component map, where one component may stand under several ids, and finds
 * its template id in its definitions. Teardown also empties the cached GetComponent answers, since
 * they hold raw pointers.
 */
#include "entity/NEntity.h"

#include "data/NDefCache.h"
#include "entity/NComponent.h"

NEntity::~NEntity()
{
    DeleteComponents();
}

void NEntity::ForgetLookups() const
{
    for (ComponentLookup& lookup : mLookups)
        lookup = ComponentLookup();
}

void NEntity::DeleteComponents()
{
    for (auto* node = mComponents.GetFirst(); node != nullptr; node = node->Successor())
    {
        NComponent* component = node->GetValue();
        if (component == nullptr)
            continue;
        // A component also found under a base class id has a second entry. Nulling every entry,
        // this node's included, before the delete keeps the outer walk from deleting it twice.
        for (auto* other = mComponents.GetFirst(); other != nullptr; other = other->Successor())
        {
            if (other->GetValue() == component)
                other->GetValue() = nullptr;
        }
        // Its destructor, and those after it, find it gone.
        ForgetLookups();
        delete component;
    }
    // The nodes stay until now because the outer walk still steps through them.
    mComponents.Clear();
    // A destructor that asked for a component may have filled slots again.
    ForgetLookups();
}

void NEntity::GetAllComponents(NArray<NComponent*>& out) const
{
    for (const auto* node = mComponents.GetFirst(); node != nullptr; node = node->Successor())
        out.Add(node->GetValue());
}

void NEntity::SetDefinitionIds(const NDefinitionList& definitions)
{
    mDefinitionIds = definitions;
    mTemplateIds = FindTemplateIds(definitions);
}

NArray<NHashedString> FindTemplateIds(const NDefinitionList& definitions)
{
    static const NHashedString entInstId = NHashedString::FromText("EntInst");
    static const NHashedString templateId = NHashedString::FromText("Template");
    NArray<NHashedString> result;
    for (const NHashedString definitionId : definitions)
    {
        const NDefNode& root = NDefCache::GetInstance().GetDefinition(definitionId);
        for (const NDefNode& child : root.GetChildren())
        {
            if (child.GetName() == entInstId && child.HasAttribute(templateId))
            {
                result.Add(child.GetAttribute(templateId).ToHashedString());
                // The first match ends the search through all definitions, so a template in a
                // later one is ignored.
                return result;
            }
        }
    }
    return result;
}
