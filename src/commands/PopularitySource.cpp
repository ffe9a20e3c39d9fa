/*
 * Fits a popularity model from a history store and keeps it in the options, which stay untouched
 * when a model is already fitted, a model or game file is missing, or the file is no history
 * store.
 */
#include "commands/PopularitySource.h"

#include "history/History.h"
#include "history/HistoryWinners.h"
#include "popularity/SavedModel.h"
#include "tickets/Game.h"
#include "tickets/TicketsCommands.h"

#include <memory>

namespace tarvelo {

void ResolvePopularity(TicketsOptions& options) {
    if (options.FittedPopularity || options.PopularityModel.empty() || options.GameFile.empty() ||
        !IsHistoryFile(options.PopularityModel))
        return;
    const GameProfile profile = LoadGameProfile(options.GameFile, options.ProfileDate);
    options.FittedPopularity = std::make_shared<const SavedPopularity>(
        FitHistoryPopularity(options.PopularityModel, options.PopularityGame, profile));
}

} // namespace tarvelo
