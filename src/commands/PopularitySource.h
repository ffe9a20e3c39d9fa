#pragma once

// `--popularity` names a saved model or a history store; the tickets layer applies a model but
// reads no store, so a store's model is fitted here, above it, and handed down in the options.

namespace tarvelo {

struct TicketsOptions;

// Where `options.PopularityModel` is a history store, fits its model for the options' game
// profile (at their date) and keeps it in `options.FittedPopularity`; a saved model's file, no
// model or no profile yet is left to the command, which reads or refuses it as before. Refuses a
// store without winners per tier for the game, or a game the model cannot describe.
void ResolvePopularity(TicketsOptions& options);

} // namespace tarvelo
