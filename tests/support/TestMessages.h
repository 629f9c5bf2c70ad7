#pragma once

#include <QString>
#include <QStringList>

// A warning or critical message that nobody declared fails the running test: a failed connect, a
// paint on a widget that is gone, an X error, a store that could not be read. Our own categories
// ("com.orvaneapp.paneloom.*", Log::error and Log::fault) and Qt's are watched alike, in the test
// program itself and, for the end-to-end tests, in the log of every copy of the program a test
// started (read when the test ends).
//
// A test that brings a message about on purpose declares it before it comes:
//
//     TEST_F(StoreTest, DamagedFileIsKept) {
//         TestMessages::expect(QStringLiteral("store"), QStringLiteral("could not be read"));
//         ...
//     }
//
// A declaration holds until the end of the test and covers every message of that category (the Qt
// category, or its last part after the program's prefix: "store" is "com.orvaneapp.paneloom.store")
// that contains the text. Like QTest::ignoreMessage, an expected message must come: a declaration
// that no message met by the end of the test (the logs of the programs it started included) fails
// the test, so a declaration cannot outlive the fault it was written for. A message that may or may
// not come, for a reason outside the test's hands (a window manager that may still be starting, a
// machine too busy to keep a deadline), is allowed instead, with that reason beside it. A category
// and a text are both needed: a declaration without one would let anything through.
// Messages the environment gives every test program, whatever it tests, are listed once in
// TestMessages.cpp.
namespace TestMessages {

// Installs the message handler and the test listener; main() calls it before making the
// application.
void install();

// The message must come before the test ends, once or more.
void expect(const QString &category, const QString &text);
// The message may come, or not.
void allow(const QString &category, const QString &text);
// The running test's expected messages that no message has met yet, "[category] text" each.
QStringList unmet();

// The log file of a program a test started: read when the test ends, each line the program's
// message pattern (see pattern()) marks as a warning or critical counting as one in the test.
void watchProgramLog(const QString &path);
// What a started program is given as QT_MESSAGE_PATTERN, so its warnings can be told apart in
// its log.
QString pattern();

// Whether a message came while no test was running (building the application, between tests):
// the program then ends with a failure.
bool unexpectedOutsideTests();

} // namespace TestMessages
