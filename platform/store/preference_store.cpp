#include "platform/store/preference_store.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/checked_number.h"
#include "platform/core/log.h"
#include "platform/core/state_file.h"
#include "platform/core/target.h"
#include "platform/store/data_folder.h"

namespace platform {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','string')), value NOT NULL)";

// One prepared statement, finalized with its scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        prepareRc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        ok_ = prepareRc_ == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return ok_; }
    sqlite3_stmt* Get() const { return stmt_; }
    void BindText(int index, std::string_view text) {
        ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
    }
    void BindInt(int index, int64_t value) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    }
    void BindDouble(int index, double value) {
        ok_ = ok_ && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        if (ok_) return sqlite3_step(stmt_);
        return prepareRc_ != SQLITE_OK ? prepareRc_ : SQLITE_ERROR;
    }
    std::string ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    std::string Error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int prepareRc_ = SQLITE_ERROR;
    bool ok_ = false;
};

// Every open store, so a frame's end can commit them all and a ticket can be checked on all.
std::vector<PreferenceStore*>& LiveStores() {
    static std::vector<PreferenceStore*> stores;
    return stores;
}

std::unique_ptr<PreferenceStore>& DefaultStore() {
    // The default store leaves the live list when it closes at exit, so the list is made first
    // and outlives it (statics die in the reverse order of their making).
    LiveStores();
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
uint64_t g_lastWrite = 0;
int g_batching = 0;

bool IsBusy(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    LiveStores().push_back(this);
    OpenResult result = Open();
    if (result == OpenResult::Ok) result = Load();
    if (result == OpenResult::Ok) return;
    std::string reason = !problem_.empty() ? problem_
                         : db_             ? sqlite3_errmsg(db_)
                                           : "the file could not be opened";
    if (result == OpenResult::Corrupt) {
        MoveAside(reason);
        StartEmpty();
        return;
    }
    // Busy, locked, read-only or unreadable for lack of rights: the file may well be fine, so
    // it stays as it is.
    openProblem_ = reason;
    Log::Error(*this, fmt::format("Could not open the preference store {} ({}); nothing can be "
                                  "saved.",
                                  file_.string(), reason));
    Close();
}

PreferenceStore::~PreferenceStore() {
    // A save that waited for the frame's end was promised to the caller, and so was everything
    // handed to the writer thread.
    CollectBackground(true);
    if (commitRequested_) Commit();
    writer_.reset();
    std::erase(LiveStores(), this);
    Close();
}

PreferenceStore& PreferenceStore::Default() {
    auto& store = DefaultStore();
    if (!store) store = std::make_unique<PreferenceStore>(DataFolder() / kFileName);
    return *store;
}

void PreferenceStore::ResetDefault() {
    DefaultStore().reset();
}

void PreferenceStore::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PreferenceStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Only once the file is known to be ours: the switch rewrites the file's header, and a foreign
// or damaged file is kept as it was found. A write-ahead log makes a commit one sync of the log
// instead of four (journal, its folder, journal header, file), with no journal made and deleted
// each time: a won level's commit costs its frame a third as much. The log is folded back into
// the file and removed when the store closes, so the folder holds one file at rest; a killed game
// leaves it beside the file and the next open replays it. Where the switch fails (a file system
// that cannot share the log's index, another program holding the file) the store keeps its
// rollback journal, as durable and only slower.
void PreferenceStore::UseWriteAheadLog() {
    Exec("PRAGMA journal_mode=WAL");
}

// Opens the file and makes sure it holds the preferences table and nothing foreign.
PreferenceStore::OpenResult PreferenceStore::Classify(int code) const {
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return OpenResult::Ok;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
            return OpenResult::Corrupt;
        default:
            return OpenResult::Unavailable;
    }
}

PreferenceStore::OpenResult PreferenceStore::ExecResult(const char* sql) {
    return Classify(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

PreferenceStore::OpenResult PreferenceStore::Open() {
    Close();
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        OpenResult result = Classify(rc);
        return result == OpenResult::Ok ? OpenResult::Unavailable : result;
    }
    sqlite3_extended_result_codes(db_, 1);
    // SQLite opens a file it may not write read-only, and every commit would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem_ = "the file or its folder is read-only";
        return OpenResult::Unavailable;
    }
    sqlite3_busy_timeout(db_, 2000);
    // FULL syncs every commit, so a commit that returned survives a kill or a power cut.
    if (auto result = ExecResult("PRAGMA synchronous=FULL"); result != OpenResult::Ok)
        return result;

    {
        Statement check(db_, "PRAGMA quick_check");
        rc = check.Step();
        if (rc != SQLITE_ROW)
            return Classify(rc) == OpenResult::Ok ? OpenResult::Corrupt : Classify(rc);
        if (check.ColumnText(0) != "ok") {
            problem_ = "integrity check: " + check.ColumnText(0);
            return OpenResult::Corrupt;
        }
    }
    int tables = 0;
    bool hasPreferences = false;
    {
        Statement schema(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while ((rc = schema.Step()) == SQLITE_ROW) {
            ++tables;
            if (schema.ColumnText(0) == "preferences") hasPreferences = true;
        }
        if (rc != SQLITE_DONE) return Classify(rc);
    }
    if (!hasPreferences) {
        // Another program's database is not ours to add to.
        if (tables > 0) {
            problem_ = "it holds another program's tables";
            return OpenResult::Corrupt;
        }
        if (auto result = ExecResult(kCreateTable); result != OpenResult::Ok) return result;
        UseWriteAheadLog();
        return OpenResult::Ok;
    }
    Statement columns(db_, "SELECT name, pk FROM pragma_table_info('preferences')");
    const char* expected[] = {"key", "kind", "value"};
    int count = 0;
    while ((rc = columns.Step()) == SQLITE_ROW) {
        bool primary = sqlite3_column_int(columns.Get(), 1) != 0;
        if (count >= 3 || columns.ColumnText(0) != expected[count] || primary != (count == 0))
            count = 4;
        else
            ++count;
    }
    if (rc != SQLITE_DONE) return Classify(rc);
    if (count == 3) {
        UseWriteAheadLog();
        return OpenResult::Ok;
    }
    problem_ = "its preferences table has another shape";
    return OpenResult::Corrupt;
}

PreferenceStore::OpenResult PreferenceStore::Load() {
    entries_.clear();
    Statement rows(db_, "SELECT key, kind, value FROM preferences");
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        std::string key = rows.ColumnText(0);
        std::string kind = rows.ColumnText(1);
        int type = sqlite3_column_type(rows.Get(), 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(rows.Get(), 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                entries_[key] = static_cast<int>(v);
                continue;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // Past a float's range (written by hand or by another tool) there is no value to keep.
            if (auto v = CheckedFloat(sqlite3_column_double(rows.Get(), 2))) {
                entries_[key] = *v;
                continue;
            }
        } else if (kind == "string" && type == SQLITE_TEXT) {
            entries_[key] = rows.ColumnText(2);
            continue;
        }
        Log::Error(*this, fmt::format("Skipping stored entry \"{}\": kind \"{}\" does not match "
                                      "its value; it is copied to {} in {} before the key is "
                                      "written again.",
                                      key, kind, kRecoveryTable, file_.string()));
        unread_[key] = fmt::format("kind \"{}\" does not match its value", kind);
    }
    return rc == SQLITE_DONE ? OpenResult::Ok : Classify(rc);
}

void PreferenceStore::MoveAside(const std::string& reason) {
    Close();
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) {
        Log::Error(*this, fmt::format("Could not open the preference store {}: {}", file_.string(),
                                      reason));
        return;
    }
    std::filesystem::path aside = AsideName(file_);
    std::filesystem::rename(file_, aside, error);
    if (error) {
        openProblem_ = fmt::format("it is unreadable ({}) and could not be moved aside: {}", reason,
                                   error.message());
        Log::Error(*this, fmt::format("The preference store {} is unreadable ({}) and could not be "
                                      "moved aside: {}. Nothing can be saved.",
                                      file_.string(), reason, error.message()));
        movedAside_ = std::nullopt;
        return;
    }
    // A leftover journal belongs to the moved file; left behind it would be replayed into the
    // new empty store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path from = file_, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(from, error)) std::filesystem::rename(from, to, error);
    }
    movedAside_ = aside;
    Log::Error(*this, fmt::format("The preference store {} is unreadable ({}); it was moved to {} "
                                  "and the game starts from an empty store.",
                                  file_.string(), reason, aside.string()));
}

void PreferenceStore::StartEmpty() {
    entries_.clear();
    dirty_.clear();
    clearAll_ = false;
    std::error_code error;
    // Only when the bad file is out of the way: nothing is ever overwritten in place.
    if (std::filesystem::exists(file_, error)) return;
    OpenResult result = Open();
    if (result == OpenResult::Ok) result = Load();
    if (result != OpenResult::Ok) {
        openProblem_ = !problem_.empty() ? problem_ : db_ ? sqlite3_errmsg(db_) : "open failed";
        Log::Error(*this, fmt::format("Could not create the preference store {}: {}. Nothing can "
                                      "be saved.",
                                      file_.string(), openProblem_));
        Close();
    }
}

namespace {
template <class T>
constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, int>) return "int";
    if constexpr (std::is_same_v<T, float>) return "float";
    return "string";
}
}  // namespace

template <class T>
const T* PreferenceStore::Read(std::string_view key, const char* wanted) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    // Once per key: the models read every variable at load, the game may read some each frame.
    if (unread_.contains(key)) return nullptr;
    const char* kind =
        std::visit([](const auto& v) { return KindName<std::decay_t<decltype(v)>>(); }, it->second);
    std::string value = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return "\"" + v + "\"";
            else
                return fmt::format("{}", v);
        },
        it->second);
    auto a = [](std::string_view k) { return k == "int" ? "an" : "a"; };
    Log::Error(*this, fmt::format("Stored entry \"{}\" is {} {} ({}), read as {} {}: the default "
                                  "is used; the stored value is copied to {} in {} before the key "
                                  "is written again.",
                                  key, a(kind), kind, value, a(wanted), wanted, kRecoveryTable,
                                  file_.string()));
    unread_.emplace(std::string(key),
                    fmt::format("{} {} read as {} {}", a(kind), kind, a(wanted), wanted));
    return nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    const int* v = Read<int>(key, "int");
    return v ? *v : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    const float* v = Read<float>(key, "float");
    return v ? *v : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, const std::string& fallback) const {
    const std::string* v = Read<std::string>(key, "string");
    return v ? *v : fallback;
}

void PreferenceStore::MarkChanged() {
    ++g_lastWrite;
    if (!firstUncommitted_) firstUncommitted_ = g_lastWrite;
}

// Models write every variable at each save; only what differs needs a commit.
void PreferenceStore::Assign(std::string_view key, Value value) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second == value) return;
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace(std::string(key), std::move(value));
    dirty_.emplace(key);
    MarkChanged();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Assign(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Assign(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string value) {
    Assign(key, std::move(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return entries_.contains(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    dirty_.emplace(key);
    MarkChanged();
}

void PreferenceStore::DeleteAll() {
    entries_.clear();
    dirty_.clear();
    clearAll_ = true;
    MarkChanged();
}

bool PreferenceStore::Save() {
    if (!HasUnsavedChanges()) return true;
    if (g_batching > 0) {
        commitRequested_ = true;
        return true;
    }
    return Commit();
}

void PreferenceStore::BeginBatching() {
    ++g_batching;
}

void PreferenceStore::EndBatching() {
    if (g_batching > 0) --g_batching;
}

bool PreferenceStore::Batching() {
    return g_batching > 0;
}

bool PreferenceStore::CommitAllRequested(std::chrono::milliseconds wait) {
    bool ok = true;
    // A commit only logs; it never opens or closes a store, so the list holds still.
    for (PreferenceStore* store : LiveStores()) {
        store->CollectBackground(true);
        if (store->commitRequested_) ok = store->Commit(wait) && ok;
    }
    return ok;
}

uint64_t PreferenceStore::LastWrite() {
    return g_lastWrite;
}

bool PreferenceStore::Committed(uint64_t ticket) {
    for (PreferenceStore* store : LiveStores()) store->CollectBackground(true);
    for (const PreferenceStore* store : LiveStores())
        if (store->firstUncommitted_ && store->firstUncommitted_ <= ticket) return false;
    return true;
}

std::string PreferenceStore::SavingProblem(std::chrono::milliseconds after) {
    const auto now = std::chrono::steady_clock::now();
    for (const PreferenceStore* store : LiveStores()) {
        if (store->failedCommits_ == 0) continue;
        if (!store->commitBroken_ && now - store->failingSince_ < after) continue;
        return fmt::format("{}: {}", store->file_.string(), store->lastFailure_);
    }
    return {};
}

// One per store that commits in the background: a thread that writes the handed-over
// transactions in order. It only ever touches the database; everything the game sees (the
// values, the log, what is pending) stays on the main thread, which takes the results back.
class PreferenceStore::Writer {
public:
    explicit Writer(PreferenceStore& store)
        : store_(store),
          thread_(kThreadsAvailable ? std::thread([this] { Run(); }) : std::thread()) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Hand(Rows rows, std::chrono::milliseconds wait) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(rows), wait});
        }
        wake_.notify_one();
        if (!kThreadsAvailable) {  // no thread: the frame writes it
            WriteQueued();
            DataFolderChanged();
        }
    }

    struct Results {
        int64_t landed = 0;
        std::vector<Rows> failed;  // oldest first: the failed one and all handed over after it
        std::optional<Failure> failure;
    };
    Results Take(bool waitIdle) {
        std::unique_lock lock(mutex_);
        if (waitIdle) idle_.wait(lock, [&] { return !busy_ && (queue_.empty() || failing_); });
        Results out;
        out.landed = std::exchange(landed_, 0);
        out.failure = std::exchange(failure_, std::nullopt);
        out.failed = std::exchange(failed_, {});
        if (failing_ && !busy_) {
            for (auto& job : queue_) out.failed.push_back(std::move(job.rows));
            queue_.clear();
            failing_ = false;
        }
        return out;
    }

private:
    struct Job {
        Rows rows;
        std::chrono::milliseconds wait;
    };
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (!queue_.empty() && !failing_); });
            if (queue_.empty() || failing_) break;  // stopping, and nothing left to write
            WriteFront(lock);
        }
        idle_.notify_all();
    }
    void WriteQueued() {
        std::unique_lock lock(mutex_);
        while (!queue_.empty() && !failing_) WriteFront(lock);
    }
    // Writes the oldest job, unlocked while it writes.
    void WriteFront(std::unique_lock<std::mutex>& lock) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        Failure failure;
        const bool ok = store_.Write(job.rows, job.wait, failure);
        lock.lock();
        busy_ = false;
        if (ok) {
            ++landed_;
        } else {
            // What follows must not land without it: the main thread gathers them all
            // into one commit of the current values.
            failed_.push_back(std::move(job.rows));
            failure_ = std::move(failure);
            failing_ = true;
        }
        idle_.notify_all();
    }

    PreferenceStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    bool busy_ = false, stop_ = false, failing_ = false;
    int64_t landed_ = 0;
    std::vector<Rows> failed_;
    std::optional<Failure> failure_;
    std::thread thread_;  // last: starts once everything above is made
};

PreferenceStore::Rows PreferenceStore::TakeRows() {
    Rows out;
    out.clearAll = clearAll_;
    out.firstTicket = firstUncommitted_;
    out.rows.reserve(dirty_.size());
    for (const std::string& key : dirty_) {
        auto it = entries_.find(key);
        out.rows.emplace_back(
            key, it == entries_.end() ? std::nullopt : std::optional<Value>(it->second));
    }
    // What these rows write over must be kept first.
    for (auto it = unread_.begin(); it != unread_.end();) {
        if (out.clearAll || dirty_.contains(it->first)) {
            out.keep.emplace_back(it->first, std::move(it->second));
            it = unread_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_.clear();
    clearAll_ = false;
    firstUncommitted_ = 0;
    return out;
}

// The keys pend again; the next commit writes their values as they are then.
void PreferenceStore::GiveBack(Rows rows) {
    clearAll_ = clearAll_ || rows.clearAll;
    for (auto& [key, value] : rows.rows) dirty_.insert(std::move(key));
    for (auto& [key, reason] : rows.keep) unread_.emplace(std::move(key), std::move(reason));
    if (rows.firstTicket && (!firstUncommitted_ || rows.firstTicket < firstUncommitted_))
        firstUncommitted_ = rows.firstTicket;
}

bool PreferenceStore::Write(const Rows& rows, std::chrono::milliseconds wait, Failure& failure) {
    sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
    auto fail = [&](std::string what) {
        failure.code = sqlite3_extended_errcode(db_);
        failure.message = sqlite3_errmsg(db_);
        failure.what = std::move(what);
        Exec("ROLLBACK");
        return false;
    };
    if (!Exec("BEGIN IMMEDIATE")) return fail("begin");
    if (!rows.keep.empty()) {
        if (!Exec("CREATE TABLE IF NOT EXISTS preferences_recovered (key TEXT NOT NULL, kind, "
                  "value, reason TEXT, recovered_at TEXT NOT NULL)"))
            return fail("create the recovery table");
        Statement copy(db_,
                       "INSERT INTO preferences_recovered (key, kind, value, reason, recovered_at) "
                       "SELECT key, kind, value, ?, strftime('%Y-%m-%dT%H:%M:%SZ', 'now') FROM "
                       "preferences WHERE key = ?");
        if (!copy.Ok()) return fail("prepare the recovery copy");
        for (const auto& [key, reason] : rows.keep) {
            sqlite3_reset(copy.Get());
            sqlite3_clear_bindings(copy.Get());
            copy.BindText(1, reason);
            copy.BindText(2, key);
            if (copy.Step() != SQLITE_DONE) return fail("keep \"" + key + "\"");
        }
    }
    if (rows.clearAll && !Exec("DELETE FROM preferences")) return fail("delete all");
    {
        Statement upsert(db_,
                         "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?, ?, ?)");
        Statement erase(db_, "DELETE FROM preferences WHERE key = ?");
        if (!upsert.Ok() || !erase.Ok()) return fail("prepare");
        for (const auto& [key, value] : rows.rows) {
            Statement& statement = value ? upsert : erase;
            sqlite3_reset(statement.Get());
            sqlite3_clear_bindings(statement.Get());
            statement.BindText(1, key);
            if (value) {
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, int>) {
                            statement.BindText(2, "int");
                            statement.BindInt(3, v);
                        } else if constexpr (std::is_same_v<V, float>) {
                            statement.BindText(2, "float");
                            statement.BindDouble(3, v);
                        } else {
                            statement.BindText(2, "string");
                            statement.BindText(3, v);
                        }
                    },
                    *value);
            }
            if (statement.Step() != SQLITE_DONE) return fail("write \"" + key + "\"");
        }
    }
    if (!Exec("COMMIT")) return fail("commit");
    return true;
}

void PreferenceStore::Failed(const Failure& failure) {
    // Tried again at the next frame's end; a lock held by another program passes, so only the
    // first failure of a run of them is worth a line.
    commitRequested_ = true;
    commitBroken_ = !IsBusy(failure.code);
    lastFailure_ = failure.what + ": " + failure.message;
    if (failedCommits_ == 0) failingSince_ = std::chrono::steady_clock::now();
    if (failedCommits_++ == 0)
        Log::Error(*this, fmt::format("Saving the preference store {} failed ({}: {}); nothing "
                                      "was written, the changes are kept and saving is tried "
                                      "again.",
                                      file_.string(), failure.what, failure.message));
}

void PreferenceStore::Succeeded() {
    commitBroken_ = false;
    if (failedCommits_ > 0)
        Log::Info(*this, fmt::format("The preference store {} is saved again, after {} failed "
                                     "attempts.",
                                     file_.string(), failedCommits_));
    failedCommits_ = 0;
}

void PreferenceStore::CollectBackground(bool wait) {
    if (!writer_) return;
    Writer::Results results = writer_->Take(wait);
    if (results.landed > 0 && !results.failure) Succeeded();
    if (results.failed.empty()) return;
    commits_ -= static_cast<int64_t>(results.failed.size());
    // Oldest first, so the earliest write ticket is the one still waiting.
    for (Rows& rows : results.failed) GiveBack(std::move(rows));
    Failed(results.failure.value_or(Failure{"write", "not written", SQLITE_BUSY}));
}

void PreferenceStore::CommitInBackground(std::chrono::milliseconds wait) {
    CollectBackground(false);
    if (!commitRequested_) return;
    if (!db_ || !HasUnsavedChanges()) {
        Commit(wait);  // nothing to write, or a store that cannot be written: as ever
        return;
    }
    commitRequested_ = false;
    if (!writer_) writer_ = std::make_unique<Writer>(*this);
    ++commits_;
    writer_->Hand(TakeRows(), wait);
}

void PreferenceStore::CommitAllRequestedInBackground(std::chrono::milliseconds wait) {
    for (PreferenceStore* store : LiveStores()) store->CommitInBackground(wait);
}

bool PreferenceStore::Commit(std::chrono::milliseconds wait) {
    // After everything handed to the writer thread, in order.
    CollectBackground(true);
    commitRequested_ = false;
    if (!HasUnsavedChanges()) {
        firstUncommitted_ = 0;
        return true;
    }
    if (!db_) {
        Failed({"open", openProblem_.empty() ? "not open" : openProblem_, SQLITE_CANTOPEN});
        return false;
    }
    Rows rows = TakeRows();
    Failure failure;
    if (!Write(rows, wait, failure)) {
        GiveBack(std::move(rows));
        Failed(failure);
        return false;
    }
    ++commits_;
    Succeeded();
    return true;
}

}  // namespace platform
