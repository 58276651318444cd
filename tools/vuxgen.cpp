// vuxgen: writes the intro logo's model "vux.m3d" (format 3.1) and picture
// "vux.dds" into a folder.
// Usage: vuxgen <output folder>
//        vuxgen --versions <output folder>
// The second form writes the model in every layout the reader knows
// ("vux_1.0.m3d" to "vux_4.0.m3d", the 2.1 one asking for tangents), the
// seeds of the reader's fuzz corpus.

#include "tools/DDSWriter.h"
#include "tools/M3DWriter.h"
#include "tools/ToolFile.h"
#include "tools/VuxLogo.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
constexpr uint32_t kPictureSize = 256;

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::string error;
    if (WriteToolFile(path, bytes, error))
        return true;
    std::fprintf(stderr, "vuxgen: error: %s\n", error.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    const bool versions = argc == 3 && std::strcmp(argv[1], "--versions") == 0;
    if (argc != 2 && !versions)
    {
        std::fprintf(stderr, "usage: vuxgen [--versions] <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    const std::vector<NM3DObjectData> model = {BuildVuxLogoModel()};
    if (!versions)
    {
        return Write(folder / "vux.m3d", WriteM3D(model, NM3DWriteOptions{})) &&
                       Write(folder / "vux.dds", WriteDDS(kPictureSize, kPictureSize, DrawVuxLogoPicture(kPictureSize)))
                   ? 0
                   : 1;
    }
    // The 2.1 layout asks for tangents.
    std::vector<NM3DObjectData> flagged = model;
    flagged[0].mTangentFlag = true;
    const uint8_t layouts[][2] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}};
    for (const auto& layout : layouts)
    {
        const std::string name = "vux_" + std::to_string(layout[0]) + "." + std::to_string(layout[1]) + ".m3d";
        if (!Write(folder / name, WriteM3D(flagged, NM3DWriteOptions{layout[0], layout[1], 2})))
            return 1;
    }
    return 0;
}
