/*
 * Gives an ixion evaluation a deadline: start() sets it, create() hands ixion a session handler,
 * and that handler's callbacks compare the clock with the deadline, throwing Exceeded once it is
 * reached. The handler holds a reference to the budget and not a copy, so the budget must outlive
 * it. Until the first start() the deadline is the largest time point there is, so check() lets
 * everything pass.
 */
#include "SxEvaluationBudget.h"

#include <ixion/interface/session_handler.hpp>

namespace {

// Checks the clock at each token ixion evaluates; reports nothing else.
class BudgetSessionHandler final : public ixion::iface::session_handler
{
public:
    explicit BudgetSessionHandler(const SxEvaluationBudget& budget)
        : m_budget(budget)
    {}

    void begin_cell_interpret(const ixion::abs_address_t&) override { m_budget.check(); }
    void end_cell_interpret() override {}
    void set_result(const ixion::formula_result&) override {}
    void set_invalid_expression(std::string_view) override {}
    void set_formula_error(std::string_view) override {}
    void push_token(ixion::fopcode_t) override { m_budget.check(); }
    void push_value(double) override { m_budget.check(); }
    void push_string(size_t) override { m_budget.check(); }
    void push_single_ref(const ixion::address_t&, const ixion::abs_address_t&) override
    {
        m_budget.check();
    }
    void push_range_ref(const ixion::range_t&, const ixion::abs_address_t&) override
    {
        m_budget.check();
    }
    void push_table_ref(const ixion::table_t&) override { m_budget.check(); }
    void push_function(ixion::formula_function_t) override { m_budget.check(); }

private:
    const SxEvaluationBudget& m_budget;
};

} // namespace

SxEvaluationBudget::Exceeded::Exceeded()
    : std::runtime_error("the evaluation exceeds its budget")
{}

void SxEvaluationBudget::start()
{
    // A new time limit takes effect here, at the next start; a deadline already set stays as it
    // is.
    m_deadline = std::chrono::steady_clock::now() + m_timeLimit;
}

void SxEvaluationBudget::check() const
{
    if (std::chrono::steady_clock::now() >= m_deadline)
        throw Exceeded();
}

std::unique_ptr<ixion::iface::session_handler> SxEvaluationBudget::create()
{
    return std::make_unique<BudgetSessionHandler>(*this);
}
