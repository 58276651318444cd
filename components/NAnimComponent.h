#pragma once
// Frame animations of a sprite entity. A "Sequence" block names a list of
// frames (rectangles of the sprite's sheet with a drawn size and offset), a
// duration shared among the frames by weight, actions run when the sequence
// or a frame begins and ends, and frame attachments that spawn other entities
// while a frame shows. Several sequences may play at once; the playing one of
// highest priority is shown (and names the active collision primitive). A
// sequence may run from movement instead of time ("Scrub", or "Jump" along
// the jump arc). One default sequence plays when a stop leaves nothing else.
//
// Soft attachments spawn once when their frame is entered and live on by
// themselves; hard ones ride the entity while their frame shows and are
// deleted when a frame without them is applied or the sequences go.
//
// Short name "Anim"; saves per sequence (by sorted index) whether it plays,
// its rate, positions and cached frame, and the default sequence's name.
// Ticks in kFixedStepGroup at priority -100. Main thread only.

#include "core/NArray.h"
#include "core/NMatrix.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NEntity.h"
#include "entity/NSerialComponent.h"

class NAnimComponent;

struct NAnimAttachment
{
    NHashedString Template = gNullNameId; // the "AttachTemp" it came from
    NHashedString SpawnName = gNullNameId; // definition file of the spawn
    bool HardAttach = false;
    bool QueryCallback = false;
    Vec3 Location;
    NHashedString Play = gNullNameId;      // sequence started on the spawned entity
    NHandle Entity;                        // hard attachments only
};

struct NAnimFrame
{
    float U = 0.0f, V = 0.0f, W = 0.0f, H = 0.0f; // sheet fractions
    float ScaleX = 0.0f, ScaleY = 0.0f;           // drawn size in pixels
    float OffsetX = 0.0f, OffsetY = 0.0f;         // pixels
    float DurWeight = 1.0f;
    NArray<NDefNode> OnBegin;
    NArray<NDefNode> OnEnd;
    NArray<NAnimAttachment> Attachments;
};

class NAnimSequence
{
public:
    explicit NAnimSequence(NAnimComponent* owner) : Owner(owner) {}
    ~NAnimSequence();
    NAnimSequence(const NAnimSequence&) = delete;
    NAnimSequence& operator=(const NAnimSequence&) = delete;

    // Moves the position by Rate x step, running the frame events when events
    // is set; see the component's update.
    void Advance(float step, bool events, bool forceCurrent);
    // The frame at the position (drawn: the interpolated drawn position); -1
    // without weight.
    int32_t GetFrameIndex(bool drawn) const;
    float GetDrawPosition() const;

    NArray<NAnimFrame*> Frames; // owned, in definition order
    float Duration = 0.0f;      // seconds for one pass at rate 1
    bool Loop = false;
    NArray<NDefNode> OnBegin;
    NArray<NDefNode> OnEnd;
    bool Jump = false;
    float Scrub = 0.0f;
    float ScrubX = 0.0f;
    float ScrubY = 0.0f;
    bool ScrubOmni = false;
    float Priority = 0.0f;
    NHashedString Name = gNullNameId;
    float TotalWeight = 0.0f;
    bool TrumpStop = false;
    NHashedString Primitive = gNullNameId;
    bool Playing = false;
    float Rate = 1.0f;
    float Position = 0.0f;
    float LastStep = 0.0f;
    NAnimComponent* Owner;
    int32_t CachedFrameNum = -1;
};

class NAnimComponent : public NRTTIClass<NSerialComponent, "NAnimComponent">, public NTickable
{
public:
    NAnimComponent();
    // Deletes the sequences and the attachments' entities.
    ~NAnimComponent() override;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}

    // rate > 0 replaces the sequence's rate; -1 keeps it.
    void PlaySequence(NHashedString name, bool rewind, float rate);
    void StopSequence(NHashedString name, bool rewind);
    void StopAllSequences(bool rewind);
    void StopAllSequencesExcept(const NArray<NHashedString>& names, bool rewind);
    void StopAllAndPlay(NHashedString name, bool rewind);
    bool HasSequence(NHashedString name) const;
    NAnimSequence* FindSequence(NHashedString name) const;
    NAnimSequence* GetActiveSequence() const;
    NAnimSequence* GetDefaultSequence() const;
    int32_t GetCurrentFrameIndex() const;
    const NAnimFrame* GetCurrentFrame() const;
    NMatrix GetFrameTransform() const;
    NMatrix GetFrameUVTransform() const;
    void Update(float step);
    void ApplyFrameAttachments(NAnimSequence* sequence, const NArray<NAnimAttachment>& attachments, bool force);
    // Runs each action node with the component acting.
    void FireActionList(const NArray<NDefNode>& actions);

    NHashedString GetDefaultSequenceName() const { return mDefaultSequence; }
    void SetDefaultSequenceName(NHashedString name) { mDefaultSequence = name; }
    const NArray<NAnimSequence*>& GetSequences() const { return mSequences; }
    const NArray<NAnimAttachment>& GetAttachments() const { return mAttachments; }

private:
    // Every saved value with its key, in the saved order.
    template <typename Visit>
    void ForEachSavedKey(Visit visit);
    void StopAllKeeping(const NArray<NHashedString>* keep, bool rewind);
    // The same call on every rider that rides this entity and has an anim component.
    template <typename Call>
    void PassToRiders(Call call);
    void SpawnAttachment(NAnimSequence* sequence, NAnimAttachment& record, const NAnimAttachment& attachment,
                         bool force);
    void DeleteAttachments();

    NArray<NAnimSequence*> mSequences;   // owned, ascending Priority
    NArray<NAnimAttachment> mAttachments; // of the frame applied now
    NHashedString mCurrentSequence = gNullNameId;
    NHashedString mDefaultSequence = gNullNameId;
};

// True when a definition file of the list has a top-level block of that name.
bool DefinitionsHaveBlock(const NDefinitionList& definitions, NHashedString block);
