#pragma once
// Render paths: definition files (".ndd") whose node trees describe render
// passes, render groups, render targets and full-screen post-process quads
// with their materials. Loading turns every node into an element through the
// chain of element parsers (RenderPathParserList: the engine's ParseElement
// first, then the game's), links each element to the nearest enclosing
// element that exists, and hangs new top-level passes under the renderer's
// root pass (NRenderer::LoadRenderPath). Passes and groups are found by name,
// so a later file extends what an earlier one made: it adds children to a
// pass, anchors new passes into one, adds renderables to groups or switches
// their visibility.
//
// The engine's keywords (node names, compared without regard to case):
//   pass         a pass found or made by "Name"; "Visible", and "Anchor" with
//                "Location" ("start", "end" or an index) to hang it into an
//                existing pass;
//   draw         a draw-groups pass; settarget  a set-target pass ("Target":
//                a render target's name, none for the back buffer);
//   setviewport  "X", "Y", "W", "H", "N", "F"; clear  "Color" ("#rrggbbaa" or
//                a configuration variable "Section.Key") and "Depth";
//   group        a render group found or made by "Name"; "Visible", "Callback";
//   postquad     a full-screen mesh sized after the target it draws to;
//   postmaterial a post-process material of the class "Class" reading the
//                texture "Source";
//   rendertarget "Name", "Format", "Width", "Height" ("100%" or pixels),
//                "Mips", "DepthStencil";
//   renderable, material and any unknown keyword: nothing; their children
//                link past them.
// Numbers may end in "%" (a hundredth). Elements that cannot be made (a name
// taken by another pass class, an anchor naming no pass, a class no material
// creator knows, sizes no device makes) are logged and left out, and so is a
// pass put into itself or into a pass below it (as a child or by "Anchor"):
// no pass ever holds itself, so a frame walks the passes to their end.
//
// The renderer owns every element made here until its teardown. The parser
// list and the keyword table are global for the run. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"

class NDefNode;
class NRenderPathAsset;

// One element parser: the element for a node (its name id given), or null
// when the parser does not know it; enclosing holds the elements made for the
// node's ancestors, outermost first.
using RenderPathParserFn = NRenderPathAsset* (*)(NHashedString name, const NDefNode& node,
                                                 const NArray<NRenderPathAsset*>& enclosing);
extern NArray<RenderPathParserFn> RenderPathParserList;

class NRenderPathLoader
{
public:
    // The elements of the node and its subtree that no element made for it
    // or an ancestor encloses: the node's own element, or those of its
    // children when it makes none.
    static NArray<NRenderPathAsset*> CreateElements(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing);
    // The first answer of the parser list (null entries skipped), or null.
    static NRenderPathAsset* CreateElement(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing);
    // Puts child into parent as their kinds allow (a group into a draw pass,
    // a pass into a pass, a material onto a renderable, a renderable into a
    // group); nothing for other pairs.
    static void LinkElements(NRenderPathAsset* child, NRenderPathAsset* parent);
    // The engine's parser.
    static NRenderPathAsset* ParseElement(NHashedString name, const NDefNode& node,
                                          const NArray<NRenderPathAsset*>& enclosing);
};
