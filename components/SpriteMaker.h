#pragma once
// The renderer's side of the sprite component: makes each component's
// NSprite over the application's sprite sheet mesh and material, with the
// component's parameter source attached, in its render group, showing the
// sheet loaded through the sub-palette hook (unless the component has no
// palette); and tells the pixel size of a sprite's sheet. The program
// installs it at start-up. Main thread only.

void InstallSpriteMaker();
