#pragma once
// The engine's camera record: a position and an orthonormal basis (forward,
// left, up; the view's screen x axis is -left), a perspective or an
// orthographic lens, and the view, projection and combined matrices with the
// six frustum planes. Every change marks the camera dirty; UpdateMatrices
// rebuilds the basis and the matrices at the next request. With the world-up
// lock (the default) the basis is built from the world up vector, so pitches
// and yaws keep the horizon level and pitching stops 89 degrees above or
// below it. Matrices are for row vectors (view x projection).
//
// The game object owns its camera; components and the renderer only read it.
// Main thread only.

#include "core/NMatrix.h"
#include "core/NVector.h"

class NCamera
{
public:
    // Perspective: fieldOfView in degrees; the matrices are built at once.
    NCamera(float fieldOfViewDegrees, float aspect, float nearZ, float farZ);
    virtual ~NCamera() = default;

    void UpdateMatrices();
    void MarkDirty() { mDirty = true; }

    // Positive pitches raise the view; positive yaws turn towards left.
    void Pitch(float angle);
    void Yaw(float angle);
    void Roll(float angle);
    void MoveForward(float distance);
    void MoveLeft(float distance);
    void MoveUp(float distance);
    // Degrees for a perspective camera, the visible height for an orthographic one.
    void SetFieldOfView(float value);
    void SetOrthographic(bool orthographic);

    // Normalised device coordinates of a world point (x, y, z divided by w).
    Vec3 ProjectToScreen(const Vec3& point);
    // An orthographic camera's visible rectangle: bottom, top, left, right
    // (y - h/2, y + h/2, x - h*aspect/2, x + h*aspect/2); zeros for a
    // perspective camera.
    void GetOrthoBounds(float out[4]) const;
    // The world up vector with the world-up lock, else the camera's own up.
    Vec3 GetBasisUp() const;

    const NMatrix& GetView() const { return mView; }
    const NMatrix& GetProjection() const { return mProjection; }
    const NMatrix& GetViewProjection() const { return mViewProjection; }
    const Vec4* GetFrustumPlanes() const { return mFrustumPlanes; }

    Vec3 mPosition;
    Vec3 mForward{1.0f, 0.0f, 0.0f};
    Vec3 mLeft{0.0f, 1.0f, 0.0f};
    Vec3 mUp{0.0f, 0.0f, 1.0f};

private:
    NMatrix mView;
    NMatrix mProjection;
    NMatrix mViewProjection;

public:
    float mFieldOfView = 0.0f;     // radians; an orthographic camera: visible height
    float mAspect = 1.0f;          // width / height
    float mNear = 0.01f;
    float mFar = 1000.0f;
    float mReferenceAspect = -1.0f; // above the aspect: the horizontal extent is held
    bool mOrthographic = false;
    bool mPixelSnap = false;       // orthographic eye snapped to whole units
    bool mWorldUpLock = true;
    float mPitchLimitUp;           // radians, 89 degrees
    float mPitchLimitDown;

private:
    Vec4 mFrustumPlanes[6];
    bool mDirty = true;
};
