#pragma once
// What the entries of a component's event lists do. An "Action" entry runs
// its "Text" as a command line now, or queues it when its "Defer" is "true"
// (any case). A "Query" entry is a condition (its "Text", else its
// "Condition" block) with "True" and "False" children; each child of the
// chosen name is an entry list run through the component's RunActions, in
// place and in order, before the entry after the query, so queries nest.
// Every other entry kind is left to the component class.
//
// The self and other handles of the event travel unchanged into the lines
// and conditions, where they are the acting and the other entity. Main
// thread only.

#include "core/NHandle.h"

class NDefNode;
class NDefinedComponent;
class NEntity;

// The default handling of an event entry: true for "Action" and "Query"
// entries, which it runs; false for any other kind.
bool HandleDefaultEventNode(NDefinedComponent& component, const NDefNode& entry, NHandle self, NHandle other);
void RunEventAction(const NDefNode& entry, NHandle self, NHandle other);
void RunEventQuery(const NDefNode& entry, NDefinedComponent& component, NHandle self, NHandle other);

// True while an entry of a list of one of the entity's components runs (an
// event, a script function, a load list): the component is walking its list,
// so nothing may destroy the entity's components until the entry returns.
bool IsEntityRunningScript(const NEntity* entity);
