#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

// Answers the next modal dialog the code under test opens, from inside the dialog's own event
// loop: types `text` into its line edit and accepts it. Call it before the step that opens the
// dialog; it stops looking once `patience` has passed, and the test's own checks then fail.
inline void answerNextNamePrompt(const QString &text, std::chrono::milliseconds patience = std::chrono::seconds(20))
{
    auto *poll = new QTimer;
    const auto deadline = std::make_shared<QDeadlineTimer>(patience);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, deadline] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (deadline->hasExpired())
                poll->deleteLater();
            return;
        }
        if (auto *field = dialog->findChild<QLineEdit *>())
            field->setText(text);
        dialog->accept();
        poll->deleteLater();
    });
    poll->start();
}
