#pragma once

#include <QString>

// A name the user typed, or a starter's name, is shown exactly as written wherever it goes: an
// ampersand, "<b>", "&amp;" or "%1" in it stay those characters. These put such text, or a text
// made with it, where the toolkit would read marks into it.
namespace PlainText {

// For a tooltip, which takes what looks like markup ("<b>", "&lt;") as markup: the text as it
// stands when nothing in it looks so, else the same words escaped in a rich text that keeps
// their spaces and lines.
QString toolTip(const QString &text);

// For a menu item's or a button's words, which take "&" as the mark of a key: every "&" doubled,
// so it shows as itself and no key is taken from the name.
QString mnemonicSafe(const QString &text);

} // namespace PlainText
