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

// The environment variable that names the data folder when --data-dir does not.
inline constexpr const char kDataDirVariable[] = "DOTPATH_DATA_DIR";

struct DataFolderSearch {
    std::string path;                // the folder found; empty when none was
    std::string how;                 // which rule found it, for the log
    std::vector<std::string> tried;  // every place looked at, in order
};

// The read-only data folder, the first of: `given` (the command line), $DOTPATH_DATA_DIR,
// "data" beside the executable, "../share/dotpath" relative to it (an installed game), and the
// build tree's data folder when the executable belongs to that build. A folder named by the
// command line or the variable is taken as it is, so that a wrong name is reported rather than
// silently replaced by another folder.
DataFolderSearch FindDataFolder(const std::string& given, const std::string& exeFolder);
// The folder of the running executable ("" when it cannot be told).
std::string ExecutableFolder();

}  // namespace platform
