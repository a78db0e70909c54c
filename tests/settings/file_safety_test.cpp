// Saves and reads over targets that are not plain files: symlinks, loops, FIFOs, device nodes,
// folders; stale temporaries; several processes saving one file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/settings_store.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;
using platform::log::CaptureSink;
using platform::log::Level;
using settings_test::ReadFile;
using settings_test::TempFolder;
using settings_test::WriteFile;

class FileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { platform::log::SetQuiet(true); }
    fs::path At(const std::string& name) const { return folder_.Path() / name; }
    // A character device with the numbers of the null device, made here rather than aimed at /dev.
    bool MakeDevice(const fs::path& path) const { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }
    TempFolder folder_;
};

// A process id that no process holds: a child that has already ended.
pid_t DeadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(FileSafetyTest, ListingSkipsLinkLoopsAndTargetsOutOfReach) {
    WriteFile(At("5x5.json"), "{}");
    fs::create_symlink("loop-b.json", At("loop-a.json"));
    fs::create_symlink("loop-a.json", At("loop-b.json"));
    fs::create_symlink("self.json", At("self.json"));
    fs::create_symlink("missing/nowhere.json", At("dangling.json"));
    fs::create_directory(At("closed"));
    WriteFile(At("closed/6x6.json"), "{}");
    fs::create_symlink("closed/6x6.json", At("6x6.json"));
    fs::create_symlink("5x5.json", At("7x7.json"));  // a link to a file is a file
    ::chmod(At("closed").c_str(), 0);
    const bool rootSeesAll = ::geteuid() == 0;

    platform::DataFolder data(folder_.Path().string());
    std::vector<std::string> names;
    ASSERT_NO_THROW(names = data.List(".json"));
    ::chmod(At("closed").c_str(), 0755);
    std::vector<std::string> expected = {"5x5.json", "7x7.json"};
    if (rootSeesAll) expected = {"5x5.json", "6x6.json", "7x7.json"};
    EXPECT_EQ(names, expected);
}

TEST_F(FileSafetyTest, SavesRefuseTargetsThatAreNotRegularFilesAndLeaveThemAlone) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be made here, skip
        const char* reason;
    };
    const fs::path fifo = At("a.fifo");
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "not a regular file"},
        {"link to a fifo",
         [&](const fs::path& p) {
             if (::mkfifo(fifo.c_str(), 0644) != 0) return false;
             fs::create_symlink(fifo, p);
             return true;
         },
         "not a regular file"},
        {"device", [&](const fs::path& p) { return MakeDevice(p); }, "not a regular file"},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, "not a regular file"},
        {"link loop",
         [](const fs::path& p) {
             fs::create_symlink(p.filename(), p);
             return true;
         },
         "too many levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = At(std::string("target-") + c.name);
        if (!c.make(target)) {
            GTEST_LOG_(INFO) << "skipped: " << c.name << " cannot be made here";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(target.c_str(), &before), 0);
        const std::string error = platform::WriteFileAtomic(target.string(), "levels");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind("cannot write " + target.string(), 0), 0u) << error;
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        fs::remove(fifo);
    }
    // Nothing was left beside the targets.
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FileSafetyTest, SavingThroughALinkReplacesTheFileItPointsTo) {
    fs::create_directory(At("real"));
    WriteFile(At("real/k.json"), "old");
    fs::create_symlink("real/k.json", At("hop.json"));
    fs::create_symlink("hop.json", At("k.json"));           // two hops, relative each
    fs::create_symlink("real/new.json", At("fresh.json"));  // a link to a file not made yet

    ASSERT_EQ(platform::WriteFileAtomic(At("k.json").string(), "new"), "");
    EXPECT_TRUE(fs::is_symlink(At("k.json")));
    EXPECT_TRUE(fs::is_symlink(At("hop.json")));
    EXPECT_EQ(ReadFile(At("real/k.json")), "new");

    ASSERT_EQ(platform::WriteFileAtomic(At("fresh.json").string(), "made"), "");
    EXPECT_TRUE(fs::is_symlink(At("fresh.json")));
    EXPECT_EQ(ReadFile(At("real/new.json")), "made");

    // The settings store saves through its link the same way.
    fs::create_symlink("real/settings.txt", At("settings.txt"));
    SettingsStore store(At("settings.txt"));
    store.SetInt("5x5", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_symlink(At("settings.txt")));
    EXPECT_EQ(SettingsStore(At("real/settings.txt")).GetInt("5x5"), 3);
}

TEST_F(FileSafetyTest, TemporariesOfEndedProcessesAreRemovedAtTheNextSave) {
    const fs::path file = At("levels.json");
    const pid_t gone = DeadPid();
    const std::string dead = file.string() + ".tmp" + std::to_string(gone) + "-0badf00d";
    const std::string older = file.string() + ".tmp" + std::to_string(gone);  // the earlier naming
    const std::string live = file.string() + ".tmp" + std::to_string(::getppid()) + "-0badf00d";
    const std::string other = file.string() + ".tmp-notes";  // not one of ours
    for (const std::string& p : {dead, older, live, other}) WriteFile(p, std::string(1000, 'x'));
    fs::create_directory(file.string() + ".tmp1-folder");  // never removed: not a file

    ASSERT_EQ(platform::WriteFileAtomic(file.string(), "levels"), "");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_directory(file.string() + ".tmp1-folder"));
    EXPECT_EQ(ReadFile(file), "levels");

    // The settings store clears its own at start, before any save.
    const fs::path settings = At("settings.txt");
    const std::string left = settings.string() + ".tmp" + std::to_string(gone) + "-0badf00d";
    WriteFile(left, "dotpath-settings 1\n");
    SettingsStore store(settings);
    EXPECT_FALSE(fs::exists(left));
}

TEST_F(FileSafetyTest, SeveralProcessesSavingOneSettingsFileAllSucceed) {
    const fs::path file = At("settings.txt");
    constexpr int kProcesses = 4, kSaves = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::log::SetQuiet(true);
            int failed = 0;
            SettingsStore store(file);
            for (int i = 0; i < kSaves; ++i) {
                store.SetInt("writer" + std::to_string(p), i);
                if (!store.Save()) ++failed;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CaptureSink log;
    SettingsStore after(file);
    EXPECT_TRUE(log.Lines(Level::Warning).empty());
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename(), "settings.txt") << entry.path();
    // Each save merged into what the others had saved: no writer's key went missing.
    for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(after.GetInt("writer" + std::to_string(p), -1), kSaves - 1) << p;
}

TEST_F(FileSafetyTest, ASettingsFileThatIsNotAPlainFileIsLeftAloneAndNotOverwritten) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
    };
    const fs::path device = At("zero-like");
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
        {"link to a device",
         [&](const fs::path& p) {
             if (!MakeDevice(device)) return false;
             fs::create_symlink(device, p);
             return true;
         }},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"unreadable file",
         [](const fs::path& p) {
             WriteFile(p, "dotpath-settings 1\ni\t5x5\t9\n");
             ::chmod(p.c_str(), 0);
             return ::geteuid() != 0;  // root reads it anyway
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = At("settings.txt");
        if (!c.make(file)) {
            GTEST_LOG_(INFO) << "skipped: " << c.name << " cannot be made here";
            fs::remove(file);
            fs::remove(device);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        CaptureSink log;
        SettingsStore store(file);  // a FIFO without a writer must not hang this
        EXPECT_EQ(store.Size(), 0u);
        ASSERT_EQ(log.Lines(Level::Warning).size(), 1u);
        EXPECT_NE(log.Lines(Level::Warning)[0].find("left as it is"), std::string::npos)
            << log.Lines(Level::Warning)[0];
        store.SetInt("5x5", 1);
        EXPECT_FALSE(store.Save());
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        for (const auto& entry : fs::directory_iterator(folder_.Path()))
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
        fs::remove_all(file);
        fs::remove(device);
    }
}

TEST_F(FileSafetyTest, AnOversizedSettingsFileIsMovedAsideUnread) {
    const fs::path file = At("settings.txt");
    WriteFile(file, "dotpath-settings 1\n" + std::string(SettingsStore::kMaxFileBytes, 'x'));
    CaptureSink log;
    SettingsStore store(file);
    EXPECT_EQ(store.Size(), 0u);
    ASSERT_EQ(log.Lines(Level::Warning).size(), 1u);
    EXPECT_NE(log.Lines(Level::Warning)[0].find("moved to"), std::string::npos);
    store.SetInt("5x5", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(SettingsStore(file).GetInt("5x5"), 1);
}

}  // namespace
