#pragma once

#include "SxWorkbookModel.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// A spreadsheet office in a process of its own, driven over a UNO pipe from a worker thread.
// It holds a copy of one workbook, kept in step with the entries it is given, and evaluates
// formulas as if at a cell of it. The process starts in the background; a call that does not
// come back in time gets the office killed, and a new one starts and gets the workbook back.
// Every function is for the thread that made the office.
class SxCalcOffice
{
public:
    struct Value
    {
        enum Kind
        {
            Number,
            String,
            Boolean,
            Error,
            Blank
        };
        Kind kind = Blank;
        double number = 0.0;
        QString text;
        std::int32_t error = 0; // the office's own error code
    };

    struct Result
    {
        // Rejected: the office could not read the formula. Failed: no office, or no answer.
        enum Status
        {
            Done,
            Rejected,
            Failed
        };
        Status status = Failed;
        bool grid = false; // the formula is one reference to a block of cells
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        std::vector<Value> values; // row by row
        int remoteCalls = 0;
    };

    struct Timing
    {
        std::chrono::milliseconds start{30000};
        std::chrono::milliseconds call{3000};
    };

    SxCalcOffice();
    explicit SxCalcOffice(Timing timing);
    ~SxCalcOffice();
    SxCalcOffice(const SxCalcOffice&) = delete;
    SxCalcOffice& operator=(const SxCalcOffice&) = delete;

    // Starts the office in the background; later calls wait for it.
    void start();
    // Whether an office is connected; waits up to `timeout` for one.
    bool waitUntilReady(std::chrono::milliseconds timeout);

    void replaceWorkbook(const std::vector<SxWorkbookModel::Entry>& entries);
    void apply(const SxWorkbookModel::Entry& entry);

    Result evaluate(const QString& formula, int sheet, int row, int column);

    // Offices started so far, counting restarts.
    int startCount() const;
    // Stops the office process without ending it, as a hung office would be.
    void suspendForTesting();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};
