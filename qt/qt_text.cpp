/*
 * Converts texts between std::u16string and QString by reading the same UTF-16 units, and escapes
 * them so Qt shows them literally in message boxes, actions, menu titles, window titles and
 * tooltips.
 */
#include "qt/qt_text.h"

#include <QTextDocument>

namespace wl {

QString ToQString(std::u16string_view text) {
    // QChar and char16_t are each one UTF-16 unit, so the buffer is taken as it is, and the size
    // counts units, not characters.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

QString ToShownText(std::u16string_view text) {
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString ToActionText(std::u16string_view text) {
    QString shown = ToQString(text);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

QString ToMenuTitle(std::u16string_view text) {
    QString shown = ToActionText(text);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // An escaped "&&" is a literal ampersand, never a key.
        if (shown[i].isLetterOrNumber()) {
            // After the ampersands are doubled, this single '&' is the only mnemonic: "R&D"
            // becomes "R&&D", then "&R&&D", so Alt+R opens the menu.
            shown.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return shown;
}

QString ToWindowTitle(std::u16string_view text) {
    QString shown = ToQString(text);
    // Qt shows "[*][*]" as one literal "[*]".
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return shown;
}

QString ToToolTip(std::u16string_view text) {
    return Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNoWrap);
}

}  // namespace wl
