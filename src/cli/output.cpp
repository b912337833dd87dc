#include "cli/output.h"

#include <cstdio>

namespace loftwing::cli {

namespace {

std::function<void()> &beforeOutput()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setBeforeOutput(std::function<void()> hook)
{
    beforeOutput() = std::move(hook);
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    if (beforeOutput())
        beforeOutput()();
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    if (beforeOutput())
        beforeOutput()();
    return stream;
}

} // namespace loftwing::cli
