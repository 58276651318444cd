#pragma once
// The game's materials, one class per effect. Each loads its effect and
// textures from the shared registries (reference-counted, so two capsule toys
// share one set), takes its single technique as the default for every pass,
// and answers a fixed list of per-draw parameters from the game's state
// (camera, view-projection, the player's ball, the screen, the game clock).
// Any other parameter goes to the sources attached to the material. Every
// material gives back exactly the references it took. Entities create them
// with new and hand them to their meshes. Main thread only.

#include "core/NMatrix.h"
#include "core/NVector.h"
#include "render/NMaterial.h"

#include <cstdint>

class NEffectParam;

// What a parameter of a game material is set to.
enum class GameParamValue : uint8_t
{
    ViewProjection,            // the game's view-projection matrix
    Identity,                  // the identity matrix
    CameraPosition,            // (camera position, 0)
    BallPosition,              // (player's position, 0)
    Texture,                   // the texture named by the entry
    InvHalfScreenWidth,        // 2 / W
    InvHalfScreenHeight,       // 2 / H
    GameTime,                  // the game clock in seconds
    ParticleViewScale,         // (0.5 c / aspect, 0.5 c, 0, 0)
    LeafViewScale,             // (0.5 c H / W, 0.5 c, 0, 0)
    SkyboxWorldViewProjection, // S x VP, S the scaling by 900
    SkyboxWorld,               // S
    BeamWorldViewProjection,   // M x VP, M the beam's column
    BeamWorld,                 // M
};

struct GameParam
{
    constexpr GameParam(const char* name, GameParamValue value, const char* texture = nullptr)
        : mName(name), mValue(value), mTexture(texture)
    {
    }

    NKeptName mName;
    GameParamValue mValue;
    NKeptName mTexture; // the texture id of a Texture entry
};

struct GameTextureFile
{
    NKeptName mId;
    const char* mFile;
};

// One material class: its effect, technique, textures and parameters.
struct GameMaterialInfo
{
    NKeptName mEffectId;
    const char* mEffectFile;
    NKeptName mTechnique;
    const GameTextureFile* mTextures;
    uint32_t mTextureCount;
    const GameParam* mParams;
    uint32_t mParamCount;
    bool mTechniqueBeforeTextures; // the shadow material looks its technique up first
};

// The game's state a parameter is taken from.
struct GameShaderState
{
    NMatrix mViewProjection;
    Vec3 mCameraPosition;
    Vec3 mBallPosition;
    float mWidth = 1.0f;  // pixels
    float mHeight = 1.0f;
    float mAspect = 1.0f; // width / height
    float mGameTime = 0.0f;
    float mFieldOfView = 0.0f; // radians
};

// The state of the running game (zeros and identities without one).
GameShaderState ReadGameShaderState();

// "ViewScale" of the particle effects: (0.5 c / aspect, 0.5 c, 0, 0) with
// c = 1 / tan(fov / 2).
Vec4 ComputeParticleViewScale(float fieldOfView, float aspect);
// The beam's world matrix: up by 1 along z, then scaled (1.5, 1.5, 8).
NMatrix ComputeBeamWorldMatrix();

// Loads the effect and the textures of info into material and finds its
// technique; ReleaseGameMaterial gives the same references back.
void LoadGameMaterial(NMaterial& material, const GameMaterialInfo& info);
void ReleaseGameMaterial(const GameMaterialInfo& info);
// Sets the parameter when info lists its name; false otherwise.
bool AnswerGameParam(NEffectParam* parameter, const GameMaterialInfo& info);

template <NFixedText Name, const GameMaterialInfo& Info>
class GameMaterial : public NRTTIClass<NMaterial, Name>
{
public:
    GameMaterial() { LoadGameMaterial(*this, Info); }
    ~GameMaterial() override { ReleaseGameMaterial(Info); }
    GameMaterial(const GameMaterial&) = delete;
    GameMaterial& operator=(const GameMaterial&) = delete;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        return AnswerGameParam(parameter, Info) || NMaterial::SetShaderParam(parameter, techniqueId, origin);
    }

    static const GameMaterialInfo& GetInfo() { return Info; }
};

extern const GameMaterialInfo kBatteryMaterialInfo;
extern const GameMaterialInfo kBeamMaterialInfo;
extern const GameMaterialInfo kBranchMaterialInfo;
extern const GameMaterialInfo kCapsuleMaterialInfo;
extern const GameMaterialInfo kCloudMaterialInfo;
extern const GameMaterialInfo kExplosionMaterialInfo;
extern const GameMaterialInfo kLeafMaterialInfo;
extern const GameMaterialInfo kShadowMaterialInfo;
extern const GameMaterialInfo kSkyboxMaterialInfo;
extern const GameMaterialInfo kTableMaterialInfo;
extern const GameMaterialInfo kTablePocketMaterialInfo;
extern const GameMaterialInfo kTableRimMaterialInfo;
extern const GameMaterialInfo kToyMaterialInfo;
extern const GameMaterialInfo kTwelveBallMaterialInfo;

class BatteryMaterial : public GameMaterial<"BatteryMaterial", kBatteryMaterialInfo> {};
class BeamMaterial : public GameMaterial<"BeamMaterial", kBeamMaterialInfo> {};
class BranchMaterial : public GameMaterial<"BranchMaterial", kBranchMaterialInfo> {};
class CapsuleMaterial : public GameMaterial<"CapsuleMaterial", kCapsuleMaterialInfo> {};
class CloudMaterial : public GameMaterial<"CloudMaterial", kCloudMaterialInfo> {};
class ExplosionMaterial : public GameMaterial<"ExplosionMaterial", kExplosionMaterialInfo> {};
class LeafMaterial : public GameMaterial<"LeafMaterial", kLeafMaterialInfo> {};
class ShadowMaterial : public GameMaterial<"ShadowMaterial", kShadowMaterialInfo> {};
class SkyboxMaterial : public GameMaterial<"SkyboxMaterial", kSkyboxMaterialInfo> {};
class TableMaterial : public GameMaterial<"TableMaterial", kTableMaterialInfo> {};
class TableMaterial_Pocket : public GameMaterial<"TableMaterial_Pocket", kTablePocketMaterialInfo> {};
class TableMaterial_Rim : public GameMaterial<"TableMaterial_Rim", kTableRimMaterialInfo> {};
class ToyMaterial : public GameMaterial<"ToyMaterial", kToyMaterialInfo> {};
class TwelveBallMaterial : public GameMaterial<"TwelveBallMaterial", kTwelveBallMaterialInfo> {};
