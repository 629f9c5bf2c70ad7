#pragma once

#include "support/XSession.h"

#include <QString>
#include <QStringList>

// The chords of the program's defaults that a window manager keeps for itself, and the refusal
// the program logs for each: "Failed to register <action> at <chord> — another program holds
// this chord". A test that starts the program, or its hot keys, under such a window manager
// declares each one by its chord; a chord refused that is not listed fails the test, and so does
// one listed that the program took after all.
//
//     KeptChords::expect(x);                                   // the session's window manager's
//     KeptChords::expectHeld(QStringLiteral("Ctrl+Alt+2"));    // one another client holds
namespace KeptChords {

// The chords, as the program names them (Ctrl, Alt, Shift, Super, then the key), that
// `manager` grabs for itself; with `asItComes`, under its own configuration rather than the
// tests' (icewm then keeps its workspace chords too).
QStringList of(XSession::WindowManager manager, bool asItComes);

// Declares the refusal of every chord the session's window manager keeps.
void expect(const XSession &x);
// The same for a session not started yet.
void expect(XSession::WindowManager manager, bool asItComes = false);

// Declares the refusal of one chord that another client holds.
void expectHeld(const QString &chord);

} // namespace KeptChords
