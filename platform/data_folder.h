#pragma once
// The data folder: read-only files shipped with the game, read whole by name; writable where
// the authoring tools run.
#include <functional>
#include <string>
#include <vector>

#include "model/data_source.h"

namespace platform {

class DataFolder : public model::DataSource {
public:
    // `reader` fetches a whole file by full path (SDL_RWFromFile on the real platform, so that
    // files inside an app package are reached); the default reads from disk.
    using Reader = std::function<model::FileText(const std::string& path)>;
    explicit DataFolder(std::string path, Reader reader = {});

    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const;
    model::FileText ReadFile(const std::string& name) override;
    // Replaces the file atomically (see atomic_file.h: follows symlinks, refuses non-files); the
    // error text, or "".
    std::string WriteFile(const std::string& name, const std::string& text) const;
    // Names of the regular files (or links to them) ending in suffix, sorted; entries whose type
    // cannot be told (link loops, targets out of reach) are left out.
    std::vector<std::string> List(const std::string& suffix) const;

    static model::FileText ReadDiskFile(const std::string& path);
    static std::string WriteFileAtomic(const std::string& path, const std::string& text);

private:
    std::string path_;
    Reader reader_;
};

}  // namespace platform
