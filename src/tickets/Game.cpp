#include "tickets/Game.h"

#include "archive/AppState.h"
#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "base/Utf8.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "tickets/Odds.h"

#include <toml++/toml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace tarvelo {

namespace {

// A profile is a few lines; anything large is not one.
constexpr size_t MaxProfileBytes = 64 * 1024;

// The largest second pool whose draws the odds list one by one.
constexpr double MaxSecondDraws = 1e6;

// A profile nests an array in a table at most; anything deeper is no profile.
constexpr int MaxNesting = 8;

constexpr bool IsBareKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The packaged TOML parser asserts or reaches unreachable code on a few malformed texts (a
// letter outside ASCII where a key may stand, a table header that starts with no key, a "}"
// where an array's value may stand). They are all outside what a profile can be, so the bytes
// are checked first: valid UTF-8; outside strings and comments ASCII alone; every "]" and "}"
// closing the bracket opened last; a table header starting with a key. Strings and comments
// are skipped as TOML reads them, so nothing written in quotes or after "#" is refused here.
void CheckProfileCharacters(std::string_view text, const std::string& shownName) {
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeUtf8(text, i).Length;
        if (length == 0)
            throw CommandError(
                ProfileErrorMessage(shownName, line, "", "текст не в кодировке UTF-8."));
        // The parser asserts on some control characters outside strings, and a profile has no
        // use for them inside one: a line ends with LF or CR LF, and a tab is a blank.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F)
            throw CommandError(ProfileErrorMessage(shownName, line, "",
                                                   "в тексте управляющий знак (код " +
                                                       std::to_string(byte) +
                                                       "): профиль - обычный текст."));
        line += text[i] == '\n' ? 1 : 0;
        i += length;
    }
}

// The brackets, quotes and bare values of a text already known to be UTF-8 without control
// characters, read one character at a time as the parser will read them.
class ProfileSyntaxCheck {
  public:
    ProfileSyntaxCheck(std::string_view text, const std::string& shownName)
        : text_(text), shownName_(shownName) {}

    void Run() {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == '\n') {
                NewLine();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                EndBareValue();
                ++i_;
                continue;
            }
            if (InBareValue(c)) {
                ++i_;
                previous_ = c;
                continue;
            }
            const bool header = lineStart_ && c == '[';
            lineStart_ = false;
            Token(c, header);
            previous_ = c;
        }
        EndBareValue();
    }

  private:
    static constexpr const char* OutsideAsciiText =
        "вне кавычек и комментариев пишутся только латинские буквы, цифры и знаки: "
        "ключи - латиницей (например price), текст - в кавычках.";

    [[noreturn]] void Fail(const std::string& what) const {
        throw CommandError(ProfileErrorMessage(shownName_, line_, "", what));
    }

    void NewLine() {
        EndBareValue();
        ++line_;
        ++i_;
        lineStart_ = open_.empty();
        previous_ = '\n';
        valueSide_ = valueSide_ && !open_.empty(); // an array goes on over lines
        afterValue_ = false;
    }

    // Whether c is part of a bare value, which it may start where a value may start.
    bool InBareValue(char c) {
        if (std::string_view(",]}#").find(c) != std::string_view::npos) {
            EndBareValue();
            afterValue_ = false;
        } else if (afterValue_) {
            Fail("после значения на той же строке может стоять только комментарий («#»).");
        } else if (!bareValue_ && c != '"' && c != '\'' && c != '[' && c != '{' &&
                   (previous_ == '=' ||
                    (valueSide_ && (previous_ == '[' || previous_ == ',' || previous_ == '\n')))) {
            bareValue_ = true;
            valueStart_ = i_;
        }
        if (!bareValue_)
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            Fail(OutsideAsciiText);
        return true;
    }

    // The packaged parser asserts on some malformed numbers and dates, where a release build
    // would assume it cannot happen, so a bare value must have one of the shapes a value has.
    void EndBareValue() {
        if (!bareValue_)
            return;
        bareValue_ = false;
        afterValue_ = true;
        static const std::regex shapes(
            "[+-]?(inf|nan)|true|false|0x[0-9A-Fa-f_]+|0o[0-7_]+|0b[01_]+"
            "|[+-]?[0-9_]+(\\.[0-9_]+)?([eE][+-]?[0-9_]+)?"
            "|[0-9]{4}-[0-9]{2}-[0-9]{2}([Tt][0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?"
            "([Zz]|[+-][0-9]{2}:[0-9]{2})?)?"
            "|[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?");
        const std::string value(text_.substr(valueStart_, i_ - valueStart_));
        if (!std::regex_match(value, shapes))
            Fail("значение «" + value.substr(0, 20) + (value.size() > 20 ? "…" : "") +
                 "» - не число, не дата и не true или false; текст пишется в кавычках.");
    }

    void Token(char c, bool header) {
        if (c == '#') {
            while (i_ < text_.size() && text_[i_] != '\n')
                ++i_;
        } else if (c == '"' || c == '\'') {
            Quote(c);
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            Fail(OutsideAsciiText);
        } else if (c == '[' || c == '{') {
            Open(c, header);
        } else if (c == ']' || c == '}') {
            Close(c);
        } else {
            valueSide_ = valueSide_ || c == '=';
            ++i_;
        }
    }

    void Quote(char c) {
        if (std::string_view("\n=[{,").find(previous_) == std::string_view::npos &&
            (previous_ != '.' || valueSide_))
            Fail(std::string("кавычка «") + c +
                 "» не на месте: текст в кавычках стоит после «=» или начинает ключ.");
        const bool multiLine = text_.substr(i_, 3) == std::string(3, c);
        // A key is never a multi-line string: the parser reads """ there as an empty key and a
        // quote.
        if (multiLine &&
            (!valueSide_ || std::string_view("=[,").find(previous_) == std::string_view::npos))
            Fail("текст в тройных кавычках может быть только значением, после «=».");
        i_ += multiLine ? 3 : 1;
        SkipString(multiLine ? std::string_view(text_.data() + i_ - 3, 3)
                             : std::string_view(text_.data() + i_ - 1, 1),
                   c == '"', !multiLine);
    }

    void SkipString(std::string_view end, bool escapes, bool oneLine) {
        while (i_ < text_.size()) {
            if (text_[i_] == '\n') {
                if (oneLine)
                    return; // unterminated: the parser says so
                ++line_;
            }
            if (escapes && text_[i_] == '\\') {
                if (SkipEscape(oneLine))
                    return;
                continue;
            }
            if (text_.substr(i_, end.size()) == end) {
                i_ += end.size();
                // A closing delimiter may follow up to two quotes of the string's own.
                for (int extra = 0;
                     extra < 2 && end.size() == 3 && i_ < text_.size() && text_[i_] == end[0];
                     ++extra)
                    ++i_;
                return;
            }
            ++i_;
        }
    }

    // Steps over a backslash and the character it escapes; true when that ends a one-line
    // string, which the parser then calls unterminated.
    bool SkipEscape(bool oneLine) {
        // In a multi-line string the parser asks whether the character after a backslash, and
        // the first one after a backslash that ends a line, is a blank, and the packaged parser
        // cannot answer that for every letter outside ASCII.
        if (!oneLine) {
            size_t next = i_ + 1;
            while (next < text_.size() &&
                   std::string_view(" \t\r\n").find(text_[next]) != std::string_view::npos)
                ++next;
            if ((i_ + 1 < text_.size() && static_cast<unsigned char>(text_[i_ + 1]) >= 0x80) ||
                (next > i_ + 1 && next < text_.size() &&
                 static_cast<unsigned char>(text_[next]) >= 0x80))
                Fail("в тексте в тройных кавычках после «\\» (и после переноса за ним) "
                     "должен стоять знак латиницы.");
        }
        const bool lineEnd = i_ + 1 < text_.size() && text_[i_ + 1] == '\n';
        if (lineEnd && oneLine) {
            ++i_;
            return true;
        }
        line_ += lineEnd ? 1 : 0;
        i_ += 2;
        return false;
    }

    void Open(char c, bool header) {
        if (open_.size() >= MaxNesting)
            Fail("слишком глубоко вложенные скобки.");
        open_ += c;
        ++i_;
        if (!header)
            return;
        if (i_ < text_.size() && text_[i_] == '[') {
            open_ += '[';
            ++i_;
        }
        while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t'))
            ++i_;
        if (i_ == text_.size() ||
            !(IsBareKeyCharacter(text_[i_]) || text_[i_] == '"' || text_[i_] == '\''))
            Fail("после «[» нужно имя раздела, например [[tier]].");
    }

    void Close(char c) {
        const char opener = c == ']' ? '[' : '{';
        if (open_.empty() || open_.back() != opener)
            Fail(open_.empty()
                     ? std::string("скобка «") + c + "» ничего не закрывает."
                     : std::string("скобка «") + c + "» не закрывает «" + open_.back() + "».");
        open_.pop_back();
        ++i_;
    }

    std::string_view text_;
    const std::string& shownName_;
    size_t i_ = 0;
    int line_ = 1;
    std::string open_; // the brackets not yet closed, the last one opened last
    bool lineStart_ = true;
    // The last character read that is no blank, '\n' at a line's start: a quote opens a string
    // only where a key or a value may start. Elsewhere the parser reads it as part of a bare
    // value, and what follows would not be skipped here as it is there.
    char previous_ = '\n';
    bool valueSide_ = false; // an "=" was read on this line: a "." is a number's, not a key's
    // Inside a value that is no string, number or date alike: the parser reads on to a blank,
    // ",", "]", "}" or "#" before it judges the value, quotes and brackets included.
    bool bareValue_ = false;
    size_t valueStart_ = 0;
    bool afterValue_ = false; // a bare value ended on this line: only "#", ",", "]", "}" may follow
};

void CheckProfileBytes(std::string_view text, const std::string& shownName) {
    CheckProfileCharacters(text, shownName);
    ProfileSyntaxCheck(text, shownName).Run();
}

class ProfileReader {
  public:
    explicit ProfileReader(std::string shownName) : file_(std::move(shownName)) {}

    [[noreturn]] void Fail(const toml::node* node, const std::string& key,
                           const std::string& what) const {
        throw CommandError(ProfileErrorMessage(
            file_, node ? static_cast<int>(node->source().begin.line) : 0, key, what));
    }

    // Every key of a table must be known: a misspelt one would be silently ignored.
    void OnlyKeys(const toml::table& table, std::initializer_list<std::string_view> known,
                  const std::string& prefix) const {
        for (const auto& [key, node] : table) {
            bool found = false;
            for (std::string_view k : known)
                found = found || key.str() == k;
            if (!found)
                Fail(&node, prefix + std::string(key.str()), "неизвестный ключ.");
        }
    }

    // A text that the reports print: it must be a string, have no control characters (a line
    // break would forge a line of the report) and be one that Windows-1251 can hold.
    std::string ReportText(const toml::node& node, const std::string& key,
                           const std::string& notString) const {
        const std::optional<std::string> value = node.value_exact<std::string>();
        if (!value)
            Fail(&node, key, notString);
        for (const char c : *value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                Fail(&node, key,
                     "в тексте не может быть управляющих знаков (перевод строки, табуляция и "
                     "другие): отчёты пишут его в строку.");
        try {
            Utf8ToCp1251(*value);
        } catch (const CommandError&) {
            Fail(&node, key, "отчёты (Windows-1251) не могут записать этот знак.");
        }
        return *value;
    }

    std::int64_t Integer(const toml::node& node, const std::string& key) const {
        if (const auto value = node.value_exact<std::int64_t>())
            return *value;
        Fail(&node, key, "нужно целое число.");
    }

    // In hundredths: every sum of money is then an exact integer.
    std::int64_t Amount(const toml::node& node, const std::string& key) const {
        const std::string range =
            "нужна сумма от 0 до " + std::to_string(MaxAmount) + " с точностью до сотых.";
        if (const auto whole = node.value_exact<std::int64_t>()) {
            if (*whole < 0 || *whole > MaxAmount)
                Fail(&node, key, range);
            return *whole * 100;
        }
        const std::optional<double> value =
            node.is_floating_point() ? node.value_exact<double>() : std::nullopt;
        if (!value || !std::isfinite(*value) || *value < 0 || *value > MaxAmount)
            Fail(&node, key, range);
        const double hundredths = *value * 100;
        const double rounded = std::round(hundredths);
        // The decimal written in the profile is only near its binary double.
        if (std::abs(hundredths - rounded) > 1e-6 + rounded * 1e-15)
            Fail(&node, key, range);
        return static_cast<std::int64_t>(rounded);
    }

    double Count(const toml::node& node, const std::string& key) const {
        std::optional<double> value;
        if (const auto whole = node.value_exact<std::int64_t>())
            value = static_cast<double>(*whole);
        else if (node.is_floating_point())
            value = node.value_exact<double>();
        if (!value || !std::isfinite(*value) || *value < 0 || *value > MaxAmount)
            Fail(&node, key, "нужно число от 0 до " + std::to_string(MaxAmount) + ".");
        return *value;
    }

    // [drawn, highest]
    std::pair<int, int> Pool(const toml::node& node, const std::string& key, int maxK,
                             int maxN) const {
        const toml::array* pair = node.as_array();
        if (!pair || pair->size() != 2)
            Fail(&node, key,
                 "нужны два целых числа: сколько чисел выпадает и наибольшее число, "
                 "например [6, 45].");
        const std::int64_t k = Integer(*pair->get(0), key);
        const std::int64_t n = Integer(*pair->get(1), key);
        if (n < 1 || n > maxN)
            Fail(&node, key, "наибольшее число должно быть от 1 до " + std::to_string(maxN) + ".");
        if (k < 1 || k > maxK || k > n)
            Fail(&node, key,
                 "выпадает от 1 до " + std::to_string(std::min<std::int64_t>(maxK, n)) + " чисел.");
        return {static_cast<int>(k), static_cast<int>(n)};
    }

    // A TOML date, as YYYY-MM-DD.
    std::string Date(const toml::node& node, const std::string& key) const {
        const toml::date* date = node.as_date() ? &node.as_date()->get() : nullptr;
        if (!date)
            Fail(&node, key, "нужна дата без кавычек, например 2025-04-08.");
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date->year),
                      static_cast<int>(date->month), static_cast<int>(date->day));
        return text;
    }

  private:
    std::string file_;
};

// "5", "5+1": the main matches and, after "+", those of the second pool or the bonus numbers.
std::optional<TierPattern> ReadPattern(const std::string& text) {
    TierPattern pattern;
    size_t i = 0;
    const auto number = [&](int& value) {
        const size_t start = i;
        value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + (text[i++] - '0');
        return i > start;
    };
    if (!number(pattern.Main))
        return std::nullopt;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (!number(pattern.Extra))
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    return pattern;
}

// One epoch of a profile: its own table (none for a file without epochs) and its first day.
struct Epoch {
    const toml::table* Table = nullptr;
    std::string From;
};

// A file's [[epoch]] tables, oldest first, or the file alone as its one epoch. The dates of an
// epoch are its valid_from and the day before the next one's, so no [source] may state them.
std::vector<Epoch> ReadEpochs(const ProfileReader& reader, const toml::table& root) {
    const toml::node* node = root.get("epoch");
    if (!node)
        return {Epoch{}};
    const toml::array* list = node->as_array();
    if (!list || !list->is_array_of_tables() || list->empty())
        reader.Fail(node, "epoch",
                    "эпохи задаются разделами [[epoch]], у каждого дата valid_from, с которой "
                    "действует его таблица.");
    const auto noDates = [&](const toml::node* source) {
        const toml::table* table = source ? source->as_table() : nullptr;
        for (const char* key : {"valid_from", "valid_until"})
            if (const toml::node* date = table ? table->get(key) : nullptr)
                reader.Fail(date, std::string("source.") + key,
                            "в профиле с эпохами даты таблиц задаёт valid_from каждой эпохи "
                            "([[epoch]]).");
    };
    noDates(root.get("source"));
    std::vector<Epoch> epochs;
    for (const toml::node& item : *list) {
        const toml::table& table = *item.as_table();
        reader.OnlyKeys(table,
                        {"valid_from", "price", "main", "pick", "picks", "second", "bonus",
                         "tickets_sold", "prize_fund", "multiplier", "paid_multiplier", "jackpot",
                         "source", "tier"},
                        "epoch.");
        noDates(table.get("source"));
        // The first epoch may hold from whenever the game began, a date the sources may not give.
        const toml::node* from = table.get("valid_from");
        if (!from && !epochs.empty())
            reader.Fail(&item, "epoch.valid_from",
                        "у эпохи после первой нужна дата, с которой действует её таблица, "
                        "например valid_from = 2025-04-08.");
        Epoch epoch{&table, from ? reader.Date(*from, "epoch.valid_from") : std::string()};
        if (!epochs.empty() && epoch.From <= epochs.back().From)
            reader.Fail(from, "epoch.valid_from",
                        "эпохи идут по порядку дат: эта начинается не позже предыдущей (" +
                            epochs.back().From + ").");
        epochs.push_back(epoch);
    }
    return epochs;
}

// The calendar day of a yyyy-mm-dd text; !ok() for a text that is none.
std::chrono::year_month_day CalendarDay(const std::string& text) {
    static const std::regex shape(R"(\d{4}-\d{2}-\d{2})");
    if (!std::regex_match(text, shape))
        return {};
    return {std::chrono::year(std::stoi(text.substr(0, 4))),
            std::chrono::month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
            std::chrono::day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
}

bool IsDay(const std::string& text) {
    return CalendarDay(text).ok();
}

std::string DayBefore(const std::string& day) {
    const std::chrono::year_month_day before{std::chrono::sys_days(CalendarDay(day)) -
                                             std::chrono::days(1)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(before.year()),
                  static_cast<unsigned>(before.month()), static_cast<unsigned>(before.day()));
    return text;
}

// The profile as a TOML table; a text that is no TOML is refused with its line.
toml::table ParseProfileToml(std::string_view utf8, const std::string& shownName) {
    try {
        return toml::parse(utf8, shownName);
    } catch (const toml::parse_error& error) {
        throw CommandError(
            ProfileErrorMessage(shownName, static_cast<int>(error.source().begin.line), "",
                                "это не TOML: " + std::string(error.description()) + "."));
    }
}

// The keys of one epoch of a profile: the epoch's own where it sets them, else the file's.
class ProfileKeys {
  public:
    ProfileKeys(const toml::table& root, const toml::table* epoch) : root_(root), epoch_(epoch) {}
    const toml::node* get(std::string_view key) const {
        if (epoch_)
            if (const toml::node* own = epoch_->get(key))
                return own;
        return root_.get(key);
    }

  private:
    const toml::table& root_;
    const toml::table* epoch_;
};

// The format, and the top-level keys it knows.
void ReadFormat(const ProfileReader& reader, const toml::table& root, GameProfile& game) {
    if (const toml::node* format = root.get("format")) {
        const std::int64_t value = reader.Integer(*format, "format");
        if (value != 1 && value != 2)
            reader.Fail(format, "format", "известны форматы 1 и 2.");
        game.Format = static_cast<int>(value);
    }
    const bool format2 = game.Format == 2;
    if (format2)
        reader.OnlyKeys(root,
                        {"format", "name", "price", "currency", "main", "pick", "picks", "second",
                         "bonus", "tickets_sold", "prize_fund", "multiplier", "paid_multiplier",
                         "jackpot", "source", "tier", "epoch"},
                        "");
    else
        reader.OnlyKeys(root,
                        {"format", "name", "price", "currency", "main", "pick", "second",
                         "tickets_sold", "tier"},
                        "");
}

void ReadNameAndPrice(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    if (const toml::node* name = root.get("name"))
        game.Name = reader.ReportText(*name, "name", "название пишется в кавычках.");
    if (const toml::node* currency = root.get("currency")) {
        game.Currency =
            reader.ReportText(*currency, "currency", "денежная единица пишется в кавычках.");
        if (game.Currency.empty())
            reader.Fail(currency, "currency", "денежная единица пишется в кавычках.");
    }
    const toml::node* price = root.get("price");
    if (!price)
        reader.Fail(nullptr, "price", "не указана цена билета.");
    game.PriceUnits = reader.Amount(*price, "price");
    game.Price = static_cast<double>(game.PriceUnits) / 100;
    if (game.PriceUnits <= 0)
        reader.Fail(price, "price", "цена билета должна быть больше нуля.");
}

// `picks` of a keno game that offers several: each a count of numbers marked, with its tiers.
void ReadPicks(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const toml::node* node = game.Format == 2 ? root.get("picks") : nullptr;
    if (!node)
        return;
    if (root.get("pick"))
        reader.Fail(node, "picks",
                    "число отмечаемых чисел задаётся либо pick, либо списком picks.");
    const toml::array* list = node->as_array();
    if (!list || list->size() < 2)
        reader.Fail(node, "picks",
                    "нужен список из нескольких чисел отмечаемых чисел, например [1, 2, 3]; для "
                    "одного - ключ pick.");
    const int most = std::min(game.N, MaxK);
    for (const toml::node& item : *list) {
        const std::int64_t value = reader.Integer(item, "picks");
        if (value < 1 || value > most)
            reader.Fail(&item, "picks",
                        "на билете отмечают от 1 до " + std::to_string(most) + " чисел.");
        if (!game.Picks.empty() && value <= game.Picks.back())
            reader.Fail(&item, "picks", "числа идут по возрастанию, без повторов.");
        game.Picks.push_back(static_cast<int>(value));
    }
    game.Pick = game.Picks.back();
}

// The main pool, the numbers a ticket marks, and a second pool or bonus numbers.
void ReadPools(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const toml::node* main = root.get("main");
    if (!main)
        reader.Fail(nullptr, "main", "не указано основное поле, например main = [6, 45].");
    std::tie(game.K, game.N) = reader.Pool(*main, "main", MaxK, MaxN);
    game.Pick = game.K;
    if (const toml::node* pick = root.get("pick")) {
        const std::int64_t value = reader.Integer(*pick, "pick");
        if (value < 1 || value > game.N || value > MaxK)
            reader.Fail(pick, "pick",
                        "на билете отмечают от 1 до " + std::to_string(std::min(game.N, MaxK)) +
                            " чисел.");
        game.Pick = static_cast<int>(value);
    }
    ReadPicks(reader, root, game);
    if (const toml::node* second = root.get("second")) {
        if (game.HasPicks())
            reader.Fail(second, "second",
                        "в кено с несколькими вариантами (picks) нет второго поля.");
        std::tie(game.K2, game.N2) = reader.Pool(*second, "second", MaxK, MaxN);
        if (static_cast<double>(Binomial(game.N2, game.K2)) > MaxSecondDraws)
            reader.Fail(second, "second", "второе поле слишком велико для точного расчёта.");
    }
    if (const toml::node* bonus = root.get("bonus")) {
        const std::int64_t value = reader.Integer(*bonus, "bonus");
        if (game.HasPicks())
            reader.Fail(bonus, "bonus",
                        "в кено с несколькими вариантами (picks) нет бонусных чисел.");
        if (game.HasSecond())
            reader.Fail(bonus, "bonus",
                        "игра с бонусными числами из того же барабана не может иметь второго "
                        "поля (ключ second).");
        if (value < 1 || game.K + value > std::min(game.N, MaxK))
            reader.Fail(bonus, "bonus",
                        "бонусных чисел выпадает от 1 до " +
                            std::to_string(std::max(0, std::min(game.N, MaxK) - game.K)) +
                            " (вместе с основными - не больше " +
                            std::to_string(std::min(game.N, MaxK)) + ").");
        game.Bonus = static_cast<int>(value);
    }
}

void ReadSales(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const bool format2 = game.Format == 2;
    if (const toml::node* sold = root.get("tickets_sold")) {
        game.TicketsSold = reader.Count(*sold, "tickets_sold");
    }
    if (const toml::node* fund = format2 ? root.get("prize_fund") : nullptr) {
        const toml::node* value = fund;
        game.PrizeFund = reader.Count(*value, "prize_fund");
        if (!(game.PrizeFund > 0) || game.PrizeFund > 1)
            reader.Fail(
                fund, "prize_fund",
                "нужна доля продаж, идущая на призы, больше 0 и не больше 1, например 0.5.");
    }
}

// A multiplier's list of values or weights, `section` + `key`: numbers above zero, at least one.
std::vector<double> PositiveNumbers(const ProfileReader& reader, const toml::table& section,
                                    const toml::node& node, const std::string& prefix,
                                    const char* key) {
    const toml::node* list = section.get(key);
    const toml::array* array = list ? list->as_array() : nullptr;
    const std::string name = prefix + key;
    if (!array || array->empty())
        reader.Fail(list ? list : &node, name, "нужен список чисел, например [2, 3, 4].");
    std::vector<double> values;
    for (const toml::node& item : *array) {
        const double value = reader.Count(item, name);
        if (!(value > 0))
            reader.Fail(&item, name, "числа должны быть больше нуля.");
        values.push_back(value);
    }
    return values;
}

// A multiplier drawn for every play: its values and their chances.
void ReadMultiplier(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const bool format2 = game.Format == 2;
    if (const toml::node* node = format2 ? root.get("multiplier") : nullptr) {
        const toml::table* multiplier = node->as_table();
        if (!multiplier)
            reader.Fail(node, "multiplier",
                        "множитель задаётся разделом [multiplier] с ключами values и weights.");
        reader.OnlyKeys(*multiplier, {"values", "weights"}, "multiplier.");
        const auto numbers = [&](const char* key) {
            return PositiveNumbers(reader, *multiplier, *node, "multiplier.", key);
        };
        game.MultiplierValues = numbers("values");
        const std::vector<double> weights = numbers("weights");
        if (weights.size() != game.MultiplierValues.size())
            reader.Fail(multiplier->get("weights"), "multiplier.weights",
                        "у каждого значения множителя должен быть свой вес.");
        double total = 0;
        for (double w : weights)
            total += w;
        game.MultiplierMean = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            game.MultiplierChances.push_back(weights[i] / total);
            game.MultiplierMean += game.MultiplierValues[i] * weights[i] / total;
        }
    }
}

// The [source] of a format-2 profile.
void ReadProvenance(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const toml::node* node = root.get("source");
    const toml::table* source = node ? node->as_table() : nullptr;
    if (!source)
        reader.Fail(node, "source",
                    "профиль формата 2 указывает происхождение таблицы: раздел [source] с "
                    "ключами status (\"verified\" или \"approximate\") и checked (дата "
                    "проверки).");
    reader.OnlyKeys(
        *source,
        {"status", "checked", "url", "missing", "valid_from", "valid_until", "amounts_of_draw"},
        "source.");
    ProfileProvenance& provenance = game.Provenance;
    provenance.Stated = true;
    const toml::node* status = source->get("status");
    const std::string state =
        status ? reader.ReportText(*status, "source.status", "состояние пишется в кавычках.")
               : std::string();
    if (state != "verified" && state != "approximate")
        reader.Fail(status ? status : node, "source.status",
                    "нужно \"verified\" (все суммы проверены у организатора) или "
                    "\"approximate\" (ориентировочные, с ключом missing).");
    provenance.Verified = state == "verified";
    // A date is written only where it is known: a profile compiled from others' notes of
    // the operator's table says nothing of when the operator was asked.
    if (const toml::node* checked = source->get("checked"))
        provenance.Checked = reader.Date(*checked, "source.checked");
    if (const toml::node* url = source->get("url"))
        provenance.Source = reader.ReportText(*url, "source.url", "источник пишется в кавычках.");
    const toml::node* missing = source->get("missing");
    if (missing)
        provenance.Missing =
            reader.ReportText(*missing, "source.missing", "пояснение пишется в кавычках.");
    if (!provenance.Verified && provenance.Missing.empty())
        reader.Fail(missing ? missing : node, "source.missing",
                    "у ориентировочной таблицы нужно сказать, чего не хватает до проверенной.");
    if (const toml::node* draw = source->get("amounts_of_draw")) {
        provenance.AmountsOfDraw = reader.Integer(*draw, "source.amounts_of_draw");
        if (provenance.AmountsOfDraw < 1)
            reader.Fail(draw, "source.amounts_of_draw", "нужен номер тиража, целое число от 1.");
    }
    if (const toml::node* from = source->get("valid_from"))
        provenance.ValidFrom = reader.Date(*from, "source.valid_from");
    if (const toml::node* until = source->get("valid_until")) {
        provenance.ValidUntil = reader.Date(*until, "source.valid_until");
        if (!provenance.ValidFrom.empty() && provenance.ValidUntil < provenance.ValidFrom)
            reader.Fail(until, "source.valid_until",
                        "таблица не может перестать действовать раньше, чем начала.");
    }
}

// The [paid_multiplier] of a format-2 profile.
void ReadPaidMultiplier(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const toml::node* node = game.Format == 2 ? root.get("paid_multiplier") : nullptr;
    if (!node)
        return;
    if (game.HasPicks())
        reader.Fail(node, "paid_multiplier",
                    "платный множитель для кено со списком picks не задаётся.");
    const toml::table* table = node->as_table();
    if (!table)
        reader.Fail(node, "paid_multiplier",
                    "платный множитель задаётся разделом [paid_multiplier] с ключами price, "
                    "values и weights.");
    reader.OnlyKeys(*table, {"name", "price", "values", "weights", "condition"},
                    "paid_multiplier.");
    PaidMultiplier& paid = game.Paid;
    if (const toml::node* name = table->get("name"))
        paid.Name =
            reader.ReportText(*name, "paid_multiplier.name", "название пишется в кавычках.");
    const toml::node* price = table->get("price");
    if (!price)
        reader.Fail(node, "paid_multiplier.price", "не указана цена множителя за ставку.");
    paid.PriceUnits = reader.Amount(*price, "paid_multiplier.price");
    if (paid.PriceUnits <= 0)
        reader.Fail(price, "paid_multiplier.price", "цена множителя должна быть больше нуля.");
    const auto numbers = [&](const char* key) {
        return PositiveNumbers(reader, *table, *node, "paid_multiplier.", key);
    };
    paid.Values = numbers("values");
    paid.Weights = numbers("weights");
    if (paid.Weights.size() != paid.Values.size())
        reader.Fail(table->get("weights"), "paid_multiplier.weights",
                    "у каждого значения множителя должен быть свой вес.");
    paid.JackpotAtMostUnits.assign(paid.Values.size(), 0);
    const toml::node* conditions = table->get("condition");
    if (!conditions)
        return;
    const toml::array* list = conditions->as_array();
    if (!list || !list->is_array_of_tables())
        reader.Fail(conditions, "paid_multiplier.condition",
                    "условия задаются разделами [[paid_multiplier.condition]] с ключами value и "
                    "jackpot_at_most.");
    for (const toml::node& item : *list) {
        const toml::table& condition = *item.as_table();
        reader.OnlyKeys(condition, {"value", "jackpot_at_most"}, "paid_multiplier.condition.");
        const toml::node* value = condition.get("value");
        const toml::node* most = condition.get("jackpot_at_most");
        if (!value || !most)
            reader.Fail(&item, "paid_multiplier.condition",
                        "нужны value (значение множителя) и jackpot_at_most (наибольший "
                        "объявленный джекпот, при котором оно предлагается).");
        const double v = reader.Count(*value, "paid_multiplier.condition.value");
        const auto found = std::find(paid.Values.begin(), paid.Values.end(), v);
        if (found == paid.Values.end())
            reader.Fail(value, "paid_multiplier.condition.value", "такого значения нет в values.");
        std::int64_t& limit =
            paid.JackpotAtMostUnits[static_cast<size_t>(found - paid.Values.begin())];
        limit = reader.Amount(*most, "paid_multiplier.condition.jackpot_at_most");
        if (limit <= 0)
            reader.Fail(most, "paid_multiplier.condition.jackpot_at_most",
                        "нужна сумма джекпота больше нуля.");
    }
}

// A tier's prize with the paid multiplier: multiplied by it, or a fixed amount instead.
void ReadTierPaidPrize(const ProfileReader& reader, const GameProfile& game,
                       const toml::table& table, bool fixed, PrizeTier& tier) {
    const toml::node* multiplied = game.Format == 2 ? table.get("paid_multiplied") : nullptr;
    const toml::node* prize = game.Format == 2 ? table.get("paid_prize") : nullptr;
    const toml::node* given = multiplied ? multiplied : prize;
    if (!given)
        return;
    const std::string key = multiplied ? "tier.paid_multiplied" : "tier.paid_prize";
    if (!game.HasPaidMultiplier())
        reader.Fail(given, key, "в игре нет платного множителя (раздел [paid_multiplier]).");
    if (multiplied && prize)
        reader.Fail(prize, "tier.paid_prize",
                    "с платным множителем приз либо умножается (paid_multiplied), либо "
                    "постоянный (paid_prize).");
    if (!fixed || tier.Multiplied)
        reader.Fail(given, key,
                    "платный множитель применяется только к постоянному призу (prize) без "
                    "множителя каждой ставки.");
    if (multiplied) {
        if (multiplied->value_exact<bool>() != std::optional<bool>(true))
            reader.Fail(multiplied, key, "пишется paid_multiplied = true.");
        tier.PaidMultiplied = true;
        return;
    }
    tier.PaidPrizeUnits = reader.Amount(*prize, key);
    if (tier.PaidPrizeUnits <= 0)
        reader.Fail(prize, key, "нужна сумма больше нуля.");
}

// Checks one way to win a tier against what the game draws.
void CheckPattern(const ProfileReader& reader, const GameProfile& game, const toml::node* at,
                  const TierPattern& pattern, const std::string& mainKey,
                  const std::string& extra) {
    const bool format2 = game.Format == 2;
    const int most = std::min(game.K, game.Pick);
    if (pattern.Main < 0 || pattern.Main > most)
        reader.Fail(at, mainKey,
                    "угадать можно от 0 до " + std::to_string(most) + " чисел основного поля.");
    if (pattern.Extra < 0)
        return;
    if (game.HasBonus()) {
        const int bonusMost = std::min(game.Bonus, game.Pick - pattern.Main);
        if (pattern.Extra > bonusMost)
            reader.Fail(at, extra,
                        "при " + std::to_string(pattern.Main) + " основных угадать можно от 0 до " +
                            std::to_string(bonusMost) + " бонусных чисел.");
    } else if (!game.HasSecond()) {
        reader.Fail(at, extra,
                    format2 ? "в игре нет ни второго поля (ключ second), ни бонусных чисел "
                              "(ключ bonus)."
                            : "в игре нет второго поля (ключ second).");
    } else if (pattern.Extra > game.K2) {
        reader.Fail(at, extra,
                    "угадать можно от 0 до " + std::to_string(game.K2) + " чисел второго поля.");
    }
}

// Every way to win one tier: a list `match`, or `main` with `second` or `bonus`.
void ReadTierPatterns(const ProfileReader& reader, const GameProfile& game, const toml::node& node,
                      PrizeTier& tier) {
    const bool format2 = game.Format == 2;
    const int most = std::min(game.K, game.Pick);
    const toml::table& table = *node.as_table();
    const toml::node* matches = table.get("main");
    const toml::node* merged = format2 ? table.get("match") : nullptr;
    const toml::node* second = table.get("second");
    const toml::node* bonus = format2 ? table.get("bonus") : nullptr;
    if (second && game.HasBonus())
        reader.Fail(second, "tier.second",
                    "в игре нет второго поля: совпадения с бонусными числами - ключ bonus.");
    if (bonus && !game.HasBonus())
        reader.Fail(bonus, "tier.bonus", "в игре нет бонусных чисел (ключ bonus).");
    const toml::node* extra = bonus ? bonus : second;
    if (merged) {
        if (matches || extra)
            reader.Fail(merged, "tier.match",
                        "приз задаётся либо списком match, либо ключами main и " +
                            std::string(game.HasBonus() ? "bonus" : "second") + ".");
        const toml::array* patterns = merged->as_array();
        if (!patterns || patterns->empty())
            reader.Fail(merged, "tier.match",
                        "нужен список вариантов в кавычках, например match = [\"2+0\", "
                        "\"2+1\"].");
        for (const toml::node& item : *patterns) {
            const std::optional<std::string> text = item.value_exact<std::string>();
            const std::optional<TierPattern> pattern = text ? ReadPattern(*text) : std::nullopt;
            if (!pattern)
                reader.Fail(&item, "tier.match",
                            "вариант пишется в кавычках как \"5\" (любые дополнительные) или "
                            "\"5+1\" (5 основных и 1 дополнительное).");
            CheckPattern(reader, game, &item, *pattern, "tier.match", "tier.match");
            for (const TierPattern& earlier : tier.Patterns)
                if (earlier.Main == pattern->Main &&
                    (earlier.Extra < 0 || earlier.Extra == pattern->Extra))
                    reader.Fail(&item, "tier.match", "этот вариант уже есть в списке.");
            tier.Patterns.push_back(*pattern);
        }
    } else {
        if (!matches)
            reader.Fail(&node, "tier.main", "не указано, сколько чисел основного поля угадано.");
        const std::int64_t m = reader.Integer(*matches, "tier.main");
        if (m < 0 || m > most)
            reader.Fail(matches, "tier.main",
                        "угадать можно от 0 до " + std::to_string(most) + " чисел основного поля.");
        TierPattern pattern{static_cast<int>(m), -1};
        if (extra) {
            const std::string key = bonus ? "tier.bonus" : "tier.second";
            if (!bonus && !game.HasSecond())
                CheckPattern(reader, game, extra, {pattern.Main, 0}, "tier.main", key);
            const std::int64_t j = reader.Integer(*extra, key);
            // A negative count is out of range as a large one is, with the same message.
            pattern.Extra = j < 0 || j > MaxK ? MaxK + 1 : static_cast<int>(j);
            CheckPattern(reader, game, extra, pattern, "tier.main", key);
        }
        tier.Patterns.push_back(pattern);
    }
    tier.Main = tier.Patterns.front().Main;
    tier.Second = tier.Patterns.front().Extra;
}

// What one tier pays, and whether the multiplier applies to it.
void ReadTierPrize(const ProfileReader& reader, const GameProfile& game, const toml::node& node,
                   PrizeTier& tier) {
    const bool format2 = game.Format == 2;
    const toml::table& table = *node.as_table();
    const toml::node* prize = table.get("prize");
    const toml::node* shared = table.get("shared");
    const toml::node* refund = format2 ? table.get("refund") : nullptr;
    const toml::node* free = format2 ? table.get("free_ticket") : nullptr;
    const toml::node* share = format2 ? table.get("share") : nullptr;
    const toml::node* unknown = format2 ? table.get("unknown") : nullptr;
    const int amounts = (prize != nullptr) + (shared != nullptr) + (refund != nullptr) +
                        (free != nullptr) + (share != nullptr) + (unknown != nullptr);
    if (amounts != 1)
        reader.Fail(&node, "tier",
                    format2 ? "у приза должна быть ровно одна сумма: prize (каждому билету), "
                              "shared (делится между выигравшими), share (доля призового "
                              "фонда, делится между выигравшими), refund = true (возврат "
                              "цены ставки), free_ticket = true (бесплатная ставка) или "
                              "unknown = true (сумма неизвестна)."
                            : "у приза должна быть ровно одна сумма: prize (каждому билету) "
                              "или shared (делится между выигравшими).");
    if (unknown) {
        if (unknown->value_exact<bool>() != std::optional<bool>(true))
            reader.Fail(unknown, "tier.unknown", "пишется unknown = true.");
        tier.Kind = PrizeKind::Unknown;
    } else if (share) {
        if (!(game.PrizeFund > 0))
            reader.Fail(share, "tier.share",
                        "доля призового фонда требует ключа prize_fund (доля продаж, идущая "
                        "на призы).");
        const double value = reader.Count(*share, "tier.share");
        if (!(value > 0) || value > 1)
            reader.Fail(share, "tier.share", "нужна доля больше 0 и не больше 1, например 0.27.");
        tier.Shared = true;
        tier.ShareOfSales = value * game.PrizeFund;
    } else if (refund || free) {
        const toml::node& flag = refund ? *refund : *free;
        const std::string key = refund ? "tier.refund" : "tier.free_ticket";
        if (flag.value_exact<bool>() != std::optional<bool>(true))
            reader.Fail(&flag, key, "пишется " + key.substr(5) + " = true.");
        tier.Kind = refund ? PrizeKind::Refund : PrizeKind::FreeTicket;
        // Worth what it saves: the price of the bet it returns or gives.
        tier.AmountUnits = game.PriceUnits;
    } else {
        tier.Shared = shared != nullptr;
        tier.AmountUnits =
            reader.Amount(prize ? *prize : *shared, prize ? "tier.prize" : "tier.shared");
    }
    tier.Amount = static_cast<double>(tier.AmountUnits) / 100;
    if (const toml::node* multiplied = format2 ? table.get("multiplied") : nullptr) {
        if (multiplied->value_exact<bool>() != std::optional<bool>(true))
            reader.Fail(multiplied, "tier.multiplied", "пишется multiplied = true.");
        if (game.MultiplierValues.empty())
            reader.Fail(multiplied, "tier.multiplied",
                        "в игре нет множителя (раздел [multiplier]).");
        if (!prize)
            reader.Fail(multiplied, "tier.multiplied",
                        "множитель применяется только к постоянному призу (prize).");
        tier.Multiplied = true;
    }
    ReadTierPaidPrize(reader, game, table, prize != nullptr, tier);
    if (const toml::node* source = format2 ? table.get("source") : nullptr)
        tier.Source = reader.ReportText(*source, "tier.source", "источник пишется в кавычках.");
}

// An earlier tier that every ticket meeting this one meets too leaves it unreachable.
void CheckReachable(const ProfileReader& reader, const GameProfile& game, const toml::node& node,
                    const PrizeTier& tier) {
    for (const TierPattern& pattern : tier.Patterns)
        for (const PrizeTier& earlier : game.Tiers)
            for (const TierPattern& before : earlier.Patterns)
                if (before.Main == pattern.Main &&
                    (before.Extra < 0 || before.Extra == pattern.Extra)) {
                    PrizeTier shown;
                    shown.Main = pattern.Main;
                    shown.Second = pattern.Extra;
                    reader.Fail(&node, "tier",
                                "этот приз не выпадет никогда: билет с " + shown.Caption() +
                                    " уже получает приз " + earlier.Caption() + " (строка " +
                                    std::to_string(earlier.Line) + ").");
                }
}

// The pick a tier of a keno game of several picks pays; 0 in any other game.
int ReadTierPick(const ProfileReader& reader, const GameProfile& game, const toml::table& table) {
    const toml::node* pick = table.get("pick");
    if (!game.HasPicks()) {
        if (pick)
            reader.Fail(
                pick, "tier.pick",
                "приз для числа отмеченных чисел указывают только в кено со списком picks.");
        return 0;
    }
    if (!pick)
        reader.Fail(&table, "tier.pick",
                    "в кено со списком picks у приза указывают, сколько чисел отмечено на билете "
                    "(pick).");
    const std::int64_t value = reader.Integer(*pick, "tier.pick");
    if (std::find(game.Picks.begin(), game.Picks.end(), value) == game.Picks.end())
        reader.Fail(pick, "tier.pick", "такого числа нет в списке picks.");
    return static_cast<int>(value);
}

void ReadTiers(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const bool format2 = game.Format == 2;
    const toml::node* tiers = root.get("tier");
    const toml::array* list = tiers ? tiers->as_array() : nullptr;
    if (tiers && (!list || !list->is_array_of_tables()))
        reader.Fail(tiers, "tier", "призы задаются разделами [[tier]].");
    if (!list || list->empty())
        reader.Fail(nullptr, "tier", "не указан ни один приз (раздел [[tier]]).");
    for (const toml::node& node : *list) {
        const toml::table& table = *node.as_table();
        if (format2)
            reader.OnlyKeys(table,
                            {"main", "second", "bonus", "match", "prize", "shared", "share",
                             "refund", "free_ticket", "unknown", "multiplied", "paid_multiplied",
                             "paid_prize", "pick", "source"},
                            "tier.");
        else
            reader.OnlyKeys(table, {"main", "second", "prize", "shared"}, "tier.");
        PrizeTier tier;
        tier.Line = static_cast<int>(node.source().begin.line);
        tier.Pick = ReadTierPick(reader, game, table);
        // A tier of one pick is read against that pick's game and tiers alone.
        const GameProfile played = tier.Pick > 0 ? game.ForPick(tier.Pick) : GameProfile{};
        const GameProfile& against = tier.Pick > 0 ? played : game;
        ReadTierPatterns(reader, against, node, tier);
        ReadTierPrize(reader, against, node, tier);
        CheckReachable(reader, against, node, tier);
        game.Tiers.push_back(tier);
    }
    for (const int pick : game.Picks)
        if (std::none_of(game.Tiers.begin(), game.Tiers.end(),
                         [&](const PrizeTier& tier) { return tier.Pick == pick; }))
            reader.Fail(root.get("picks"), "picks",
                        "для " + std::to_string(pick) +
                            " отмеченных чисел не указан ни один приз.");
}

// The chance of each tier for one bet of the tier's pick.
std::vector<double> TierChances(const GameProfile& game) {
    if (!game.HasPicks())
        return SingleBetLaw(game);
    std::vector<double> chances;
    std::map<int, std::pair<std::vector<double>, size_t>> laws; // per pick, and the next tier
    for (const PrizeTier& tier : game.Tiers) {
        auto& [law, next] = laws[tier.Pick];
        if (law.empty())
            law = SingleBetLaw(game.ForPick(tier.Pick));
        chances.push_back(law[next++]);
    }
    return chances;
}

void PoolsOfShares(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    // A share of sales becomes the pool of one draw: of the tickets sold when the profile says,
    // otherwise of as many tickets as make one winner expected, so that a bet gets back its
    // share of the price on average, as if the tier were won in every draw.
    const std::vector<double> single = TierChances(game);
    double shares = 0;
    for (size_t t = 0; t < game.Tiers.size(); ++t) {
        PrizeTier& tier = game.Tiers[t];
        if (tier.ShareOfSales <= 0)
            continue;
        shares += tier.ShareOfSales;
        const double sold = game.TicketsSold > 0 ? game.TicketsSold : 1 / single[t];
        tier.Amount =
            std::min<double>(static_cast<double>(MaxAmount),
                             std::round(tier.ShareOfSales * game.Price * sold * 100) / 100);
        tier.AmountUnits = std::llround(tier.Amount * 100);
        tier.Amount = static_cast<double>(tier.AmountUnits) / 100;
    }
    if (shares > 1 + 1e-9)
        reader.Fail(root.get("prize_fund"), "prize_fund",
                    "доли категорий вместе больше всего призового фонда.");
}

// A jackpot shared by its winners: its amount the sources leave open, a pool or a share.
bool IsPool(const PrizeTier& tier) {
    return tier.Kind == PrizeKind::Unknown || (tier.Kind == PrizeKind::Money && tier.Shared);
}

// The [jackpot] of a format-2 profile: its minimum, its cap and where the money above it goes.
void ReadJackpot(const ProfileReader& reader, const ProfileKeys& root, GameProfile& game) {
    const toml::node* node = root.get("jackpot");
    if (!node)
        return;
    if (game.HasPicks())
        reader.Fail(node, "jackpot",
                    "у кено со списком picks у каждого числа отмеченных чисел своя таблица: "
                    "джекпот для них не задаётся.");
    const toml::table* table = node->as_table();
    if (!table)
        reader.Fail(node, "jackpot",
                    "джекпот задаётся разделом [jackpot] с ключами minimum, cap и rolldown.");
    reader.OnlyKeys(*table, {"minimum", "cap", "rolldown", "rolldown_shares"}, "jackpot.");
    if (!IsPool(game.Tiers.front()))
        reader.Fail(node, "jackpot",
                    "джекпот - первый приз, а он здесь постоянный: у него должна быть сумма "
                    "shared, share или unknown = true.");
    JackpotRules& rules = game.Jackpot;
    if (const toml::node* minimum = table->get("minimum"))
        rules.MinimumUnits = reader.Amount(*minimum, "jackpot.minimum");
    const toml::node* cap = table->get("cap");
    if (cap) {
        rules.CapUnits = reader.Amount(*cap, "jackpot.cap");
        if (rules.CapUnits <= 0 || rules.CapUnits < rules.MinimumUnits)
            reader.Fail(cap, "jackpot.cap", "потолок джекпота должен быть не меньше минимума.");
    }
    const toml::node* rolldown = table->get("rolldown");
    const toml::array* tiers = rolldown ? rolldown->as_array() : nullptr;
    if (cap && (!tiers || tiers->empty()))
        reader.Fail(rolldown ? rolldown : cap, "jackpot.rolldown",
                    "у потолка нужен список категорий, куда уходят деньги сверх него, например "
                    "rolldown = [\"5+1\"].");
    if (rolldown && !cap)
        reader.Fail(rolldown, "jackpot.rolldown", "деньги уходят вниз только сверх потолка (cap).");
    if (!tiers)
        return;
    for (const toml::node& item : *tiers) {
        const std::optional<std::string> caption = item.value_exact<std::string>();
        size_t found = game.Tiers.size();
        for (size_t t = 1; t < game.Tiers.size(); ++t)
            if (caption && game.Tiers[t].Caption() == *caption)
                found = t;
        if (found == game.Tiers.size())
            reader.Fail(&item, "jackpot.rolldown",
                        "нужно название категории ниже джекпота, как в отчётах, например \"5+1\".");
        if (!IsPool(game.Tiers[found]))
            reader.Fail(&item, "jackpot.rolldown",
                        "деньги сверх потолка делят выигравшие: у категории должна быть сумма "
                        "shared, share или unknown = true.");
        rules.RolldownTiers.push_back(found);
    }
    const toml::node* shares = table->get("rolldown_shares");
    const toml::array* list = shares ? shares->as_array() : nullptr;
    if (shares && (!list || list->size() != rules.RolldownTiers.size()))
        reader.Fail(shares, "jackpot.rolldown_shares",
                    "нужна доля для каждой категории rolldown, вместе 1.");
    double total = 0;
    for (size_t i = 0; i < rules.RolldownTiers.size(); ++i) {
        const double share = list ? reader.Count(*list->get(i), "jackpot.rolldown_shares")
                                  : 1.0 / static_cast<double>(rules.RolldownTiers.size());
        rules.RolldownShares.push_back(share);
        total += share;
    }
    if (std::abs(total - 1) > 1e-9)
        reader.Fail(shares, "jackpot.rolldown_shares", "доли вместе должны давать 1.");
}

} // namespace

std::string PrizeTier::Caption() const {
    const auto one = [](const TierPattern& pattern) {
        std::string text = std::to_string(pattern.Main);
        if (pattern.Extra >= 0)
            text += "+" + std::to_string(pattern.Extra);
        return text;
    };
    if (Patterns.size() <= 1)
        return one({Main, Second});
    std::string text;
    for (const TierPattern& pattern : Patterns)
        text += (text.empty() ? "" : " или ") + one(pattern);
    return text;
}

bool PrizeTier::Matches(int mainMatches, int extraMatches) const {
    if (Patterns.empty())
        return Main == mainMatches && (Second < 0 || Second == extraMatches);
    for (const TierPattern& pattern : Patterns)
        if (pattern.Main == mainMatches && (pattern.Extra < 0 || pattern.Extra == extraMatches))
            return true;
    return false;
}

int GameProfile::TierOf(int mainMatches, int secondMatches) const {
    for (size_t i = 0; i < Tiers.size(); ++i)
        if (Tiers[i].Matches(mainMatches, secondMatches))
            return static_cast<int>(i);
    return static_cast<int>(Tiers.size());
}

std::string GameProfile::StatusLine() const {
    if (!Provenance.Stated)
        return {};
    const bool dated = !Provenance.Checked.empty();
    std::string text =
        Provenance.Verified
            ? "Таблица призов проверена у организатора " +
                  (dated ? "на " + Provenance.Checked : std::string("(дата проверки не записана)"))
            : "Суммы ориентировочные: " + Provenance.Missing +
                  (dated ? " (проверено на " + Provenance.Checked + ")" : std::string());
    if (Provenance.AmountsOfDraw > 0)
        text += "; суммы - объявленные организатором на тираж " +
                std::to_string(Provenance.AmountsOfDraw) + ", в другом тираже они другие";
    if (!Provenance.ValidFrom.empty())
        text += "; таблица действует с " + Provenance.ValidFrom;
    if (!Provenance.ValidUntil.empty())
        text += (Provenance.ValidFrom.empty() ? "; таблица действует по " : " по ") +
                Provenance.ValidUntil + " (заменена)";
    if (!Provenance.Source.empty())
        text += "; источник: " + Provenance.Source;
    return text + ".";
}

std::vector<GameProfile> ParseGameEpochs(std::string_view utf8, const std::string& shownName) {
    CheckProfileBytes(utf8, shownName);
    const ProfileReader reader(shownName);
    const toml::table root = ParseProfileToml(utf8, shownName);
    GameProfile common;
    ReadFormat(reader, root, common);
    const std::vector<Epoch> epochs = ReadEpochs(reader, root);
    std::vector<GameProfile> games;
    for (const Epoch& epoch : epochs) {
        GameProfile game = common;
        const ProfileKeys keys(root, epoch.Table);
        ReadNameAndPrice(reader, keys, game);
        ReadPools(reader, keys, game);
        ReadSales(reader, keys, game);
        ReadMultiplier(reader, keys, game);
        ReadPaidMultiplier(reader, keys, game);
        if (game.Format == 2)
            ReadProvenance(reader, keys, game);
        ReadTiers(reader, keys, game);
        PoolsOfShares(reader, keys, game);
        if (game.Format == 2)
            ReadJackpot(reader, keys, game);
        if (epoch.Table)
            game.Provenance.ValidFrom = epoch.From;
        games.push_back(std::move(game));
    }
    // Each epoch holds until the next one starts.
    for (size_t e = 0; e + 1 < games.size(); ++e)
        games[e].Provenance.ValidUntil = DayBefore(games[e + 1].Provenance.ValidFrom);
    return games;
}

GameProfile ParseGameProfile(std::string_view utf8, const std::string& shownName) {
    return ParseGameEpochs(utf8, shownName).back();
}

const GameProfile& EpochOn(const std::vector<GameProfile>& epochs, const std::string& date,
                           const std::string& shownName) {
    if (date.empty())
        return epochs.back();
    if (!IsDay(date))
        throw CommandError(NotAProfileDateMessage(date));
    for (size_t e = epochs.size(); e-- > 0;) {
        const ProfileProvenance& valid = epochs[e].Provenance;
        if (!valid.ValidFrom.empty() && date < valid.ValidFrom)
            continue;
        if (!valid.ValidUntil.empty() && date > valid.ValidUntil)
            break;
        return epochs[e];
    }
    throw CommandError(NoTableOnDateMessage(shownName, date, epochs.size() > 1,
                                            epochs.front().Provenance.ValidFrom,
                                            epochs.back().Provenance.ValidUntil));
}

std::vector<GameProfile> LoadGameEpochs(const std::string& path) {
    return ParseGameEpochs(ReadFileBytes(path, MaxProfileBytes), path);
}

GameProfile LoadGameProfile(const std::string& path, const std::string& date) {
    return EpochOn(LoadGameEpochs(path), date, path);
}

void AdvertiseJackpot(GameProfile& game, std::int64_t units) {
    if (game.HasPicks())
        throw CommandError(KenoJackpotMessage);
    PrizeTier& jackpot = game.Tiers.front();
    if (!IsPool(jackpot))
        throw CommandError(FixedJackpotMessage(jackpot.Caption()));
    JackpotRules& rules = game.Jackpot;
    rules.AdvertisedUnits = units;
    rules.PoolUnits = std::max(units, rules.MinimumUnits);
    rules.ExcessUnits = 0;
    if (rules.CapUnits > 0 && rules.PoolUnits > rules.CapUnits) {
        rules.ExcessUnits = rules.PoolUnits - rules.CapUnits;
        rules.PoolUnits = rules.CapUnits;
    }
    jackpot.Kind = PrizeKind::Money;
    jackpot.Shared = true;
    jackpot.ShareOfSales = 0;
    jackpot.AmountUnits = rules.PoolUnits;
    jackpot.Amount = static_cast<double>(rules.PoolUnits) / 100;
    for (size_t i = 0; i < rules.RolldownTiers.size(); ++i) {
        PrizeTier& tier = game.Tiers[rules.RolldownTiers[i]];
        const double rolled =
            std::round(static_cast<double>(rules.ExcessUnits) * rules.RolldownShares[i]) / 100;
        tier.Shared = true;
        tier.RolledDown = rolled;
        tier.Amount += rolled;
        tier.AmountUnits = std::llround(tier.Amount * 100);
    }
}

bool PaidValueOffered(const GameProfile& game, size_t v) {
    const std::int64_t most = game.Paid.JackpotAtMostUnits[v];
    return most == 0 || game.Jackpot.AdvertisedUnits <= 0 || game.Jackpot.AdvertisedUnits <= most;
}

double PaidMultiplierMean(const GameProfile& game) {
    double total = 0;
    double sum = 0;
    for (size_t v = 0; v < game.Paid.Values.size(); ++v)
        if (PaidValueOffered(game, v)) {
            total += game.Paid.Weights[v];
            sum += game.Paid.Weights[v] * game.Paid.Values[v];
        }
    return total > 0 ? sum / total : 1;
}

GameProfile GameProfile::ForPick(int pick) const {
    GameProfile game = *this;
    game.Picks.clear();
    game.Pick = pick;
    game.Tiers.clear();
    for (const PrizeTier& tier : Tiers)
        if (tier.Pick == pick)
            game.Tiers.push_back(tier);
    return game;
}

GameProfile GameForPicks(const GameProfile& game, const std::vector<size_t>& ticketSizes) {
    if (!game.HasPicks() || ticketSizes.empty())
        return game;
    for (const size_t size : ticketSizes)
        if (size != ticketSizes.front())
            throw CommandError(MixedPicksMessage(ticketSizes.front(), size));
    return game.ForPick(static_cast<int>(ticketSizes.front()));
}

} // namespace tarvelo
