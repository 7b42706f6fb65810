#pragma once
// The list query of each property type: its table, key column, select list (every record with
// its address, event and linked-row columns) and FROM part (the type's table joined with its
// linked rows and lookup tables), and the text of a query with its values written in place.

#include <QString>
#include <QStringList>
#include <QVariantList>

class CConsultaImovel {
public:
    // Types 1 to 10; an empty text (or list) outside that range.
    static QString Tabela(int tpImovel);
    static QString Chave(int tpImovel);
    static QStringList ItensSelect(int tpImovel);
    static QString Select(int tpImovel);
    static QString From(int tpImovel);
    // The message shown when the type's table cannot be read.
    static QString MensagemFalha(int tpImovel);

    // The SQL text with each "?" (outside quoted texts and bracketed names) replaced by its
    // value as a literal: texts quoted with apostrophes doubled, dates as #m/d/yyyy#. For
    // reading only: what runs is the text with its parameters.
    static QString ComValores(const QString& sqlText, const QVariantList& params);
};
