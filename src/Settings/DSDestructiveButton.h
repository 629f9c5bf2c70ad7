#pragma once

#include "Settings/Symbols.h"

#include <QPushButton>

#include <optional>

// A button that destroys something ("Delete"): its words in the destructive red at rest; under
// the pointer and while pressed it fills with that red, as a chosen menu row that destroys does.
// It follows the look when the palette changes.
class DSDestructiveButton final : public QPushButton
{
public:
    explicit DSDestructiveButton(const QString &text, QWidget *parent = nullptr);

    // A symbol before the words, in their colour.
    void setSymbol(Symbol symbol);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followLook();

    QIcon symbolIn(const QColor &color) const;

    std::optional<Symbol> m_symbol;
    bool m_following = false;
};
