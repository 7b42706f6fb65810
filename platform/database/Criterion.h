// Internal to the layer: the criterion grammar of Recordset::Filter and Recordset::Find.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace sql::criterion {

struct Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull };
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };
    Kind kind = Compare;
    Op op = Eq;
    bool negate = false;  // NOT LIKE, IS NOT NULL
    int field = -1;       // field index
    QVariant literal;     // double, QString, QDateTime
    std::vector<std::unique_ptr<Node>> children;
};

// Parses a criterion; fieldOf maps a field name to its index (-1 when unknown).
// Throws sql::Error(ADO_E_ARGUMENT) on a syntax error or an unknown field.
std::unique_ptr<Node> parse(const QString& text, const std::function<int(const QString&)>& fieldOf);

// Evaluates a node against one row; valueOf gives a field's value as its QVariant.
bool evaluate(const Node& node, const std::function<QVariant(int)>& valueOf);

// Order of two field values as sorting uses it: nulls first, numbers by value, texts folded.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace sql::criterion
