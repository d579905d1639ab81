/*
 * Escapes control characters and measures text in terminal columns. The escaping turns C0
 * controls, DEL and C1 controls into backslash sequences; measuring and eliding share
 * charactersOf, which pairs each code point with its wcwidth width, so shortening cuts only
 * between whole code points.
 */
#include "cli/TerminalText.h"

#include <sys/ioctl.h>

#include <locale.h>
#include <cwchar>

#include <QList>

namespace dw::cli {

namespace {

bool isControl(char32_t c) {
    // C0 controls below 0x20, DEL at 0x7f, and the C1 range 0x80 to 0x9f.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// wcwidth under a UTF-8 locale of its own, whatever the program's locale is; where there is
// none, every character counts one column.
int columnsOfCharacter(char32_t c) {
    // Created once; uselocale changes only the calling thread's locale, and the previous one is
    // put back, so other threads are not disturbed.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (c < 0x7f) {
        return 1;  // controls are shown escaped (printable()), never as they are
    }
    if (utf8 == nullptr) {
        return 1;
    }
    const locale_t previous = uselocale(utf8);
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    uselocale(previous);
    // wcwidth gives -1 for characters it cannot place; they count one column.
    return width < 0 ? 1 : width;
}

// The code points of text with the columns each takes.
struct Character {
    char32_t code;
    int columns;
};

QList<Character> charactersOf(const QString& text) {
    QList<Character> characters;
    // toUcs4 joins surrogate pairs, so a character outside the Basic Multilingual Plane is one
    // entry.
    for (const char32_t c : text.toUcs4()) {
        characters.append({c, columnsOfCharacter(c)});
    }
    return characters;
}

QString textOf(const QList<Character>& characters, qsizetype from, qsizetype to) {
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        const char32_t c = characters.at(i).code;
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

QString escaped(char32_t c) {
    switch (c) {
        case 0x07:
            return QStringLiteral("\\a");
        case 0x08:
            return QStringLiteral("\\b");
        case 0x09:
            return QStringLiteral("\\t");
        case 0x0a:
            return QStringLiteral("\\n");
        case 0x0b:
            return QStringLiteral("\\v");
        case 0x0c:
            return QStringLiteral("\\f");
        case 0x0d:
            return QStringLiteral("\\r");
        case 0x1b:
            return QStringLiteral("\\e");
        default:
            break;
    }
    // Any other control below 0x80 gets two hex digits, and a C1 control gets four.
    if (c < 0x80) {
        return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
}

QString shownWith(const QString& text, bool keepLineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // Only the line feed is kept in printableLines; a carriage return before it is still shown
        // escaped.
        if (isControl(c) && !(keepLineBreaks && c == U'\n')) {
            shown += escaped(c);
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return shown;
}

}  // namespace

QString printable(const QString& text) {
    return shownWith(text, false);
}

QString printableLines(const QString& text) {
    return shownWith(text, true);
}

int columnsOf(const QString& text) {
    int columns = 0;
    for (const Character& c : charactersOf(text)) {
        columns += c.columns;
    }
    return columns;
}

QString elideMiddle(const QString& text, int columns) {
    if (columnsOf(text) <= columns) {
        return text;
    }
    const QString dots = QStringLiteral("...");
    const int room = columns - static_cast<int>(dots.size());
    // Fewer than two columns beside the dots, as for any columns below 5, shows nothing.
    if (room < 2) {
        return {};
    }
    // A third of the room for the beginning, the rest for the end.
    const QList<Character> characters = charactersOf(text);
    int headRoom = room / 3;
    qsizetype head = 0;
    while (head < characters.size() && characters.at(head).columns <= headRoom) {
        headRoom -= characters.at(head).columns;
        ++head;
    }
    // Columns the head left unused pass to the tail. Example: room 17 gives the head 5 and the
    // tail 12, so a text of 30 narrow characters in 20 columns becomes its first 5, the dots and
    // its last 12.
    int tailRoom = room - (room / 3 - headRoom);
    qsizetype tail = characters.size();
    while (tail > head && characters.at(tail - 1).columns <= tailRoom) {
        tailRoom -= characters.at(tail - 1).columns;
        --tail;
    }
    return textOf(characters, 0, head) + dots + textOf(characters, tail, characters.size());
}

int terminalColumns(int fd) {
    winsize size{};
    // Fails, and 0 is returned, when fd is no terminal.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace dw::cli
