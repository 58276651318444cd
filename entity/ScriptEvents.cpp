/*
 * Runs the "Action" and "Query" entries of event lists. HandleDefaultEventNode marks the
 * component's owner as running, then hands an action to the command text functions or a query to
 * RunEventQuery, which goes back into the component through RunActions. The marks form one stack
 * shared by all components, and IsEntityRunningScript searches it.
 */
#include "entity/ScriptEvents.h"

#include "data/NDefNode.h"
#include "entity/CommandText.h"
#include "entity/NDefinedComponent.h"
#include "entity/ScriptCondition.h"

namespace
{
// The owners of the components whose entries are running, innermost last.
NArray<const NEntity*>& RunningEntities()
{
    static NArray<const NEntity*> entities = [] {
        NArray<const NEntity*> fixed;
        fixed.SetFixed(true); // keeps its storage from entry to entry
        return fixed;
    }();
    return entities;
}

// Marks the owner of a component as running an entry for the entry's span.
class NRunningEntry
{
public:
    explicit NRunningEntry(const NDefinedComponent& component) { RunningEntities().Add(component.GetOwner()); }
    // Drops the last mark, which is this one because the scopes nest strictly. An owner whose
    // entries nest is in the list once for each, so it still counts as running until the outermost
    // ends.
    ~NRunningEntry() { RunningEntities().SetCount(RunningEntities().GetCount() - 1); }
    NRunningEntry(const NRunningEntry&) = delete;
    NRunningEntry& operator=(const NRunningEntry&) = delete;
};
} // namespace

bool HandleDefaultEventNode(NDefinedComponent& component, const NDefNode& entry, NHandle self, NHandle other)
{
    static const NHashedString actionId = NHashedString::FromText("Action");
    static const NHashedString queryId = NHashedString::FromText("Query");
    if (entry.GetName() == actionId)
    {
        // Has to stay in scope across the call, as the mark lasts just as long as this object.
        const NRunningEntry running(component);
        RunEventAction(entry, self, other);
        return true;
    }
    if (entry.GetName() == queryId)
    {
        const NRunningEntry running(component);
        RunEventQuery(entry, component, self, other);
        return true;
    }
    return false;
}

bool IsEntityRunningScript(const NEntity* entity)
{
    return entity != nullptr && RunningEntities().Contains(entity);
}

void RunEventAction(const NDefNode& entry, NHandle self, NHandle other)
{
    static const NHashedString textId = NHashedString::FromText("Text");
    static const NHashedString deferId = NHashedString::FromText("Defer");
    const NString& text = entry.GetAttribute(textId);
    // A missing "Defer", or a value other than "true", runs the line at once.
    if (entry.HasAttribute(deferId) && entry.GetAttribute(deferId).EqualsNoCase("true"))
        DeferCommandText(text, self, other);
    else
        ExecuteCommandText(text, self, other);
}

void RunEventQuery(const NDefNode& entry, NDefinedComponent& component, NHandle self, NHandle other)
{
    static const NHashedString trueId = NHashedString::FromText("True");
    static const NHashedString falseId = NHashedString::FromText("False");
    // The condition is evaluated once, before any list runs, so what the lists change cannot
    // switch the branch.
    const NHashedString chosen = EvaluateCondition(entry, self, other) ? trueId : falseId;
    // Copies: the lists run script that may load into the component.
    NArray<NDefNode> lists;
    for (const NDefNode& child : entry.GetChildren())
    {
        if (child.GetName() == chosen)
            lists.Add(child);
    }
    // The component is used again after each list; the mark set by HandleDefaultEventNode tells
    // others to keep it alive until then.
    for (const NDefNode& list : lists)
        component.RunActions(list, self, other);
}
