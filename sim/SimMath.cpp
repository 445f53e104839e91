#include "SimMath.h"

#include <cmath>
#include <cstddef>

namespace trevio::sim {

namespace {

using Values = std::vector<double>;

// Recursive descent over the text without blanks; each rule returns the
// values of what it read, nullopt on a syntax error.
class Parser {
public:
    Parser(const QByteArray& text, const MathInputs& in) : in_(in), size_(in.ch1.size()) {
        for (char c : text) {
            if (c != ' ' && c != '\t') text_.append(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        }
    }

    std::optional<Values> parse() {
        if (text_.isEmpty()) return std::nullopt;
        auto v = sum();
        if (!v || pos_ != text_.size()) return std::nullopt;
        return v;
    }

private:
    static constexpr int kMaxDepth = 64;

    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    using Operation = double (*)(double, double);
    struct Operator {
        char symbol;
        Operation apply;
    };

    // Operands joined by operators of one precedence, left to right.
    template <std::size_t N>
    std::optional<Values> chain(std::optional<Values> (Parser::*operand)(), const Operator (&ops)[N]) {
        auto a = (this->*operand)();
        while (a) {
            const Operator* op = nullptr;
            for (const Operator& o : ops) {
                if (!op && take(o.symbol)) op = &o;
            }
            if (!op) break;
            const auto b = (this->*operand)();
            if (!b) return std::nullopt;
            for (std::size_t i = 0; i < a->size(); ++i) (*a)[i] = op->apply((*a)[i], (*b)[i]);
        }
        return a;
    }

    std::optional<Values> sum() {
        static constexpr Operator ops[] = {{'+', [](double x, double y) { return x + y; }},
                                           {'-', [](double x, double y) { return x - y; }}};
        return chain(&Parser::product, ops);
    }

    std::optional<Values> product() {
        static constexpr Operator ops[] = {{'*', [](double x, double y) { return x * y; }},
                                           {'/', [](double x, double y) { return y == 0 ? 0.0 : x / y; }}};
        return chain(&Parser::unary, ops);
    }

    std::optional<Values> unary() {
        if (++depth_ > kMaxDepth) return std::nullopt;
        std::optional<Values> v;
        if (take('-')) {
            v = unary();
            if (v) {
                for (double& x : *v) x = -x;
            }
        } else if (take('+')) {
            v = unary();
        } else {
            v = primary();
        }
        --depth_;
        return v;
    }

    std::optional<Values> primary() {
        if (take('(')) {
            auto v = sum();
            if (!v || !take(')')) return std::nullopt;
            return v;
        }
        if (pos_ < text_.size() && ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) {
            return number();
        }
        QByteArray name;
        while (pos_ < text_.size() && ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') ||
                                       (!name.isEmpty() && text_[pos_] >= '0' && text_[pos_] <= '9'))) {
            name.append(text_[pos_++]);
        }
        if (name == "CH1") return in_.ch1;
        if (name == "CH2") return in_.ch2;
        if (name.isEmpty() || !take('(')) return std::nullopt;
        auto arg = sum();
        if (!arg || !take(')')) return std::nullopt;
        return apply(name, std::move(*arg));
    }

    std::optional<Values> number() {
        const qsizetype start = pos_;
        auto digits = [this] {
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        };
        digits();
        if (take('.')) digits();
        if (pos_ < text_.size() && text_[pos_] == 'E') {
            const qsizetype mark = pos_++;
            if (!take('+')) take('-');
            const qsizetype expStart = pos_;
            digits();
            if (pos_ == expStart) pos_ = mark;  // no exponent after all
        }
        bool ok = false;
        const double value = text_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok) return std::nullopt;
        return Values(size_, value);
    }

    std::optional<Values> apply(const QByteArray& name, Values v) const {
        const double dt = in_.xIncrement;
        if (name == "ABS") {
            for (double& x : v) x = std::fabs(x);
        } else if (name == "SQR") {
            for (double& x : v) x = x * x;
        } else if (name == "SQRT") {
            for (double& x : v) x = x > 0 ? std::sqrt(x) : 0.0;
        } else if (name == "INT") {
            // Trapezoids from the first sample on, which is 0.
            double total = 0;
            double previous = 0;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const double current = v[i];
                if (i > 0) total += (previous + current) / 2 * dt;
                previous = current;
                v[i] = total;
            }
        } else if (name == "DIFF") {
            Values d(v.size(), 0.0);
            for (std::size_t i = 1; i < v.size() && dt > 0; ++i) d[i] = (v[i] - v[i - 1]) / dt;
            if (d.size() > 1) d[0] = d[1];
            v = std::move(d);
        } else {
            return std::nullopt;
        }
        return v;
    }

    const MathInputs& in_;
    std::size_t size_;
    QByteArray text_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::optional<std::vector<double>> evaluateMath(const QByteArray& expression, const MathInputs& in) {
    if (in.ch2.size() != in.ch1.size()) return std::nullopt;
    auto v = Parser(expression, in).parse();
    if (v) {
        for (double& x : *v) {
            if (!std::isfinite(x)) x = 0;
        }
    }
    return v;
}

}  // namespace trevio::sim
