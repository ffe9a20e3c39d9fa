// libFuzzer target: any bytes as a game profile, read as "Билеты" / "Игра…" and `--game` read
// one (TOML, then every key checked), writing nothing. Run from the "fuzz" preset (see README);
// seeds: fuzz/profile-corpus and examples/games.
#include "archive/AppState.h"
#include "base/CommandError.h"
#include "base/Utf8.h"
#include "tickets/Game.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    GameProfile game;
    try {
        game = ParseGameProfile(bytes, "igra.toml");
    } catch (const CommandError& error) {
        if (std::string_view(error.what()).empty())
            std::abort();
        return 0;
    }
    // What a profile accepts is what the odds and the checks of tickets rely on.
    if (game.K < 1 || game.K > MaxK || game.N < game.K || game.N > MaxN || game.Pick < 1 ||
        game.Pick > game.N || game.K2 < 0 || game.N2 < game.K2 || !(game.Price > 0) ||
        game.Tiers.empty() || !ValidUtf8(game.Currency))
        std::abort();
    for (const PrizeTier& tier : game.Tiers)
        if (tier.Main < 0 || tier.Main > game.Pick || !(tier.Amount >= 0))
            std::abort();
    return 0;
}
