#pragma once
// What the framework asks of a camera. Main thread only.

class NCamera;
class NMatrix;

class NCameraServices
{
public:
    virtual void SetFov(NCamera* camera, float degrees) = 0;
    // Rebuilds the camera's matrices when needed and copies the product out.
    virtual void ViewProjection(NCamera* camera, NMatrix& out) = 0;

protected:
    ~NCameraServices() = default;
};
