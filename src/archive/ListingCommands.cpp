#include "archive/ListingCommands.h"

#include "archive/AppState.h"
#include "archive/Messages.h"
#include "archive/ReportFiles.h"
#include "window/Window.h"

namespace tarvelo {

void Button1Click(AppState& state, Window& window) {
    if (state.FileLoaded != 1) {
        window.ShowMessage(MustOpenFileMessage);
        return;
    }
    window.MemoLoadFromFile(std::string(ListingReport));
    state.LastCommand = {AnalysisKind::Listing};
}

void Button5Click(AppState& state, Window& window) {
    if (state.FileLoaded != 1) {
        window.ShowMessage(MustOpenFileMessage);
        return;
    }
    if (state.DistinctCount < state.Archive.N)
        window.ShowMessage(NotAllNumbersMessage);
    else if (state.DistinctCount == state.Archive.N)
        window.MemoLoadFromFile(std::string(CoverageReport));
    state.LastCommand = {AnalysisKind::Listing};
}

} // namespace tarvelo
