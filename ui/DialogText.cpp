/*
 * Turns localization keys into the text a dialog shows or runs. A text is first looked up by its
 * keys, then FormatDialogText replaces the square-bracket tokens and hands the result to
 * FormatControlTokens for the curly ones. Both passes edit the string in place with a moving scan
 * position. PrepareShownText is a separate last step for text meant for the screen. Lookups go
 * through the localization manager when a file is named, otherwise through the installed dialog
 * services, and give empty text when no services are installed.
 */
#include "ui/DialogText.h"

#include "core/RichText.h"
#include "core/TextFormat.h"
#include "data/NDefNode.h"
#include "entity/ComponentAccess.h"
#include "entity/NDatum.h"
#include "entity/ScriptValue.h"
#include "ui/DialogServices.h"
#include "ui/NDialogProviderComponent.h"
#include "ui/NLocMgr.h"

#include <cmath>
#include <cstdint>

namespace
{
// The ids are hashed once and then shared, instead of being built again at each lookup.
struct Words
{
    NHashedString strings = NHashedString::FromText("Strings");
    NHashedString general = NHashedString::FromText("General");
    NHashedString dialogHints = NHashedString::FromText("DialogHints");
    NHashedString hours = NHashedString::FromText("Hours");
    NHashedString minutes = NHashedString::FromText("Minutes");
    NHashedString seconds = NHashedString::FromText("Seconds");
    NHashedString img = NHashedString::FromText("img");
    NHashedString noLoc = NHashedString::FromText("NoLoc");
    NHashedString file = NHashedString::FromText("File");
    NHashedString section = NHashedString::FromText("Section");
    NHashedString text = NHashedString::FromText("Text");
};

const Words& GetWords()
{
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which static objects are initialised.
    static const Words words;
    return words;
}

NString ApplicationText(NHashedString section, NHashedString key)
{
    NDialogServices* services = GetDialogServices();
    return services != nullptr ? services->ResolveTextToken("Strings", section, key) : NString();
}

// A command separator in a substituted value would start a line of its own.
NString Substituted(const NString& value, NDialogTextUse use)
{
    if (use != NDialogTextUse::kCommand)
        return value;
    NString clean = value;
    // Separators are deleted, not turned into spaces: "a;b" becomes "ab".
    for (const char* separator : {";", "\r", "\n"})
        clean = clean.Replace(separator, "");
    return clean;
}

// text with the bytes [start, end) replaced by replacement.
NString Spliced(const NString& text, int start, int end, const NString& replacement)
{
    return text.Left(start) + replacement + text.Mid(end, text.GetByteLength() - end);
}

// Drops the fraction and clamps to the int32_t range, since casting a double that does not fit is
// undefined in C++. NaN needs its own test because it fails both comparisons. Example: -1.9 gives
// -1, and 1e12 gives INT32_MAX.
int32_t TruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One whole number through a localized format, or "%d" when the text is not
// a format of exactly one whole number.
NString PrintWhole(NHashedString key, int32_t value)
{
    const Words& words = GetWords();
    // The format is translated text, so it is checked before it reaches the printf-style call; a
    // wrong conversion there would read an argument that was not passed.
    const NString format = NLocMgr::GetInstance()->GetString(words.general, words.dialogHints, key);
    return NString(FormatTempString(IsFormatOf(format.GetText(), "d") ? format.GetText() : "%d", value));
}

NString NotFound(NHashedString name)
{
    // An id may have no text to give back, and a null pointer must not reach "%s".
    const char* text = name.GetText();
    return NString(FormatTempString("['%s' not found]", text != nullptr ? text : ""));
}

// The replacement of a value token, or false when the token stays as written.
bool ValueReplacement(const NDialogProviderComponent* provider, const NString& name, const NString& format,
                      NString& out)
{
    const NHashedString nameId = NHashedString::FromText(name.GetText());
    // The notice is set first, so each path below that finds no value leaves it standing in the
    // dialog.
    out = NotFound(nameId);
    if (format.EqualsNoCase("loc"))
    {
        // This form needs only the provider's entity, not a consumer, so it is handled before the
        // consumer test. It returns true even when no section is found, and the token then becomes
        // the notice.
        NDialogServices* services = GetDialogServices();
        NHashedString section;
        NEntity* owner = provider != nullptr ? provider->GetOwner() : nullptr;
        if (owner != nullptr && services != nullptr && services->TextSection(owner, nameId, section))
            out = ApplicationText(section, nameId);
        return true;
    }
    // Values are evaluated on behalf of both parties; without a live consumer
    // there is no dialog to speak of yet.
    if (provider == nullptr || provider->GetConsumerHandle().Get() == nullptr)
        return false;

    NDatum value;
    EvaluateScriptValue(HandleOf(provider), provider->GetConsumerHandle(), name, value);
    switch (value.GetTag())
    {
    // The special word "roman" is tested before the format check, as it is not a printf format. An
    // empty or unsuitable format falls back to "%d".
    case NDatum::kInt:
    {
        const int32_t number = value.GetValue().intValue;
        if (format.EqualsNoCase("roman"))
            out = ToRomanNumeral(number);
        else
            out = FormatTempString(!format.IsEmpty() && IsFormatOf(format.GetText(), "d") ? format.GetText() : "%d",
                                   number);
        break;
    }
    case NDatum::kFloat:
    {
        // Widened to double, the type "%f" takes; "time" prints hours, minutes and seconds
        // instead.
        const double number = value.GetValue().floatValue;
        if (format.EqualsNoCase("time"))
            out = FormatDialogTime(value.GetValue().floatValue);
        else
            out = FormatTempString(!format.IsEmpty() && IsFormatOf(format.GetText(), "f") ? format.GetText() : "%f",
                                   number);
        break;
    }
    case NDatum::kBool:
        out = value.GetValue().boolValue ? "true" : "false";
        break;
    // A string equal to the token's name keeps the notice: [foo] evaluating to "foo" shows "['foo'
    // not found]".
    case NDatum::kString:
        // A word the script knows nothing of comes back as itself.
        if (!(value.GetValue().text == name))
            out = value.GetValue().text;
        break;
    case NDatum::kHashedString:
        out = NString(value.GetValue().name);
        break;
    // Values of other types have no printed form here and keep the notice.
    default:
        break;
    }
    return true;
}
} // namespace

NString ResolveDialogText(bool noLoc, const NString& file, const NString& section, const NString& text)
{
    // Tested first, so an empty text marked this way stays empty instead of becoming the single
    // space below.
    if (noLoc)
        return text;
    if (section.IsEmpty() && text.IsEmpty())
        return NString(" ");
    const NHashedString sectionId = section.ToHashedString();
    const NHashedString keyId = text.ToHashedString();
    if (!file.IsEmpty())
        return NLocMgr::GetInstance()->GetString(file.ToHashedString(), sectionId, keyId);
    return ApplicationText(sectionId, keyId);
}

NString ResolveBlockText(const NDefNode& block)
{
    const Words& words = GetWords();
    return ResolveDialogText(block.GetAttribute(words.noLoc).ToBool(), block.GetAttribute(words.file),
                             block.GetAttribute(words.section), block.GetAttribute(words.text));
}

void FormatDialogText(const NDialogProviderComponent* provider, NString& text, NDialogTextUse use)
{
    // Example: in "Hi [x]!" with x the whole number 7, open is 3 and close is 5. The splice gives
    // "Hi 7!" and scan becomes 4, the position of the "!".
    int scan = 0;
    for (;;)
    {
        const int open = text.Find("[", scan);
        if (open < 0)
            break;
        const int close = text.Find("]", open);
        if (close < 0)
            break;
        const NString token = text.Mid(open + 1, close - open - 1);
        // Only the first colon splits the token, so [a:b:c] has the name "a" and the format "b:c".
        const int colon = token.Find(":");
        const NString name = colon < 0 ? token : token.Left(colon);
        const NString format = colon < 0 ? NString() : token.Mid(colon + 1, token.GetByteLength() - colon - 1);
        NString replacement;
        if (!ValueReplacement(provider, name, format, replacement))
        {
            // A token left as written must be stepped over, or the next search would find the same
            // bracket again and the loop would not end.
            scan = close + 1;
            continue;
        }
        // Separators go before the splice, so the length added to scan below is that of the text
        // really inserted.
        replacement = Substituted(replacement, use);
        text = Spliced(text, open, close + 1, replacement);
        scan = open + replacement.GetByteLength();
    }
    FormatControlTokens(text, use);
}

void FormatControlTokens(NString& text, NDialogTextUse use)
{
    const Words& words = GetWords();
    // Remembers whether any token brought markup, because the conversion works on the whole text
    // and waits until the loop is done.
    bool markup = false;
    int scan = 0;
    for (;;)
    {
        const int open = text.Find("{", scan);
        if (open < 0)
            break;
        const int close = text.Find("}", open);
        if (close < 0)
            break;
        const NString token = text.Mid(open + 1, close - open - 1);
        const int colon = token.Find(":");
        // Both ids stay null for a token without a colon, and the binding is then asked for with
        // null names.
        NHashedString left = gNullNameId;
        NHashedString right = gNullNameId;
        NString rightText;
        if (colon >= 0)
        {
            rightText = token.Mid(colon + 1, token.GetByteLength() - colon - 1);
            left = NHashedString::FromText(token.Left(colon).GetText());
            right = NHashedString::FromText(rightText.GetText());
        }
        // Stays empty for a binding token when no services are installed, so the token disappears
        // from the text.
        NString replacement;
        if (left == words.img)
        {
            // Example: {img:ui:star} leaves "ui:star" here, split is 2, and the result is <img
            // src="ui:star" />. With no second colon the glyph part is empty.
            const int split = rightText.Find(":");
            const NString set = split < 0 ? rightText : rightText.Left(split);
            const NString glyph = split < 0 ? NString() : rightText.Mid(split + 1, rightText.GetByteLength() - split - 1);
            replacement = NString("<img src=\"") + set + ":" + glyph + "\" />";
            markup = true;
        }
        else if (NDialogServices* services = GetDialogServices())
        {
            bool bindingMarkup = false;
            replacement = services->BindingText(left, right, bindingMarkup);
            markup = markup || bindingMarkup;
        }
        replacement = Substituted(replacement, use);
        text = Spliced(text, open, close + 1, replacement);
        scan = open + replacement.GetByteLength();
    }
    if (markup)
        text = ParseMarkupText(text);
}

void FormatTextAttributes(const NDialogProviderComponent* provider, NDefNode& block, NHashedString attribute,
                          NDialogTextUse use)
{
    // Blocks without the attribute are left alone, so none gains an empty one; their children are
    // still visited.
    if (block.HasAttribute(attribute))
    {
        NString text = block.GetAttribute(attribute);
        FormatDialogText(provider, text, use);
        block.SetAttribute(attribute, text.GetText());
    }
    for (NDefNode& child : block.GetChildren())
        FormatTextAttributes(provider, child, attribute, use);
}

// Example: 3725.9 seconds gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds. The three
// parts are joined with nothing between them, so any separator or unit has to come from the
// localized formats; with the plain fallback the result is "125". Hours are not wrapped at 24.
NString FormatDialogTime(float seconds)
{
    const Words& words = GetWords();
    const double value = seconds;
    const int32_t hours = TruncatedInt(value / 60.0 / 60.0);
    const int32_t minutes = TruncatedInt(value / 60.0) % 60;
    const int32_t wholeSeconds = TruncatedInt(value) % 60;
    return PrintWhole(words.hours, hours) + PrintWhole(words.minutes, minutes) +
           PrintWhole(words.seconds, wholeSeconds);
}

NString PrepareShownText(const NString& text)
{
    NString shown = text;
    // Looks for a backslash followed by the letter n, not for a real line break.
    if (shown.Find("\\n") >= 0)
        shown = shown.ExpandNewlineEscapes();
    if (shown.Find("<img") >= 0)
        shown = ParseMarkupText(shown);
    return shown;
}
