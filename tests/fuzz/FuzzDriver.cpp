// Runs a fuzz target without libFuzzer (GCC has none): seeded mutations of the target's own
// seeds, the same sequence on every run, a bounded number of times (PANELOOM_FUZZ_RUNS, 2,000 by
// default). Each mutant is one to four changes stacked: bytes replaced, dictionary words
// inserted or written over, ranges deleted or copied elsewhere, the input cut short, or two
// inputs joined. Mutants the target took in join the pool later mutants start from, so changes
// build on inputs that already get past the parser.
#include "FuzzTarget.h"

#include "Logging/LogStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace FuzzTarget {

Outcomes &outcomes()
{
    static Outcomes counts;
    return counts;
}

QString scratchFolder()
{
    static const QTemporaryDir folder([] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return base + QStringLiteral("/paneloom-fuzz-XXXXXX");
    }());
    return folder.path();
}

void fail(const char *what, const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::fprintf(
        stderr, "fuzz check failed: %s\ninput (%zu bytes, base64): %s\n", what, size, input.toBase64().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace FuzzTarget

namespace {

class Mutator
{
public:
    Mutator(QList<QByteArray> pool, QList<QByteArray> dictionary)
        : m_pool(std::move(pool))
        , m_dictionary(std::move(dictionary))
    { }

    QByteArray next()
    {
        QByteArray bytes = pick(m_pool);
        for (qsizetype changes = 1 + below(4); changes > 0; --changes)
            mutate(bytes);
        return bytes;
    }

    void keep(const QByteArray &input)
    {
        // A bounded pool: the seeds stay, later keepers replace earlier ones.
        constexpr qsizetype room = 64;
        if (m_pool.size() < room)
            m_pool.append(input);
        else
            m_pool[m_seeds + below(room - m_seeds)] = input;
    }

    void setSeedCount(qsizetype seeds) { m_seeds = seeds; }

private:
    qsizetype below(qsizetype n) { return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random); }
    const QByteArray &pick(const QList<QByteArray> &list) { return list.at(below(list.size())); }

    void mutate(QByteArray &bytes)
    {
        const qsizetype at = below(bytes.size() + 1);
        switch (below(8)) {
        case 0: // a random byte
            if (!bytes.isEmpty())
                bytes[qMin(at, bytes.size() - 1)] = char(below(256));
            break;
        case 1: // a byte that means something in JSON
            if (!bytes.isEmpty()) {
                static const QByteArray structural = "0123456789.-+eE\"\\/[]{},:tfn \n\xff\xc3";
                bytes[qMin(at, bytes.size() - 1)] = structural.at(below(structural.size()));
            }
            break;
        case 2: // a word inserted
            bytes.insert(at, pick(m_dictionary));
            break;
        case 3: { // a word written over what is there
            const QByteArray word = pick(m_dictionary);
            bytes.replace(at, qMin(word.size(), bytes.size() - at), word);
            break;
        }
        case 4: // a range deleted
            bytes.remove(at, below(qMin<qsizetype>(bytes.size() - at, 64) + 1));
            break;
        case 5: { // a range copied elsewhere
            const qsizetype length = below(qMin<qsizetype>(bytes.size() - at, 256) + 1);
            const QByteArray chunk = bytes.mid(at, length);
            bytes.insert(below(bytes.size() + 1), chunk);
            break;
        }
        case 6: // cut short
            bytes.truncate(at);
            break;
        case 7: { // the front of this one, the back of another
            const QByteArray &other = pick(m_pool);
            bytes = bytes.left(at) + other.mid(below(other.size() + 1));
            break;
        }
        }
    }

    QList<QByteArray> m_pool;
    QList<QByteArray> m_dictionary;
    qsizetype m_seeds = 0;
    std::mt19937_64 m_random{20261217};
};

int runs()
{
    const char *value = std::getenv("PANELOOM_FUZZ_RUNS");
    const int parsed = value ? std::atoi(value) : 0;
    return parsed > 0 ? parsed : 2000;
}

int feed(const QByteArray &input)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
}

} // namespace

// Every seed and every mutant passes the target's checks (it aborts otherwise), and the
// sanitizers see them all. Both outcomes must occur, or the mutants never reach the checks past
// the parser, or never test a refusal.
TEST(Fuzz, SeededMutantsKeepEveryPromise)
{
    const QList<QByteArray> seeds = FuzzTarget::seeds();
    ASSERT_FALSE(seeds.isEmpty());
    // Hostile inputs make the program log a great deal; what it logs is formatted and kept as
    // always, but neither printed nor written to the log file.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.*=false"));
    LogStore::shared().setFilePath(QString());
    Mutator mutator(seeds, FuzzTarget::dictionary());
    mutator.setSeedCount(seeds.size());
    FuzzTarget::Outcomes &outcomes = FuzzTarget::outcomes();
    for (const QByteArray &seed : seeds)
        feed(seed);
    EXPECT_EQ(outcomes.accepted, seeds.size()) << "every seed is taken in";

    const int total = runs();
    for (int i = 0; i < total; ++i) {
        const QByteArray input = mutator.next();
        const int accepted = outcomes.accepted;
        feed(input);
        if (outcomes.accepted > accepted)
            mutator.keep(input);
    }
    std::printf(
        "%d mutants: %d taken in, %d refused\n", total, outcomes.accepted - int(seeds.size()), outcomes.refused);
    EXPECT_GT(outcomes.accepted, int(seeds.size()));
    EXPECT_GT(outcomes.refused, 0);
}
