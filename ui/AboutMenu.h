#pragma once
// A line about the game and a button that opens the maker's web site in the
// user's browser (the menu stays open). Main thread only.

#include "ui/NMenu.h"

class AboutMenu : public NMenu
{
public:
    // The site: a fixed address of the application, never a text of the string files.
    static constexpr const char* kSiteAddress = "https://greyfold.example/quendle/";

    AboutMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
};
