/*
 * Reads and edits connection strings through one small parser, which splits the text into entries
 * and remembers where each stood. Lookups use the unbraced values, while masking and rebuilding
 * use the positions, so untouched entries keep their original spelling. Keys are compared without
 * regard to case. The password helpers build on the same lookup and setter to fill in a password
 * when the string has none.
 */
#include "odbc/OdbcConnectionString.h"

#include "platform/Error.h"

#include <QFile>
#include <QRegularExpression>

namespace korvo::odbc {

namespace {

// The positions index the parsed string itself and hold only as long as that string is unchanged.
struct Entry {
    qsizetype start = 0;      // first character of the key
    qsizetype valueStart = 0; // first character of the value, braces included
    qsizetype end = 0;        // one past the value, before the ';'
    QString key;
    QString value; // braces removed
};

// Splits "KEY=value;KEY={va;lue}" into entries; a braced value may hold ';' and "}}".
QList<Entry> entries(const QString& cs) {
    QList<Entry> list;
    qsizetype i = 0;
    while (i < cs.size()) {
        Entry e;
        e.start = i;
        const qsizetype eq = cs.indexOf(QLatin1Char('='), i);
        // Text left over without a '=' gives no entry.
        if (eq < 0)
            break;
        e.key = cs.mid(i, eq - i).trimmed();
        e.valueStart = eq + 1;
        qsizetype j = eq + 1;
        if (j < cs.size() && cs.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < cs.size()) {
                if (cs.at(j) == QLatin1Char('}')) {
                    // A doubled brace stands for one '}' and does not close the value. In
                    // "PWD={a}}b};X=1" the value is "a}b", valueStart is 4, end is 10, and the
                    // next entry starts at 11.
                    if (j + 1 < cs.size() && cs.at(j + 1) == QLatin1Char('}')) {
                        e.value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                e.value += cs.at(j++);
            }
            // The search starts after the closing brace, so a ';' inside the braces does not end
            // the entry.
            const qsizetype semi = cs.indexOf(QLatin1Char(';'), j);
            e.end = semi < 0 ? cs.size() : semi;
        } else {
            const qsizetype semi = cs.indexOf(QLatin1Char(';'), j);
            e.end = semi < 0 ? cs.size() : semi;
            e.value = cs.mid(j, e.end - j);
        }
        list.append(e);
        i = e.end + 1;
    }
    return list;
}

bool isPasswordKey(const QString& key) {
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString OdbcConnectionString::masked(const QString& cs) {
    QString out = cs;
    const QList<Entry> list = entries(cs);
    // Goes from last to first: a replacement changes the length of the text, which would shift the
    // positions of later entries but not of earlier ones.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (isPasswordKey(it->key))
            out.replace(it->valueStart, it->end - it->valueStart, QStringLiteral("****"));
    }
    return out;
}

QString OdbcConnectionString::withoutPassword(const QString& text, const QString& cs) {
    QString out = text;
    for (const Entry& e : entries(cs)) {
        // An empty value is skipped because replacing an empty string would insert the stars
        // between all characters.
        if (isPasswordKey(e.key) && !e.value.isEmpty())
            out.replace(e.value, QStringLiteral("****"));
    }
    // A driver that quotes its connection string back quotes it whole.
    static const QRegularExpression pwd(
        QStringLiteral("((?:PWD|PASSWORD)\\s*=\\s*)(\\{[^}]*\\}|[^;\\s)]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // The first group keeps the key as written: "Pwd = abc;" becomes "Pwd = ****;".
    out.replace(pwd, QStringLiteral("\\1****"));
    return out;
}

QString OdbcConnectionString::value(const QString& cs, const QString& key) {
    for (const Entry& e : entries(cs)) {
        // When a key is repeated, the first one counts.
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return {};
}

// Every earlier entry for the key is dropped and the new one goes at the end: setting B to 3 in
// "A=1;B=2;C=4" gives "A=1;C=4;B=3".
QString OdbcConnectionString::with(const QString& cs, const QString& key, const QString& value) {
    QString out;
    for (const Entry& e : entries(cs)) {
        if (e.key.compare(key, Qt::CaseInsensitive) != 0)
            out += cs.mid(e.start, e.end - e.start).trimmed() + QLatin1Char(';');
    }
    QString v = value;
    // Outer spaces need braces too, as an edge of the value. Inner closing braces are doubled so
    // that the parser reads the same value back: "a}b" is written "{a}}b}".
    if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
        v.contains(QLatin1Char('}')) || v != v.trimmed()) {
        v.replace(QLatin1String("}"), QLatin1String("}}"));
        v = QLatin1Char('{') + v + QLatin1Char('}');
    }
    return out + key + QLatin1Char('=') + v;
}

QString OdbcConnectionString::withStationPassword(const QString& cs) {
    // A key present with an empty value counts as no password, so the other sources are still
    // tried.
    if (!value(cs, QStringLiteral("PWD")).isEmpty() ||
        !value(cs, QStringLiteral("PASSWORD")).isEmpty())
        return cs;
    QString password = passwordFromEnvironment("KORVO_ODBC_PASSWORD");
    const QString file = qEnvironmentVariable("KORVO_ODBC_PASSWORD_FILE");
    // The file is looked at only when the variable gave nothing, so a missing or refused file
    // raises no error while the variable is set.
    if (password.isEmpty() && !file.isEmpty())
        password = passwordFromFile(file);
    return password.isEmpty() ? cs : with(cs, QStringLiteral("PWD"), password);
}

QString OdbcConnectionString::passwordFromEnvironment(const char* name) {
    return qEnvironmentVariable(name);
}

QString OdbcConnectionString::passwordFromFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw Error(QStringLiteral("Password file %1 does not exist").arg(path));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Checked before opening, so nothing is read from a file that is refused. Any single one of
    // the four group or other bits is enough to refuse it.
    if (file.permissions() & others)
        throw Error(QStringLiteral("Password file %1 may be read by others than its owner; "
                                   "allow only its owner (chmod 600)")
                        .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot read password file %1: %2").arg(path, file.errorString()));
    const QByteArray firstLine = file.readLine();
    // Only line-end characters are removed; spaces stay part of the password. An empty first line
    // gives an empty password, which the caller treats as none.
    return QString::fromUtf8(firstLine).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

} // namespace korvo::odbc
