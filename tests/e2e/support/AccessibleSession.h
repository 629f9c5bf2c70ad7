#pragma once

#include "support/AccessibilityBus.h"
#include "support/AccessibleTree.h"
#include "support/RunningProgram.h"
#include "support/ScopedEnv.h"
#include "support/XSession.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// Starts an X session for the built program and the accessibility buses beside it. Given
// `reader`, this process then reads accessibility trees through those buses as a screen reader
// does, for as long as `*reader` lives: through the session bus, because a program given
// AT_SPI_BUS_ADDRESS would not publish its tree. Fails the running test where anything does not
// start.
inline void startAccessibleSession(XSession &x, AccessibilityBus &buses, std::unique_ptr<ScopedEnv> *reader = nullptr,
    const XSession::Options &options = {})
{
    ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
    ASSERT_TRUE(x.start(options)) << x.errorString().toStdString();
    QString error;
    ASSERT_TRUE(buses.start(x, &error)) << error.toStdString();
    if (!reader)
        return;
    *reader = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", buses.sessionAddress());
    ASSERT_TRUE(AccessibleTree::connect());
}
