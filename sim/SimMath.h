// The instrument's math expressions (":MATH:EXPRn"), evaluated over a
// record: operands CH1 and CH2 (the channels' volts at the record's sample
// times) and numbers ("2", "0.5", "1E-3"); + - * /, a leading minus,
// parentheses; the functions INT (running integral), DIFF (derivative), ABS,
// SQRT and SQR. Letters in either case, blanks anywhere. A division by 0 and
// the root of a negative value give 0.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace trevio::sim {

struct MathInputs {
    std::vector<double> ch1;
    std::vector<double> ch2;
    double xIncrement = 0;  // seconds between two samples
};

// The expression's values, one per sample (as many as ch1 holds); nullopt
// when the text is no expression.
std::optional<std::vector<double>> evaluateMath(const QByteArray& expression, const MathInputs& in);

}  // namespace trevio::sim
