#pragma once
// The calibration picture the brightness and accessibility screens show while
// they are the top menu: a full-screen quad with the calibration material in
// the title-screen group, and the panel that frames it. Owned by its menu.
// Main thread only.

#include <cstdint>

class NMenu;
class NMesh;

class CalibrationPreview
{
public:
    CalibrationPreview();
    ~CalibrationPreview();
    CalibrationPreview(const CalibrationPreview&) = delete;
    CalibrationPreview& operator=(const CalibrationPreview&) = delete;

    void Show(bool shown);
    // The frame: centre (512, 384 - offset x 384), height c x 768 + 128 and
    // width aspect x c x 768 + 160 (c and offset from the application, the
    // aspect from the picture).
    void AddFrame(NMenu& menu) const;
    // Shows on opened and revealed, hides on closing and covered.
    void Follow(int32_t message);

    NMesh* mMesh = nullptr;
};
