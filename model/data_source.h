#pragma once
// The data folder as the model sees it: whole files read by name. The platform's data folder is
// one; tests and tools read a directory on disk.
#include <string>

namespace model {

struct FileText {
    bool found = false;  // false: no such file (text empty, error says why)
    std::string text;
    std::string error;
};

class DataSource {
public:
    virtual ~DataSource() = default;
    // The whole content of the file of that name in the data folder.
    virtual FileText ReadFile(const std::string& name) = 0;
};

// Reads <directory>/<name> from disk.
class DirectoryDataSource : public DataSource {
public:
    explicit DirectoryDataSource(std::string directory) : directory_(std::move(directory)) {}
    const std::string& Directory() const { return directory_; }
    FileText ReadFile(const std::string& name) override;

private:
    std::string directory_;
};

}  // namespace model
