#pragma once

// Log-linear regressions of counts with an offset: Poisson and negative binomial (NB2, variance
// mu + alpha mu^2), fitted by iteratively reweighted least squares with a ridge penalty per
// column. The normal equations are solved by Eigen's LDLT.

#include <Eigen/Dense>

namespace tarvelo {

struct GlmFit {
    Eigen::VectorXd Beta;
    Eigen::MatrixXd Covariance; // the inverse penalised information at Beta (alpha held fixed)
    double Alpha = 0;           // 0: Poisson
    double LogLikelihood = 0;   // unpenalised
    int Iterations = 0;
    bool Converged = false;
};

// `penalty` holds the ridge weight of each column (0: none). `start`, when of the right size,
// is where the iterations begin.
GlmFit FitCountGlm(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                   const Eigen::VectorXd& offset, const Eigen::VectorXd& penalty, double alpha,
                   const Eigen::VectorXd& start = {});

// NB2 with alpha chosen by profile likelihood: a grid over log alpha from 1e-4 to 30, then a
// golden-section search between the best point's neighbours.
GlmFit FitNegativeBinomial(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& offset, const Eigen::VectorXd& penalty);

double CountLogLikelihood(const Eigen::VectorXd& y, const Eigen::VectorXd& mu, double alpha);

// One draw's share of the Poisson deviance, 2 (y log(y/mu) - (y - mu)).
double PoissonDevianceTerm(double y, double mu);

} // namespace tarvelo
