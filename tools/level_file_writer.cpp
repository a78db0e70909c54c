#include "tools/level_file_writer.h"

#include "model/data_loader.h"

namespace tools {

LevelFileWrite WriteLevelFile(const std::string& path, const model::World& world, const WriteText& write) {
    LevelFileWrite result{path, ""};
    result.error = write ? write(path, model::WriteWorld(world)) : "nothing to write " + path + " with";
    return result;
}

}  // namespace tools
