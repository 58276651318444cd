/*
 * Puts a question to the functions of a chain in list order and returns the first answer that
 * differs from the empty one: null for the creators, false for the verb and condition handlers.
 */
#include "entity/CreatorChains.h"

NArray<EntityCreatorFn> EntityCreatorList;
NArray<ComponentCreatorFn> ComponentCreatorList;
NArray<MaterialCreatorFn> MaterialCreatorList;
NArray<VerbHandlerFn> VerbHandlerList;
NArray<ConditionHandlerFn> ConditionHandlerList;

namespace
{
// First answer wins. The list is indexed afresh after each call, as an entry
// may have appended to it.
template <typename Fn, typename Answer, typename... Args>
Answer WalkChain(const NArray<Fn>& list, Answer empty, Args&&... args)
{
    Answer answer = empty;
    for (uint32_t i = 0; i < list.GetCount() && answer == empty; ++i)
    {
        if (Fn entry = list[i])
            answer = entry(args...);
    }
    return answer;
}
} // namespace

NEntity* CreateEntityOfClass(NHashedString classId)
{
    return WalkChain(EntityCreatorList, static_cast<NEntity*>(nullptr), classId);
}

NComponent* CreateComponentByName(NEntity* entity, NHashedString name)
{
    return WalkChain(ComponentCreatorList, static_cast<NComponent*>(nullptr), entity, name);
}

bool RunVerbHandlers(NHashedString* verb, NArray<NString>& words, NHandle self, NHandle other)
{
    // The handlers share one words array by reference, so changes made by an entry that then
    // returns false are seen by the next one.
    return WalkChain(VerbHandlerList, false, verb, words, self, other);
}

bool RunConditionHandlers(bool* result, NHashedString* condition, NArray<NString>& words, NHandle self,
                          NHandle other)
{
    return WalkChain(ConditionHandlerList, false, result, condition, words, self, other);
}
