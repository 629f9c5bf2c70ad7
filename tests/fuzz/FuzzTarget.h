#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// A fuzz target: one function that takes any bytes and checks what the program makes of them,
// in the form libFuzzer calls (so a clang build with -fsanitize=fuzzer can drive the same file),
// plus the inputs and pieces of input its runs start from. FuzzDriver.cpp runs it a bounded,
// repeatable number of times as an ordinary test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace FuzzTarget {

// Well-formed inputs of the kind the target reads, made here rather than kept as files.
QList<QByteArray> seeds();
// Words of the input's language (keys, numbers, values at and past the bounds) that mutations
// splice in, so that many mutants still parse and reach the checks behind the parser.
QList<QByteArray> dictionary();

// A folder for the target's files, removed at exit. In memory where the system offers it: every
// save syncs its file to disk, and thousands of them would make a run wait on the disk.
QString scratchFolder();

// Inputs the program took in (and which therefore had to read back), and inputs it refused.
struct Outcomes
{
    int accepted = 0;
    int refused = 0;
};
Outcomes &outcomes();

// A broken promise: prints what and the input, then aborts, which stops the driver and
// libFuzzer alike with the input that did it.
[[noreturn]] void fail(const char *what, const std::uint8_t *data, std::size_t size);

} // namespace FuzzTarget

// Checks a promise of the target; on failure names the condition.
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            FuzzTarget::fail(#condition, data, size); \
    } while (false)
