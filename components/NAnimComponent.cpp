/*
 * Plays an entity's sprite sequences and does what their frames ask for: actions, attached spawns
 * and the choice of the collision primitive. Load sorts the sequences by rising priority, so the
 * active one, which is drawn, is the last in the list that is playing. The play and stop calls
 * change the Playing flags, pass the call on to riders and end with an Update of no time, so that
 * the change takes effect at once. Update advances what is playing, but only the active sequence
 * fires the lists and attachments of its frames. mAttachments records which attachment templates
 * are applied now, and each frame's list is compared with it.
 */
#include "components/NAnimComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NHealthComponent.h"
#include "components/NSpawnComponent.h"
#include "components/NSpriteComponent.h"
#include "components/ThrownPlacement.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "data/NDefCache.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/EntitySpawn.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsAppServices.h"

#include <cmath>
#include <type_traits>

namespace
{
// What an "AttachTemp" block gives to the frames that name it. It lives only during Load, which
// copies its fields into each frame's attachment.
struct AttachTemplate
{
    NHashedString Name = gNullNameId;
    NHashedString AutoSpawn = gNullNameId;
    bool HardAttach = false;
    bool QueryCallback = false;
};

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// The attribute's name id; the empty name when absent.
NHashedString NameOrEmpty(const NDefNode& node, NHashedString key)
{
    return node.HasAttribute(key) ? node.GetAttribute(key).ToHashedString() : gEmptyNameId;
}

void CopyChildren(const NDefNode& block, NHashedString name, NArray<NDefNode>& out)
{
    ForEachChildNamed(block, name, [&out](const NDefNode& child) { out.Add(child); });
}

// Gives rising priority, which GetActiveSequence relies on. Equal priorities compare as 0, so
// their order is up to the sort.
int CompareSequencePriority(NAnimSequence* const* a, NAnimSequence* const* b, void* /*user*/)
{
    if ((*a)->Priority < (*b)->Priority)
        return -1;
    return (*a)->Priority > (*b)->Priority ? 1 : 0;
}

// The event-lock layer a spawner hands on to the enemies it spawns.
void AddEventLockLayer(const NDefinitionList& spawner, NDefinitionList& definitions)
{
    static const NHashedString guidBlock = Key("GUID");
    static const NHashedString aiBlock = Key("AI");
    static const NHashedString eventLock = Key("ZV_Event Lock Enemy.ndd");
    // The layer is handed on only to a definition that has both a "GUID" and an "AI" block, and a
    // spawner with a single definition has no layer to give.
    if (spawner.GetCount() < 2 || !DefinitionsHaveBlock(definitions, guidBlock) ||
        !DefinitionsHaveBlock(definitions, aiBlock))
        return;
    // Starts at 1: the first entry is passed over, and only those layered after it are looked at.
    for (uint32_t i = 1; i < spawner.GetCount(); ++i)
    {
        if (spawner[i] == eventLock)
            definitions.Add(spawner[i]);
    }
}
} // namespace

bool DefinitionsHaveBlock(const NDefinitionList& definitions, NHashedString block)
{
    for (const NHashedString file : definitions)
    {
        const NDefNode& root = NDefCache::GetInstance().GetDefinition(file);
        // Only direct children of a file's root count, and one file with the block is enough.
        if (!root.FindChild(0, block).IsNull())
            return true;
    }
    return false;
}

// The sequence owns its frames; Load creates them and nothing else here deletes them.
NAnimSequence::~NAnimSequence()
{
    for (NAnimFrame* frame : Frames)
        delete frame;
}

float NAnimSequence::GetDrawPosition() const
{
    // Position is where the last fixed step ended, so drawing between steps goes back by part of
    // that step. With Position 10, LastStep 2 and a fraction of 0.25 the result is 8.5. Just after
    // a wrap it can fall below 0, which GetFrameIndex handles for looping sequences.
    if (GameplayInterpolates())
        return Position + (PhysicsInterpolationFraction() - 1.0f) * LastStep;
    return Position;
}

// Finds the frame whose share of the length holds the position; drawn selects the interpolated
// state for drawing instead of that of the fixed step. -1 means there is no frame to show.
int32_t NAnimSequence::GetFrameIndex(bool drawn) const
{
    if (TotalWeight <= 0.0f)
        return -1;
    float length = Duration;
    float position = drawn ? GetDrawPosition() : Position;
    NEntity* entity = Owner->GetOwner();
    const NPhysicsComponent* physics = Jump ? Cast<NPhysicsComponent>(entity) : nullptr;
    const NSpatialComponent* spatial = physics != nullptr ? Cast<NSpatialComponent>(entity) : nullptr;
    if (spatial != nullptr)
    {
        const float launch = physics->CANON_JUMP_UP;
        const Vec3& velocity = (drawn ? spatial->GetRender() : spatial->GetCurrent()).mVelocity;
        length = 2.0f * launch;
        // A jump sequence follows the speed along gUpVector instead of time. With a launch speed
        // of 10 the length is 20: rising at 10 gives position 0, the top of the jump 10 and
        // falling at 10 gives 20. The clamp holds the last frame when the fall gets faster.
        position = Clamp(launch - Vec3Dot(velocity, gUpVector), 0.0f, length);
    }
    if (Loop && position < 0.0f)
    {
        // Without a length nothing wraps: the first frame shows.
        if (length <= 0.0f)
            return 0;
        // fmod keeps the sign, so the length is added back: -1 in a length of 8 becomes 7, near
        // the end of the previous round.
        position = std::fmod(position, length);
        if (position < 0.0f)
            position += length;
    }
    float end = 0.0f;
    for (uint32_t i = 0; i < Frames.GetCount(); ++i)
    {
        // Adds up the shares. Weights 1, 1 and 2 over a length of 8 end at 2, 4 and 8, and a
        // position of exactly 4 still belongs to the second frame.
        end += length * Frames[i]->DurWeight / TotalWeight;
        if (end >= position)
            return static_cast<int32_t>(i);
    }
    // Past the last end a looping sequence has come round to its first frame, while any other
    // holds its last.
    return Loop ? 0 : static_cast<int32_t>(Frames.GetCount()) - 1;
}

// Moves the sequence on by Rate times step and carries out what lies between the old and the new
// frame. events is true for the active sequence; forceCurrent asks for the attachments of the
// current frame even though the frame stays the same.
void NAnimSequence::Advance(float step, bool events, bool forceCurrent)
{
    int32_t previous = GetFrameIndex(false);
    // At the very start the first frame counts as not entered yet; otherwise previous and current
    // would be equal and its OnBegin list would not fire.
    if (Position <= 0.0f && previous == 0)
        previous = -1;
    // Kept for GetDrawPosition, which needs to know how far the last step went.
    LastStep = Rate * step;
    Position += LastStep;
    const int32_t current = GetFrameIndex(false);
    const int32_t count = static_cast<int32_t>(Frames.GetCount());
    if (events && current != previous && count > 0)
    {
        // Unrolls a wrap so that the loop can count upwards. With 4 frames, going from 3 to 0
        // makes last 4, and i = 3 and 4 stand for frames 3 and 0: frame 3 fires OnEnd and frame 0
        // fires OnBegin. Frames stepped over in between are carried out too.
        const int32_t last = current < previous ? current + count : current;
        for (int32_t i = previous; i <= last; ++i)
        {
            // -1 stands for "not entered yet" and has no frame.
            if (i < 0)
                continue;
            const int32_t f = i % count;
            NAnimFrame* frame = Frames[static_cast<uint32_t>(f)];
            if (f != current)
                Owner->FireActionList(frame->OnEnd);
            if (f != previous)
                Owner->FireActionList(frame->OnBegin);
            Owner->ApplyFrameAttachments(this, frame->Attachments, true);
        }
    }
    else if (events && current == previous && forceCurrent && current >= 0 && current < count)
    {
        // The frame is the same but the shown sequence has changed, so the records must be matched
        // to it. Without force, loose attachments aren't spawned here, only hard ones.
        Owner->ApplyFrameAttachments(this, Frames[static_cast<uint32_t>(current)]->Attachments, false);
    }
    // A sequence without a duration doesn't end by itself. With a duration of 8, position 9 goes
    // on at 1 when looping; otherwise the sequence stops and is rewound.
    if (Duration > 0.0f && Position >= Duration)
    {
        Position = std::fmod(Position, Duration);
        if (!Loop)
        {
            Position = 0.0f;
            Playing = false;
        }
        // Comes last, after Playing is cleared, so that an action which starts the sequence again
        // isn't undone. A looping sequence fires it on each round, and one that isn't active fires
        // it as well.
        Owner->FireActionList(OnEnd);
    }
}

NAnimComponent::NAnimComponent() : NTickable(kFixedAndLateGroups)
{
    mTickPriority = -100;
}

NAnimComponent::~NAnimComponent()
{
    for (NAnimSequence* sequence : mSequences)
        delete sequence;
    DeleteAttachments();
}

void NAnimComponent::DeleteAttachments()
{
    for (NAnimAttachment& record : mAttachments)
    {
        NEntity* spawned = Cast<NEntity>(record.Entity);
        // A record can be without an entity: loose spawns are not stored in it, and a stored one
        // may be gone already.
        if (spawned == nullptr)
            continue;
        if (NBasingComponent* basing = GetComponent<NBasingComponent>(spawned))
        {
            basing->ReleaseAll();
        }
        DeleteEntity(spawned);
    }
    mAttachments.RemoveAll();
}

void NAnimComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    // Frame rectangles are turned into fractions of the sheet below, so the sprite has to know its
    // sheet size by the time this runs.
    const NSpriteComponent* sprite = Cast<NSpriteComponent>(this);
    NTreeMap<NHashedString, AttachTemplate> templates;
    // Collected before the sequences, because frames look their template up by name and copy from
    // it.
    ForEachChildNamed(block, FixedName<"AttachTemp">(), [&templates](const NDefNode& node) {
        AttachTemplate entry;
        entry.Name = NameOrEmpty(node, FixedName<"Name">());
        entry.AutoSpawn = NameOrEmpty(node, FixedName<"AutoSpawn">());
        ReadBlockBool(node, FixedName<"HardAttach">(), entry.HardAttach);
        ReadBlockBool(node, FixedName<"QueryCallback">(), entry.QueryCallback);
        templates.Set(entry.Name, entry);
    });

    ForEachChildNamed(block, FixedName<"Sequence">(), [&](const NDefNode& node) {
        NHashedString name = gNullNameId;
        ReadBlockName(node, FixedName<"Name">(), name);
        // A name that comes up again changes the existing sequence instead of adding a second one.
        NAnimSequence* sequence = FindSequence(name);
        const bool isNew = sequence == nullptr;
        if (isNew)
        {
            sequence = new NAnimSequence(this);
            sequence->Name = name;
        }
        ReadBlockFloat(node, FixedName<"Duration">(), sequence->Duration);
        ReadBlockBool(node, FixedName<"Loop">(), sequence->Loop);
        ReadBlockFloat(node, FixedName<"Scrub">(), sequence->Scrub);
        ReadBlockFloat(node, FixedName<"ScrubX">(), sequence->ScrubX);
        ReadBlockFloat(node, FixedName<"ScrubY">(), sequence->ScrubY);
        ReadBlockBool(node, FixedName<"ScrubOmni">(), sequence->ScrubOmni);
        ReadBlockBool(node, FixedName<"Jump">(), sequence->Jump);
        ReadBlockFloat(node, FixedName<"Priority">(), sequence->Priority);
        ReadBlockBool(node, FixedName<"TrumpStop">(), sequence->TrumpStop);
        ReadBlockName(node, FixedName<"Primitive">(), sequence->Primitive);
        // The last sequence that asks for it becomes the default.
        if (node.GetAttribute(FixedName<"StartPlaying">()).EqualsNoCase("True"))
            mDefaultSequence = name;
        // For an existing sequence only the settings above are changed; its frames and action
        // lists stay those of the first block.
        if (!isNew)
            return;
        int32_t sheetWidth = 0;
        int32_t sheetHeight = 0;
        if (sprite != nullptr)
            sprite->GetSheetSize(sheetWidth, sheetHeight);
        // A sheet of unknown size gives empty rectangles rather than NaNs.
        const float invWidth = sheetWidth > 0 ? 1.0f / static_cast<float>(sheetWidth) : 0.0f;
        const float invHeight = sheetHeight > 0 ? 1.0f / static_cast<float>(sheetHeight) : 0.0f;
        ForEachChildNamed(node, FixedName<"Frame">(), [&](const NDefNode& frameNode) {
            // Without a sprite no frames are made. The total weight then stays 0 and GetFrameIndex
            // gives -1.
            if (sprite == nullptr)
                return;
            int32_t x = 0, y = 0, w = 0, h = 0, offX = 0, offY = 0, sclX = 0, sclY = 0;
            ReadBlockInt(frameNode, FixedName<"X">(), x);
            ReadBlockInt(frameNode, FixedName<"Y">(), y);
            ReadBlockInt(frameNode, FixedName<"W">(), w);
            ReadBlockInt(frameNode, FixedName<"H">(), h);
            ReadBlockInt(frameNode, FixedName<"SpOffX">(), offX);
            ReadBlockInt(frameNode, FixedName<"SpOffY">(), offY);
            ReadBlockInt(frameNode, FixedName<"SpSclX">(), sclX);
            ReadBlockInt(frameNode, FixedName<"SpSclY">(), sclY);
            NAnimFrame* frame = new NAnimFrame();
            ReadBlockFloat(frameNode, FixedName<"DurWeight">(), frame->DurWeight);
            // Pixels become fractions of the sheet: on a sheet 256 wide, an x of 64 gives 0.25 and
            // a width of 32 gives 0.125.
            frame->U = static_cast<float>(x) * invWidth;
            frame->V = static_cast<float>(y) * invHeight;
            frame->W = static_cast<float>(w) * invWidth;
            frame->H = static_cast<float>(h) * invHeight;
            frame->ScaleX = static_cast<float>(sclX);
            frame->ScaleY = static_cast<float>(sclY);
            // An odd size lands on pixel centres.
            frame->OffsetX = static_cast<float>(offX) + (sclX > 0 && sclX % 2 == 1 ? 0.5f : 0.0f);
            frame->OffsetY = static_cast<float>(offY) + (sclY > 0 && sclY % 2 == 1 ? 0.5f : 0.0f);
            CopyChildren(frameNode, FixedName<"OnBegin">(), frame->OnBegin);
            CopyChildren(frameNode, FixedName<"OnEnd">(), frame->OnEnd);
            ForEachChildNamed(frameNode, FixedName<"AttachInst">(), [&](const NDefNode& inst) {
                // An unknown template name yields a fresh entry with null names, for which
                // SpawnAttachment spawns nothing.
                const AttachTemplate& found = templates.FindOrInsert(NameOrEmpty(inst, FixedName<"Template">()));
                NAnimAttachment attachment;
                attachment.Template = found.Name;
                attachment.SpawnName = found.AutoSpawn;
                attachment.HardAttach = found.HardAttach;
                attachment.QueryCallback = found.QueryCallback;
                const NDefNode& vector = inst.FindChild(0, FixedName<"Location">()).FindChild(0, FixedName<"Vector">());
                ReadBlockFloat(vector, FixedName<"X">(), attachment.Location.x);
                ReadBlockFloat(vector, FixedName<"Y">(), attachment.Location.y);
                ReadBlockFloat(vector, FixedName<"Z">(), attachment.Location.z);
                attachment.Play = NameOrEmpty(inst, FixedName<"Play">());
                frame->Attachments.Add(attachment);
            });
            sequence->Frames.Add(frame);
        });
        // Summed once, when the frames are complete; GetFrameIndex divides by it.
        for (const NAnimFrame* frame : sequence->Frames)
            sequence->TotalWeight += frame->DurWeight;
        CopyChildren(node, FixedName<"OnBegin">(), sequence->OnBegin);
        CopyChildren(node, FixedName<"OnEnd">(), sequence->OnEnd);
        mSequences.Add(sequence);
    });
    // Has to be done before the saved state is read, because the saved keys name a sequence by its
    // place in the sorted list.
    if (mSequences.GetCount() > 1)
        QuickSort(mSequences.GetItems(), mSequences.GetCount(), &CompareSequencePriority, nullptr);
    // Starts before the saved state is read, so a saved "bPlaying" can switch the default off
    // again.
    if (NAnimSequence* defaultSequence = GetDefaultSequence())
        defaultSequence->Playing = true;

    ForEachSavedKey([&block](NHashedString key, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        // The type of the field selects the reader, and what is neither bool, float nor int32_t is
        // read as a name. Save has the same branches, so a field of a new type needs one in both.
        if constexpr (std::is_same_v<T, bool>)
            EZNode::GetBool(block, key, value);
        else if constexpr (std::is_same_v<T, float>)
            EZNode::GetFloat(block, key, value);
        else if constexpr (std::is_same_v<T, int32_t>)
            EZNode::GetInt(block, key, value);
        else
            EZNode::GetName(block, key, value);
    });
}

NHashedString NAnimComponent::GetComponentName() const
{
    static const NHashedString id = Key("Anim");
    return id;
}

void NAnimComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    ForEachSavedKey([&node](NHashedString key, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>)
            EZNode::SetBool(node, key, value);
        else if constexpr (std::is_same_v<T, float>)
            EZNode::SetFloat(node, key, value);
        else if constexpr (std::is_same_v<T, int32_t>)
            EZNode::SetInt(node, key, value);
        else
            EZNode::SetName(node, key, value);
    });
}

// The one list of saved fields, used by both Load and Save so that their keys agree. The number in
// a key is the place in priority order: "Sequences[0].Rate" belongs to the sequence with the
// lowest priority.
template <typename Visit>
void NAnimComponent::ForEachSavedKey(Visit visit)
{
    for (uint32_t i = 0; i < mSequences.GetCount(); ++i)
    {
        NAnimSequence* sequence = mSequences[i];
        const int32_t index = static_cast<int32_t>(i);
        visit(IndexedName<"Sequences[%d].bPlaying">(index), sequence->Playing);
        visit(IndexedName<"Sequences[%d].Rate">(index), sequence->Rate);
        visit(IndexedName<"Sequences[%d].Position">(index), sequence->Position);
        visit(IndexedName<"Sequences[%d].LastStep">(index), sequence->LastStep);
        visit(IndexedName<"Sequences[%d].CachedFrameNum">(index), sequence->CachedFrameNum);
    }
    visit(FixedName<"DefaultSeqName">(), mDefaultSequence);
}

void NAnimComponent::Tick(float dt, uint8_t mask)
{
    if ((mask & kFixedStepGroup) != 0)
        Update(dt);
}

NAnimSequence* NAnimComponent::FindSequence(NHashedString name) const
{
    for (NAnimSequence* sequence : mSequences)
    {
        if (sequence->Name == name)
            return sequence;
    }
    return nullptr;
}

bool NAnimComponent::HasSequence(NHashedString name) const
{
    const NAnimSequence* sequence = FindSequence(name);
    // A sequence without frames counts as missing, since there is nothing to show.
    return sequence != nullptr && sequence->Frames.GetCount() > 0;
}

// Searches from the high end. With priorities 0 and 5 both playing, the one with 5 is active, and
// the other takes over as soon as it stops.
NAnimSequence* NAnimComponent::GetActiveSequence() const
{
    for (uint32_t i = mSequences.GetCount(); i > 0; --i)
    {
        if (mSequences[i - 1]->Playing)
            return mSequences[i - 1];
    }
    return nullptr;
}

NAnimSequence* NAnimComponent::GetDefaultSequence() const
{
    if (NAnimSequence* sequence = FindSequence(mDefaultSequence))
        return sequence;
    // Without a sequence of the default name, the one with the lowest priority serves; null only
    // when there are none at all.
    return mSequences.GetCount() > 0 ? mSequences[0] : nullptr;
}

// Makes the same call on the animation of each entity that rides on this one. The riders' methods
// pass it on in turn, so a stack of riders follows its base.
template <typename Call>
void NAnimComponent::PassToRiders(Call call)
{
    NEntity* entity = GetOwner();
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr)
        return;
    // A copy: a rider's call may change who rides.
    const NArray<NEntity*> riders = basing->GetRiders();
    for (NEntity* rider : riders)
    {
        const NBasingComponent* riderBasing = GetComponent<NBasingComponent>(rider);
        NAnimComponent* anim = GetComponent<NAnimComponent>(rider);
        // The base is checked again for each rider, because an earlier call may have moved it off
        // this entity since the copy was made.
        if (riderBasing != nullptr && riderBasing->GetBase() == entity && anim != nullptr && anim != this)
            call(anim);
    }
}

// An unknown name starts nothing here but still goes to the riders, which may have it. OnBegin
// fires only when the sequence wasn't playing, and without rewind it goes on from where it stood.
void NAnimComponent::PlaySequence(NHashedString name, bool rewind, float rate)
{
    if (NAnimSequence* sequence = FindSequence(name))
    {
        if (!sequence->Playing)
        {
            FireActionList(sequence->OnBegin);
            sequence->Playing = true;
        }
        // A rate of 0 or less keeps the present one. Riders are passed -1 below, so they keep
        // their own.
        if (rate > 0.0f)
            sequence->Rate = rate;
        if (rewind)
        {
            sequence->Position = 0.0f;
            sequence->LastStep = 0.0f;
        }
    }
    PassToRiders([&](NAnimComponent* anim) { anim->PlaySequence(name, rewind, -1.0f); });
    // Takes no time, but picks the active sequence anew and brings attachments and the collision
    // primitive into line with it.
    Update(0.0f);
}

void NAnimComponent::StopSequence(NHashedString name, bool rewind)
{
    if (NAnimSequence* sequence = FindSequence(name))
    {
        sequence->Playing = false;
        if (rewind)
        {
            sequence->Position = 0.0f;
            sequence->LastStep = 0.0f;
        }
    }
    // When nothing is left playing the default starts, so there is something to show. That can be
    // the very sequence just stopped; its OnBegin list doesn't fire here.
    if (GetActiveSequence() == nullptr)
    {
        if (NAnimSequence* defaultSequence = GetDefaultSequence())
            defaultSequence->Playing = true;
    }
    PassToRiders([&](NAnimComponent* anim) { anim->StopSequence(name, rewind); });
    Update(0.0f);
}

// Shared by the two stop-all calls. The default sequence, the hurt animation while the hurt state
// isn't 0 and the names in keep are neither stopped nor rewound. Unlike StopSequence it starts
// nothing.
void NAnimComponent::StopAllKeeping(const NArray<NHashedString>* keep, bool rewind)
{
    const NHealthComponent* health = NHealthComponent::ResolveDamageReceiver(GetComponent<NHealthComponent>(GetOwner()));
    const bool hurt = health != nullptr && health->MyHurtState != 0;
    for (NAnimSequence* sequence : mSequences)
    {
        if (sequence->Name == mDefaultSequence || (hurt && sequence->Name == health->MyHurtAnim) ||
            (keep != nullptr && keep->Contains(sequence->Name)))
            continue;
        sequence->Playing = false;
        if (rewind)
        {
            sequence->Position = 0.0f;
            sequence->LastStep = 0.0f;
        }
    }
}

void NAnimComponent::StopAllSequences(bool rewind)
{
    StopAllKeeping(nullptr, rewind);
    PassToRiders([&](NAnimComponent* anim) { anim->StopAllSequences(rewind); });
    Update(0.0f);
}

void NAnimComponent::StopAllSequencesExcept(const NArray<NHashedString>& names, bool rewind)
{
    StopAllKeeping(&names, rewind);
    PassToRiders([&](NAnimComponent* anim) { anim->StopAllSequencesExcept(names, rewind); });
    Update(0.0f);
}

// The default keeps playing underneath, so it shows again once the named sequence ends. Both calls
// reach the riders as well.
void NAnimComponent::StopAllAndPlay(NHashedString name, bool rewind)
{
    StopAllSequences(rewind);
    PlaySequence(name, rewind, -1.0f);
}

int32_t NAnimComponent::GetCurrentFrameIndex() const
{
    const NAnimSequence* active = GetActiveSequence();
    // Uses the interpolated position, so it can lag behind the frame whose events have already
    // fired.
    return active != nullptr ? active->GetFrameIndex(true) : -1;
}

const NAnimFrame* NAnimComponent::GetCurrentFrame() const
{
    const NAnimSequence* active = GetActiveSequence();
    const int32_t index = GetCurrentFrameIndex();
    if (active == nullptr || index < 0 || index >= static_cast<int32_t>(active->Frames.GetCount()))
        return nullptr;
    return active->Frames[static_cast<uint32_t>(index)];
}

NMatrix NAnimComponent::GetFrameTransform() const
{
    const NAnimFrame* frame = GetCurrentFrame();
    // No width and no height: without a frame nothing is visible, while depth is left alone.
    if (frame == nullptr)
        return NMatrix::Scaling(Vec3(0.0f, 0.0f, 1.0f));
    const NFacingComponent* facing = Cast<NFacingComponent>(GetOwner());
    // Facing changes only the side of the offset. The size keeps its sign, and NAIComponent halves
    // it to get the extent of the frame.
    const float offsetX = facing != nullptr && facing->IsMirrored() ? -frame->OffsetX : frame->OffsetX;
    // Scales first and moves afterwards, so the offset isn't scaled along with the size.
    return NMatrix::Scaling(Vec3(frame->ScaleX, frame->ScaleY, 1.0f)) *
           NMatrix::Translation(Vec3(offsetX, frame->OffsetY, 0.0f));
}

NMatrix NAnimComponent::GetFrameUVTransform() const
{
    const NAnimFrame* frame = GetCurrentFrame();
    if (frame == nullptr)
        return NMatrix();
    // Maps the unit square onto the frame's rectangle: with W 0.125 and U 0.25, 0 to 1 becomes
    // 0.25 to 0.375.
    return NMatrix::Scaling(Vec3(frame->W, frame->H, 1.0f)) * NMatrix::Translation(Vec3(frame->U, frame->V, 0.0f));
}

// Goes through the sequences from low to high priority, advances those playing and then sees to
// the attachments and the primitive of whichever is active at the end. A step of 0 only brings
// things up to date.
void NAnimComponent::Update(float step)
{
    NEntity* entity = GetOwner();
    bool shownChanged = false;
    bool activeEnded = false;
    for (uint32_t i = 0; i < mSequences.GetCount(); ++i)
    {
        NAnimSequence* sequence = mSequences[i];
        // Asked again for each sequence, because the actions fired by an earlier Advance can start
        // or stop others.
        const bool active = GetActiveSequence() == sequence;
        if (active && sequence->Name != mCurrentSequence)
        {
            mCurrentSequence = sequence->Name;
            shownChanged = true;
        }
        // Such a sequence is stopped and rewound when a higher one covers it. One without
        // TrumpStop goes on unseen and is further along when it shows again.
        if (sequence->Playing && !active && sequence->TrumpStop)
        {
            sequence->Playing = false;
            sequence->Position = 0.0f;
            sequence->LastStep = 0.0f;
        }
        // Jump sequences aren't moved by time; GetFrameIndex reads their position from the speed.
        if (!sequence->Playing || sequence->Jump)
            continue;
        float advance = step;
        if (sequence->Scrub != 0.0f)
        {
            const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
            // A scrubbed sequence depends on speed, so without a spatial component it stands
            // still.
            if (spatial == nullptr)
                continue;
            float vx = spatial->GetCurrent().mVelocity.x;
            float vy = spatial->GetCurrent().mVelocity.y;
            if (const NFacingComponent* facing = GetComponent<NFacingComponent>(entity))
            {
                const Vec3 mirror = facing->GetMirrorScale();
                // Makes the speed relative to the facing: with a mirror of -1, moving at -4 counts
                // as 4, so walking forwards plays forwards on either side.
                vx *= mirror.x;
                vy *= mirror.y;
            }
            float drive = vx * sequence->ScrubX + vy * sequence->ScrubY;
            if (sequence->ScrubOmni)
            {
                const float speed = std::sqrt(vx * vx + vy * vy);
                const float ny = speed > 0.0f ? vy / speed : 0.0f;
                // Replaces the weighted sum above. Level or downward movement counts with its full
                // speed; upward movement loses more the steeper it is, down to minus the speed
                // straight up. A velocity of (3, 4) has speed 5 and ny 0.8, which gives 5 * -0.28
                // = -1.4.
                drive = vy > 0.0f ? speed * (1.0f - 2.0f * ny * ny) : speed;
            }
            // Scrub is the speed at which the sequence plays at its normal pace. A drive of 4 and
            // a Scrub of 2 turn a step of 0.1 into 0.2; a negative drive plays backwards.
            advance = step * drive / sequence->Scrub;
        }
        sequence->Advance(advance, active, shownChanged);
        if (active && !sequence->Playing)
            activeEnded = true;
    }
    NAnimSequence* active = GetActiveSequence();
    // The loop has already passed the sequences of lower priority, so when one of them takes over,
    // its attachments are applied here. This also removes those of the sequence that ended.
    if (activeEnded && active != nullptr)
    {
        if (const NAnimFrame* frame = GetCurrentFrame())
        {
            // A copy: applying may change the list under it.
            const NArray<NAnimAttachment> attachments = frame->Attachments;
            ApplyFrameAttachments(active, attachments, false);
        }
    }
    if (active != nullptr)
    {
        // Follows the active sequence on each update. When nothing is playing, the primitive stays
        // as it was.
        if (NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity))
            collision->ActivatePrimitive(active->Primitive);
    }
}

void NAnimComponent::FireActionList(const NArray<NDefNode>& actions)
{
    const NHandle self = HandleOf(this);
    for (const NDefNode& action : actions)
        RunActions(action, self, NHandle());
}

// Brings mAttachments into line with one frame's list, matching by template name. With A and B
// recorded and a frame that lists B and C, B is kept, C is spawned and A is deleted.
void NAnimComponent::ApplyFrameAttachments(NAnimSequence* sequence, const NArray<NAnimAttachment>& attachments,
                                           bool force)
{
    NArray<NHashedString> applied;
    for (const NAnimAttachment& attachment : attachments)
    {
        applied.Add(attachment.Template);
        NAnimAttachment* existing = nullptr;
        for (NAnimAttachment& record : mAttachments)
        {
            if (record.Template == attachment.Template)
            {
                existing = &record;
                break;
            }
        }
        if (existing != nullptr)
        {
            const float dx = attachment.Location.x - existing->Location.x;
            const float dy = attachment.Location.y - existing->Location.y;
            // The limit is a square: moves of up to 0.01 are ignored. Depth isn't compared.
            if (dx * dx + dy * dy > 0.0001f)
            {
                existing->Location.x = attachment.Location.x;
                existing->Location.y = attachment.Location.y;
                if (NBasingComponent* basing = Cast<NBasingComponent>(existing->Entity.Get()))
                    basing->SetAttachOffsetXY(attachment.Location.x, attachment.Location.y);
            }
            continue;
        }
        NAnimAttachment record = attachment;
        record.Entity = NHandle();
        SpawnAttachment(sequence, record, attachment, force);
        // Recorded even when nothing was spawned. The next frame with the same template then finds
        // the record and doesn't spawn it a second time.
        mAttachments.Add(record);
    }
    // Runs backwards because RemoveAt shifts the entries behind it.
    for (uint32_t i = mAttachments.GetCount(); i > 0; --i)
    {
        NAnimAttachment& record = mAttachments[i - 1];
        if (applied.Contains(record.Template))
            continue;
        // Only a hard attachment has its entity in the record and goes away with the frame; a
        // loose spawn lives on by itself.
        if (NEntity* spawned = Cast<NEntity>(record.Entity))
            DeleteEntity(spawned);
        mAttachments.RemoveAt(i - 1);
    }
}

// Creates the entity of one attachment and sets its handler, facing, position and animation. The
// position is set before the collision test, which takes it as its target.
void NAnimComponent::SpawnAttachment(NAnimSequence* /*sequence*/, NAnimAttachment& record,
                                     const NAnimAttachment& attachment, bool force)
{
    NEntity* entity = GetOwner();
    // Loose attachments spawn only with force, that is when Advance enters a frame; hard ones also
    // when their sequence merely shows again. Without a spawn name there is nothing to create.
    if ((!force && !attachment.HardAttach) || attachment.SpawnName == gNullNameId ||
        attachment.SpawnName == gEmptyNameId)
        return;
    NDefinitionList definitions;
    definitions.Add(attachment.SpawnName);
    AddEventLockLayer(entity->GetDefinitionIds(), definitions);
    NEntity* spawned = SpawnEntityFromDefinitions<NEntity>(definitions, NHandle(), kNoSpawnGuid);
    if (spawned == nullptr)
        return;
    if (NHandlerComponent* handler = GetComponent<NHandlerComponent>(spawned))
        handler->SetHandler(entity->GetHandle());
    NGameplayAppServices* services = GetGameplayAppServices();
    // A hard attachment isn't added: its handle goes into the record below, and this component
    // deletes it.
    if (!attachment.HardAttach && services != nullptr)
        services->AddObject(spawned);
    // The throw settings come from the definition of the spawned thing, so they are the same for
    // whoever spawns it.
    const NDefNode& throwBlock =
        NDefCache::GetInstance().GetDefinition(attachment.SpawnName).FindChild(0, FixedName<"Throw">());
    const NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    NFacingComponent* spawnedFacing = GetComponent<NFacingComponent>(spawned);
    if (facing != nullptr && spawnedFacing != nullptr)
    {
        bool reverse = false;
        ReadBlockBool(throwBlock, FixedName<"Reverse">(), reverse);
        const int32_t direction = facing->GetDirection();
        spawnedFacing->SetDirection(reverse ? NFacingComponent::GetOppositeDirection(direction) : direction);
    }
    Vec3 offset = attachment.Location;
    // A mirrored owner throws to its other side: at x 100 an offset of 6 puts a loose spawn at 94.
    // A hard attachment keeps the offset as written.
    if (facing != nullptr && facing->IsMirrored() && !attachment.HardAttach)
        offset.x = -offset.x;
    const NSpatialComponent* own = GetComponent<NSpatialComponent>(entity);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(spawned);
    if (own != nullptr && spatial != nullptr)
    {
        Vec3& position = spatial->GetCurrent().mPosition;
        // Keeps the depth of the spawned entity and takes only x and y from the owner.
        position = Vec3(own->GetCurrent().mPosition.x + offset.x, own->GetCurrent().mPosition.y + offset.y, position.z);
    }
    bool collisionTest = false;
    ReadBlockBool(throwBlock, FixedName<"DoCollisionTest">(), collisionTest);
    const NCollisionComponent* ownCollision = GetComponent<NCollisionComponent>(entity);
    const NCollisionInterface* ownPrimitive = ownCollision != nullptr ? ownCollision->GetActivePrimitive() : nullptr;
    if (!attachment.HardAttach && collisionTest && ownPrimitive != nullptr && spatial != nullptr)
    {
        Vec3 start;
        ownPrimitive->GetWorldPosition(start);
        // Goes from the place of the owner's primitive to the wanted position, which was set
        // above.
        PlaceThrownObject(spawned, start, spatial->GetCurrent().mPosition, entity->GetHandle());
    }
    // Has to follow the changes of position above, so that the final place is the one snapped to.
    if (spatial != nullptr)
        spatial->SnapToCurrent();
    if (attachment.HardAttach)
    {
        NBasingComponent* basing = GetComponent<NBasingComponent>(spawned);
        NAttachmentComponent* follower = GetComponent<NAttachmentComponent>(spawned);
        if (basing != nullptr && follower != nullptr)
        {
            NBasingComponent::SetBase(basing, entity->GetHandle());
            NBasingComponent::HardAttachNow(basing);
            // Run at once for both tick groups instead of waiting for the next tick.
            NAttachmentComponent::Update(follower, kFixedStepGroup | kLateGroup);
        }
        // Stored even when the components for basing are missing, so the entity is still deleted
        // along with its record.
        record.Entity = spawned->GetHandle();
    }
    if (NAnimComponent* anim = GetComponent<NAnimComponent>(spawned))
    {
        // Without a usable sequence name the spawned entity simply keeps playing what it started
        // with.
        if (attachment.Play != gNullNameId && attachment.Play != gEmptyNameId && anim->HasSequence(attachment.Play))
            anim->StopAllAndPlay(attachment.Play, false);
    }
    if (NSpawnComponent* spawner = GetComponent<NSpawnComponent>(entity))
        spawner->AdoptTrapSpawn(attachment.SpawnName, spawned);
}
