#pragma once
// The game's persistent key-value store of integers, floats and texts, on one SQLite file.
//
// Reads and writes work on memory. Commit() writes every change made since the last commit
// (writes and deletes alike) in one transaction, so a crash or kill loses at most what was
// never committed and never leaves a half-written store. Save() commits at once, or, while the
// game's frame loop batches commits (StoreCommits), at the end of the frame, written by the
// store's writer thread: everything one frame changes, in any store and by any model, lands in
// one transaction or not at all, in the order the frames made them. A file that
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
#include <utility>
#include <variant>
#include <vector>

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

    // A key stored under another kind reads as the fallback; the entry is logged with its key
    // and kind, and before anything writes over it, its stored row is copied to the table
    // "preferences_recovered" (key, kind, value, reason, recovered_at) of the same file.
    static constexpr const char* kRecoveryTable = "preferences_recovered";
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
    // Transactions written since the store was opened; one handed to the writer thread counts
    // from then on, and no longer if it fails.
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
    // asked and is tried again by the next call). Waits for the stores' background writes first.
    static bool CommitAllRequested(std::chrono::milliseconds wait);
    // The frame's end in the game: every store that asked hands its changes, as one
    // transaction, to its writer thread, so the frame waits for no disk. The transactions land
    // in order; one that fails (a lock held by another program, a full disk) is logged and its
    // changes are pending again, with everything handed over after it, and asked again for the
    // next call. Committed() tells when they are on disk.
    static void CommitAllRequestedInBackground(std::chrono::milliseconds wait);
    // A ticket for everything written so far to any store, and whether all of it is on disk.
    // A store that cannot be written (not open, a full disk, read-only) never commits, so what
    // was written to it is never answered as stored. Waits for the background writes already
    // handed over, so the answer is the one a commit made in the frame would have given.
    static uint64_t LastWrite();
    static bool Committed(uint64_t ticket);
    // The file and why it cannot be saved, when saving has failed for longer than `after` (a
    // brief lock by another program passes; a full disk or a read-only file counts at once).
    // Empty while every store saves.
    static std::string SavingProblem(std::chrono::milliseconds after = kLongWait);

    // False when the file could not be opened or made, with the reason in OpenProblem(): the
    // store then works on memory only and never commits.
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& OpenProblem() const { return openProblem_; }

    const std::filesystem::path& File() const { return file_; }
    // Where a corrupt file was moved at open, if it was.
    const std::optional<std::filesystem::path>& MovedAsideTo() const { return movedAside_; }

private:
    using Value = std::variant<int, float, std::string>;
    // What one commit writes: the current value of every changed key (none: delete it).
    struct Rows {
        bool clearAll = false;
        std::vector<std::pair<std::string, std::optional<Value>>> rows;
        uint64_t firstTicket = 0;
        // Stored rows the game could not read, copied to the recovery table (with why) before
        // these rows replace or delete them.
        std::vector<std::pair<std::string, std::string>> keep;
    };
    struct Failure {
        std::string what, message;
        int code = 0;
    };
    class Writer;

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
    // The entry under `key` if it holds a T; else nothing, and a misread entry is noted.
    template <class T>
    const T* Read(std::string_view key, const char* wanted) const;
    void MarkChanged();
    Rows TakeRows();
    void GiveBack(Rows rows);
    // Runs one transaction; touches nothing but the database, so the writer thread may call it.
    bool Write(const Rows& rows, std::chrono::milliseconds wait, Failure& failure);
    void Failed(const Failure& failure);
    void Succeeded();
    // Takes back what the writer thread finished: failures re-pend their changes. With `wait`,
    // first lets it finish everything it was handed.
    void CollectBackground(bool wait);
    void CommitInBackground(std::chrono::milliseconds wait);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> entries_;  // the store as the game sees it
    std::set<std::string, std::less<>> dirty_;           // keys changed since the last commit
    bool clearAll_ = false;  // DeleteAll since the last commit: wipe the table first
    // Keys whose stored row could not be read as asked (and why): kept before it is overwritten.
    mutable std::map<std::string, std::string, std::less<>> unread_;
    std::optional<std::filesystem::path> movedAside_;
    std::string problem_;  // why the file is not a store, when SQLite itself had no complaint
    std::string openProblem_;
    bool commitRequested_ = false;
    uint64_t firstUncommitted_ = 0;  // write ticket of the oldest change not yet committed
    int failedCommits_ = 0;          // in a row; the first and the recovery are logged
    bool commitBroken_ = false;      // the last commit failed for a reason waiting will not mend
    std::string lastFailure_;        // the last failed commit's reason, while they fail
    std::chrono::steady_clock::time_point failingSince_;
    int64_t commits_ = 0;
    std::unique_ptr<Writer> writer_;  // started by the first background commit
};

}  // namespace platform
