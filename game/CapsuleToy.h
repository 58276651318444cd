#pragma once
// A capsule toy: a clear capsule the size of the ball with a toy picture
// inside, dropped onto the table by the game from "CapsuleToy.ndd". At spawn
// it draws its kind from the toys already in play, the player's strikes and
// progress and the healed entity's health, picks a capsule colour, builds its
// three render items (capsule, picture facing the camera, blob shadow) and
// hooks its contact sounds, its momentum hand-over to other toys and the
// pocket rules into its components. Each fixed step it counts its age and is
// put back over the table when it fell off. A bomb flashes from 7.5 s of age
// (2 Hz, 5 Hz after 12 s), shows a warning at the screen edge while out of
// view, and explodes in the first fixed step after 15 s.
//
// Its definition must give it Renderable, Spatial, Shadow, Pocketable and
// Volatile components. Every live toy is known by its address
// (CapsuleToy::FindLive), so the game's list of toys in play reads only
// toys. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "core/NVector.h"
#include "entity/NActorEntity.h"

class NCamera;
class NEntity;
class NMesh;
struct NCollisionHit;
struct NWeightedEntry;

enum CapsuleToyKind : int32_t
{
    kToyCherry = 0,
    kToyStrawberry = 1,
    kToyBomb = 2,
    kToyOneUp = 3,
};

inline constexpr int32_t kToyKindCount = 4;
inline constexpr int32_t kCapsuleColourCount = 5;

// What the kind draw looks at.
struct ToyKindDrawInput
{
    int32_t mCounts[kToyKindCount] = {}; // toys of each kind in play
    bool mPlayerPresent = false;
    int32_t mStrikes = 0;
    int32_t mInstructionIndex = 0;
    bool mHealthKnown = false;           // the healed entity has a health component
    float mHealth = 0.0f;
};

class CapsuleToy : public NRTTIClass<NActorEntity, "CapsuleToy">
{
public:
    static constexpr float kFallLimit = -25.0f;
    static constexpr float kWarningAge = 7.5f;
    static constexpr float kFastFlashAge = 12.0f;
    static constexpr float kFuseAge = 15.0f;
    static constexpr float kRenderScale = 1.125f;
    static constexpr float kPictureScale = 0.795495f;

    // A source of draws 0..32767; the engine's shared generator by default.
    using RandomSource = int (*)();
    static void SetRandomSource(RandomSource source);

    CapsuleToy();
    // Takes the toy out of the game's list of toys in play and releases its render items.
    ~CapsuleToy() override;
    // The entity as a live toy, or null: an entity that only answers to the
    // toy's class name is none.
    static CapsuleToy* FindLive(NEntity* entity);

    void OnSpawned() override;
    // kFixedStepGroup: the fall off the table, then the age.
    void Tick(float dt, uint8_t mask) override;
    // Bombs: the fuse (kFixedStepGroup) and the warning off screen (kLateGroup).
    void LateTick(float dt, uint8_t mask) override;
    // The capsule, picture and shadow placement, the capsule colour and the picture.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // The contact callbacks and the pocket rules in the toy's components, first
    // thing on spawning.
    void HookCallbacks();
    // On spawning: the kind from the toys in play and the game's state, then the colour.
    void ChooseKindAndColour();

    // ---- Rules ----
    // The weighted kinds: cherry, strawberry, one-up, then bomb when allowed.
    static void BuildKindWeights(const ToyKindDrawInput& input, NArray<NWeightedEntry>& out);
    static int32_t DrawKind(const ToyKindDrawInput& input, int draw);
    static int32_t ColourIndex(int draw);
    static Vec4 CapsuleColour(int32_t index);
    // Flashes per second for a bomb of that age: 0 up to 7.5 s, 2 up to 12 s, then 5.
    static float FlashRate(float age);
    // Which of the three pictures or warning texts shows at game time t.
    static int32_t FlashIndex(float t, float rate);
    static float WarningScale(float t, float rate);
    // Where a bomb at position shows its warning, in -1..1 screen coordinates
    // of camera (y up): on the edge of the region within 0.9 of the screen's
    // half-extents, in the bomb's direction. False while the bomb is in view.
    static bool PlaceWarning(const Vec3& position, NCamera& camera, Vec2& out);
    // The top-left corner, in HUD units (y down, kHudHeight high), of a
    // warning of that size centred on its place: moved in so that the whole
    // warning, shadow and all, keeps the HUD's margin from the screen's edges
    // and ends above floor, clear of the HUD's rows at the bottom.
    static Vec2 WarningCorner(const Vec2& place, float width, float height, float hudWidth, float floor);
    // The least and greatest x and y of that corner (x, y, z, w).
    static Vec4 WarningArea(float width, float height, float hudWidth, float floor);
    // A warning at corner moved along the screen edge its place lies on,
    // towards the edge's middle, past every warning placed before it this
    // frame (boxes left, top, right, bottom) that it would cover, then held
    // within area (the corner's least and greatest x and y): warnings in one
    // direction stand side by side.
    static Vec2 KeepApart(const Vec2& corner, float width, float height, const Vec2& place,
                          const NArray<Vec4>& placed, const Vec4& area);
    // Forgets the warnings placed: called once a frame before the bombs draw theirs.
    static void ClearWarnings();
    static Vec4 BombPulseColour(float t, float rate);
    // Volume of a toy hitting another at previous-step normal speed a (negative: approaching).
    static float ImpactVolume(float a);
    // The velocity a touched toy takes: velocity projected onto the contact normal.
    static Vec3 HandOverVelocity(const Vec3& velocity, const Vec3& normal);
    // The texture id of the picture for a kind and, for a bomb, the flash index.
    static NHashedString PictureTexture(int32_t kind, int32_t flashIndex);
    // Reads the three warning texts from the string table for the bombs of
    // the game starting now, so showing a warning builds no text.
    static void ReadWarningTexts();

    // Shared with the player's ball: "Bump" on a landing with the effects ready,
    // and the hand-over to a toy touched with "Impact".
    static void LandingBump(NEntity* self, const NCollisionHit& hit, bool effectsReady);
    static void ToyImpact(NEntity* self, const NCollisionHit& hit);

    int32_t GetKind() const { return mKind; }
    // The game's list of toys in play counts the toy as its new kind.
    void SetKind(int32_t kind);

    Vec4 mCapsuleColour;
    float mAge = 0.0f;
    bool mExploded = false; // a bomb goes off once, whatever its components

private:
    void BuildRenderItems();
    void DrawWarning();

    int32_t mKind = kToyCherry;
    NMesh* mPicture = nullptr; // owned by the renderable component
};

// Enters the toy's, the pocket radar's and the explosion's classes in the game's entity table.
void RegisterCapsuleToyClasses();
