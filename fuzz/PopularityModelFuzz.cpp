// libFuzzer target: any bytes as a saved popularity model, read as `--popularity` and the
// workspace's «Модель популярности…» read one (its lines checked, then TOML, then every key),
// writing nothing. Seeds: fuzz/popularity-model-corpus and fuzz/profile-corpus, whose texts make
// the packaged TOML parser assert.
#include "base/CommandError.h"
#include "popularity/SavedModel.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace tarvelo;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SavedPopularity model;
    try {
        model = ParsePopularityModel(bytes, "model.toml");
    } catch (const CommandError& error) {
        if (std::string_view(error.what()).empty())
            std::abort();
        return 0;
    }
    // What the rater relies on: one coefficient a feature and a square covariance of as many.
    const Eigen::Index p = Eigen::Index(model.Features.size());
    if (model.K < 1 || model.N < model.K || model.N > 127 ||
        (!model.LastDraw.empty() && int(model.LastDraw.size()) != model.K))
        std::abort();
    for (const SavedTier& tier : model.Tiers)
        if (tier.Beta.size() != p || tier.Covariance.rows() != p || tier.Covariance.cols() != p ||
            tier.Prize.MainMax > model.K || !(tier.Prize.Probability > 0))
            std::abort();
    return 0;
}
