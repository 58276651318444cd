#pragma once
// Joins the renderer to the running application: the renderer becomes the
// application's drawing device over the given device layer and fills the
// renderer's entries of the application's service table (the render path,
// the frame's pass tree, the final clear colour and viewport, the final
// pass's technique and the high-performance passes, the engine's materials
// and backdrop mesh, the release of render resources at shutdown and of
// effects and textures in the teardown, the render-path parser, sort and
// material creator of the extension chains), takes render objects out of the
// groups for the entity layer, and answers the console's render-target
// capture. The program connects it before
// NBaseGame::run and deletes the renderer (NRenderer::DestroyInstance) after
// run returns. Main thread only.

class NBaseGame;
class NRenderBackend;
struct NConsoleSubsystems;

void ConnectRenderer(NBaseGame& app, NRenderBackend& backend);
void ConnectRendererCommands(NConsoleSubsystems& subsystems);
