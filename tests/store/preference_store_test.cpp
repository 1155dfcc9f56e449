/*
 * Checks that the preference store keeps its entries on disk through reopening, damage, locks and
 * sudden death. Most tests write through one PreferenceStore, let it go, and read the same file
 * with a second one, so that answers come from disk and not from memory. Where the store would
 * hide the detail, they use SQLite directly on the file. Batching is switched for the whole
 * process, so a test that begins it must also end it. A ticket from LastWrite stands for a write,
 * and Committed tells whether that write has reached the file.
 */
#include "platform/store/preference_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/data_folder.h"
#include "store/temp_folder.h"

using platform::PreferenceStore;

namespace {

// Finds the files the store has set aside, by the start of their name: rfind from position 0
// matches at the very front or not at all.
std::vector<std::filesystem::path> CorruptCopies(const TempFolder& folder) {
    std::vector<std::filesystem::path> out;
    for (auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0)
            out.push_back(entry.path());
    return out;
}

// Reads in binary, so a file can be compared byte for byte with its earlier state.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes the file behind the store's back over a connection of its own. The message is copied and
// the connection closed before the result is checked, so a failing statement leaves no open handle
// on the file.
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

}  // namespace

TEST(PreferenceStore, KeepsEachKindAcrossReopen) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    {
        PreferenceStore store(file);
        store.SetInt("Currency", 42);
        store.SetInt("Negative", -7);
        store.SetFloat("_AFT", 12.625f);
        // 0.1 has no exact binary form, so this shows that a float comes back as the very same
        // float after being stored. 12.625 above is exact and would not show it.
        store.SetFloat("Tiny", 0.1f);
        store.SetString("Version", "1.4");
        store.SetString("Empty", "");
        // Quotes, a semicolon and SQL words must come back as plain text, which fails if a value
        // is ever pasted into a statement.
        store.SetString("Unicode", "Männchen \"quoted\" 'single'; DROP TABLE preferences;--");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("Currency"), 42);
    EXPECT_EQ(store.GetInt("Negative"), -7);
    EXPECT_EQ(store.GetFloat("_AFT"), 12.625f);
    EXPECT_EQ(store.GetFloat("Tiny"), 0.1f);
    EXPECT_EQ(store.GetString("Version"), "1.4");
    // An empty string is an entry of its own: it is present and wins over the fallback.
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "fallback"), "");
    EXPECT_EQ(store.GetString("Unicode"),
              "Männchen \"quoted\" 'single'; DROP TABLE preferences;--");
}

TEST(PreferenceStore, MissingKeysAndOtherKindsAnswerTheFallback) {
    TempFolder folder;
    PreferenceStore store(folder / "prefs.sqlite3");
    store.SetInt("Int", 3);
    store.SetFloat("Float", 2.5f);
    store.SetString("String", "text");

    EXPECT_EQ(store.GetInt("Missing", 9), 9);
    EXPECT_EQ(store.GetFloat("Missing", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("Missing", "none"), "none");
    EXPECT_FALSE(store.HasKey("Missing"));

    // Kinds are not converted into each other. The int 3 asked for as a float gives the fallback,
    // not 3.0.
    EXPECT_EQ(store.GetInt("Float", -1), -1);
    EXPECT_EQ(store.GetInt("String", -1), -1);
    EXPECT_EQ(store.GetFloat("Int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetFloat("String", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("Int", "x"), "x");
    EXPECT_EQ(store.GetString("Float", "x"), "x");

    // A write under another kind replaces the entry.
    store.SetString("Int", "now text");
    // A key has one kind at a time, so after the write as a string the old int can no longer be
    // read.
    EXPECT_EQ(store.GetInt("Int", -1), -1);
    EXPECT_EQ(store.GetString("Int"), "now text");
}

TEST(PreferenceStore, OnlyCommittedChangesSurvive) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    {
        PreferenceStore store(file);
        store.SetInt("Kept", 1);
        store.SetInt("Deleted", 2);
        store.SetInt("Overwritten", 3);
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
        // These three changes are never saved. Closing the store drops them, and the next block
        // finds 1, 2 and 3 as they were committed.
        store.SetInt("Uncommitted", 4);
        store.SetInt("Overwritten", 30);
        store.DeleteKey("Deleted");
        // Reads see the writes at once.
        EXPECT_EQ(store.GetInt("Overwritten"), 30);
        EXPECT_FALSE(store.HasKey("Deleted"));
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    {
        PreferenceStore store(file);
        EXPECT_EQ(store.GetInt("Kept"), 1);
        EXPECT_EQ(store.GetInt("Deleted"), 2);
        EXPECT_EQ(store.GetInt("Overwritten"), 3);
        EXPECT_FALSE(store.HasKey("Uncommitted"));

        // The same deletion and overwrite again, this time with a save, so the difference to the
        // block before is the save alone.
        store.DeleteKey("Deleted");
        store.SetInt("Overwritten", 30);
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("Deleted"));
        EXPECT_EQ(store.GetInt("Overwritten"), 30);

        // Delete everything, then write one entry again before the commit.
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("Kept"));
        // The commit has to clear the old rows before it writes this one; the other way round, the
        // new entry would be lost as well.
        store.SetInt("After", 5);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("Kept"));
    EXPECT_FALSE(store.HasKey("Overwritten"));
    EXPECT_EQ(store.GetInt("After"), 5);
}

// Takes four kinds of unusable file through the same course: the store logs an error, moves the
// file aside unchanged, works on an empty one, and opens normally the next time.
TEST(PreferenceStore, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    // The first two are not readable as databases. The last two are sound databases without the
    // expected table, so the store must look at the shape and not only at whether SQLite can open
    // the file.
    std::vector<Case> cases = {
        {"garbage",
         [](const auto& file) {
             std::ofstream(file, std::ios::binary) << std::string(5000, 'x') << "not a database";
         }},
        {"truncated header",
         [](const auto& file) {
             // Ends just after the 16-byte signature, far short of the 100 bytes of a full SQLite
             // header.
             std::ofstream(file, std::ios::binary) << "SQLite format 3" << '\0' << "\x10\x00";
         }},
        {"foreign database",
         [](const auto& file) {
             RunSql(file,
                    "CREATE TABLE scores (name TEXT, points INTEGER);"
                    "INSERT INTO scores VALUES ('a', 1);");
         }},
        {"preferences of another shape",
         [](const auto& file) {
             RunSql(file, "CREATE TABLE preferences (name TEXT, number INTEGER);");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto file = folder / "prefs.sqlite3";
        c.make(file);
        // Taken before the store sees the file, to compare with the copy later.
        std::string before = ReadAll(file);

        // In place before the store is made, because the error is logged while it opens.
        platform::LogCapture log;
        {
            PreferenceStore store(file);
            EXPECT_TRUE(
                log.Contains("[PreferenceStore] The preference store", platform::LogLevel::Error));
            ASSERT_TRUE(store.MovedAsideTo().has_value());
            EXPECT_FALSE(store.HasKey("anything"));
            // The store must be usable at once in the same run, not only after a restart.
            store.SetInt("Fresh", 1);
            EXPECT_TRUE(store.Save());
        }
        auto copies = CorruptCopies(folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), before) << "the bad file must be kept as it was";
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("Fresh"), 1);
        // The replacement is a proper store, so opening it a second time moves nothing aside.
        EXPECT_FALSE(reopened.MovedAsideTo().has_value());
    }
}

TEST(PreferenceStore, TwoCorruptionsInOneSecondKeepBothCopies) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    for (int i = 0; i < 2; ++i) {
        // Opening the stream cuts the file to nothing, so in the second round it replaces the
        // fresh store that the first round left there.
        std::ofstream(file, std::ios::binary) << "broken " << i << std::string(4000, '?');
        platform::LogCapture log;
        PreferenceStore store(file);
    }
    // The rounds follow so closely that they usually share a second, so the second copy needs a
    // different name or it would replace the first.
    EXPECT_EQ(CorruptCopies(folder).size(), 2u);
}

TEST(PreferenceStore, OddRowsAreSkippedAndLeftInTheFile) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    {
        PreferenceStore store(file);
        store.SetInt("Good", 1);
        ASSERT_TRUE(store.Save());
    }
    // The table accepts these rows, since its check covers the kind and not the value. The store
    // cannot hold them: text is no int, 99999999999 exceeds 32 bits, 1e300 exceeds a float, and a
    // blob is no string.
    RunSql(file,
           "INSERT INTO preferences VALUES ('TextInInt', 'int', 'abc');"
           "INSERT INTO preferences VALUES ('Huge', 'int', 99999999999);"
           "INSERT INTO preferences VALUES ('HugeFloat', 'float', 1e300);"
           "INSERT INTO preferences VALUES ('BlobString', 'string', x'00ff');");
    platform::LogCapture log;
    {
        PreferenceStore store(file);
        // A few odd rows do not make the file corrupt; it stays in place and the good entry is
        // read.
        EXPECT_FALSE(store.MovedAsideTo().has_value());
        EXPECT_EQ(store.GetInt("Good"), 1);
        EXPECT_FALSE(store.HasKey("TextInInt"));
        EXPECT_FALSE(store.HasKey("Huge"));
        EXPECT_FALSE(store.HasKey("BlobString"));
        EXPECT_FALSE(store.HasKey("HugeFloat"));
        // One error for each of the four odd rows.
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 4);
        EXPECT_TRUE(log.Contains("Skipping stored entry \"TextInInt\"", platform::LogLevel::Error));
        // A commit after the skipping must write its own change only and leave the rows it could
        // not read.
        store.SetInt("Other", 2);
        ASSERT_TRUE(store.Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Counted with SQLite itself, since the store does not report the skipped rows.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM preferences", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // "Good", the four odd rows and "Other" make 6.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 6);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Fixes the file format: a change to the table text or to the stored types would touch files that
// players already have.
TEST(PreferenceStore, KeepsTheExactSchemaAndStoredTypes) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    {
        PreferenceStore store(file);
        store.SetInt("I", 1);
        store.SetFloat("F", 0.5f);
        store.SetString("S", "s");
        ASSERT_TRUE(store.Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // SQLite keeps the text of the CREATE statement, so the comparison below also notices a change
    // in spacing or order.
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'preferences'", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Compared before the statement is finalized, since the text belongs to the statement and goes
    // with it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                 "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL "
                 "CHECK (kind IN ('int','float','string')), value NOT NULL)");
    sqlite3_finalize(stmt);
    // The value column has no declared type, so SQLite keeps what it was given. typeof shows that
    // a float went in as a real and not as text.
    sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value) FROM preferences ORDER BY key", -1,
                       &stmt, nullptr);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.push_back(fmt::format("{} {} {}", (const char*)sqlite3_column_text(stmt, 0),
                                   (const char*)sqlite3_column_text(stmt, 1),
                                   (const char*)sqlite3_column_text(stmt, 2)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"F float real", "I int integer", "S string text"}));
}

// A store written by an earlier version (rollback journal) opens with everything in it, and
// after the game closes it the folder holds that one file again, complete on its own: a copy of
// it alone (a backup, a move to another device) has the latest commit.
TEST(PreferenceStore, AnOlderStoreKeepsItsDataAndIsOneCompleteFileAtRest) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    // Builds the earlier file by hand: the rollback journal mode, the same table and an entry of
    // each kind.
    RunSql(file,
           "PRAGMA journal_mode=DELETE;"
           "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK "
           "(kind IN ('int','float','string')), value NOT NULL);"
           "INSERT INTO preferences VALUES ('Currency', 'int', 35), ('_AFT', 'float', 2.5), "
           "('Version', 'string', '1.4');");
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.MovedAsideTo().has_value());
        EXPECT_EQ(store.GetInt("Currency"), 35);
        EXPECT_EQ(store.GetFloat("_AFT"), 2.5f);
        EXPECT_EQ(store.GetString("Version"), "1.4");
        // A write with the present store, so that the copy made later has something newer than the
        // original rows to show.
        store.SetInt("Currency", 36);
        ASSERT_TRUE(store.Commit());
    }
    // Listed after the store has closed. Any journal or write-ahead file left beside the database
    // would show up here as a second name.
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite3"});
    auto copy = folder / "copy.sqlite3";
    // Copies the database file alone. If the commit were still in a side file, the copy would show
    // 35 instead of 36.
    std::filesystem::copy_file(file, copy);
    PreferenceStore fromCopy(copy);
    EXPECT_EQ(fromCopy.GetInt("Currency"), 36);
    EXPECT_EQ(fromCopy.GetString("Version"), "1.4");
}
// While the frame loop batches, saves wait for its end and then land as one transaction; a save
// still waiting when the store closes is committed then.
TEST(PreferenceStore, BatchedSavesLandTogetherAtTheFrameEnd) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    // Applies to all stores in the process, not just to the one made below, until EndBatching.
    PreferenceStore::BeginBatching();
    {
        PreferenceStore store(file);
        store.SetInt("Level Index", 1);
        // While batching, a true answer means that the save is accepted, not that it is on disk.
        ASSERT_TRUE(store.Save());
        store.SetInt("Level Progression", 2);
        ASSERT_TRUE(store.Save());
        const uint64_t ticket = PreferenceStore::LastWrite();
        EXPECT_FALSE(PreferenceStore::Committed(ticket));
        // A second store on the same file sees what is on disk, and so shows that nothing was
        // written yet.
        EXPECT_FALSE(PreferenceStore(file).HasKey("Level Index")) << "committed before the end";
        ASSERT_TRUE(PreferenceStore::CommitAllRequested(PreferenceStore::kFrameWait));
        // Two saves, one transaction: both keys arrive together or not at all.
        EXPECT_EQ(store.Commits(), 1);
        EXPECT_TRUE(PreferenceStore::Committed(ticket));
        PreferenceStore onDisk(file);
        EXPECT_EQ(onDisk.GetInt("Level Index"), 1);
        EXPECT_EQ(onDisk.GetInt("Level Progression"), 2);

        // Writing what is stored already asks for nothing.
        store.SetInt("Level Index", 1);
        // The value equals the stored one, so the store has nothing to write and no commit is due.
        EXPECT_FALSE(store.HasUnsavedChanges());
        store.SetInt("Currency", 20);
        // Accepted but not yet committed when the block ends. The closing store must write it,
        // whereas changes that were never saved are dropped at that point.
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore::EndBatching();
    EXPECT_EQ(PreferenceStore(file).GetInt("Currency"), 20) << "a promised save was dropped";
}

// Another program holding the file must not stall a frame for long: the commit gives up after a
// brief wait, keeps every change, and succeeds on a later frame once the lock is gone.
TEST(PreferenceStore, ALockedStoreIsRetriedOnLaterFramesWithoutLosingChanges) {
    platform::Log::SetStderrEnabled(false);
    // Another program writing holds the store; one only reading it (a backup, a debugging
    // shell) leaves the game's commits through.
    struct Case {
        // Run on a second connection, which keeps its transaction open while the store tries to
        // commit.
        const char* sql;
        bool blocks;
    };
    // EXCLUSIVE and IMMEDIATE both take the write lock at once. A plain BEGIN takes no lock until
    // its first read, so the SELECT is needed to make the third case a real reader.
    for (const auto& [lock, blocks] : {Case{"BEGIN EXCLUSIVE", true}, Case{"BEGIN IMMEDIATE", true},
                                       Case{"BEGIN; SELECT count(*) FROM preferences", false}}) {
        SCOPED_TRACE(lock);
        TempFolder folder;
        auto file = folder / "prefs.sqlite3";
        PreferenceStore store(file);
        store.SetInt("Level Progression", 1);
        // Puts the table and a first value on disk before the other connection opens the file.
        ASSERT_TRUE(store.Commit());
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);

        PreferenceStore::BeginBatching();
        store.SetInt("Level Progression", 2);
        store.SetInt("Level Index", 1);
        ASSERT_TRUE(store.Save());
        // Belongs to the last of the two writes, so it counts as committed only once that one is
        // on disk.
        const uint64_t ticket = PreferenceStore::LastWrite();
        if (!blocks) {
            // The reader's transaction is still open here, yet the commit goes through on the
            // first try.
            EXPECT_TRUE(PreferenceStore::CommitAllRequested(PreferenceStore::kFrameWait));
            PreferenceStore::EndBatching();
            EXPECT_TRUE(PreferenceStore::Committed(ticket));
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            EXPECT_EQ(PreferenceStore(file).GetInt("Level Progression"), 2);
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        // Each call stands for the end of a frame; it waits briefly for the lock, gives up and
        // answers false.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_FALSE(PreferenceStore::CommitAllRequested(PreferenceStore::kFrameWait));
        auto waited = std::chrono::steady_clock::now() - start;
        // Three frames, far below the seconds a single save used to block for.
        EXPECT_LT(waited, std::chrono::milliseconds(600));
        // The request stands after the failures, so later frames try again without another Save.
        EXPECT_TRUE(store.CommitRequested());
        EXPECT_FALSE(PreferenceStore::Committed(ticket));

        // Ends the other transaction and releases its lock, so the next attempt must succeed.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_TRUE(PreferenceStore::CommitAllRequested(PreferenceStore::kFrameWait));
        PreferenceStore::EndBatching();
        EXPECT_TRUE(PreferenceStore::Committed(ticket));
        PreferenceStore onDisk(file);
        // Both changes made before the failures are there, with the value 2 and not the 1
        // committed at first.
        EXPECT_EQ(onDisk.GetInt("Level Progression"), 2);
        EXPECT_EQ(onDisk.GetInt("Level Index"), 1);
    }
    platform::Log::SetStderrEnabled(true);
}

// The game's frames hand their commits to a writer thread. They land in order; while another
// program holds the store, each frame's attempt fails, and what the later frames changed is
// never written without what the failed one did: the store goes from one whole state to a later
// whole state. One error line for the run of failures, one line when saving works again.
TEST(PreferenceStore, BackgroundCommitsLandInOrderAndALockedStoreLosesNothing) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    platform::LogCapture log;
    platform::Log::SetStderrEnabled(false);
    PreferenceStore store(file);
    PreferenceStore::BeginBatching();
    // One frame of the game: a change, a save and the handover to the writer thread. Returns the
    // ticket of its write, to be asked about later.
    auto frame = [&](const char* key, int value) {
        store.SetInt(key, value);
        EXPECT_TRUE(store.Save());
        PreferenceStore::CommitAllRequestedInBackground(PreferenceStore::kFrameWait);
        return PreferenceStore::LastWrite();
    };
    // Reads through a new store each time, so it gives the value on disk, or -1 when the key is
    // not there.
    auto stored = [&](const char* key) { return PreferenceStore(file).GetInt(key, -1); };

    for (int i = 1; i <= 20; ++i) frame("Counter", i);
    // Nothing here waits for the writer thread explicitly, so the answer itself has to take in the
    // commits still on their way.
    EXPECT_TRUE(PreferenceStore::Committed(PreferenceStore::LastWrite()));
    EXPECT_EQ(stored("Counter"), 20);
    // One commit for each of the 20 frames; frames in quick succession are not merged.
    EXPECT_EQ(store.Commits(), 20);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    frame("Level Progression", 2);
    // Two frames change different keys while the file is locked. The ticket is from the later one.
    const uint64_t ticket = frame("Level Index", 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(PreferenceStore::Committed(ticket));
        EXPECT_TRUE(store.CommitRequested()) << "a failed commit is asked again";
        PreferenceStore::CommitAllRequestedInBackground(PreferenceStore::kFrameWait);
    }
    EXPECT_FALSE(PreferenceStore::Committed(ticket));  // and nothing left on its way
    // One line for the whole run of failures, although commits were handed over five times: by the
    // two frames and three times in the loop.
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    EXPECT_EQ(store.Commits(), 20);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Neither key is on disk, so no part of the failed frames slipped through.
    EXPECT_EQ(stored("Level Progression"), -1);
    EXPECT_EQ(stored("Level Index"), -1);

    // The lock is gone, and this one frame must bring along the two changes that failed before it,
    // not just its own.
    frame("Counter", 21);
    EXPECT_TRUE(PreferenceStore::Committed(PreferenceStore::LastWrite()));
    EXPECT_EQ(stored("Level Progression"), 2);
    EXPECT_EQ(stored("Level Index"), 1);
    EXPECT_EQ(stored("Counter"), 21);
    EXPECT_TRUE(log.Contains("is saved again", platform::LogLevel::Info));
    PreferenceStore::EndBatching();
    platform::Log::SetStderrEnabled(true);
}

// A child commits a counter over and over and reports each commit through a pipe; it is killed
// at a random moment, many times. Every reopen must find the store whole, at the last commit.
TEST(PreferenceStore, SurvivesBeingKilledInTheMiddleOfCommits) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    // The fixed seed repeats the chosen counts and pauses, but where a kill lands still depends on
    // the timing of the machine.
    std::mt19937 random(1234);
    int expected = -1;  // no commit yet
    int leftALog = 0;   // kills that left a journal or write-ahead log for the reopen to replay
    // The rounds share one file, so each starts from what the kill before it left behind.
    for (int round = 0; round < 25; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this branch by itself: it loops until it is killed or ends with
        // _exit, and so does not run on into the rest of the test.
        if (child == 0) {
            close(fds[0]);
            platform::Log::SetStderrEnabled(false);
            PreferenceStore store(file);
            std::string padding(3000, 'p');
            // Goes on from the stored counter, so the numbers rise across all rounds.
            for (int counter = store.GetInt("counter", -1) + 1;; ++counter) {
                store.SetInt("counter", counter);
                store.SetInt("copy", counter);
                store.SetString("text", padding + std::to_string(counter));
                store.SetFloat("half", counter * 0.5f);
                // Each commit moves the marker on: with counter 7 it deletes marker6 and sets
                // marker7. A commit applied by half would leave both or neither.
                store.DeleteKey("marker" + std::to_string(counter - 1));
                store.SetInt("marker" + std::to_string(counter), 1);
                // The exit codes keep a failed save apart from a failed report; either shows in
                // the status that the parent prints.
                if (!store.Save()) _exit(3);
                if (write(fds[1], &counter, sizeof counter) != sizeof counter) _exit(4);
            }
        }
        // The parent must close its copy of the writing end, or the reads after the kill would
        // wait for ever instead of reaching the end of the pipe.
        close(fds[1]);
        // Starts from the last known state, in case the child is killed before its first report.
        int reported = expected;
        int wanted = std::uniform_int_distribution<int>(1, 20)(random);
        for (int got = 0; got < wanted; ++got) {
            int value;
            if (read(fds[0], &value, sizeof value) != sizeof value) break;
            reported = value;
        }
        // Up to 3 ms more after the chosen number of reports, so that the kill falls into
        // different stages of a commit.
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone, and its file locks with it, before the store is opened again.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        int value;
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);

        // Looked at before the reopen, which would replay and clear such a file. The break counts
        // each kill once, even if both files exist.
        for (const char* suffix : {"-journal", "-wal"}) {
            auto log = file;
            log += suffix;
            if (std::filesystem::exists(log) && std::filesystem::file_size(log) > 0) {
                ++leftALog;
                break;
            }
        }
        PreferenceStore store(file);
        ASSERT_FALSE(store.MovedAsideTo().has_value());
        int counter = store.GetInt("counter", -1);
        // A commit may have finished just before the kill, without its report.
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "round " << round << ": stored " << counter << ", last reported " << reported;
        // These entries were written in the same commit as the counter, so each must match it
        // exactly.
        EXPECT_EQ(store.GetInt("copy", -1), counter);
        EXPECT_EQ(store.GetString("text"), std::string(3000, 'p') + std::to_string(counter));
        EXPECT_EQ(store.GetFloat("half"), counter * 0.5f);
        EXPECT_TRUE(store.HasKey("marker" + std::to_string(counter)));
        EXPECT_FALSE(store.HasKey("marker" + std::to_string(counter - 1)));
        // The store never falls back behind a state that an earlier round has seen.
        ASSERT_GE(counter, expected);
        expected = counter;
    }
    EXPECT_GT(expected, 0);
    // For information only: how many kills leave a log depends on timing, so no number is
    // demanded.
    RecordProperty("left_a_log", leftALog);
    std::cout << "killed with a log to replay " << leftALog << " of 25 times\n";
}

TEST(DataFolder, FollowsXdgDataHomeAndTheOverride) {
    TempFolder folder;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may no longer hold once the variable is changed.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    // An empty path takes away the override, so the environment variable decides.
    platform::SetDataFolder({});
    EXPECT_EQ(platform::DataFolder(), folder / "xdg" / "stumbrix");
    // Asking for the folder also creates it, including the parent that did not exist before.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "xdg" / "stumbrix"));

    platform::SetDataFolder(folder / "custom" / "nested");
    EXPECT_EQ(platform::DataFolder(), folder / "custom" / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "custom" / "nested"));
    // The default store follows the data folder, so its file must appear in the override folder.
    PreferenceStore::Default().SetInt("x", 1);
    ASSERT_TRUE(PreferenceStore::Default().Save());
    EXPECT_TRUE(std::filesystem::exists(folder / "custom" / "nested" / "prefs.sqlite3"));

    platform::SetDataFolder({});
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// The log has a folder of its own by the base-directory rules, and a log an earlier version left
// beside the saves moves there once; a run with its own data folder keeps its log in it.
TEST(DataFolder, TheLogFollowsXdgStateHomeAndBringsTheEarlierLog) {
    TempFolder folder;
    // Tells a variable that is not set from one that is empty, so that it can be put back exactly
    // as it was.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::optional<std::string>(v ? std::optional<std::string>(v) : std::nullopt);
    };
    const auto oldData = keep("XDG_DATA_HOME"), oldState = keep("XDG_STATE_HOME");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    platform::SetDataFolder({});
    // Asking for DataFolder creates the directory, without which the stream could not make the
    // file.
    std::ofstream(platform::DataFolder() / "stumbrix.log") << "an earlier run\n";

    // This call does the moving, so it has to come before the checks on the two places.
    EXPECT_EQ(platform::LogFolder(), folder / "state" / "stumbrix");
    // Moved and not copied: the old place must be empty afterwards.
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "stumbrix" / "stumbrix.log"));
    std::ifstream moved(folder / "state" / "stumbrix" / "stumbrix.log");
    std::string line;
    std::getline(moved, line);
    EXPECT_EQ(line, "an earlier run");

    platform::SetDataFolder(folder / "own");
    // With an override, the state variable no longer counts, although it is still set.
    EXPECT_EQ(platform::LogFolder(), folder / "own");

    platform::SetDataFolder({});
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", oldData}, {"XDG_STATE_HOME", oldState}})
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

// A store whose file cannot be made never answers a write as stored, and says which file.
TEST(PreferenceStore, AStoreThatCannotBeWrittenNeverAnswersCommitted) {
    TempFolder folder;
    platform::Log::SetStderrEnabled(false);
    {
        // SQLite creates a missing file but not a missing folder, so this store cannot open.
        PreferenceStore store(folder / "missing" / "prefs.sqlite3");
        EXPECT_FALSE(store.IsOpen());
        EXPECT_FALSE(store.OpenProblem().empty());
        // The write is still taken and gets a ticket, so the game can go on; what it must not get
        // is a positive answer about that ticket.
        store.SetInt("Level Progression", 2);
        const uint64_t ticket = PreferenceStore::LastWrite();
        EXPECT_FALSE(store.Commit(PreferenceStore::kFrameWait));
        EXPECT_FALSE(PreferenceStore::Committed(ticket));
        EXPECT_NE(PreferenceStore::SavingProblem().find((folder / "missing").string()),
                  std::string::npos);
    }
    // The report ends with the store that caused it, so a closed store does not leave a warning
    // behind.
    EXPECT_EQ(PreferenceStore::SavingProblem(), "");
    platform::Log::SetStderrEnabled(true);
}

// An entry the game cannot read as asked reads as the fallback with a logged error naming its key
// and kind, and its stored row is copied to the recovery table before a write replaces it; the
// store with that table opens as it is. An entry nobody writes over stays where it was.
TEST(PreferenceStore, AnEntryTheGameCannotReadIsKeptBeforeItIsWrittenOver) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    // Even a commit without entries creates the file and its table, which the inserts below need.
    PreferenceStore(file).Commit();
    RunSql(file,
           "INSERT INTO preferences VALUES ('Currency', 'string', '100');"
           "INSERT INTO preferences VALUES ('Version', 'int', 3);"
           "INSERT INTO preferences VALUES ('_AFT', 'string', 'x');"
           "INSERT INTO preferences VALUES ('TextInInt', 'int', 'abc');"
           "INSERT INTO preferences VALUES ('Untouched', 'string', 'y');");
    // One stored entry that does not fit what is asked of it, the read that must fall back, the
    // write that replaces it, and what has to be kept.
    struct Case {
        const char* key;
        std::function<bool(PreferenceStore&)> readsFallback;
        std::function<void(PreferenceStore&)> write;
        const char* logged;  // empty: logged at open already
        const char* kept;    // kind:value in the recovery table
    };
    // Three entries have a kind other than the one read. "TextInInt" has the right kind but a
    // value that is no int, so it was already reported at opening. Overwriting and deleting must
    // both save the old row.
    const Case cases[] = {
        {"Currency", [](auto& s) { return s.GetInt("Currency", 15) == 15; },
         [](auto& s) { s.SetInt("Currency", 15); },
         "Stored entry \"Currency\" is a string (\"100\"), read as an int", "string:100"},
        {"Version", [](auto& s) { return s.GetString("Version", "") == ""; },
         [](auto& s) { s.SetString("Version", "1.4"); },
         "Stored entry \"Version\" is an int (3), read as a string", "int:3"},
        {"_AFT", [](auto& s) { return s.GetFloat("_AFT", 0) == 0; },
         [](auto& s) { s.DeleteKey("_AFT"); },
         "Stored entry \"_AFT\" is a string (\"x\"), read as a float", "string:x"},
        {"TextInInt", [](auto& s) { return s.GetInt("TextInInt", 7) == 7; },
         [](auto& s) { s.SetInt("TextInInt", 7); }, "", "int:abc"},
    };
    platform::Log::SetStderrEnabled(false);
    {
        PreferenceStore store(file);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            platform::LogCapture log;
            EXPECT_TRUE(c.readsFallback(store));
            // The second read must fall back again without another error, which the count below
            // confirms.
            EXPECT_TRUE(c.readsFallback(store));
            EXPECT_EQ(log.Count(platform::LogLevel::Error), *c.logged ? 1 : 0) << "once per key";
            if (*c.logged) {
                EXPECT_TRUE(log.Contains(c.logged, platform::LogLevel::Error));
            }
            c.write(store);
        }
        // Writes the new values and the recovery copies of all four keys.
        ASSERT_TRUE(store.Commit());
    }
    platform::Log::SetStderrEnabled(true);
    PreferenceStore reopened(file);
    // The extra recovery table does not make the file look foreign.
    EXPECT_FALSE(reopened.MovedAsideTo().has_value());
    EXPECT_EQ(reopened.GetInt("Currency"), 15);
    EXPECT_EQ(reopened.GetString("Untouched"), "y");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::map<std::string, std::string> kept;
    sqlite3_stmt* stmt = nullptr;
    // Joins the kind and the old value into one text such as "string:100", the form used in the
    // cases.
    sqlite3_prepare_v2(db, "SELECT key, kind || ':' || value FROM preferences_recovered", -1, &stmt,
                       nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        kept[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Four rows, one for each case. "Untouched" is not among them, as nobody wrote over it.
    EXPECT_EQ(kept.size(), std::size(cases));
    // Looking up a missing key in the map gives an empty text, so a lost copy fails here under its
    // own name.
    for (const Case& c : cases) EXPECT_EQ(kept[c.key], c.kept) << c.key;
}
