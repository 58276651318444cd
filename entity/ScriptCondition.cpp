/*
 * Evaluates script conditions from definition nodes down to single lines. EvaluateCondition picks
 * a text line or a block, EvaluateConditionBlock recurses into it for the children of a
 * combination, and the leaves end in EvaluateConditionText. That splits the line into tokens,
 * offers the first word to the handler chain and falls back to EvaluateDataCondition when nobody
 * answers. EvaluateEngineCondition is the way into the functions of the registry, which ask the
 * script services and give false when an entity or a service is missing.
 */
#include "entity/ScriptCondition.h"

#include "core/NMersenneTwister.h"
#include "data/NDefNode.h"
#include "entity/CreatorChains.h"
#include "entity/NDatum.h"
#include "entity/NEntity.h"
#include "entity/ScriptNesting.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"

NTreeMap<NHashedString, ScriptConditionFn> gEngineConditionRegistry;

namespace
{
NHashedString Word(const char* text)
{
    return NHashedString::FromText(text);
}

NEntity* ActingEntity(NHandle acting)
{
    // Null when the handle leads to no entity; the conditions test that before they ask a service,
    // whose entity arguments must not be null.
    return Cast<NEntity>(acting);
}

bool ConditionData(NArray<NString>& tokens, NHandle acting, NHandle other)
{
    return EvaluateDataCondition(acting, other, tokens);
}

// canspawn [n]: room for n more spawns (one without a count).
bool ConditionCanSpawn(NArray<NString>& tokens, NHandle acting, NHandle)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = ActingEntity(acting);
    // "canspawn" alone asks for 1 spawn, "canspawn 3" for 3.
    const int32_t count = tokens.GetCount() < 2 ? 1 : tokens[1].ToInt();
    return entity != nullptr && services.gameplay != nullptr && services.gameplay->CanSpawn(entity, count);
}

bool ConditionCanMove(NArray<NString>&, NHandle acting, NHandle)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = ActingEntity(acting);
    return entity != nullptr && services.physics != nullptr && services.physics->CanMove(entity);
}

bool ConditionFacingPlayer(NArray<NString>&, NHandle acting, NHandle)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = ActingEntity(acting);
    return entity != nullptr && services.gameplay != nullptr && services.gameplay->IsFacingPlayer(entity);
}

bool ConditionGrounded(NArray<NString>&, NHandle acting, NHandle)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = ActingEntity(acting);
    return entity != nullptr && services.physics != nullptr && services.physics->IsGrounded(entity);
}

// roll target generator threshold: the generator's next value as a fraction
// of 2^32 is below the threshold. The fraction keeps the top 24 bits so it
// stays below 1 (rounding to float could reach 1): threshold 1 always holds.
bool ConditionRoll(NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NScriptServices& services = GetScriptServices();
    if (tokens.GetCount() != 4 || services.gameplay == nullptr)
        return false;
    NEntity* target = ResolveTargetWord(tokens[1], acting, other);
    if (target == nullptr)
        return false;
    // The target is resolved before the generator is asked, so a line that names nobody draws no
    // number and leaves the random sequence as it was.
    NMersenneTwister* generator = services.gameplay->RandomGenerator(target, tokens[2].ToHashedString());
    if (generator == nullptr)
        return false;
    // A draw of 0x80000000 shifted by 8 is 8388608, and divided by 16777216 gives 0.5: threshold
    // 0.5 fails because the test is strict, 0.51 holds. Threshold 0 never holds.
    const float fraction = static_cast<float>(generator->Next() >> 8) / 16777216.0f;
    return fraction < tokens[3].ToFloat();
}

bool ConditionFoundTarget(NArray<NString>& tokens, NHandle acting, NHandle other)
{
    return ResolveTargetWord(GetScriptToken(tokens, 1), acting, other) != nullptr;
}

bool ConditionHasTag(NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* target = ResolveTargetWord(GetScriptToken(tokens, 1), acting, other);
    return target != nullptr && services.gameplay != nullptr &&
           services.gameplay->HasTag(target, GetScriptWordId(GetScriptToken(tokens, 2)));
}

bool ConditionAllegCheck(NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* target = ResolveTargetWord(GetScriptToken(tokens, 1), acting, other);
    int32_t side = 0;
    // The order matters: side holds the target's value only after Allegiance has returned true, so
    // the comparison comes last.
    return target != nullptr && services.gameplay != nullptr &&
           services.gameplay->Allegiance(target, side) &&
           side == services.gameplay->ParseAllegiance(GetScriptWordId(GetScriptToken(tokens, 2)));
}
} // namespace

bool EvaluateCondition(const NDefNode& node, NHandle acting, NHandle other)
{
    static const NHashedString textId = Word("Text");
    static const NHashedString conditionId = Word("Condition");
    // A "Text" attribute wins: a "Condition" block beside it is not looked at.
    if (node.HasAttribute(textId))
        return EvaluateConditionText(node.GetAttribute(textId), acting, other);
    const NDefNode& block = node.FindChild(0, conditionId);
    return !block.IsNull() && EvaluateConditionBlock(acting, other, block);
}

bool EvaluateConditionBlock(NHandle acting, NHandle other, const NDefNode& block)
{
    static const NHashedString textId = Word("Text");
    static const NHashedString expressionId = Word("Expression");
    static const NHashedString combinationId = Word("Combination");
    static const NHashedString logicId = Word("Logic");

    const NDefNode& expression = block.FindChild(0, expressionId);
    // An "Expression" decides the block alone. Without a "Text" it gives false, and a
    // "Combination" next to it is not tried.
    if (!expression.IsNull())
        return expression.HasAttribute(textId) && EvaluateConditionText(expression.GetAttribute(textId), acting, other);

    const NDefNode& combination = block.FindChild(0, combinationId);
    if (combination.IsNull() || !combination.HasAttribute(logicId))
        return false;
    bool result = false; // AND starts true, OR false
    if (!ReadScriptWordPair(combination.GetAttribute(logicId), "AND", "OR", result))
        return false;
    // AND runs while true, OR while false: both stop once the result flips.
    const bool runWhile = result;
    // For AND over true, false, true the result starts true, flips at the second child and ends
    // the loop, so the third is not evaluated and a "roll" in it draws nothing. Children of other
    // names are passed over. With no "Expression" child the start value stands: true for AND,
    // false for OR.
    for (uint32_t i = 0; i < combination.GetChildCount() && result == runWhile; ++i)
    {
        const NDefNode& child = combination.GetChild(i);
        if (child.GetName() == expressionId)
            result = EvaluateCondition(child, acting, other);
    }
    return result;
}

bool EvaluateConditionText(const NString& line, NHandle acting, NHandle other)
{
    // Kept between lines so that evaluating a line does not allocate once grown.
    static NArray<NString> sharedTokens = NScriptLine::MakeSharedTokens();
    // The tokens are emptied when this object goes out of scope, so it has to live until the
    // condition has been answered. A condition that evaluates another line meanwhile finds the
    // shared array filled and leaves it alone.
    NScriptLine script(sharedTokens, line);
    NArray<NString>& tokens = script.GetTokens();
    // Also taken when the nesting or line limit refused the line, since it is then not tokenized.
    if (tokens.GetCount() == 0)
        return false;
    bool result = false;
    NHashedString name = GetScriptWordId(tokens[0]);
    // The chain's return value tells whether somebody answered; the answer itself is in result. A
    // condition that is false must not fall through to the comparison.
    if (!RunConditionHandlers(&result, &name, tokens, acting, other))
        result = EvaluateDataCondition(acting, other, tokens);
    return result;
}

bool EvaluateDataCondition(NHandle acting, NHandle other, NArray<NString>& tokens)
{
    // Tokens after the third are ignored.
    if (tokens.GetCount() < 3)
        return false;
    // A measured variable that cannot be measured leaves its datum as constructed here, and the
    // comparison then runs on that.
    NDatum left;
    NDatum right;
    EvaluateScriptValue(acting, other, tokens[0], left);
    EvaluateScriptValue(acting, other, tokens[2], right);
    // The left side sets the kind, so swapping the sides can change the outcome: "5 lt 5.5"
    // converts 5.5 to an integer first, while "5.5 gt 5" compares two floats.
    if (right.GetTag() != left.GetTag())
        right = right.ConvertTo(left.GetTag());

    static constexpr struct
    {
        const char* name;
        bool (*compare)(const NDatum&, const NDatum&);
    } kOperators[] = {
        {"eq", &NDatum::Equal},   {"ne", &NDatum::NotEqual}, {"lt", &NDatum::Less},
        {"le", &NDatum::LessEqual}, {"gt", &NDatum::Greater}, {"ge", &NDatum::GreaterEqual},
    };
    for (const auto& op : kOperators)
    {
        if (tokens[1].EqualsNoCase(op.name))
            return op.compare(left, right);
    }
    return false;
}

bool EvaluateEngineCondition(bool* out, NHashedString* name, NArray<NString>& tokens, NHandle acting, NHandle other)
{
    // Costs one count check once the registry is filled, and spares callers a set-up step.
    RegisterEngineConditions();
    const auto* entry = gEngineConditionRegistry.FindNode(*name);
    // False means the name is not registered, which leaves the line to others. A registered
    // condition that does not hold returns true with false in *out.
    if (entry == nullptr)
        return false;
    *out = entry->GetValue()(tokens, acting, other);
    return true;
}

void RegisterEngineConditions()
{
    // Any entry counts as filled, so code that adds names of its own has to do so after this has
    // run once.
    if (gEngineConditionRegistry.GetCount() != 0)
        return;
    const struct
    {
        const char* name;
        ScriptConditionFn condition;
    } conditions[] = {
        {"data", &ConditionData},
        {"canspawn", &ConditionCanSpawn},
        {"canmove", &ConditionCanMove},
        {"facingplayer", &ConditionFacingPlayer},
        {"grounded", &ConditionGrounded},
        {"roll", &ConditionRoll},
        {"foundtarget", &ConditionFoundTarget},
        {"hastag", &ConditionHasTag},
        {"allegcheck", &ConditionAllegCheck},
    };
    for (const auto& row : conditions)
        gEngineConditionRegistry.Set(Word(row.name), row.condition);
}
