#include "tickets/Game.h"

#include "archive/AppState.h"
#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "base/Utf8.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"

#include <toml++/toml.h>

#include <cmath>
#include <optional>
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
void CheckProfileBytes(std::string_view text, const std::string& shownName) {
    int line = 1;
    const auto fail = [&](const std::string& what) {
        throw CommandError(ProfileErrorMessage(shownName, line, "", what));
    };
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeUtf8(text, i).Length;
        if (length == 0)
            fail("текст не в кодировке UTF-8.");
        // The parser asserts on some control characters outside strings, and a profile has no
        // use for them inside one: a line ends with LF or CR LF, and a tab is a blank.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F)
            fail("в тексте управляющий знак (код " + std::to_string(byte) +
                 "): профиль - обычный текст.");
        line += text[i] == '\n' ? 1 : 0;
        i += length;
    }
    line = 1;
    std::string open; // the brackets not yet closed, the last one opened last
    bool lineStart = true;
    // The last character read that is no blank, '\n' at a line's start: a quote opens a string
    // only where a key or a value may start. Elsewhere the parser reads it as part of a bare
    // value, and what follows would not be skipped here as it is there.
    char previous = '\n';
    bool valueSide = false; // an "=" was read on this line: a "." is a number's, not a key's
    // Inside a value that is no string, number or date alike: the parser reads on to a blank,
    // ",", "]", "}" or "#" before it judges the value, quotes and brackets included.
    bool bareValue = false;
    size_t i = 0;
    const auto skipTo = [&](std::string_view end, bool escapes, bool oneLine) {
        while (i < text.size()) {
            if (text[i] == '\n') {
                if (oneLine)
                    return; // unterminated: the parser says so
                ++line;
            }
            if (escapes && text[i] == '\\') {
                // In a multi-line string the parser asks whether the character after a
                // backslash, and the first one after a backslash that ends a line, is a blank,
                // and the packaged parser cannot answer that for every letter outside ASCII.
                if (!oneLine) {
                    size_t next = i + 1;
                    while (next < text.size() &&
                           std::string_view(" \t\r\n").find(text[next]) != std::string_view::npos)
                        ++next;
                    if ((i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) ||
                        (next > i + 1 && next < text.size() &&
                         static_cast<unsigned char>(text[next]) >= 0x80))
                        fail("в тексте в тройных кавычках после «\\» (и после переноса за ним) "
                             "должен стоять знак латиницы.");
                }
                const bool lineEnd = i + 1 < text.size() && text[i + 1] == '\n';
                if (lineEnd && oneLine) {
                    ++i;
                    return;
                }
                line += lineEnd ? 1 : 0;
                i += 2;
                continue;
            }
            if (text.substr(i, end.size()) == end) {
                i += end.size();
                // A closing delimiter may follow up to two quotes of the string's own.
                for (int extra = 0;
                     extra < 2 && end.size() == 3 && i < text.size() && text[i] == end[0]; ++extra)
                    ++i;
                return;
            }
            ++i;
        }
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = open.empty();
            previous = '\n';
            valueSide = valueSide && !open.empty(); // an array goes on over lines
            bareValue = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            bareValue = false;
            continue;
        }
        if (std::string_view(",]}#").find(c) != std::string_view::npos) {
            bareValue = false;
        } else if (!bareValue && c != '"' && c != '\'' && c != '[' && c != '{' &&
                   (previous == '=' || (valueSide && (previous == '[' || previous == ',')))) {
            bareValue = true;
        }
        if (bareValue) {
            if (static_cast<unsigned char>(c) >= 0x80)
                fail("вне кавычек и комментариев пишутся только латинские буквы, цифры и знаки: "
                     "ключи - латиницей (например price), текст - в кавычках.");
            ++i;
            previous = c;
            continue;
        }
        const bool header = lineStart && c == '[';
        lineStart = false;
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '"' || c == '\'') {
            if (std::string_view("\n=[{,").find(previous) == std::string_view::npos &&
                (previous != '.' || valueSide))
                fail(std::string("кавычка «") + c +
                     "» не на месте: текст в кавычках стоит после «=» или начинает ключ.");
            const bool multiLine = text.substr(i, 3) == std::string(3, c);
            // A key is never a multi-line string: the parser reads """ there as an empty key
            // and a quote.
            if (multiLine &&
                (!valueSide || std::string_view("=[,").find(previous) == std::string_view::npos))
                fail("текст в тройных кавычках может быть только значением, после «=».");
            i += multiLine ? 3 : 1;
            skipTo(multiLine ? std::string_view(text.data() + i - 3, 3)
                             : std::string_view(text.data() + i - 1, 1),
                   c == '"', !multiLine);
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            fail("вне кавычек и комментариев пишутся только латинские буквы, цифры и знаки: "
                 "ключи - латиницей (например price), текст - в кавычках.");
        } else if (c == '[' || c == '{') {
            if (open.size() >= MaxNesting)
                fail("слишком глубоко вложенные скобки.");
            open += c;
            ++i;
            if (header) {
                if (i < text.size() && text[i] == '[') {
                    open += '[';
                    ++i;
                }
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                    ++i;
                if (i == text.size() ||
                    !(IsBareKeyCharacter(text[i]) || text[i] == '"' || text[i] == '\''))
                    fail("после «[» нужно имя раздела, например [[tier]].");
            }
        } else if (c == ']' || c == '}') {
            const char opener = c == ']' ? '[' : '{';
            if (open.empty() || open.back() != opener)
                fail(open.empty()
                         ? std::string("скобка «") + c + "» ничего не закрывает."
                         : std::string("скобка «") + c + "» не закрывает «" + open.back() + "».");
            open.pop_back();
            ++i;
        } else {
            valueSide = valueSide || c == '=';
            ++i;
        }
        previous = c;
    }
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

  private:
    std::string file_;
};

} // namespace

std::string PrizeTier::Caption() const {
    std::string text = std::to_string(Main);
    if (Second >= 0)
        text += "+" + std::to_string(Second);
    return text;
}

int GameProfile::TierOf(int mainMatches, int secondMatches) const {
    for (size_t i = 0; i < Tiers.size(); ++i)
        if (Tiers[i].Main == mainMatches &&
            (Tiers[i].Second < 0 || Tiers[i].Second == secondMatches))
            return static_cast<int>(i);
    return static_cast<int>(Tiers.size());
}

GameProfile ParseGameProfile(std::string_view utf8, const std::string& shownName) {
    CheckProfileBytes(utf8, shownName);
    const ProfileReader reader(shownName);
    toml::table root;
    try {
        root = toml::parse(utf8, shownName);
    } catch (const toml::parse_error& error) {
        throw CommandError(
            ProfileErrorMessage(shownName, static_cast<int>(error.source().begin.line), "",
                                "это не TOML: " + std::string(error.description()) + "."));
    }
    reader.OnlyKeys(
        root, {"name", "price", "currency", "main", "pick", "second", "tickets_sold", "tier"}, "");

    GameProfile game;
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
    if (const toml::node* second = root.get("second")) {
        std::tie(game.K2, game.N2) = reader.Pool(*second, "second", MaxK, MaxN);
        if (static_cast<double>(Binomial(game.N2, game.K2)) > MaxSecondDraws)
            reader.Fail(second, "second", "второе поле слишком велико для точного расчёта.");
    }
    if (const toml::node* sold = root.get("tickets_sold")) {
        game.TicketsSold = reader.Count(*sold, "tickets_sold");
    }

    const toml::node* tiers = root.get("tier");
    const toml::array* list = tiers ? tiers->as_array() : nullptr;
    if (tiers && (!list || !list->is_array_of_tables()))
        reader.Fail(tiers, "tier", "призы задаются разделами [[tier]].");
    if (!list || list->empty())
        reader.Fail(nullptr, "tier", "не указан ни один приз (раздел [[tier]]).");
    for (const toml::node& node : *list) {
        const toml::table& table = *node.as_table();
        reader.OnlyKeys(table, {"main", "second", "prize", "shared"}, "tier.");
        PrizeTier tier;
        tier.Line = static_cast<int>(node.source().begin.line);
        const toml::node* matches = table.get("main");
        if (!matches)
            reader.Fail(&node, "tier.main", "не указано, сколько чисел основного поля угадано.");
        const std::int64_t m = reader.Integer(*matches, "tier.main");
        const int most = std::min(game.K, game.Pick);
        if (m < 0 || m > most)
            reader.Fail(matches, "tier.main",
                        "угадать можно от 0 до " + std::to_string(most) + " чисел основного поля.");
        tier.Main = static_cast<int>(m);
        if (const toml::node* second = table.get("second")) {
            if (!game.HasSecond())
                reader.Fail(second, "tier.second", "в игре нет второго поля (ключ second).");
            const std::int64_t s = reader.Integer(*second, "tier.second");
            if (s < 0 || s > game.K2)
                reader.Fail(second, "tier.second",
                            "угадать можно от 0 до " + std::to_string(game.K2) +
                                " чисел второго поля.");
            tier.Second = static_cast<int>(s);
        }
        const toml::node* prize = table.get("prize");
        const toml::node* shared = table.get("shared");
        if ((prize != nullptr) == (shared != nullptr))
            reader.Fail(&node, "tier",
                        "у приза должна быть ровно одна сумма: prize (каждому билету) или "
                        "shared (делится между выигравшими).");
        tier.Shared = shared != nullptr;
        tier.AmountUnits =
            reader.Amount(prize ? *prize : *shared, prize ? "tier.prize" : "tier.shared");
        tier.Amount = static_cast<double>(tier.AmountUnits) / 100;
        // An earlier tier that every ticket meeting this one meets too leaves it unreachable.
        for (const PrizeTier& earlier : game.Tiers)
            if (earlier.Main == tier.Main && (earlier.Second < 0 || earlier.Second == tier.Second))
                reader.Fail(&node, "tier",
                            "этот приз не выпадет никогда: билет с " + tier.Caption() +
                                " уже получает приз " + earlier.Caption() + " (строка " +
                                std::to_string(earlier.Line) + ").");
        game.Tiers.push_back(tier);
    }
    return game;
}

GameProfile LoadGameProfile(const std::string& path) {
    return ParseGameProfile(ReadFileBytes(path, MaxProfileBytes), path);
}

} // namespace tarvelo
