#include "tickets/Game.h"

#include "archive/AppState.h"
#include "base/Combinatorics.h"
#include "base/CommandError.h"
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

    std::int64_t Integer(const toml::node& node, const std::string& key) const {
        if (const auto value = node.value_exact<std::int64_t>())
            return *value;
        Fail(&node, key, "нужно целое число.");
    }

    double Amount(const toml::node& node, const std::string& key) const {
        std::optional<double> value;
        if (node.is_integer())
            value = static_cast<double>(*node.value_exact<std::int64_t>());
        else if (node.is_floating_point())
            value = *node.value_exact<double>();
        if (!value || !std::isfinite(*value) || *value < 0)
            Fail(&node, key, "нужна сумма: число не меньше нуля.");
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
    if (const toml::node* name = root.get("name")) {
        if (!name->is_string())
            reader.Fail(name, "name", "название пишется в кавычках.");
        game.Name = *name->value_exact<std::string>();
    }
    if (const toml::node* currency = root.get("currency")) {
        if (!currency->is_string() || currency->value_exact<std::string>()->empty())
            reader.Fail(currency, "currency", "денежная единица пишется в кавычках.");
        game.Currency = *currency->value_exact<std::string>();
        try {
            Utf8ToCp1251(game.Currency);
        } catch (const CommandError&) {
            reader.Fail(currency, "currency", "отчёты (Windows-1251) не могут записать этот знак.");
        }
    }
    const toml::node* price = root.get("price");
    if (!price)
        reader.Fail(nullptr, "price", "не указана цена билета.");
    game.Price = reader.Amount(*price, "price");
    if (game.Price <= 0)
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
        game.TicketsSold = reader.Amount(*sold, "tickets_sold");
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
        tier.Amount = reader.Amount(prize ? *prize : *shared, prize ? "tier.prize" : "tier.shared");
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
