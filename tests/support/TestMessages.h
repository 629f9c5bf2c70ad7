#pragma once

#include <QString>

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
// A declaration holds until the end of the test and covers every message of that category
// (the Qt category, or its last part after the program's prefix: "store" is
// "com.orvaneapp.paneloom.store"; empty: any) that contains the text. Messages the environment
// gives every test program, whatever it tests, are listed once in TestMessages.cpp.
namespace TestMessages {

// Installs the message handler and the test listener; main() calls it before making the
// application.
void install();

void expect(const QString &category, const QString &text);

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
