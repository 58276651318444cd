#pragma once
// Joins the renderer to the running application: the renderer becomes the
// application's drawing device over the given device layer and fills the
// renderer's entries of the application's service table (the frame's pass
// tree, the final clear colour, the release of render resources at shutdown
// and of textures in the teardown, the engine's render-group sort), takes
// render objects out of the groups for the entity layer, and answers the
// console's render-target capture. The program connects it before
// NBaseGame::run and deletes the renderer (NRenderer::DestroyInstance) after
// run returns. Main thread only.

class NBaseGame;
class NRenderBackend;
struct NConsoleSubsystems;

void ConnectRenderer(NBaseGame& app, NRenderBackend& backend);
void ConnectRendererCommands(NConsoleSubsystems& subsystems);
