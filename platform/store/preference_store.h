#pragma once
// The game's persistent key-value store of integers, floats and texts, on one SQLite file.
//
// Reads and writes work on memory. Commit() writes every change made since the last commit
// (writes and deletes alike) in one transaction, so a crash or kill loses at most what was
// never committed and never leaves a half-written store. Save() commits at once, or, while the
// game's frame loop batches commits (StoreCommits), at the end of the frame: everything one
// frame changes, in any store and by any model, lands in one transaction or not at all. A file that
// cannot be opened or read as a preference store is moved aside (".corrupt-<time>" appended to its
// name), the error is logged, and the store starts empty; rows of an unknown kind or a mistyped
// value are skipped with a logged error and left in the file untouched.
//
// Stored form, one row per key:
//   CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL,
//       kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)
// int: SQLite integer; float: real; string: text.
//
//   auto& store = platform::PreferenceStore::Default();  // prefs.sqlite3 in DataFolder()
//   store.SetInt("Currency", 20);
//   store.Save();

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace platform {

class PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens (or creates) the store file. Never throws for a bad file: see above.
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();  // closes without committing
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The game's one store: DataFolder() / "prefs.sqlite3", opened on first use.
    static PreferenceStore& Default();
    // Closes the default store (uncommitted writes are dropped); the next Default() reopens.
    static void ResetDefault();

    // A key stored under another kind reads as the fallback.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, const std::string& fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Asks for a commit: at once (Commit()), or at the end of the frame while commits are
    // batched; then true means the commit is on its way.
    bool Save();
    // Commits every pending change in one transaction. On failure nothing is written, the error
    // is logged, the changes stay pending for the next commit, and false is returned. A store
    // locked by another program is waited for at most `wait`.
    bool Commit(std::chrono::milliseconds wait = kLongWait);
    bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }
    bool CommitRequested() const { return commitRequested_; }
    // Transactions written since the store was opened.
    int64_t Commits() const { return commits_; }

    // How long one commit waits for a lock held by another program: inside a frame only briefly
    // (the frame loop must not stall; the commit is tried again next frame), at the end of a run
    // long enough for a reader to finish.
    static constexpr std::chrono::milliseconds kFrameWait{4};
    static constexpr std::chrono::milliseconds kLongWait{2000};

    // Batching of commits, counted (StoreCommits turns it on for the world it serves).
    static void BeginBatching();
    static void EndBatching();
    static bool Batching();
    // Commits every store that asked since its last commit; false when one failed (it stays
    // asked and is tried again by the next call).
    static bool CommitAllRequested(std::chrono::milliseconds wait);
    // A ticket for everything written so far to any store, and whether all of it is on disk
    // (stores that could not be opened never will be and do not count).
    static uint64_t LastWrite();
    static bool Committed(uint64_t ticket);

    const std::filesystem::path& File() const { return file_; }
    // Where a corrupt file was moved at open, if it was.
    const std::optional<std::filesystem::path>& MovedAsideTo() const { return movedAside_; }

private:
    using Value = std::variant<int, float, std::string>;

    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult Open();
    OpenResult Load();
    OpenResult Classify(int code) const;
    OpenResult ExecResult(const char* sql);
    void UseWriteAheadLog();
    void Close();
    void MoveAside(const std::string& reason);
    void StartEmpty();
    bool Exec(const char* sql);
    void Assign(std::string_view key, Value value);
    void MarkChanged();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> entries_;  // the store as the game sees it
    std::set<std::string, std::less<>> dirty_;           // keys changed since the last commit
    bool clearAll_ = false;  // DeleteAll since the last commit: wipe the table first
    std::optional<std::filesystem::path> movedAside_;
    std::string problem_;  // why the file is not a store, when SQLite itself had no complaint
    bool commitRequested_ = false;
    uint64_t firstUncommitted_ = 0;  // write ticket of the oldest change not yet committed
    int failedCommits_ = 0;          // in a row; the first and the recovery are logged
    bool commitBroken_ = false;
    int64_t commits_ = 0;  // the last commit failed for a reason waiting will not mend
};

}  // namespace platform
