/*
 * Fits log-linear count regressions by Newton-like weighted least squares and picks the NB2
 * dispersion by likelihood. FitCountGlm does one fit at a fixed alpha; FitNegativeBinomial calls
 * it again and again with different alphas, passing a nearby fit's coefficients as the start so
 * that later fits need few steps. CountLogLikelihood serves both as the step control inside a fit
 * and as the yardstick between alphas. Column 0 of the design is taken to be the constant.
 */
#include "popularity/Glm.h"

#include <cmath>
#include <limits>

namespace tarvelo {

// The lgamma(k + 1) term does not depend on mu, but it is kept in both branches so that Poisson
// and NB2 values are on one scale. Each mu must be above 0 for the logarithm.
double CountLogLikelihood(const Eigen::VectorXd& y, const Eigen::VectorXd& mu, double alpha) {
    double sum = 0;
    for (Eigen::Index i = 0; i < y.size(); ++i) {
        const double k = y[i], m = mu[i];
        if (alpha <= 0) {
            sum += k * std::log(m) - m - std::lgamma(k + 1);
            continue;
        }
        const double r = 1 / alpha;
        sum += std::lgamma(k + r) - std::lgamma(r) - std::lgamma(k + 1) +
               k * std::log(alpha * m / (1 + alpha * m)) - r * std::log1p(alpha * m);
    }
    return sum;
}

// A count of 0 drops the logarithm, whose limit is 0: y = 0 and mu = 3 give 6, while y = mu gives
// 0.
double PoissonDevianceTerm(double y, double mu) {
    return 2 * ((y > 0 ? y * std::log(y / mu) : 0) - (y - mu));
}

GlmFit FitCountGlm(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                   const Eigen::VectorXd& offset, const Eigen::VectorXd& penalty, double alpha,
                   const Eigen::VectorXd& start) {
    const Eigen::Index p = x.cols();
    GlmFit fit;
    fit.Alpha = alpha;
    if (start.size() == p) {
        fit.Beta = start;
    } else {
        // Start at the mean rate, every other coefficient 0.
        fit.Beta = Eigen::VectorXd::Zero(p);
        // The added 0.5 keeps the logarithm finite when every count is 0.
        const double rate = (y.sum() + 0.5) / offset.array().exp().sum();
        fit.Beta[0] = std::log(rate);
    }
    const Eigen::MatrixXd ridge = penalty.asDiagonal();
    Eigen::LDLT<Eigen::MatrixXd> ldlt;
    double previous = -std::numeric_limits<double>::infinity();
    // A fit that runs out of steps leaves with Converged false and Iterations at 101.
    for (fit.Iterations = 1; fit.Iterations <= 100; ++fit.Iterations) {
        const Eigen::VectorXd eta = x * fit.Beta + offset;
        const Eigen::VectorXd mu = eta.array().exp();
        // NB2 with a log link: the weight is mu / (1 + alpha mu), the working response the
        // linear predictor plus (y - mu) / mu.
        const Eigen::VectorXd w = (mu.array() / (1 + alpha * mu.array())).matrix();
        // The offset is taken out because the solve is for Beta alone.
        const Eigen::VectorXd z = (eta - offset).array() + (y - mu).array() / mu.array();
        const Eigen::MatrixXd information = x.transpose() * w.asDiagonal() * x + ridge;
        ldlt.compute(information);
        Eigen::VectorXd next = ldlt.solve(x.transpose() * (w.asDiagonal() * z));
        // Step halving keeps the penalised likelihood from falling (a far start can overshoot).
        auto objective = [&](const Eigen::VectorXd& beta) {
            const Eigen::VectorXd m = (x * beta + offset).array().exp();
            return CountLogLikelihood(y, m, alpha) - 0.5 * beta.dot(penalty.asDiagonal() * beta);
        };
        double value = objective(next);
        // The negated comparison also halves the step when the objective is NaN. In the first
        // round previous is minus infinity, so any number is accepted.
        for (int half = 0; half < 30 && !(value >= previous - 1e-12); ++half) {
            next = 0.5 * (next + fit.Beta);
            value = objective(next);
        }
        const double change = (next - fit.Beta).cwiseAbs().maxCoeff();
        fit.Beta = next;
        const bool settled = std::abs(value - previous) < 1e-10 * (1 + std::abs(value));
        previous = value;
        if (change < 1e-9 || settled) {
            fit.Converged = true;
            break;
        }
    }
    // The weights are computed anew because the loop's last information matrix belongs to the Beta
    // before the final step.
    const Eigen::VectorXd mu = (x * fit.Beta + offset).array().exp();
    const Eigen::VectorXd w = (mu.array() / (1 + alpha * mu.array())).matrix();
    ldlt.compute(x.transpose() * w.asDiagonal() * x + ridge);
    fit.Covariance = ldlt.solve(Eigen::MatrixXd::Identity(p, p));
    fit.LogLikelihood = CountLogLikelihood(y, mu, alpha);
    return fit;
}

GlmFit FitNegativeBinomial(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& offset, const Eigen::VectorXd& penalty) {
    const GlmFit poisson = FitCountGlm(x, y, offset, penalty, 0);
    auto at = [&](double logAlpha, const Eigen::VectorXd& start) {
        return FitCountGlm(x, y, offset, penalty, std::exp(logAlpha), start);
    };
    constexpr double Low = -9.2, High = 3.4; // 1e-4 .. 30
    constexpr int Steps = 18;
    GlmFit best;
    double bestLog = Low;
    best.LogLikelihood = -std::numeric_limits<double>::infinity();
    Eigen::VectorXd start = poisson.Beta;
    for (int i = 0; i <= Steps; ++i) {
        // 19 points, 0.7 apart in log alpha.
        const double logAlpha = Low + (High - Low) * i / Steps;
        GlmFit fit = at(logAlpha, start);
        // The start is copied before the fit may be moved into best.
        start = fit.Beta;
        if (fit.LogLikelihood > best.LogLikelihood) {
            best = std::move(fit);
            bestLog = logAlpha;
        }
    }
    const double step = (High - Low) / Steps;
    // When the best point is an end of the grid, the bracket reaches one step beyond it.
    double a = bestLog - step, b = bestLog + step;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    GlmFit fc = at(c, best.Beta), fd = at(d, best.Beta);
    for (int i = 0; i < 14; ++i) {
        // Each round drops the part beyond the worse inner point and reuses the better one, so one
        // new fit is enough. Fourteen rounds shrink the bracket from 1.4 to about 0.0017. The
        // assignments must run in this order, since each reads a value the next overwrites.
        if (fc.LogLikelihood > fd.LogLikelihood) {
            b = d, d = c, fd = std::move(fc);
            c = b - ratio * (b - a);
            fc = at(c, fd.Beta);
        } else {
            a = c, c = d, fc = std::move(fd);
            d = a + ratio * (b - a);
            fd = at(d, fc.Beta);
        }
    }
    GlmFit& refined = fc.LogLikelihood > fd.LogLikelihood ? fc : fd;
    // The grid's fit is kept unless the search really improved on it.
    return refined.LogLikelihood > best.LogLikelihood ? refined : best;
}

} // namespace tarvelo
