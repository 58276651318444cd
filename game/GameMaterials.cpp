/*
 * Describes the game's materials as constant tables and holds the shared code that works on them.
 * A GameMaterial loads the effect and textures of its table when constructed, answers shader
 * parameters from it while drawing, and releases the same ids when destroyed. Each answered
 * parameter takes a fresh snapshot of the camera, player, screen and clock, so nothing is cached
 * between draws. Adding a material means adding its texture and parameter tables, an info record
 * and a class in the header; a new kind of value also needs a case in AnswerGameParam.
 */
#include "game/GameMaterials.h"

#include "app/NAppFrame.h"
#include "app/NAppScreen.h"
#include "components/NCamera.h"
#include "core/NHandle.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace
{
using enum GameParamValue;

// Used for both skybox matrices, which must agree: one gives the clip position, the other the
// world position of the same vertex.
constexpr float kSkyboxScale = 900.0f;

// Entries that several tables share, kept here so the parameter name and its value stay paired the
// same way everywhere.
const GameParam kCamPos{"camPos", CameraPosition};
const GameParam kBallPos{"ballPos", BallPosition};
const GameParam kInvHalfWidth{"invHalfScreenWidth", InvHalfScreenWidth};
const GameParam kInvHalfHeight{"invHalfScreenHeight", InvHalfScreenHeight};

// The placed parts of the table and the particles are in world space.
#define WORLD_SPACE_PARAMS {"wvpMat", ViewProjection}, {"worldMat", Identity}

// No entry of kBatteryParams names one of these textures. They are loaded so that all charge
// pictures are held by id, and a texture parameter of the effect falls through to the base class.
const GameTextureFile kBatteryTextures[] = {
    {"Battery Texture 0", "battery0.dds"}, {"Battery Texture 1", "battery1.dds"},
    {"Battery Texture 1 Red", "battery1red.dds"}, {"Battery Texture 2", "battery2.dds"},
    {"Battery Texture 3", "battery3.dds"}, {"Battery Texture 4", "battery4.dds"},
};
const GameParam kBatteryParams[] = {kCamPos};

const GameTextureFile kBeamTextures[] = {{"Beam Texture", "beam.dds"}};
// The beam gets the plain view-projection as well as the combined matrix, so its shader can also
// project points that are already in world space.
const GameParam kBeamParams[] = {
    {"wvpMat", BeamWorldViewProjection}, {"worldMat", BeamWorld}, {"vpMat", ViewProjection}, kCamPos, kBallPos,
    {"BeamTexture", Texture, "Beam Texture"}, kInvHalfWidth, kInvHalfHeight, {"AbsTime", GameTime},
};

// The leaf table lists "Noise Texture" under the same id and file. Both materials load and release
// it for themselves, which the reference count evens out.
const GameTextureFile kBranchTextures[] = {{"Branch Texture", "branch.dds"}, {"Noise Texture", "noise.dds"}};
const GameParam kBranchParams[] = {
    kCamPos, kBallPos, {"BranchTexture", Texture, "Branch Texture"}, {"NoiseTexture", Texture, "Noise Texture"},
    kInvHalfWidth, kInvHalfHeight,
};

const GameTextureFile kCapsuleTextures[] = {{"Capsule Texture", "capsule.dds"}};
const GameParam kCapsuleParams[] = {kCamPos, {"CapsuleTexture", Texture, "Capsule Texture"}};

const GameTextureFile kCloudTextures[] = {{"Cloud Texture", "cloud.dds"}};
// ViewScale depends on the field of view and the aspect, so it is answered anew for each request
// and follows a change of window or camera.
const GameParam kCloudParams[] = {
    WORLD_SPACE_PARAMS, {"ViewScale", ParticleViewScale}, {"DiffuseMap", Texture, "Cloud Texture"},
};

const GameTextureFile kExplosionTextures[] = {{"Explosion Texture", "explosion.dds"}};
// Same parameters as the cloud; only the effect file and the texture differ, and both effects call
// their technique "PartTech".
const GameParam kExplosionParams[] = {
    WORLD_SPACE_PARAMS, {"ViewScale", ParticleViewScale}, {"DiffuseMap", Texture, "Explosion Texture"},
};

const GameTextureFile kLeafTextures[] = {{"Leaf Texture", "leaf.dds"}, {"Noise Texture", "noise.dds"}};
// The parameter is called ViewScale here too, but it is computed by the leaf case, from width and
// height instead of the stored aspect.
const GameParam kLeafParams[] = {
    kCamPos, kBallPos, {"ViewScale", LeafViewScale}, {"LeafTexture", Texture, "Leaf Texture"},
    {"NoiseTexture", Texture, "Noise Texture"}, kInvHalfWidth, kInvHalfHeight,
};

const GameTextureFile kShadowTextures[] = {{"Shadow Texture", "shadow.dds"}};
// Only the texture is answered here. Matrices are not listed, so a request for one goes on to the
// base class.
const GameParam kShadowParams[] = {{"DiffuseMap", Texture, "Shadow Texture"}};

const GameTextureFile kSkyboxTextures[] = {{"Skybox Texture", "skybox.dds"}};
// Both matrices hold the scaling alone, without a translation, so the box is centred on the world
// origin and not on the camera.
const GameParam kSkyboxParams[] = {
    {"wvpMat", SkyboxWorldViewProjection}, {"worldMat", SkyboxWorld}, kCamPos,
    {"SkyboxTexture", Texture, "Skybox Texture"},
};

const GameTextureFile kTableTextures[] = {
    {"Table Texture", "table.dds"}, {"Table Overlay Texture", "tableoverlay.dds"},
};
// Two textures for one surface: the parameter names must match the shader, while the quoted ids
// must match kTableTextures above.
const GameParam kTableParams[] = {
    WORLD_SPACE_PARAMS, kCamPos, {"TableTexture", Texture, "Table Texture"},
    {"TableOverlayTexture", Texture, "Table Overlay Texture"},
};

const GameTextureFile kTablePocketTextures[] = {{"TablePocket Texture", "table_pocket.dds"}};
const GameParam kTablePocketParams[] = {
    WORLD_SPACE_PARAMS, kCamPos, {"TablePocketTexture", Texture, "TablePocket Texture"},
};

const GameTextureFile kTableRimTextures[] = {{"TableRim Texture", "table_rim.dds"}};
const GameParam kTableRimParams[] = {
    WORLD_SPACE_PARAMS, kCamPos, {"TableRimTexture", Texture, "TableRim Texture"},
};

#undef WORLD_SPACE_PARAMS

// As with the battery, the parameter table names none of these, so the picture for a given toy is
// not chosen here.
const GameTextureFile kToyTextures[] = {
    {"Toy Texture Cherry", "toy_cherry.dds"}, {"Toy Texture Strawberry", "toy_strawberry.dds"},
    {"Toy Texture Bomb", "toy_bomb.dds"}, {"Toy Texture Bomb Red", "toy_bomb_red.dds"},
    {"Toy Texture Bomb Orange", "toy_bomb_orange.dds"}, {"Toy Texture 1Up", "toy_1up.dds"},
};
const GameParam kToyParams[] = {kCamPos};

const GameTextureFile kTwelveBallTextures[] = {{"12Ball Texture", "12ball.dds"}};
const GameParam kTwelveBallParams[] = {kCamPos, {"TwelveBallTexture", Texture, "12Ball Texture"}};

// The arrays come in by reference, so std::size sees their real length. The record keeps only
// pointers to them, so it must be given tables that live as long as the program, as those above
// do.
constexpr GameMaterialInfo MakeInfo(const char* effectId, const char* effectFile, const char* technique,
                                    const auto& textures, const auto& params, bool techniqueFirst = false)
{
    return {effectId,
            effectFile,
            technique,
            std::data(textures),
            static_cast<uint32_t>(std::size(textures)),
            std::data(params),
            static_cast<uint32_t>(std::size(params)),
            techniqueFirst};
}

// Leaves the default binding as it was when the effect is null or has no technique of that name,
// so a failed load does not overwrite it with null.
void FindTechnique(NMaterial& material, NEffect* effect, const NKeptName& technique)
{
    if (effect == nullptr)
        return;
    if (NTechniqueBinding* binding = effect->FindParameter(technique.Id()))
        material.mDefaultBinding = binding;
}

void SetPosition(NEffectParam* parameter, const Vec3& position)
{
    parameter->SetVector(position.x, position.y, position.z, 0.0f);
}

float CotHalf(float fieldOfView)
{
    // The angle is in radians and must lie between 0 and pi: at 0 the tangent is 0 and the
    // quotient infinite. An angle of pi / 2 gives 1.
    return 1.0f / std::tan(fieldOfView * 0.5f);
}
} // namespace

// These records are defined after the tables they point to, in the same order as the tables.
const GameMaterialInfo kBatteryMaterialInfo =
    MakeInfo("Battery Shader", "battery.fxo", "BatteryTech", kBatteryTextures, kBatteryParams);
const GameMaterialInfo kBeamMaterialInfo =
    MakeInfo("Beam Shader", "beam.fxo", "BeamTech", kBeamTextures, kBeamParams);
const GameMaterialInfo kBranchMaterialInfo =
    MakeInfo("Branch Shader", "branch.fxo", "BranchTech", kBranchTextures, kBranchParams);
const GameMaterialInfo kCapsuleMaterialInfo =
    MakeInfo("Capsule Shader", "capsule.fxo", "CapsuleTech", kCapsuleTextures, kCapsuleParams);
const GameMaterialInfo kCloudMaterialInfo =
    MakeInfo("Particles Shader", "particles.fxo", "PartTech", kCloudTextures, kCloudParams);
const GameMaterialInfo kExplosionMaterialInfo =
    MakeInfo("Explosion Shader", "explosion.fxo", "PartTech", kExplosionTextures, kExplosionParams);
const GameMaterialInfo kLeafMaterialInfo =
    MakeInfo("Leaf Shader", "leaf.fxo", "LeafTech", kLeafTextures, kLeafParams);
// The final true makes LoadGameMaterial look up the technique before the texture loads; the other
// records leave it false.
const GameMaterialInfo kShadowMaterialInfo =
    MakeInfo("Shadow Shader", "shadow.fxo", "ShadowTech", kShadowTextures, kShadowParams, true);
const GameMaterialInfo kSkyboxMaterialInfo =
    MakeInfo("Skybox Shader", "skybox.fxo", "SkyboxTech", kSkyboxTextures, kSkyboxParams);
const GameMaterialInfo kTableMaterialInfo =
    MakeInfo("Table Shader", "table.fxo", "TableTech", kTableTextures, kTableParams);
const GameMaterialInfo kTablePocketMaterialInfo =
    MakeInfo("TablePocket Shader", "table_pocket.fxo", "TablePocketTech", kTablePocketTextures, kTablePocketParams);
const GameMaterialInfo kTableRimMaterialInfo =
    MakeInfo("TableRim Shader", "table_rim.fxo", "TableRimTech", kTableRimTextures, kTableRimParams);
const GameMaterialInfo kToyMaterialInfo = MakeInfo("Toy Shader", "toy.fxo", "ToyTech", kToyTextures, kToyParams);
const GameMaterialInfo kTwelveBallMaterialInfo =
    MakeInfo("12Ball Shader", "12ball.fxo", "TwelveBallTech", kTwelveBallTextures, kTwelveBallParams);

// Collects everything a parameter can be made from. Sources are optional one by one: without a
// camera or a player the matching fields keep their defaults and the rest is still filled in.
GameShaderState ReadGameShaderState()
{
    GameShaderState state;
    NAppFrame* game = NAppFrame::Get();
    // Without a running game the defaults go back at once, with width and height at 1 so that
    // divisions by them still work.
    if (game == nullptr)
        return state;
    state.mViewProjection = game->GetViewProjectionMatrix();
    if (NCamera* camera = game->GetCamera())
    {
        state.mCameraPosition = camera->mPosition;
        // An orthographic camera's size stands in for the angle, read as degrees.
        state.mFieldOfView = camera->mOrthographic ? camera->mFieldOfView * std::numbers::pi_v<float> / 180.0f
                                                   : camera->mFieldOfView;
    }
    // The handle is resolved on every call instead of keeping a pointer, so a player that has been
    // deleted or replaced is noticed.
    if (auto* player = DynamicCast<NEntity>(game->GetPlayerHandle().Get()))
    {
        if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(player))
            spatial->GetPosition(state.mBallPosition);
    }
    const NAppScreen* screen = NAppScreen::Get();
    state.mWidth = static_cast<float>(screen->GetChosenWidth());
    state.mHeight = static_cast<float>(screen->GetChosenHeight());
    // A height of 0 would divide by zero here, so the aspect falls back to 1.
    state.mAspect = state.mHeight > 0.0f ? state.mWidth / state.mHeight : 1.0f;
    state.mGameTime = game->GetClock().mGameTime;
    return state;
}

Vec4 ComputeParticleViewScale(float fieldOfView, float aspect)
{
    // For an angle of pi / 2 and an aspect of 2, c is 1 and the result (0.25, 0.5, 0, 0). Dividing
    // x by the aspect keeps particles square on a wide screen.
    const float c = CotHalf(fieldOfView);
    return {0.5f * c / aspect, 0.5f * c, 0.0f, 0.0f};
}

NMatrix ComputeBeamWorldMatrix()
{
    // The translation applies first, so it is scaled as well: z = -1 lands on 0 and z = 1 on 16.
    // Swapping the factors would raise the column by 1 instead of 8.
    return NMatrix::Translation({0.0f, 0.0f, 1.0f}) * NMatrix::Scaling({1.5f, 1.5f, 8.0f});
}

void LoadGameMaterial(NMaterial& material, const GameMaterialInfo& info)
{
    NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(info.mEffectId.Id(), info.mEffectFile);
    // The lookup runs exactly once, either here or after the textures, depending on the flag.
    if (info.mTechniqueBeforeTextures)
        FindTechnique(material, effect, info.mTechnique);
    NRenderer* renderer = NRenderer::GetInstance();
    // The loads are not checked. The id is what counts later, both for parameters naming the
    // texture and for ReleaseGameMaterial.
    for (uint32_t i = 0; i < info.mTextureCount; ++i)
        renderer->LoadTexture(info.mTextures[i].mFile, info.mTextures[i].mId.Id(), nullptr);
    if (!info.mTechniqueBeforeTextures)
        FindTechnique(material, effect, info.mTechnique);
}

// Mirrors LoadGameMaterial id by id, so it must run once for each load, with the same info.
void ReleaseGameMaterial(const GameMaterialInfo& info)
{
    // Asks for an existing manager only, because a material may be destroyed after the manager at
    // shutdown; there is then nothing to give back.
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(info.mEffectId.Id());
    // Checked apart from the shader manager, so a missing one of the two does not keep the other's
    // references from being released.
    NRenderer* renderer = NRenderer::GetExisting();
    if (renderer == nullptr)
        return;
    for (uint32_t i = 0; i < info.mTextureCount; ++i)
        renderer->ReleaseTexture(info.mTextures[i].mId.Id());
}

bool AnswerGameParam(NEffectParam* parameter, const GameMaterialInfo& info)
{
    const GameParam* found = nullptr;
    // The condition on found ends the search at the first match, so if a table listed a name twice
    // the later entry would have no effect.
    for (uint32_t i = 0; i < info.mParamCount && found == nullptr; ++i)
    {
        const GameParam& param = info.mParams[i];
        if (param.mName.Id() == parameter->mNameId)
            found = &param;
    }
    // Returns before any state is read, which keeps foreign parameters cheap; GameMaterial then
    // passes them to NMaterial.
    if (found == nullptr)
        return false;

    const GameShaderState state = ReadGameShaderState();
    // There is no default case: a GameParamValue added without one here would set nothing and
    // still be reported as answered.
    switch (found->mValue)
    {
    case ViewProjection: parameter->SetMatrix(state.mViewProjection); break;
    case Identity: parameter->SetMatrix(NMatrix()); break;
    case CameraPosition: SetPosition(parameter, state.mCameraPosition); break;
    case BallPosition: SetPosition(parameter, state.mBallPosition); break;
    // Passes the id, not a texture object, so it has to be one that the material's texture table
    // loads.
    case Texture: parameter->SetTexture(found->mTexture.Id()); break;
    // The inverse of half the width: 1280 pixels give 2 / 1280 = 0.0015625.
    case InvHalfScreenWidth: parameter->SetFloat(2.0f / state.mWidth); break;
    case InvHalfScreenHeight: parameter->SetFloat(2.0f / state.mHeight); break;
    case GameTime: parameter->SetFloat(state.mGameTime); break;
    case ParticleViewScale:
    {
        const Vec4 scale = ComputeParticleViewScale(state.mFieldOfView, state.mAspect);
        parameter->SetVector(scale.x, scale.y, scale.z, scale.w);
        break;
    }
    case LeafViewScale:
    {
        const float c = CotHalf(state.mFieldOfView);
        // Multiplying by H / W equals dividing by the aspect, so for a height above 0 this matches
        // the particle scale.
        parameter->SetVector(0.5f * c * state.mHeight / state.mWidth, 0.5f * c, 0.0f, 0.0f);
        break;
    }
    case SkyboxWorldViewProjection:
        // Scaling stands on the left because it applies to the vertex first, then the
        // view-projection; the beam's product below follows the same order.
        parameter->SetMatrix(NMatrix::UniformScaling(kSkyboxScale) * state.mViewProjection);
        break;
    case SkyboxWorld: parameter->SetMatrix(NMatrix::UniformScaling(kSkyboxScale)); break;
    case BeamWorldViewProjection: parameter->SetMatrix(ComputeBeamWorldMatrix() * state.mViewProjection); break;
    case BeamWorld: parameter->SetMatrix(ComputeBeamWorldMatrix()); break;
    }
    // True keeps GameMaterial from asking NMaterial as well, which could overwrite the value just
    // set.
    return true;
}
