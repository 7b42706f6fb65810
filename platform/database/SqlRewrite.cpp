#include "SqlRewrite.h"

namespace sql {

QString rewriteAccessSql(const QString& sqlText)
{
    return sqlText;
}

} // namespace sql
