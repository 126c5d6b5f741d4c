// Starts an office as sx does, says "ready" once it answers, then waits to be killed: the test
// that kills it checks that the office does not outlive it.

#include "SxCalcOffice.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    SxCalcOffice office;
    office.start();
    if (!office.waitUntilReady(std::chrono::minutes(2))) {
        std::fputs("no office\n", stdout);
        return 1;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}
