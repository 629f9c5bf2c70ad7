#include "Logging/Log.h"
#include "support/TestMessages.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// The declarations the tests make for the warnings they bring about. What fails a test that
// declared a message which never came runs after the test's body (the log of a program the test
// started is read then), so these cases read the running test's unmet declarations as that check
// does.

TEST(TestMessages, AnExpectedMessageMustComeAndAnAllowedOneMay)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("the expected one"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("expected"));
    TestMessages::allow(QStringLiteral("store"), QStringLiteral("never comes"));
    EXPECT_EQ(TestMessages::unmet(),
        QStringList({QStringLiteral("[store] the expected one"), QStringLiteral("[store] expected")}));

    // One message meets every declaration it matches, the broad one beside the narrow one too.
    Log::store().error(QStringLiteral("the expected one, as the store says it"));
    EXPECT_TRUE(TestMessages::unmet().isEmpty()) << TestMessages::unmet().join(u'\n').toStdString();
}

TEST(TestMessages, AMessageOfAnotherCategoryMeetsNoDeclaration)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("a text both say"));
    TestMessages::allow(QStringLiteral("hotkeys"), QStringLiteral("a text both say"));
    Log::hotkeys().error(QStringLiteral("a text both say"));
    EXPECT_EQ(TestMessages::unmet(), QStringList{QStringLiteral("[store] a text both say")});
    Log::store().error(QStringLiteral("a text both say"));
    EXPECT_TRUE(TestMessages::unmet().isEmpty());
}

// A declaration without a category or a text would let any message through, so none is made.
TEST(TestMessages, ADeclarationWithoutCategoryOrTextIsRefused)
{
    EXPECT_NONFATAL_FAILURE(
        TestMessages::expect(QString(), QStringLiteral("any text")), "names its category and its text");
    EXPECT_NONFATAL_FAILURE(TestMessages::expect(QStringLiteral("store"), QString()), "names its category and its text");
    EXPECT_NONFATAL_FAILURE(TestMessages::allow(QString(), QStringLiteral("any text")), "names its category and its text");
    EXPECT_TRUE(TestMessages::unmet().isEmpty()) << "a refused declaration is not kept";
}
