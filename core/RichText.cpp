/*
 * Turns markup text into a display string in two passes: the XML reader builds a node tree, then a
 * recursive walk appends text and inline records to one destination string. BuildMarkupString and
 * the element helpers call each other, so content lands between its element's opening and ending
 * records. The tree lives only for the length of ParseMarkupText.
 */
#include "core/RichText.h"

#include "core/MathUtil.h"
#include "core/NHashedString.h"
#include "core/NXml.h"

NMarkupTagHandlerList gMarkupTagHandlers;

namespace
{
uint32_t NameIdOf(const NString& name)
{
    return static_cast<uint32_t>(name.ToHashedString().GetId());
}

void AppendImage(NString& destination, const NXmlElement& element)
{
    NString source;
    element.GetAttribute("src", source);
    NArray<NString> parts;
    const int count = NString::Split(source, NString(":"), parts);
    // A missing part names the null name; an empty one the empty name.
    const uint32_t setId = count > 0 ? NameIdOf(parts[0]) : static_cast<uint32_t>(gNullNameId.GetId());
    const uint32_t glyphId = count > 1 ? NameIdOf(parts[1]) : static_cast<uint32_t>(gNullNameId.GetId());
    const bool noResolve = count > 2 && parts[2].EqualsNoCase("no");
    destination.AppendImageRecord(setId, glyphId, noResolve);
}

// Low byte of the hex pair at index; characters that are no digits count 0.
uint8_t ColourPair(const NString& colour, int index)
{
    return static_cast<uint8_t>(ParseHexInt(colour.TwoCharsAt(index).GetText()) & 0xFF);
}

void AppendFont(NString& destination, const NXmlElement& element)
{
    NString colour("#ffffff");
    element.GetAttribute("color", colour);
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
    const int n = colour.GetByteLength();
    // A colour without a leading '#' stays opaque white. Each length test makes sure both digits
    // of a pair exist: "#ff8000" has 7 bytes, so red 255, green 128 and blue 0 are read, while
    // alpha stays 255.
    if (n > 0 && colour.GetText()[0] == '#')
    {
        // A short colour leaves its missing components at 255.
        if (n > 2)
        {
            red = ColourPair(colour, 1);
        }
        if (n > 4)
        {
            green = ColourPair(colour, 3);
        }
        if (n > 6)
        {
            blue = ColourPair(colour, 5);
        }
        if (n > 8)
        {
            alpha = ColourPair(colour, 7);
        }
    }
    destination.AppendColourRecord(red, green, blue, alpha, false);
    BuildMarkupString(destination, element.mChildren);
    // Written even when the content is empty, so each opening record has its ending one and nested
    // fonts nest properly.
    destination.AppendColourRecord(0, 0, 0, 255, true);
}

void AppendElement(NString& destination, const NXmlElement& element)
{
    if (element.mName.EqualsNoCase("img"))
    {
        AppendImage(destination, element);
        return;
    }
    if (element.mName.EqualsNoCase("font"))
    {
        AppendFont(destination, element);
        return;
    }
    if (element.mName.EqualsNoCase("br"))
    {
        destination += "\n";
        return;
    }
    // Asked only after the built-in names, so a handler cannot replace img, font or br. Returning
    // true also skips the children, which the handler must then write itself if they are wanted.
    if (gMarkupTagHandlers.GetCount() > 0 && CallMarkupTagHandlers(&element, destination))
    {
        return;
    }
    const uint32_t tagId = NameIdOf(element.mName);
    destination.AppendTagRecord(tagId, false);
    BuildMarkupString(destination, element.mChildren);
    destination.AppendTagRecord(tagId, true);
}
} // namespace

NString ParseMarkupText(const NString& markup)
{
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{markup.GetText(), markup.GetByteLength()});
    NString display;
    BuildMarkupString(display, nodes);
    // The walk reads the nodes, so they are freed only after it; this deletes their subtrees too.
    XmlDeleteNodes(nodes);
    return display;
}

// Recursion on a parsed tree is bounded because the reader drops content nested deeper than
// kXmlMaxDepth.
void BuildMarkupString(NString& destination, const NArray<NXmlNode*>& nodes)
{
    for (NXmlNode* node : nodes)
    {
        if (node == nullptr)
        {
            continue;
        }
        if (NXmlText* text = node->AsText())
        {
            destination += text->mText;
        }
        else if (NXmlElement* element = node->AsElement())
        {
            AppendElement(destination, *element);
        }
    }
}

bool CallMarkupTagHandlers(const NXmlElement* element, NString& destination)
{
    return gMarkupTagHandlers.InvokeUntilResult(element, &destination, 0, 0, 0);
}
