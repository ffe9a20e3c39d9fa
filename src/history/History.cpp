/*
 * Keeps lottery draws in a SQLite file and reads them back for the rest of the program. An import
 * plan becomes rows in one transaction: every draw is looked up by game, key and extra number, and
 * unless one conflicts, the new ones are written under a source and an epoch, which is one matrix
 * of a game's rules. Readers turn a game's name into its id, choose epochs, and either visit draws
 * one by one or build the text of a draws file for the ordinary loader. Calls open the store
 * afresh and close it before they return, so they share nothing but the file. SQLite's failures
 * surface as CommandError, and an import that throws is rolled back or has its staging file
 * removed.
 */
#include "history/History.h"

#include "archive/AppState.h"
#include "archive/DrawsFileLayout.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "base/Plural.h"
#include "history/Messages.h"
#include "import/Cells.h"
#include "import/Dates.h"
#include "import/Import.h"
#include "textio/TextFile.h"
#include "window/Window.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarvelo {

namespace {

// The array keeps its terminating zero, so IsHistoryFile compares the full 16 bytes with which a
// SQLite 3 file begins.
constexpr unsigned char SqliteMagic[] = "SQLite format 3";

// Every version's schema step; a store of version v runs the steps from v on, in one transaction.
constexpr const char* SchemaSteps[HistorySchemaVersion] = {
    R"sql(
CREATE TABLE games(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE);
CREATE TABLE epochs(
    id INTEGER PRIMARY KEY,
    game INTEGER NOT NULL REFERENCES games(id),
    k INTEGER NOT NULL,
    n INTEGER NOT NULL,
    second_k INTEGER NOT NULL DEFAULT 0,
    second_n INTEGER NOT NULL DEFAULT 0,
    n_given INTEGER NOT NULL DEFAULT 0,
    second_n_given INTEGER NOT NULL DEFAULT 0,
    valid_from TEXT,
    valid_until TEXT,
    UNIQUE(game, k, n, second_k, second_n));
CREATE TABLE sources(
    id INTEGER PRIMARY KEY,
    file TEXT NOT NULL,
    bytes INTEGER NOT NULL,
    imported TEXT NOT NULL,
    drawn_order INTEGER);
CREATE TABLE draws(
    id INTEGER PRIMARY KEY,
    game INTEGER NOT NULL REFERENCES games(id),
    epoch INTEGER NOT NULL REFERENCES epochs(id),
    key TEXT NOT NULL,
    extra INTEGER NOT NULL DEFAULT 0,
    draw_id TEXT,
    date TEXT,
    main TEXT NOT NULL,
    second TEXT,
    source INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL,
    UNIQUE(game, key, extra));
CREATE INDEX draws_by_epoch ON draws(epoch, date, extra);
CREATE TABLE results(
    draw INTEGER NOT NULL REFERENCES draws(id),
    tier INTEGER NOT NULL,
    winners INTEGER,
    prize TEXT,
    PRIMARY KEY(draw, tier)) WITHOUT ROWID;
CREATE TABLE draw_money(
    draw INTEGER PRIMARY KEY REFERENCES draws(id),
    sales TEXT,
    jackpot TEXT);
)sql",
};

// Why SQLite failed, in the user's words where the cause is one he can mend.
std::string Reason(sqlite3* db, int rc) {
    // Call this before the connection is closed or used again: the system's error number and
    // SQLite's message both describe its last failure. Without a handle only the general text of
    // the code is left.
    const int error = db ? sqlite3_system_errno(db) : 0;
    // A write cut short reports no error of the system: the disk (or the file size limit) took
    // no more.
    if (rc == SQLITE_FULL || error == ENOSPC || error == EFBIG || error == EDQUOT ||
        (rc == SQLITE_IOERR_WRITE && error == 0))
        return HistoryFullReason;
    // The low byte of an extended code is its primary code, so every variant of a read or write
    // error lands in one case: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        // With no error of the system to name, these codes fall through to SQLite's own message
        // below.
        if (error != 0)
            return SystemReason(error);
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return HistoryDamagedReason;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return HistoryBusyReason;
    default:
        break;
    }
    // Codes without words of their own end here too, a broken constraint for instance.
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

class Statement;

// One open store; every failure is a CommandError naming the file.
class Store {
  public:
    // Read cannot change the file, Write needs it to exist already, and Create makes it when it is
    // absent.
    enum Mode { Read, Write, Create };
    // `path` is the file opened and `shown` the name used in messages. They differ while a new
    // store is built: the staging file is open, but the user is told about the history he named.
    Store(const std::string& path, const std::string& shown, Mode mode) : shown_(shown) {
        const int flags = (mode == Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                          SQLITE_OPEN_NOMUTEX | (mode == Create ? SQLITE_OPEN_CREATE : 0);
        const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The reason is taken while the handle still exists. The handle is closed by hand
            // because a failed open can leave one behind, and a destructor does not run for an
            // object whose constructor throws.
            const std::string reason = Reason(db_, rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw CommandError(HistoryErrorMessage(shown_, reason));
        }
        // Reason tells a failed write from other input and output errors by SQLITE_IOERR_WRITE,
        // which SQLite returns only when extended codes are on.
        sqlite3_extended_result_codes(db_, 1);
        // Another process holding the lock is waited for up to five seconds; only then does the
        // call fail as busy.
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA foreign_keys = ON");
    }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Takes several statements separated by semicolons and drops any rows they give. SQLite's copy
    // of the message is only freed, since Check takes the reason from the connection.
    void Exec(const char* sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        if (error)
            sqlite3_free(error);
        Check(rc);
    }
    // Row and done are the normal answers of sqlite3_step, so one check serves stepping as well as
    // preparing and binding.
    void Check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fail(Reason(db_, rc));
    }
    [[noreturn]] void Fail(const std::string& reason) const {
        throw CommandError(HistoryErrorMessage(shown_, reason));
    }
    std::int64_t PragmaInt(const char* pragma);

    sqlite3* Db() const { return db_; }
    const std::string& Shown() const { return shown_; }

  private:
    sqlite3* db_ = nullptr;
    std::string shown_;
};

// A prepared statement that refers to its store without owning it. It must be destroyed before the
// store, because sqlite3_close refuses a connection that still has statements; callers therefore
// declare it after the store. Parameters are counted from 1 and columns from 0.
class Statement {
  public:
    Statement(Store& store, const char* sql) : store_(store) {
        store_.Check(sqlite3_prepare_v2(store_.Db(), sql, -1, &stmt_, nullptr));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t value) {
        store_.Check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // Stored as 0 or 1. A bare string literal would also choose this overload, since a pointer
    // converts to bool more readily than to std::string, so text has to arrive as a std::string.
    Statement& Bind(int i, bool value) { return Bind(i, std::int64_t{value}); }
    // Without this overload a plain int would convert equally well to a 64-bit integer and to
    // bool, and the call would be ambiguous.
    Statement& Bind(int i, int value) { return Bind(i, std::int64_t{value}); }
    Statement& Bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary such as the result
        // of NowText() may be bound.
        store_.Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT));
        return *this;
    }
    // An absent value is stored as NULL, which the readers tell apart from empty text through
    // Null().
    Statement& Bind(int i, const std::optional<std::string>& text) {
        if (text)
            return Bind(i, *text);
        store_.Check(sqlite3_bind_null(stmt_, i));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        // An insert or update runs to its end in one call and returns false. To run the statement
        // again with other values, call Reset first.
        const int rc = sqlite3_step(stmt_);
        store_.Check(rc);
        return rc == SQLITE_ROW;
    }
    // Clearing the bindings sets every parameter to NULL, and WriteNewDraws relies on that for
    // winners it leaves unbound. The result of sqlite3_reset only repeats a failure that Step has
    // already thrown.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // NULL reads as 0; where the difference matters, ask Null() first.
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool Null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        // The text is fetched before its length, because fetching may convert the value and so
        // change the byte count. NULL becomes an empty string.
        const auto* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

  private:
    Store& store_;
    sqlite3_stmt* stmt_ = nullptr;
};

// An epoch's matrix and dates, read from six columns of a row from `first` on: k, n, second_k,
// second_n, valid_from, valid_until.
StoredEpoch EpochColumns(const Statement& row, int first) {
    // The order has to match both the fields of StoredEpoch and the column lists of the queries
    // that call this. An epoch without dates gets empty strings.
    return {static_cast<int>(row.Int(first)),
            static_cast<int>(row.Int(first + 1)),
            static_cast<int>(row.Int(first + 2)),
            static_cast<int>(row.Int(first + 3)),
            row.Text(first + 4),
            row.Text(first + 5)};
}

std::int64_t Store::PragmaInt(const char* pragma) {
    Statement query(*this, pragma);
    return query.Step() ? query.Int(0) : 0;
}

// Brings a store of ours to the current schema, or refuses one written by a newer program.
void Migrate(Store& store) {
    // A file just created reads as version 0 and so runs every step.
    const auto version = static_cast<int>(store.PragmaInt("PRAGMA user_version"));
    if (version > HistorySchemaVersion)
        throw CommandError(NewerHistoryMessage(store.Shown(), version, HistorySchemaVersion));
    if (version == HistorySchemaVersion)
        return;
    // IMMEDIATE takes the write lock now, so a store in use elsewhere is noticed before the first
    // step rather than between two of them.
    store.Exec("BEGIN IMMEDIATE");
    try {
        for (int step = version; step < HistorySchemaVersion; ++step)
            store.Exec(SchemaSteps[step]);
        // Both numbers live in the file's header and are written within the transaction, so a
        // store never has the new version without its tables. The application id is what
        // IsHistoryFile looks for later.
        const std::string set = "PRAGMA user_version = " + std::to_string(HistorySchemaVersion) +
                                "; PRAGMA application_id = " + std::to_string(HistoryApplicationId);
        store.Exec(set.c_str());
        store.Exec("COMMIT");
    } catch (...) {
        // Called directly and not through Exec: a rollback that failed would otherwise throw its
        // own error in place of the one being passed on.
        sqlite3_exec(store.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Any failure of stat counts as absent, even one for lack of permission. ImportIntoHistory can
// live with that, since its final rename refuses a name that is taken.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// An existing store of ours, at the current schema: one to read is opened read-only, so that a
// history on a read-only medium still opens, unless it has to be migrated first.
std::unique_ptr<Store> OpenExisting(const std::string& path, Store::Mode mode = Store::Write) {
    if (!IsHistoryFile(path)) {
        // A file that cannot be read says why.
        InputFile(path, path);
        throw CommandError(NotAHistoryMessage(path));
    }
    auto store = std::make_unique<Store>(path, path, mode);
    const auto version = static_cast<int>(store->PragmaInt("PRAGMA user_version"));
    // Schema steps need a writable connection, so an older store is opened again for writing. At
    // the current version the read-only connection stays and Migrate returns without writing.
    if (mode == Store::Read && version < HistorySchemaVersion)
        store = std::make_unique<Store>(path, path, Store::Write);
    Migrate(*store);
    return store;
}

// Joins with single spaces in the order given: {5, 12, 33} becomes "5 12 33". FindNewDraws
// compares these texts, so the same numbers in another order count as a different draw.
std::string NumbersText(const std::vector<int>& numbers) {
    std::string text;
    for (const int value : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(value);
    }
    return text;
}

// The inverse of NumbersText. The last number has no space after it, so the search's "not found"
// is cut to the text's length; empty text gives an empty list. Numbers must be parted by exactly
// one space, as an empty piece makes std::stoi throw.
std::vector<int> ParseNumbers(const std::string& text) {
    std::vector<int> numbers;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        numbers.push_back(std::stoi(text.substr(at, end - at)));
        at = end + 1;
    }
    return numbers;
}

// Pads a clock part for DrawDate: 7 becomes "07", while 30 stays as it is. Fixed widths let the
// stored dates be compared and sorted as text.
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The draw's date as the store keeps it ("2019-05-08", "2019-05-08 12:30:00"), if it has one.
std::optional<std::string> DrawDate(const ImportPlan& plan, size_t row) {
    // A plan without a date column or date format, a blank cell and an unreadable date all give no
    // date; RowOf then needs an id.
    if (plan.DateColumn < 0 || !plan.Dates)
        return std::nullopt;
    const std::string_view cell = plan.Table.Cell(row, static_cast<size_t>(plan.DateColumn));
    if (BlankCell(cell))
        return std::nullopt;
    const auto key = ParseDate(cell, *plan.Dates);
    if (!key)
        return std::nullopt;
    // The last five digits of the key are the second of the day, which fits because a day has
    // 86400. A time of 12:30:00 is 45000: 45000 / 3600 is 12, 45000 / 60 % 60 is 30 and 45000 % 60
    // is 0.
    int seconds = static_cast<int>(*key % 100000);
    if (plan.TimeColumn >= 0)
        if (const auto time = ParseTime(plan.Table.Cell(row, static_cast<size_t>(plan.TimeColumn))))
            seconds += *time;
    std::string text = DayText(*key);
    // With a time column the clock is written even at midnight, as " 00:00:00", so the dates of
    // one import keep one form. Without it, zero seconds mean that no time was given.
    if (seconds > 0 || plan.TimeColumn >= 0)
        text += " " + TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
                TwoDigits(seconds % 60);
    return text;
}

// An empty cell counts as no id, so that RowOf never builds a key from a bare "№".
std::optional<std::string> DrawIdCell(const ImportPlan& plan, size_t row) {
    if (plan.IdColumn < 0)
        return std::nullopt;
    const std::string_view cell = Trim(plan.Table.Cell(row, static_cast<size_t>(plan.IdColumn)));
    if (cell.empty())
        return std::nullopt;
    return std::string(cell);
}

// Columns of the results per tier, by their header names: the winners and the prize paid of
// rank N ("nombre_de_gagnant_au_rang1", "rapport_du_rang1", "winners tier 2", ...).
struct TierColumns {
    std::map<int, int> Winners; // tier -> column
    std::map<int, int> Prize;
};

TierColumns FindTierColumns(const ImportPlan& plan) {
    TierColumns found;
    // The number must end the name and be the first one after the word, since \D cannot cross a
    // digit: "nombre_de_gagnant_au_rang1" gives tier 1, while "winners 2 of 5" gives none. The
    // patterns are static because compiling a regex is costly.
    static const std::regex winners(R"((gagnant|winner|победител)\D*?(\d+)\s*$)");
    static const std::regex prize(R"((rapport|prize|payout|выплат)\D*?(\d+)\s*$)");
    for (size_t c = 0; c < plan.Table.Names.size(); ++c) {
        const std::string name = LowerCase(plan.Table.Names[c]);
        std::smatch match;
        // Winners are tried first, so a name that fits both patterns counts as winners. When two
        // columns name the same tier, emplace keeps the leftmost.
        if (std::regex_search(name, match, winners))
            found.Winners.emplace(std::stoi(match[2].str()), static_cast<int>(c));
        else if (std::regex_search(name, match, prize))
            found.Prize.emplace(std::stoi(match[2].str()), static_cast<int>(c));
    }
    return found;
}

// A prize as the store keeps it: a plain decimal with a point ("125878.10"); none when the cell
// is not one.
std::optional<std::string> Amount(std::string_view cell) {
    // Spaces are dropped and a comma is read as the decimal point: "125 878,10" becomes
    // "125878.10". Two separators, as in "1,234.50", or any other character, such as a currency
    // sign, give no amount. The text is stored as it is, so no digit is lost to rounding.
    cell = Trim(cell);
    std::string text;
    for (const char c : cell) {
        if (c == ',' || c == '.')
            text += '.';
        else if (c >= '0' && c <= '9')
            text += c;
        else if (c != ' ')
            return std::nullopt;
    }
    if (text.empty() || std::count(text.begin(), text.end(), '.') > 1)
        return std::nullopt;
    return text;
}

// The time is in UTC, and HistorySummary labels it so. The text takes 19 characters and fits the
// buffer.
std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Returns the id of the row that `find` selects, or adds one with `add`. Both statements get the
// same values in the same order, the text first if there is one and then the integers, so their
// parameters must be numbered alike.
std::int64_t FindOrAdd(Store& store, const char* find, const char* add,
                       const std::vector<std::int64_t>& ints, const std::string* text) {
    Statement query(store, find);
    int i = 1;
    if (text)
        query.Bind(i++, *text);
    for (const std::int64_t value : ints)
        query.Bind(i++, value);
    if (query.Step())
        return query.Int(0);
    Statement insert(store, add);
    i = 1;
    if (text)
        insert.Bind(i++, *text);
    for (const std::int64_t value : ints)
        insert.Bind(i++, value);
    insert.Step();
    return sqlite3_last_insert_rowid(store.Db());
}

// The counts and highest numbers of an import's new draws; N is the largest seen unless given.
struct EpochShape {
    int K = 0;
    int N = 0;
    bool NGiven = false;
    int SecondK = 0;
    int SecondN = 0;
    bool SecondNGiven = false;
};

// The epoch new draws join. A highest number that the import only saw (not given) says little:
// the game's latest epoch of the same counts takes the draws, its N raised when they go higher
// and its own N was only seen too. A given N that differs, or other counts, is a new epoch: a
// rule change.
std::int64_t EpochOf(Store& store, std::int64_t gameId, const EpochShape& shape) {
    // SQLite sorts NULL below every value, so in descending order epochs without dates come after
    // the dated ones, and among equals the one added last wins.
    Statement latest(store, "SELECT id, k, n, second_k, second_n, n_given, second_n_given FROM "
                            "epochs WHERE game = ?1 ORDER BY valid_until DESC, id DESC LIMIT 1");
    latest.Bind(1, gameId);
    if (latest.Step() && latest.Int(1) == shape.K && latest.Int(3) == shape.SecondK) {
        // Decides whether the stored size n can stand for the new one. Stored 49 as given takes
        // draws seen up to 47. Stored 45 as merely seen takes a given 49, since 45 <= 49. Stored
        // 45 as given refuses both a given 50 and a seen 49.
        const auto fits = [](std::int64_t n, bool given, int newN, bool newGiven) {
            return newGiven ? (given ? n == newN : n <= newN) : (!given || newN <= n);
        };
        if (fits(latest.Int(2), latest.Int(5) != 0, shape.N, shape.NGiven) &&
            fits(latest.Int(4), latest.Int(6) != 0, shape.SecondN, shape.SecondNGiven)) {
            const std::int64_t id = latest.Int(0);
            // Sizes only grow here, and a size once given stays marked as given. A stored 45 that
            // was seen, joined by an import with 49 given, becomes 49 given, and later imports are
            // held to it.
            Statement widen(
                store, "UPDATE epochs SET n = max(n, ?2), n_given = n_given OR ?3, second_n = "
                       "max(second_n, ?4), second_n_given = second_n_given OR ?5 WHERE id = ?1");
            widen.Bind(1, id)
                .Bind(2, shape.N)
                .Bind(3, shape.NGiven)
                .Bind(4, shape.SecondN)
                .Bind(5, shape.SecondNGiven)
                .Step();
            return id;
        }
    }
    // The rules may have returned to a matrix the game had before. The table allows each matrix
    // once per game, so that older epoch is used again instead of adding a row that would be
    // rejected.
    Statement same(store, "SELECT id FROM epochs WHERE game = ?1 AND k = ?2 AND n = ?3 AND "
                          "second_k = ?4 AND second_n = ?5");
    same.Bind(1, gameId)
        .Bind(2, shape.K)
        .Bind(3, shape.N)
        .Bind(4, shape.SecondK)
        .Bind(5, shape.SecondN);
    if (same.Step())
        return same.Int(0);
    Statement add(store, "INSERT INTO epochs(game, k, n, second_k, second_n, n_given, "
                         "second_n_given) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    add.Bind(1, gameId)
        .Bind(2, shape.K)
        .Bind(3, shape.N)
        .Bind(4, shape.SecondK)
        .Bind(5, shape.SecondN)
        .Bind(6, shape.NGiven)
        .Bind(7, shape.SecondNGiven)
        .Step();
    return sqlite3_last_insert_rowid(store.Db());
}

// The import itself, inside the caller's transaction.
// A draw of the file with its identity and numbers as the store writes them; made twice (to
// find, then to add) rather than kept for every row of a large file.
struct DrawRow {
    std::optional<std::string> Id, Date, Second;
    std::string Key, Main;
};

DrawRow RowOf(const ImportPlan& plan, const ImportedDraw& draw) {
    DrawRow row{
        DrawIdCell(plan, draw.Row), DrawDate(plan, draw.Row), {}, {}, NumbersText(draw.Numbers)};
    // Without a date or an id there is nothing to recognise the draw by at the next import, so the
    // whole file is refused.
    if (!row.Date && !row.Id)
        throw CommandError(NoDrawKeyMessage);
    // The date is preferred to the id as key. The "№" in front keeps an id from ever equaling a
    // date.
    row.Key = row.Date ? *row.Date : "№" + *row.Id;
    if (!draw.Second.empty())
        row.Second = NumbersText(draw.Second);
    return row;
}

// Points into the plan's list of draws, so the plan must outlive it unchanged. Extra tells apart
// draws that share one key.
struct NewDraw {
    const ImportedDraw* Draw;
    int Extra;
};

// Every draw of the file is found or not: a conflict anywhere writes nothing, and the epoch of
// the new draws is known only from them (the rows already stored may be of older rules).
std::vector<NewDraw> FindNewDraws(Store& store, const ImportPlan& plan, std::int64_t gameId,
                                  const std::string& sourceName, HistoryImportCounts& counts) {
    std::vector<NewDraw> fresh;
    Statement find(store, "SELECT d.main, d.second, s.file, d.line FROM draws d JOIN sources s ON "
                          "s.id = d.source WHERE d.game = ?1 AND d.key = ?2 AND d.extra = ?3");
    // Counts how often each key has come up in this file: two draws dated 2019-05-08 are looked up
    // as extra 0 and extra 1. Draws of one day therefore have to come in the same order when a
    // file is imported again.
    std::map<std::string, int> extras;
    std::vector<std::string> conflict; // the first: key, stored, from, new, from
    for (const ImportedDraw& draw : plan.Draws) {
        const DrawRow row = RowOf(plan, draw);
        const int extra = extras[row.Key]++;
        find.Reset();
        find.Bind(1, gameId).Bind(2, row.Key).Bind(3, extra);
        if (!find.Step()) {
            fresh.push_back({&draw, extra});
            continue;
        }
        // The main numbers must agree, and the second field only where both sides have one. A draw
        // counted as present is left as stored, even if the file has a second field that the store
        // lacks.
        if (find.Text(0) == row.Main &&
            (find.Null(1) || !row.Second || find.Text(1) == *row.Second)) {
            ++counts.Present;
            continue;
        }
        // Only the first conflict is kept for the message, but the loop goes on so that the number
        // of refused draws is complete.
        if (++counts.Refused == 1)
            conflict = {row.Key + (extra > 0 ? " (доп. " + std::to_string(extra) + ")" : ""),
                        find.Text(0) + (find.Null(1) ? "" : " + " + find.Text(1)),
                        DrawFromText(find.Text(2), find.Int(3)),
                        row.Main + (row.Second ? " + " + *row.Second : ""),
                        DrawFromText(sourceName, draw.Line)};
    }
    // Added is reported as 0 although some draws may be new: the caller rolls the transaction
    // back, and with it a game that AddDraws may just have created.
    if (counts.Refused > 0)
        throw HistoryConflict(ConflictMessage(conflict[0], conflict[1], conflict[2], conflict[3],
                                              conflict[4], counts.Refused),
                              {0, counts.Present, counts.Refused});
    return fresh;
}

std::int64_t AddSource(Store& store, const ImportPlan& plan, const std::string& source,
                       const std::string& sourceName) {
    // One draw whose numbers do not ascend shows that the file lists them as drawn. If all ascend,
    // the column stays NULL and not 0, for sorted numbers leave the question open.
    bool drawnOrder = false;
    for (const ImportedDraw& draw : plan.Draws)
        drawnOrder = drawnOrder || !std::is_sorted(draw.Numbers.begin(), draw.Numbers.end());
    // The size is only a note about the file, so a source that cannot be examined is recorded with
    // 0 bytes and does not stop the import.
    struct stat status {};
    const std::int64_t bytes = ::stat(source.c_str(), &status) == 0 ? status.st_size : 0;
    Statement addSource(store, "INSERT INTO sources(file, bytes, imported, drawn_order) "
                               "VALUES(?1, ?2, ?3, ?4)");
    addSource.Bind(1, sourceName).Bind(2, bytes).Bind(3, NowText());
    if (drawnOrder)
        addSource.Bind(4, std::int64_t{1});
    addSource.Step();
    return sqlite3_last_insert_rowid(store.Db());
}

// The shape of the new draws' rules: a size the file does not give is the largest number drawn.
std::int64_t EpochOfNewDraws(Store& store, const ImportPlan& plan, std::int64_t gameId,
                             const std::vector<NewDraw>& fresh) {
    // A size that was not given starts at 0 and is raised by the loop: new draws whose highest
    // number is 47 give N = 47, not given. A given size stays as it is.
    EpochShape shape{plan.K,
                     plan.NGiven ? plan.N : 0,
                     plan.NGiven,
                     plan.SecondK,
                     plan.SecondNGiven ? plan.SecondN : 0,
                     plan.SecondNGiven};
    for (const NewDraw& row : fresh) {
        for (const int value : row.Draw->Numbers)
            shape.N = plan.NGiven ? shape.N : std::max(shape.N, value);
        for (const int value : row.Draw->Second)
            shape.SecondN = plan.SecondNGiven ? shape.SecondN : std::max(shape.SecondN, value);
    }
    return EpochOf(store, gameId, shape);
}

void WriteNewDraws(Store& store, const ImportPlan& plan, std::int64_t gameId, std::int64_t epochId,
                   std::int64_t sourceId, const std::vector<NewDraw>& fresh,
                   HistoryImportCounts& counts) {
    Statement add(store, "INSERT INTO draws(game, epoch, key, extra, draw_id, date, main, second, "
                         "source, line) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    Statement addResult(store,
                        "INSERT INTO results(draw, tier, winners, prize) VALUES(?1, ?2, ?3, ?4)");
    const TierColumns tiers = FindTierColumns(plan);
    // Only the keys of this map are used. A tier found among the winners and the prizes appears
    // once, so each draw gets at most one result row per tier.
    std::map<int, int> tierColumns; // every tier with either column
    for (const auto& [tier, column] : tiers.Winners)
        tierColumns.emplace(tier, column);
    for (const auto& [tier, column] : tiers.Prize)
        tierColumns.emplace(tier, column);
    for (const NewDraw& draw : fresh) {
        // Gives the same row as FindNewDraws saw, because RowOf depends on nothing but the plan;
        // the key and extra number found free there still apply.
        const DrawRow row = RowOf(plan, *draw.Draw);
        add.Reset();
        add.Bind(1, gameId)
            .Bind(2, epochId)
            .Bind(3, row.Key)
            .Bind(4, draw.Extra)
            .Bind(5, row.Id)
            .Bind(6, row.Date)
            .Bind(7, row.Main)
            .Bind(8, row.Second)
            .Bind(9, sourceId)
            .Bind(10, draw.Draw->Line);
        add.Step();
        // Read right after the draw's own insert, since this id ties the result rows below to it.
        const std::int64_t drawId = sqlite3_last_insert_rowid(store.Db());
        ++counts.Added;
        for (const auto& [tier, unused] : tierColumns) {
            std::optional<std::string> winners, prize;
            if (const auto w = tiers.Winners.find(tier); w != tiers.Winners.end()) {
                const std::string_view cell = Trim(plan.Table.Cell(draw.Draw->Row, w->second));
                if (IsInteger(cell))
                    winners = std::string(cell);
            }
            if (const auto p = tiers.Prize.find(tier); p != tiers.Prize.end())
                prize = Amount(plan.Table.Cell(draw.Draw->Row, p->second));
            // A tier with neither a readable count nor a readable amount gets no row, so a result
            // row always holds at least one value.
            if (!winners && !prize)
                continue;
            addResult.Reset();
            // Winners are bound only when known; otherwise the NULL left by Reset is stored, and
            // "unknown" does not turn into zero winners.
            addResult.Bind(1, drawId).Bind(2, tier);
            if (winners)
                addResult.Bind(3, static_cast<std::int64_t>(std::stoll(*winners)));
            addResult.Bind(4, prize);
            addResult.Step();
        }
    }
}

HistoryImportCounts AddDraws(Store& store, const ImportPlan& plan, const std::string& source,
                             const std::string& game) {
    const std::int64_t gameId = FindOrAdd(store, "SELECT id FROM games WHERE name = ?1",
                                          "INSERT INTO games(name) VALUES(?1)", {}, &game);
    // Only the file's name is kept, without its folder, for the list of sources and the conflict
    // message.
    const std::string sourceName = std::filesystem::path(source).filename().string();
    HistoryImportCounts counts;
    // The search comes before any source, epoch or draw is written, so a conflict is found while
    // there is little to undo.
    const std::vector<NewDraw> fresh = FindNewDraws(store, plan, gameId, sourceName, counts);
    // A file with nothing new leaves the store as it was, without even a note of it.
    if (fresh.empty())
        return counts;
    // The source and the epoch must be in the store before the draws, whose rows refer to both.
    const std::int64_t sourceId = AddSource(store, plan, source, sourceName);
    const std::int64_t epochId = EpochOfNewDraws(store, plan, gameId, fresh);
    WriteNewDraws(store, plan, gameId, epochId, sourceId, fresh, counts);
    // Computed again from all draws of the epoch, as an import may add older draws as well as
    // newer ones. MIN and MAX skip missing dates, so an epoch of undated draws keeps NULL at both
    // ends.
    Statement validity(store, "UPDATE epochs SET valid_from = (SELECT MIN(date) FROM draws WHERE "
                              "epoch = ?1), valid_until = (SELECT MAX(date) FROM draws WHERE "
                              "epoch = ?1) WHERE id = ?1");
    validity.Bind(1, epochId).Step();
    return counts;
}

// A new store is built under a name of its own beside the target and takes the target's name
// only when it is whole: a kill leaves no half-made history.
std::string StagingName(const std::string& path) {
    // For "/data/loto.tarvelo" and process 1234 this gives "/data/.loto.tarvelo.new-1234". Staying
    // in the target's folder lets the finished file be renamed rather than copied, and the process
    // number keeps two imports apart.
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    return (folder / ("." + target.filename().string() + ".new-" + std::to_string(::getpid())))
        .string();
}

// SQLite may leave its journal and shared-memory files beside the store, so they go too. Names
// that do not exist are passed over silently.
void RemoveStaging(const std::string& staging) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((staging + suffix).c_str());
}

std::string GamesText(const std::vector<std::string>& games) {
    std::string text;
    for (const std::string& game : games)
        text += (text.empty() ? "" : ", ") + QuoteForMessage(game);
    return text;
}

std::vector<std::string> GameNames(Store& store) {
    std::vector<std::string> games;
    Statement list(store, "SELECT name FROM games ORDER BY id");
    while (list.Step())
        games.push_back(list.Text(0));
    return games;
}

// The game an import that names none goes to: the one game with an epoch of the plan's counts,
// else a new one named by its matrix. Another lottery is never added to a game by default.
std::string GameOfCounts(Store& store, const ImportPlan& plan) {
    // DISTINCT because a game can have several epochs with the same counts. Sizes are not
    // compared, so a game whose field grew from 45 to 50 is still found.
    Statement games(store, "SELECT DISTINCT g.name FROM games g JOIN epochs e ON e.game = g.id "
                           "WHERE e.k = ?1 AND e.second_k = ?2 ORDER BY g.id");
    games.Bind(1, plan.K).Bind(2, plan.SecondK);
    std::vector<std::string> names;
    while (games.Step())
        names.push_back(games.Text(0));
    if (names.size() > 1)
        throw CommandError(ChooseGameMessage(store.Shown(), GamesText(names)));
    return names.empty() ? DefaultHistoryGame(plan) : names.front();
}

// Finds the id of the named game. An empty name is accepted only if the store has exactly one
// game; with several the user is asked to choose, and an unknown name is refused with a list of
// those present.
std::int64_t GameId(Store& store, const std::string& game) {
    std::vector<std::string> games;
    Statement list(store, "SELECT id, name FROM games ORDER BY id");
    std::int64_t found = -1;
    while (list.Step()) {
        games.push_back(list.Text(1));
        if (list.Text(1) == game)
            found = list.Int(0);
    }
    if (games.empty())
        throw CommandError(EmptyHistoryMessage(store.Shown()));
    if (game.empty()) {
        if (games.size() > 1)
            throw CommandError(ChooseGameMessage(store.Shown(), GamesText(games)));
        Statement only(store, "SELECT id FROM games");
        only.Step();
        return only.Int(0);
    }
    if (found < 0)
        throw CommandError(NoSuchGameMessage(store.Shown(), game, GamesText(games)));
    return found;
}

} // namespace

bool IsHistoryFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a pipe that nobody writes to; the check for a
    // regular file then turns it away unread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    unsigned char header[72] = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t got = regular ? ::read(fd, header, sizeof header) : 0;
    ::close(fd);
    // A file shorter than the 72 bytes asked for cannot be a store, so a short read gives false as
    // well.
    if (got != static_cast<ssize_t>(sizeof header) ||
        !std::equal(std::begin(SqliteMagic), std::end(SqliteMagic), header))
        return false;
    // SQLite keeps the application id at offset 68 with the highest byte first: bytes 0, 0, 1, 2
    // make 258. Widening each byte first keeps the shift by 24 out of signed arithmetic.
    const std::uint32_t id = std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 |
                             std::uint32_t{header[70]} << 8 | std::uint32_t{header[71]};
    return id == static_cast<std::uint32_t>(HistoryApplicationId);
}

// Examples are "6 из 49" and, with a second field, "5 из 50 + 2 из 12".
std::string DefaultHistoryGame(const ImportPlan& plan) {
    std::string name = std::to_string(plan.K) + " из " + std::to_string(plan.N);
    if (plan.HasSecond())
        name += " + " + std::to_string(plan.SecondK) + " из " + std::to_string(plan.SecondN);
    return name;
}

std::string ImportCountsLine(const HistoryImportCounts& counts) {
    return "Тиражей добавлено: " + std::to_string(counts.Added) +
           ", уже были в истории: " + std::to_string(counts.Present) +
           ", отвергнуто: " + std::to_string(counts.Refused) + ".";
}

// `game` goes in and out: if empty, it is set to the game chosen, so that the caller can name it.
// It may already be set when the import later throws.
HistoryImportCounts ImportIntoHistory(const ImportPlan& plan, const std::string& source,
                                      const std::string& history, std::string& game) {
    if (!plan.Ok())
        throw CommandError(plan.Error);
    // A history under the name of a report would be replaced by that report as soon as it is
    // opened, and one named as op.set or the help would be read as them.
    if (IsProgramFileName(history))
        throw CommandError(
            ReservedHistoryMessage(std::filesystem::path(history).filename().string()));
    if (Exists(history)) {
        auto store = OpenExisting(history);
        // The write lock is held from here to COMMIT, so no other process can add the same draws
        // between the search and the inserts.
        store->Exec("BEGIN IMMEDIATE");
        try {
            if (game.empty())
                game = GameOfCounts(*store, plan);
            const HistoryImportCounts counts = AddDraws(*store, plan, source, game);
            store->Exec("COMMIT");
            return counts;
        } catch (...) {
            sqlite3_exec(store->Db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    const std::string staging = StagingName(history);
    // Clears what an earlier process with the same number may have left; otherwise its tables
    // would be taken for part of the new store.
    RemoveStaging(staging);
    try {
        HistoryImportCounts counts;
        {
            // The inner block closes the store before the rename, so SQLite is done with the file
            // and its journal by then. Messages still name the history and not the staging file.
            Store store(staging, history, Store::Create);
            Migrate(store);
            if (game.empty())
                game = DefaultHistoryGame(plan);
            // No rollback is needed on this path, because a failure discards the whole staging
            // file.
            store.Exec("BEGIN IMMEDIATE");
            counts = AddDraws(store, plan, source, game);
            store.Exec("COMMIT");
        }
        // Never over a file that appeared meanwhile.
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, history.c_str(), RENAME_NOREPLACE) !=
            0)
            throw CommandError(HistoryErrorMessage(history, SystemReason(errno)));
        return counts;
    } catch (...) {
        // By now unwinding has closed the store. If the rename was refused, this removes only the
        // staging file, and the file that took the name is left alone.
        RemoveStaging(staging);
        throw;
    }
}

std::vector<std::string> HistoryGames(const std::string& history) {
    auto store = OpenExisting(history, Store::Read);
    return GameNames(*store);
}

// Asks for one row only, so the answer comes without counting all results. Rows with a prize but
// no winners do not count, and the name follows the rules of GameId.
bool HistoryHasWinners(const std::string& history, const std::string& game) {
    auto store = OpenExisting(history, Store::Read);
    Statement any(*store, "SELECT 1 FROM results JOIN draws ON draws.id = results.draw WHERE "
                          "draws.game = ?1 AND results.winners IS NOT NULL LIMIT 1");
    any.Bind(1, GameId(*store, game));
    return any.Step();
}

namespace {

// The latest draws of a game's latest epoch, oldest first, as the original commands see them.
struct LatestDraws {
    int K = 0, N = 0, SecondK = 0, SecondN = 0;
    // The three lists run in parallel, with one entry per draw. A missing entry in Second means
    // that the draw has no second field stored.
    std::vector<int> DrawNo;
    std::vector<std::vector<int>> Main;
    std::vector<std::optional<std::vector<int>>> Second;
};

LatestDraws ReadLatestDraws(const std::string& history, const std::string& game, int last) {
    auto store = OpenExisting(history, Store::Read);
    const std::int64_t gameId = GameId(*store, game);
    // The epoch of the game's latest draw (its dates end last; undated epochs by their order).
    Statement epoch(*store, "SELECT id, k, n, second_k, second_n FROM epochs WHERE game = ?1 AND "
                            "EXISTS (SELECT 1 FROM draws WHERE epoch = epochs.id) ORDER BY "
                            "valid_until IS NOT NULL DESC, valid_until DESC, id DESC LIMIT 1");
    // EXISTS passes over epochs without draws. DescribeOpenedHistory orders epochs the same way;
    // the two must change together, or the description would tell of another epoch than the one
    // opened.
    epoch.Bind(1, gameId);
    if (!epoch.Step())
        throw CommandError(EmptyHistoryMessage(history));
    const std::int64_t epochId = epoch.Int(0);
    LatestDraws latest;
    latest.K = static_cast<int>(epoch.Int(1));
    latest.N = static_cast<int>(epoch.Int(2));
    latest.SecondK = static_cast<int>(epoch.Int(3));
    latest.SecondN = static_cast<int>(epoch.Int(4));
    // The latest draws newest first: the dated ones along the index (epoch, date, extra, id),
    // then, older than all of them, the undated ones by their ids.
    const int wanted = std::clamp(last, 1, ImportWindow);
    std::vector<std::string> ids;
    for (const char* sql :
         {"SELECT draw_id, main, second FROM draws WHERE epoch = ?1 AND date IS NOT NULL ORDER BY "
          "date DESC, extra DESC, id DESC LIMIT ?2",
          "SELECT draw_id, main, second FROM draws WHERE epoch = ?1 AND date IS NULL ORDER BY "
          "CAST(draw_id AS INTEGER) DESC, extra DESC, id DESC LIMIT ?2"}) {
        Statement draws(*store, sql);
        // The second query fills only what the first left over: of 10 wanted draws with 7 dated
        // ones found it may add 3. When nothing is left the limit is 0, which gives no rows.
        draws.Bind(1, epochId).Bind(2, wanted - static_cast<int>(ids.size()));
        while (draws.Step()) {
            ids.push_back(draws.Text(0));
            latest.Main.push_back(ParseNumbers(draws.Text(1)));
            latest.Second.push_back(draws.Null(2) ? std::nullopt
                                                  : std::optional(ParseNumbers(draws.Text(2))));
        }
    }
    // All three lists were filled newest first and must be turned together, so that index i keeps
    // meaning the same draw.
    std::reverse(ids.begin(), ids.end());
    std::reverse(latest.Main.begin(), latest.Main.end());
    std::reverse(latest.Second.begin(), latest.Second.end());
    // The source's numbers when they run on by one and fit the field, as import keeps them.
    bool keep = true;
    long long previous = 0;
    for (size_t i = 0; keep && i < ids.size(); ++i) {
        const std::string& id = ids[i];
        // One id that is missing, not a number, longer than four characters, below 1 or not the
        // successor of the one before ends the check for all. Ids 998, 999, 1000 are kept; 998,
        // 1000 become 1, 2.
        keep = !id.empty() && id.size() <= 4 && IsInteger(id);
        const long long value = keep ? std::stoll(id) : 0;
        keep = keep && value >= 1 && (i == 0 || value == previous + 1);
        previous = value;
    }
    for (size_t i = 0; i < ids.size(); ++i)
        latest.DrawNo.push_back(keep ? std::stoi(ids[i]) : static_cast<int>(i) + 1);
    return latest;
}

std::string MainText(const LatestDraws& latest) {
    std::string text = DrawsFileHeader(latest.K, latest.N);
    for (size_t i = 0; i < latest.Main.size(); ++i)
        text += DrawsFileLine(latest.DrawNo[i], latest.Main[i]);
    return text;
}

// A second file is made only if every draw has a second field. Leaving out single draws would
// break its match, line by line, with the main file.
std::string SecondText(const LatestDraws& latest) {
    if (latest.SecondK == 0 ||
        std::any_of(latest.Second.begin(), latest.Second.end(),
                    [](const std::optional<std::vector<int>>& second) { return !second; }))
        return {};
    std::string text = DrawsFileHeader(latest.SecondK, latest.SecondN);
    for (size_t i = 0; i < latest.Second.size(); ++i)
        text += DrawsFileLine(latest.DrawNo[i], *latest.Second[i]);
    return text;
}

} // namespace

std::string HistoryDrawsFileText(const std::string& history, const std::string& game, int last) {
    return MainText(ReadLatestDraws(history, game, last));
}

std::string HistorySecondDrawsFileText(const std::string& history, const std::string& game,
                                       int last) {
    return SecondText(ReadLatestDraws(history, game, last));
}

void OpenHistory(AppState& state, Window& window, const std::string& chosen,
                 const std::string& game) {
    // The store is read in full before the folder changes, since a relative `chosen` would no
    // longer lead to it afterwards.
    const LatestDraws latest = ReadLatestDraws(chosen, game, ImportWindow);
    const std::string text = MainText(latest);
    const std::string secondText = SecondText(latest);
    // An empty name got past ReadLatestDraws only because the store has a single game, so the
    // first name in the list is the right one.
    const std::string named = game.empty() ? HistoryGames(chosen).front() : game;
    const std::filesystem::path path(chosen);
    // From here on relative names, those of the reports among them, mean the folder of the
    // history.
    if (path.has_parent_path() && ::chdir(path.parent_path().c_str()) != 0)
        throw CommandError(HistoryErrorMessage(chosen, SystemReason(errno)));
    struct stat history {};
    // Compares the files and not their names, so a history that a report's name reaches through a
    // link is refused too, before that report could be written over it.
    if (::stat(path.filename().c_str(), &history) == 0)
        for (const std::string_view report : ReportFiles) {
            struct stat status {};
            if (::stat(std::string(report).c_str(), &status) == 0 && SameFile(status, history))
                throw CommandError(ReportNameHistoryMessage(chosen, report));
        }
    // The first change to the state: a refusal above leaves the draws that were open in place.
    LoadDrawsText(state, window, text);
    OpenedHistory opened{path.filename().string(), chosen, named, nullptr};
    // Without second numbers for every draw, Second stays null, which tells the commands that
    // there is no second field to work on.
    if (!secondText.empty()) {
        auto second = std::make_shared<DrawArchive>();
        ReadDrawsText(*second, secondText);
        opened.Second = std::move(second);
    }
    state.History = std::move(opened);
}

HistoryImportCounts ImportDrawsIntoHistory(const DrawArchive& archive, const std::string& source,
                                           const std::string& history, std::string& game) {
    // The draws as a result file of the import's own reading: an id column, then the numbers.
    std::string table = "Id";
    for (int c = 1; c <= archive.K; ++c)
        table += ";B" + std::to_string(c);
    table += "\n";
    // Rows and numbers are counted from 1. Draw 101 with 5 and 12 becomes the line "101;5;12"
    // under the heading "Id;B1;B2". There is no date, so its key in the store is "№101".
    for (int r = 1; r <= archive.DrawCount; ++r) {
        const tyr& row = archive.Rows[static_cast<size_t>(r)];
        table += std::to_string(row.DrawNo);
        for (int c = 1; c <= archive.K; ++c)
            table += ";" + std::to_string(row.Numbers[static_cast<size_t>(c)]);
        table += "\n";
    }
    // The archive already knows its field size and that its draws run oldest first, so both are
    // stated here and not left to be worked out from the table.
    ImportSettings settings;
    settings.N = archive.N;
    settings.Order = DrawOrder::OldestFirst;
    settings.Whole = true;
    const ImportPlan plan = PlanImport(table, settings);
    if (!plan.Ok())
        throw CommandError(plan.Error);
    return ImportIntoHistory(plan, source, history, game);
}

// "draws.txt" gives "draws.tarvelo" in the same folder; a name without an extension gets one
// added.
std::string HistoryNameBeside(const std::string& drawsFile) {
    return std::filesystem::path(drawsFile).replace_extension(".tarvelo").string();
}

void OpenDrawsFileOrHistory(AppState& state, Window& window) {
    const auto chosen = window.RunOpenDialog(OpenDialogTitle);
    // A cancelled dialog changes nothing.
    if (!chosen)
        return;
    // The contents decide, not the extension. No game is named here, so a store with several games
    // is refused with a request to choose one.
    if (IsHistoryFile(*chosen))
        OpenHistory(state, window, *chosen, {});
    else
        OpenDrawsFile(state, window, *chosen);
}

namespace {

std::string MatrixText(const StoredEpoch& epoch) {
    std::string text = std::to_string(epoch.K) + " из " + std::to_string(epoch.N);
    if (epoch.SecondK > 0)
        text += " + " + std::to_string(epoch.SecondK) + " из " + std::to_string(epoch.SecondN);
    return text;
}

} // namespace

// Visits the draws of every epoch with exactly this matrix. An empty `from` or `until` leaves that
// end open. `epochs`, if given, gets the matching epochs before the first visit, and the store
// stays open until the last one.
void ForEachHistoryDraw(const std::string& history, const std::string& game,
                        const StoredEpoch& matrix, const std::string& from,
                        const std::string& until,
                        const std::function<void(const StoredDraw&)>& visit,
                        std::vector<StoredEpoch>* epochs) {
    auto store = OpenExisting(history, Store::Read);
    const std::int64_t gameId = GameId(*store, game);
    // Epochs of one matrix at different times follow each other: each is read in date order.
    Statement list(*store,
                   "SELECT id, k, n, second_k, second_n, valid_from, valid_until FROM "
                   "epochs WHERE game = ?1 ORDER BY valid_from IS NOT NULL, valid_from, id");
    list.Bind(1, gameId);
    std::vector<std::int64_t> matching;
    std::string all;
    while (list.Step()) {
        const StoredEpoch epoch = EpochColumns(list, 1);
        // All epochs are collected, matching or not, so that the error can show which matrices the
        // game does have.
        all += (all.empty() ? "" : ", ") + MatrixText(epoch) + " (" + epoch.From + " — " +
               epoch.Until + ")";
        if (epoch.K == matrix.K && epoch.N == matrix.N && epoch.SecondK == matrix.SecondK &&
            epoch.SecondN == matrix.SecondN) {
            matching.push_back(list.Int(0));
            if (epochs)
                epochs->push_back(epoch);
        }
    }
    if (matching.empty())
        throw CommandError(NoEpochMessage(history, MatrixText(matrix), all));
    // A bare day sorts before the same day with a time, so `from` takes in its whole day. For
    // `until` the time is cut off first, or a draw at "2019-05-08 12:30:00" would fall after
    // "2019-05-08". Undated draws drop out as soon as either bound is set, since comparing NULL is
    // never true.
    Statement read(*store,
                   "SELECT id, date, draw_id, extra, main, second FROM draws WHERE epoch = ?1 AND "
                   "(?2 = '' OR date >= ?2) AND (?3 = '' OR substr(date, 1, 10) <= ?3) ORDER BY "
                   "date IS NOT NULL, date, CAST(draw_id AS INTEGER), extra, id");
    Statement results(*store, "SELECT tier, winners, prize FROM results WHERE draw = ?1");
    StoredDraw draw;
    for (const std::int64_t epoch : matching) {
        read.Reset();
        read.Bind(1, epoch).Bind(2, from).Bind(3, until);
        while (read.Step()) {
            draw.Date = read.Text(1);
            draw.Id = read.Text(2);
            draw.Extra = static_cast<int>(read.Int(3));
            draw.Main = ParseNumbers(read.Text(4));
            draw.Second = read.Null(5) ? std::vector<int>{} : ParseNumbers(read.Text(5));
            // The same object serves every draw, so the tiers of the previous one must go first.
            draw.Results.clear();
            results.Reset();
            results.Bind(1, read.Int(0));
            while (results.Step()) {
                // Indexing creates the tier's entry. A NULL column leaves its field as it starts
                // out, so a visitor can tell an unknown value from zero.
                StoredResult& result = draw.Results[static_cast<int>(results.Int(0))];
                if (!results.Null(1))
                    result.Winners = results.Int(1);
                if (!results.Null(2))
                    result.Prize = results.Text(2);
            }
            // The visitor gets a reference that the next row overwrites, so it must copy whatever
            // it wants to keep.
            visit(draw);
        }
    }
}

// An empty `game` is settled by GameId, and the name is then read back by id, so the result names
// the game even when the caller did not.
HistoryOverview DescribeOpenedHistory(const std::string& history, const std::string& game) {
    auto store = OpenExisting(history, Store::Read);
    const std::int64_t gameId = GameId(*store, game);
    HistoryOverview opened;
    Statement name(*store, "SELECT name, (SELECT count(*) FROM games) FROM games WHERE id = ?1");
    name.Bind(1, gameId);
    if (name.Step()) {
        opened.Game = name.Text(0);
        opened.Games = static_cast<int>(name.Int(1));
    }
    // The epoch HistoryDrawsFileText opens: the one of the game's latest draw.
    Statement epoch(*store,
                    "SELECT id, k, n, second_k, second_n, valid_from, valid_until FROM epochs "
                    "WHERE game = ?1 AND EXISTS (SELECT 1 FROM draws WHERE epoch = epochs.id) "
                    "ORDER BY valid_until IS NOT NULL DESC, valid_until DESC, id DESC LIMIT 1");
    epoch.Bind(1, gameId);
    if (!epoch.Step())
        throw CommandError(EmptyHistoryMessage(history));
    opened.Epoch = EpochColumns(epoch, 1);
    // The epoch's draws, the game's draws over all epochs and the number of epochs come in one
    // row. That last number includes epochs without draws.
    Statement counts(*store, "SELECT (SELECT count(*) FROM draws WHERE epoch = ?1), "
                             "(SELECT count(*) FROM draws d JOIN epochs e ON e.id = d.epoch "
                             "WHERE e.game = ?2), (SELECT count(*) FROM epochs WHERE game = ?2)");
    counts.Bind(1, epoch.Int(0)).Bind(2, gameId);
    counts.Step();
    opened.EpochDraws = counts.Int(0);
    opened.GameDraws = counts.Int(1);
    opened.Epochs = static_cast<int>(counts.Int(2));
    return opened;
}

// The inner join leaves out epochs without draws. Epochs without dates come first, then the rest
// by their first date.
std::vector<HistoryEpoch> HistoryEpochs(const std::string& history, const std::string& game) {
    auto store = OpenExisting(history, Store::Read);
    const std::int64_t gameId = GameId(*store, game);
    Statement list(*store, "SELECT e.id, e.k, e.n, e.second_k, e.second_n, e.valid_from, "
                           "e.valid_until, count(d.id) FROM epochs e JOIN draws d ON d.epoch = "
                           "e.id WHERE e.game = ?1 GROUP BY e.id ORDER BY e.valid_from IS NOT "
                           "NULL, e.valid_from, e.id");
    list.Bind(1, gameId);
    std::vector<HistoryEpoch> epochs;
    while (list.Step())
        epochs.push_back({list.Int(0), EpochColumns(list, 1), list.Int(7)});
    return epochs;
}

// `epoch` must come from HistoryEpochs on the same store, since its row id is the only selector;
// an id the store lacks visits nothing. Results per tier are not read, so Results stays empty, and
// the draw passed on is overwritten by the next one.
void ForEachEpochDraw(const std::string& history, const HistoryEpoch& epoch,
                      const std::function<void(const StoredDraw&)>& visit) {
    auto store = OpenExisting(history, Store::Read);
    Statement read(*store, "SELECT date, draw_id, extra, main, second FROM draws WHERE epoch = ?1 "
                           "ORDER BY date IS NOT NULL, date, CAST(draw_id AS INTEGER), extra, id");
    read.Bind(1, epoch.Id);
    StoredDraw draw;
    while (read.Step()) {
        draw.Date = read.Text(0);
        draw.Id = read.Text(1);
        draw.Extra = static_cast<int>(read.Int(2));
        draw.Main = ParseNumbers(read.Text(3));
        draw.Second = read.Null(4) ? std::vector<int>{} : ParseNumbers(read.Text(4));
        visit(draw);
    }
}

std::vector<std::string> HistorySummary(const std::string& history) {
    auto store = OpenExisting(history, Store::Read);
    std::vector<std::string> lines;
    lines.push_back("История " + history + " (схема " + std::to_string(HistorySchemaVersion) +
                    ").");
    Statement games(*store, "SELECT id, name FROM games ORDER BY id");
    // Prepared once and run again for each game. The left join keeps epochs without draws: their
    // count is 0 and their sums are NULL, which Int reads as 0. Draws with results are counted in
    // a subquery, because joining the results would multiply the rows and spoil the other counts.
    Statement epochs(*store,
                     "SELECT e.k, e.n, e.second_k, e.second_n, e.valid_from, e.valid_until, "
                     "count(d.id), sum(d.extra > 0), sum(d.second IS NOT NULL), "
                     "(SELECT count(DISTINCT r.draw) FROM results r JOIN draws x ON x.id = r.draw "
                     "WHERE x.epoch = e.id) FROM epochs e LEFT JOIN draws d ON d.epoch = e.id "
                     "WHERE e.game = ?1 GROUP BY e.id ORDER BY e.valid_from, e.id");
    while (games.Step()) {
        lines.push_back("Игра " + games.Text(1) + ":");
        epochs.Reset();
        epochs.Bind(1, games.Int(0));
        while (epochs.Step()) {
            const StoredEpoch epoch = EpochColumns(epochs, 0);
            std::string line = "  " + MatrixText(epoch) + ", с " +
                               (epoch.From.empty() ? "?" : epoch.From) + " по " +
                               (epoch.Until.empty() ? "?" : epoch.Until) + ": " +
                               CountOf(epochs.Int(6), DrawsNominative);
            // Columns 7 to 9 with their words, in the order of the query; a count of zero is left
            // out of the line.
            const std::pair<std::int64_t, const char*> extras[] = {
                {epochs.Int(7), " дополнительных"},
                {epochs.Int(8), " со вторым полем"},
                {epochs.Int(9), " с выигрышами по разрядам"},
            };
            for (const auto& [count, what] : extras)
                if (count > 0)
                    line += ", " + std::to_string(count) + what;
            lines.push_back(line + ".");
        }
    }
    lines.push_back("Импортированные файлы:");
    // The left join keeps a file in the list even when no draw refers to it, with a count of 0.
    Statement sources(*store, "SELECT s.file, s.imported, count(d.id) FROM sources s LEFT JOIN "
                              "draws d ON d.source = s.id GROUP BY s.id ORDER BY s.id");
    while (sources.Step())
        lines.push_back("  " + sources.Text(0) + ", " + sources.Text(1) +
                        " UTC: добавлено тиражей: " + std::to_string(sources.Int(2)) + ".");
    return lines;
}

} // namespace tarvelo
