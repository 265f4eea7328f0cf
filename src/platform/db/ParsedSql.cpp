#include "platform/db/ParsedSql.h"

#include "platform/db/SqlTokenizer.h"

namespace korvo::db {

ParsedSql ParsedSql::parse(const QString& sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    for (const SqlToken& t : SqlTokenizer::tokenize(sql)) {
        switch (t.type) {
        case SqlToken::Type::Parameter:
            out.names.append(t.parameterName());
            out.text += QLatin1Char('?');
            break;
        case SqlToken::Type::LiteralColon:
            out.text += QLatin1Char(':');
            break;
        case SqlToken::Type::QuotedIdent:
            out.quotedIds.insert(t.text.mid(1, t.text.size() - 2)
                                     .replace(QLatin1String("\"\""), QLatin1String("\"")));
            out.text += t.text;
            break;
        default:
            out.text += t.text;
        }
    }
    out.hash = qHash(out.text);
    return out;
}

} // namespace korvo::db
