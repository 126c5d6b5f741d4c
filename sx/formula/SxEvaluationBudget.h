#pragma once

#include <ixion/model_context.hpp>

#include <chrono>
#include <cstdint>
#include <stdexcept>

// What one evaluation of a formula may cost: the cells its references cover, and the time it
// runs. ixion asks its session handler about every token it evaluates, which is where the time
// is checked; the cells are counted before ixion starts (see SxFormulaAnchor).
class SxEvaluationBudget final : public ixion::model_context::session_handler_factory
{
public:
    // One whole column. ixion copies the cells into a matrix, about six million a second, and
    // MMULT over two blocks of half a million cells each takes about two seconds.
    static constexpr std::uint64_t kMaximumCells = 1048576u;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{2000};

    // Thrown out of ixion's evaluation once the time is up, and for too many cells.
    class Exceeded : public std::runtime_error
    {
    public:
        Exceeded();
    };

    // Starts the clock for one evaluation.
    void start();
    // Throws Exceeded when the evaluation started last has run out of time.
    void check() const;

    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    std::unique_ptr<ixion::iface::session_handler> create() override;

private:
    std::chrono::milliseconds m_timeLimit = kDefaultTimeLimit;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};
