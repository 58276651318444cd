#pragma once
// The player's ball, spawned from "BrackwinPlayer.ndd" at the start of a game
// and driven by its BrackwinPlayerController. At spawn it hooks its contact
// sounds into the physics component, lets itself be pocketed (it pops out of
// the opposite pocket toward the table's centre) and pushed by bomb blasts,
// and never lands on a capsule toy. Each fixed step it puts itself back at the
// start with a strike when it fell off the table; each frame it runs the
// instructions shown one after the other at the start of a game and draws
// them with the strikes line in the game font. It draws itself as a
// twelve-ball in the default group, placed by its spatial component.
//
// Its definition must give it Renderable, Spatial, Physics, Pocketable,
// Volatile and BrackwinPlayerController components. Main thread only.

#include "core/NString.h"
#include "core/NVector.h"
#include "entity/NActorEntity.h"
#include "render/NFont.h"

class NFont;
class NMesh;

class BrackwinPlayer : public NRTTIClass<NActorEntity, "BrackwinPlayer">
{
public:
    static constexpr int32_t kInstructionCount = 6;
    static constexpr int32_t kStrikeMarks = 3;
    static constexpr float kFallLimit = -25.0f;
    static constexpr float kRenderScale = 1.125f; // the unit icosphere to the ball's radius
    static constexpr float kHudHeight = 1080.0f;  // of the virtual screen the HUD is laid out in
    static constexpr float kHudMargin = 32.0f;    // HUD texts keep this far from the screen's edges

    // Frees its render objects' materials and buffers.
    ~BrackwinPlayer() override;

    void OnSpawned() override;
    // Group 2: the instructions' timeline and the fall off the table.
    void Tick(float dt, uint8_t mask) override;
    // Group 4: the heads-up display in the game font.
    void LateTick(float dt, uint8_t mask) override;
    // "wvpMat" and "worldMat" of the ball: the icosphere scaled to the ball,
    // placed by the spatial component's render state (then the game's view).
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // The instructions' timeline advanced by dt. It runs in the fixed steps:
    // the toy kind draw reads the instruction index, so a replay must see it
    // change at the same step whatever the frame rate.
    void AdvanceInstructions(float dt);
    // One frame of the heads-up display: with a font, the current instruction
    // and the strikes line queued in a virtual screen 1080 high and
    // virtualWidth wide.
    void UpdateHud(NFont* font, float virtualWidth);
    // The ball's render object, or null before it is set up.
    NMesh* GetBallMesh();

    static Vec3 StartPosition() { return Vec3(-31.25f, 0.0f, 5.0f); }
    static Vec3 StartVelocity() { return Vec3(0.0f, 0.0f, 15.0f); }

    // Where and how fast the ball pops out of the pocket opposite the radar
    // at radarPosition, with the physics component's movement speed and jump launch.
    static Vec3 RelaunchPosition(const Vec3& radarPosition);
    static Vec3 RelaunchVelocity(const Vec3& radarPosition, float movementSpeed, float jumpUp);
    // The push of a bomb exploding at bomb on a ball at ball: length 1 up
    // to 3 units away, rising to 3 at 15 units.
    static Vec3 BlastImpulse(const Vec3& ball, const Vec3& bomb);
    // Volume of the bump of a wall hit at previous-step normal speed a (negative into the wall).
    static float BumpVolume(float a);
    // The instruction's alpha for its timer; 0 before its first second.
    static float InstructionAlpha(float timer);
    // The instruction's top in the 1080-high virtual screen for its alpha.
    static float InstructionTop(float alpha);
    // The top of the strikes line in the 1080-high virtual screen, for the
    // game font's line height: the highest of the HUD's rows at the bottom
    // (the tree's bar lies below it).
    static float StrikesTop(float lineHeight) { return kHudHeight - kHudMargin - 4.0f * lineHeight; }
    // "Strikes", a blank, then one mark per strike and empty ones for the rest of three.
    static NString StrikesLine(int32_t strikes, const NString& label, const NString& emptyMark,
                               const NString& filledMark);

    int32_t mStrikes = 0;
    int32_t mInstructionIndex = 0;   // instructions already shown (0-6)
    float mInstructionTimer = 0.0f;  // seconds the current one has been up

private:
    // The HUD's texts from the string table, once.
    void ReadHudTexts();

    bool mHudTextsRead = false;
    NString mStrikesLabel;
    NString mStrikeEmpty;
    NString mStrikeFilled;
    // The HUD's texts as queued, kept from frame to frame: the instructions
    // are read once, the strikes line is built only when the strikes change.
    NTextItem mInstructionItems[kInstructionCount];
    NTextItem mStrikesItem;
    int32_t mStrikesShown = -1; // the strikes mStrikesItem shows
};

// Enters the player's class in the game's entity table.
void RegisterBrackwinPlayerClass();
