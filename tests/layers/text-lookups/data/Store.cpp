// The store itself looks variables up by name: allowed.
NConfigVar& Find(NHashedString section, NHashedString name)
{
    return GetVar(section, name);
}
