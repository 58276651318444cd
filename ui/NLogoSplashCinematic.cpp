/*
 * Plays a logo animation as a pure function of time. Begin builds the quad, the mesh and the
 * camera; each Update lets the base class run, evaluates the frame for the elapsed time, and hands
 * it to the camera, the mesh material and the screen fade. The shaders fetch the rest themselves:
 * both materials have the nested RenderParams as a source, which reads the current frame and
 * camera when asked for a parameter. End restores the fade and releases what Begin built, and the
 * destructor repeats the release for a splash that never reached End.
 */
#include "ui/NLogoSplashCinematic.h"

#include "app/NAppNames.h"
#include "app/NAppScreen.h"
#include "audio/NAudioMgr.h"
#include "components/NResSensCamera.h"
#include "render/NEffect.h"
#include "render/NM3DFile.h"
#include "render/NPictureMaterials.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"
#include "ui/NMenuMgr.h"
#include "ui/VUX_Mesh_Material.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = kPi / 180.0f;

NHashedString StingerName()
{
    static const NHashedString name = NHashedString::FromText("VUX Stinger");
    return name;
}

// The flat logo's unit quad: positions then texture coordinates.
constexpr float kQuadPositions[] = {-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
constexpr float kQuadTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
// Two triangles sharing the edge between corners 1 and 2. Both run counter-clockwise seen from +z,
// the side where the camera comes to rest.
constexpr uint16_t kQuadIndices[] = {0, 2, 1, 1, 2, 3};

// Takes a drawable out of the groups, with its material and buffers.
void ReleaseDrawable(NMesh*& mesh)
{
    // The pointer is a reference and is nulled at the end, so a second call for the same member
    // does nothing.
    if (mesh == nullptr)
        return;
    NRenderer* renderer = NRenderer::GetExisting();
    // Leaving the groups comes first, so that no group still lists the mesh while its parts are
    // deleted.
    if (renderer != nullptr)
        renderer->RemoveFromAllRenderGroups(mesh);
    delete mesh->mMaterial;
    mesh->mMaterial = nullptr;
    // Needs the mesh alive, hence before the delete. Without a renderer this step is skipped and
    // the mesh is still deleted.
    if (renderer != nullptr)
        renderer->ReleaseMeshBuffers(*mesh);
    delete mesh;
    mesh = nullptr;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// (e - from) / (to - from), clamped.
float Ramp(float e, float from, float to)
{
    // Also works with from above to, which gives a falling ramp: from 4.45 to 3.175, e = 3.175
    // gives 1, 3.8125 gives 0.5 and 4.45 gives 0. The two ends must differ, or this divides by
    // zero.
    return Clamp01((e - from) / (to - from));
}
} // namespace

NLogoSplashFrame EvaluateLogoSplash(float duration, float elapsed)
{
    const float d = duration;
    const float e = elapsed;
    // The span that all phases are fractions of, 4.25 s for a duration of 4.5. It has to be above
    // zero, since at zero the ends of the ramps coincide.
    const float t = d - 0.25f;
    NLogoSplashFrame frame;

    // 1.9 s for a duration of 4.5.
    const float zoomEnd = 0.2f + 0.4f * t;
    const float s = e <= zoomEnd ? Ramp(e, 0.2f, zoomEnd) : 1.0f;
    frame.progress = s;
    const float m = SmootherStep(s);
    frame.fieldOfView = 120.0f - 115.0f * m;
    frame.target = Vec3(-0.425f * m, -0.0875f * m, 0.0f);
    // The half extent seen at the target, distance * tan(fieldOfView / 2), thus depends on the
    // last factor alone. At m = 0 the distance is about 0.42, at m = 1 exactly 54. The 0.31 keeps
    // it above zero, so the vector normalized below has a length.
    frame.distance = 54.0f * std::tan(2.5f * kDegrees) / std::tan(frame.fieldOfView * 0.5f * kDegrees) *
                     (0.31f + 0.69f * m);
    // (0, 0, d) turned about X by a = pi (1 - m), then moved to the target.
    const float a = kPi * (1.0f - m);
    // The camera starts on the -z side at m = 0, passes -y at m = 0.5 and ends on the +z side. The
    // offset has no x part, so the view direction stays at right angles to the X axis.
    frame.position = Vec3(0.0f, -frame.distance * std::sin(a), frame.distance * std::cos(a)) + frame.target;
    Vec3Normalize(frame.target - frame.position, frame.forward);

    const float fadeEnd = d - 0.05f;
    // Fading out runs from 3.175 s to 4.45 s. It starts after zoomEnd for any positive t (0.7 t
    // against 0.4 t past 0.2 s), so the branches below do not overlap.
    const float fadeStart = fadeEnd - 0.3f * t;
    float f = 1.0f;
    if (e <= zoomEnd)
        f = s;
    else if (e >= fadeStart)
        f = Ramp(e, fadeEnd, fadeStart);
    frame.fade = SmootherStep(f);

    const float meshPeak = 0.2f + 0.3f * t;
    const float meshGone = 0.2f + 0.6f * t;
    // Rises from 0.2 s to 1.475 s and is gone at 2.75 s. Both ramps give 1 at the peak, so there
    // is no jump between them.
    frame.meshColor = SmootherStep(e <= meshPeak ? Ramp(e, 0.2f, meshPeak) : Ramp(e, meshGone, meshPeak));

    // The quad rises from about 1.16 s to 2.43 s, while the mesh is fading, so the two cross over.
    // It holds until 3.175 s and then falls together with the screen fade.
    const float quadStart = 0.2f + 0.225f * t;
    const float quadFull = quadStart + 0.3f * t;
    const float quadHold = 0.2f + 0.6f * t;
    const float quadEnd = d - 0.05f;
    const float quadFall = quadEnd - 0.3f * t;
    float v = 1.0f;
    if (e <= quadHold)
        v = Ramp(e, quadStart, quadFull);
    else if (e >= quadFall)
        v = Ramp(e, quadEnd, quadFall);
    frame.quadColor = SmootherStep(v);
    return frame;
}

NLogoSplashCinematic::NLogoSplashCinematic()
{
    mDuration = kDuration;
    mSkipAfter = 0.0f;
    mConfirmTime = 0.0f;
    mBlocking = 1;
    // Gives GetFrame and the shader parameters a valid, fully dark start before the first Update.
    mFrame = EvaluateLogoSplash(mDuration, 0.0f);
}

// The drawables go before the members do, because their materials were given the address of
// mRenderParams.
NLogoSplashCinematic::~NLogoSplashCinematic()
{
    ReleaseDrawable(mLogoQuad);
    ReleaseDrawable(mLogoMesh);
    delete mLogoCamera;
}

bool NLogoSplashCinematic::RenderParams::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                                        NShaderParamSource* origin)
{
    static const NHashedString wvp = NHashedString::FromText("wvpMat");
    static const NHashedString world = NHashedString::FromText("worldMat");
    static const NHashedString camPos = NHashedString::FromText("camPos");
    static const NHashedString meshColor = NHashedString::FromText("MeshModColor");
    static const NHashedString quadColor = NHashedString::FromText("ModColor");
    NCamera* camera = mSplash.mLogoCamera;
    const NHashedString name = parameter->mNameId;
    if (name == wvp && camera != nullptr)
    {
        // AimLogoCamera just marks the camera dirty, so the matrices are brought up to date before
        // the product is read.
        camera->UpdateMatrices();
        parameter->SetMatrix(camera->GetViewProjection());
    }
    else if (name == world)
        parameter->SetMatrix(NMatrix());
    else if (name == camPos && camera != nullptr)
        parameter->SetVector(camera->mPosition.x, camera->mPosition.y, camera->mPosition.z, 0.0f);
    else if (name == meshColor || name == quadColor)
    {
        // One source serves both materials: the name asked for decides which factor applies. Alpha
        // stays 1, so the factor scales colour alone.
        const float w = name == meshColor ? mSplash.mFrame.meshColor : mSplash.mFrame.quadColor;
        parameter->SetVector(w, w, w, 1.0f);
    }
    else
        return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

void NLogoSplashCinematic::MakeLogoQuad()
{
    NRenderer* renderer = NRenderer::GetInstance();
    NArray<NVertexElement> elements;
    elements.Add(NVertexElement{kQuadPositions, sizeof(float), 3, kVertexUsagePosition, 0});
    elements.Add(NVertexElement{kQuadTexCoords, sizeof(float), 2, kVertexUsageTexCoord0, 0});
    mLogoQuad = new NMesh();
    mLogoQuad->mVertexBuffer = new NVertexBuffer();
    // The 4 is the vertex count and has to fit both arrays: 12 floats at 3 each and 8 at 2 each.
    renderer->CreateVertexBufferFromDesc(*mLogoQuad->mVertexBuffer, elements, 4);
    mLogoQuad->mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(6, *mLogoQuad->mIndexBuffer, kQuadIndices);
    auto* material = new NVUXMaterial();
    material->AddParamSource(&mRenderParams);
    mLogoQuad->mMaterial = material;
    if (NAppNames* game = NAppNames::Get())
        renderer->AddToRenderGroup(mLogoQuad, game->GetDefaultTitleScreenGroupId());
}

void NLogoSplashCinematic::MakeLogoMesh()
{
    mLogoMesh = new NMesh();
    // A missing or refused file leaves the mesh without buffers: nothing draws.
    NM3DFile::LoadIntoMesh(*mLogoMesh, nullptr, "vux.m3d");
    // Kept in a member as well, because AimLogoCamera writes the progress into it. The mesh stays
    // the one through which it is deleted.
    mLogoMeshMaterial = new VUX_Mesh_Material();
    mLogoMeshMaterial->AddParamSource(&mRenderParams);
    mLogoMesh->mMaterial = mLogoMeshMaterial;
    if (NAppNames* game = NAppNames::Get())
        NRenderer::GetInstance()->AddToRenderGroup(mLogoMesh, game->GetDefaultGroupId());
}

void NLogoSplashCinematic::MakeLogoCamera()
{
    const NAppScreen* game = NAppScreen::Get();
    const float screenAspect = game != nullptr && game->GetLayout().aspect > 0.0f ? game->GetLayout().aspect : 1.0f;
    mLogoCamera = new NResSensCamera(90.0f, screenAspect, 0.1f, 100.0f);
    mLogoCamera->mAspect = 4.0f / 3.0f;
    mLogoCamera->mWorldUpLock = false;
    // The X axis is the one the camera swings about, so up never lines up with the view direction
    // during the half turn.
    mLogoCamera->mUp = Vec3(1.0f, 0.0f, 0.0f);
    mLogoCamera->mPosition = Vec3(-0.425f, -0.0875f, 54.0f * std::tan(2.5f * kDegrees) / std::tan(45.0f * kDegrees));
    mLogoCamera->mForward = Vec3(0.0f, 0.0f, -1.0f);
    mLogoCamera->MarkDirty();
}

void NLogoSplashCinematic::AimLogoCamera()
{
    // Set before the camera test, so the mesh material follows the timeline even without a camera.
    if (mLogoMeshMaterial != nullptr)
        mLogoMeshMaterial->mProgress = mFrame.progress;
    if (mLogoCamera == nullptr)
        return;
    mLogoCamera->SetFieldOfView(mFrame.fieldOfView);
    mLogoCamera->mPosition = mFrame.position;
    mLogoCamera->mForward = mFrame.forward;
    // Position and direction are written straight into the fields, so the camera has to be told
    // that its matrices are stale.
    mLogoCamera->MarkDirty();
}

void NLogoSplashCinematic::Begin()
{
    NIntroSplashCinematic::Begin();
    MakeLogoQuad();
    MakeLogoMesh();
    MakeLogoCamera();
    NAudioMgr::GetInstance()->LoadSound("vux3.wav", StingerName());
    if (NAppScreen* game = NAppScreen::Get())
        game->SetFadeValue(0.0f);
}

void NLogoSplashCinematic::End(bool interrupted)
{
    // Comes before the base End, which goes on to the next cinematic; set afterwards, it would
    // overwrite a fade that one starts with.
    if (NAppScreen* game = NAppScreen::Get())
        game->SetFadeValue(1.0f);
    NIntroSplashCinematic::End(interrupted);
    NAudioMgr* audio = NAudioMgr::GetInstance();
    if (const uint32_t stinger = audio->FindSound(StingerName()))
        audio->DestroyObject(stinger);
    ReleaseDrawable(mLogoQuad);
    ReleaseDrawable(mLogoMesh);
    // ReleaseDrawable has just deleted this material through the mesh, so the second pointer must
    // not survive.
    mLogoMeshMaterial = nullptr;
    delete mLogoCamera;
    mLogoCamera = nullptr;
}

bool NLogoSplashCinematic::Update(float time, float dt)
{
    const bool running = NIntroSplashCinematic::Update(time, dt);
    NAppNames* game = NAppNames::Get();
    if (mElapsed > kStingerDelay && mStingerPlayed == 0)
    {
        // Set before the sound function is looked up, so there is one attempt and no retry on
        // later steps.
        mStingerPlayed = 1;
        const NMenuEnvironment& environment = NMenuMgr::GetEnvironment();
        if (environment.playSound && game)
            environment.playSound(StingerName(), game->GetUIBusId());
    }
    // Evaluated after the base Update and from the total elapsed time, so a long step lands on the
    // same frame as many short ones.
    mFrame = EvaluateLogoSplash(mDuration, mElapsed);
    AimLogoCamera();
    if (NAppScreen* screen = game ? NAppScreen::Get() : nullptr)
        screen->SetFadeValue(mFrame.fade);
    return running;
}
