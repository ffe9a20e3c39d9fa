// libFuzzer target: any bytes as a tickets file of one of a few games (the first byte chooses),
// read as `--tickets` reads one and checked line by line as the tickets editor checks it; the two
// must agree. Nothing is written. Run from the "fuzz" preset (see README); seeds:
// fuzz/tickets-corpus.
#include "base/CommandError.h"
#include "tickets/Game.h"
#include "tickets/Tickets.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace tarvelo;

// One field, two fields, a ticket that marks fewer numbers than are drawn, a second field as
// large as the main one.
constexpr std::array<std::string_view, 4> Profiles = {
    "price = 1\nmain = [6, 49]\n[[tier]]\nmain = 6\nprize = 100\n",
    "price = 2\nmain = [5, 50]\nsecond = [2, 10]\n[[tier]]\nmain = 5\nsecond = 2\nprize = 100\n",
    "price = 1\nmain = [20, 80]\npick = 10\n[[tier]]\nmain = 10\nprize = 100\n",
    "price = 1\nmain = [4, 20]\nsecond = [4, 20]\n[[tier]]\nmain = 4\nsecond = 4\nprize = 1\n",
};

const std::vector<GameProfile>& Games() {
    static const std::vector<GameProfile> games = [] {
        std::vector<GameProfile> list;
        for (const std::string_view profile : Profiles)
            list.push_back(ParseGameProfile(profile, "igra.toml"));
        return list;
    }();
    return games;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const GameProfile& game = Games()[data[0] % Profiles.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<TicketLineCheck> lines = CheckTicketLines(text, game);
    const TicketLinesTally tally = TallyTicketLines(lines);
    // The editor's marks and the reading agree: a file is taken when it holds a ticket and no
    // refused line, and then as the lines stand.
    const bool taken = tally.Refused == 0 && tally.Tickets > 0;
    try {
        const TicketSet set = ParseTickets(text, game, "bilety.txt");
        if (!taken || set.Written.size() != static_cast<size_t>(tally.Tickets) ||
            set.Bets.size() != tally.Bets || set.Bets.size() > MaxBets)
            std::abort();
        for (const WrittenTicket& ticket : set.Written)
            if (ticket.FirstBet + ticket.BetCount > set.Bets.size() ||
                ticket.Main.size() < static_cast<size_t>(game.Pick) ||
                ticket.Second.size() < static_cast<size_t>(game.K2))
                std::abort();
    } catch (const CommandError&) {
        if (taken)
            std::abort();
    }
    return 0;
}
