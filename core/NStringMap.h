#pragma once
// Maps keyed by the text itself rather than by its name id, for the few users
// that need text order: the fields of a web-service request, the attributes
// and child elements of a reply element, the rows of the localization export.
// They are ordinary NTreeMaps: keys compare as zero-terminated byte strings,
// each byte unsigned, with no case folding ("Name" and "name" are two keys;
// bytes 0x80 and above sort after every ASCII letter). A new key is stored as
// a copy; setting a present key replaces only the value.

#include "core/NString.h"
#include "core/NTreeMap.h"

using NStringMap = NTreeMap<NString, NString>;
