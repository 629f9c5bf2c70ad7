#include "Editor/GridStepper.h"

#include "Settings/DesignSystem.h"

#include <optional>

namespace {

// "12", "12×12" and "12x12" all read as 12.
std::optional<int> parse(const QString &text)
{
    const QString first = text.section(QChar(0x00D7), 0, 0).section(QLatin1Char('x'), 0, 0).trimmed();
    bool ok = false;
    const int value = first.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

GridStepper::GridStepper(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(4, 32);
    setSingleStep(1);
    // The application font's digits are all one width, so the label keeps its width as it counts.
    setFont(DS::callout());
}

QString GridStepper::textFromValue(int value) const
{
    return QStringLiteral("%1×%1").arg(value);
}

int GridStepper::valueFromText(const QString &text) const
{
    return parse(text).value_or(value());
}

QValidator::State GridStepper::validate(QString &input, int &) const
{
    if (input.trimmed().isEmpty())
        return QValidator::Intermediate;
    const auto v = parse(input);
    if (!v)
        return QValidator::Invalid;
    return *v >= minimum() && *v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}
