#pragma once
// The analytics service: named events with text parameters, kept on the device as one JSON line
// per event in a file of the per-user folder ("<prefDir>/events.jsonl"):
//
//     {"event":"level_start","time":"2025-01-31T18:04:05.123Z","session":"9f0c2a7e41b3d856","params":{"world":"5x5"}}
//
// `time` is the wall clock in UTC with milliseconds; `session` is random per service instance
// (one run of the game), so that the events of one run can be told apart from the next.
//
// Every send answers at once with a result code and never throws. The line is appended with one
// write to a file opened for appending, with no flush to the disk: a crash can lose the last
// lines, never the game's frame. A file left with a torn last line (a crash mid-write, a full
// disk) gets a line break before the next event, so every complete line stays one event.
//
// Names follow the usual analytics rules: an event name or parameter name is 1 to 40 letters,
// digits and underscores, starting with a letter; at most 25 parameters; a value is at most 100
// bytes. Refused events are not written.
//
// The file is capped: an event that would take it past MaxFileBytes() first moves it to
// "<file>.1" (replacing the one before), so events never take more than twice the cap. Events
// also give way to progress: while the disk holds less than kReserveBytes free, no event is
// written and the moved-away file is dropped.
//
// Main thread only; no locking.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

enum class AnalyticsResult {
    Ok,
    NotInitialized,  // the service has no event file
    InvalidEventName,
    InvalidParameter,  // a bad parameter name or a value that is too long
    TooManyParameters,
    WriteFailed,  // the file could not be opened or the line not written
};

// The code's name as written in log lines: "Ok", "WriteFailed", ...
const char* ResultName(AnalyticsResult result);

using AnalyticsParameters = std::map<std::string, std::string>;

class Analytics {
public:
    static constexpr const char* kGameStartEvent = "game_start";
    static constexpr std::size_t kMaxNameLength = 40;
    static constexpr std::size_t kMaxParameters = 25;
    static constexpr std::size_t kMaxValueLength = 100;
    static constexpr std::size_t kDefaultMaxFileBytes = 256 * 1024;
    static constexpr std::size_t kReserveBytes = 64 * 1024;

    // Not initialised: every event answers NotInitialized.
    Analytics() = default;
    // Events go to this file; it and its folder are made when the first event is sent.
    explicit Analytics(std::filesystem::path file);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    bool IsInitialized() const { return !file_.empty(); }
    const std::filesystem::path& Path() const { return file_; }
    const std::string& Session() const { return session_; }

    AnalyticsResult CustomEvent(std::string_view name, const AnalyticsParameters& parameters);
    // The standard event for the start of a game, "game_start".
    AnalyticsResult GameStart(const AnalyticsParameters& parameters = {});

    // Events written by this instance.
    int WrittenCount() const { return written_; }

    std::size_t MaxFileBytes() const { return maxFileBytes_; }
    void SetMaxFileBytes(std::size_t bytes) { maxFileBytes_ = bytes; }
    // The previous event file, moved aside when the current one reached the cap.
    std::filesystem::path RotatedPath() const;

    static bool IsValidName(std::string_view name);

private:
    AnalyticsResult Send(std::string_view name, const AnalyticsParameters& parameters);
    bool EnsureOpen();
    bool WriteAll(const std::string& bytes);
    void CloseFile();
    bool MakeRoom(std::size_t bytes);

    std::filesystem::path file_;
    std::string session_;
    int fd_ = -1;
    int written_ = 0;
    bool warned_ = false;
    bool warnedFull_ = false;
    std::size_t maxFileBytes_ = kDefaultMaxFileBytes;
};

// The event file's name inside the settings folder.
inline constexpr const char kAnalyticsFileName[] = "events.jsonl";

}  // namespace platform
