#include "Localization/PlainText.h"

#include <QTextDocument>

namespace PlainText {

QString toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // An inline run: no paragraph margins the plain tooltip would not have.
    return QStringLiteral("<span style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

QString mnemonicSafe(const QString &text)
{
    QString safe = text;
    safe.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return safe;
}

} // namespace PlainText
