/*
 * Fills a document with markers, runs rtf::replacePlaceholders over it and checks the resulting
 * text, the count, the modified flag and the formats. One marker is split between a bold and an
 * italic run, so a match has to be found across format boundaries. A second document without
 * markers covers the path where nothing is replaced.
 */
#include "richtext/Placeholders.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

TEST(RichTextPlaceholders, ReplaceAcrossRunsKeepingTheFirstCharactersFormat)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("Cidade: "));
    c.insertText(QStringLiteral("{QRL_"), bold);
    c.insertText(QStringLiteral("CIDADE}"), italic);
    c.insertText(QStringLiteral(", bairro {QRL_BAIRRO}; {QRL_CIDADE} de novo; {QRL_VAZIO}."));
    c.insertBlock();
    c.insertText(QStringLiteral("{QRL_ENDERECO} {QRL_NAO_LISTADO} {QRL_ECO}"));
    doc.setModified(false);

    // The expected count of 7 is {QRL_CIDADE} twice, {QRL_BAIRRO}, {QRL_VAZIO}, {QRL_ENDERECO},
    // the {QRL_RUA_NUM} that the address brings in, and {QRL_ECO} once, because its own value is
    // not expanded again.
    const int n = rtf::replacePlaceholders(doc, {
        QStringLiteral("{QRL_CIDADE}"), QStringLiteral("São Paulo"),
        QStringLiteral("{QRL_BAIRRO}"), QStringLiteral("Centro"),
        QStringLiteral("{QRL_VAZIO}"), QString(),
        QStringLiteral("{QRL_ENDERECO}"), QStringLiteral("Rua A, {QRL_RUA_NUM}"),
        QStringLiteral("{QRL_RUA_NUM}"), QStringLiteral("10"),
        QStringLiteral("{QRL_ECO}"), QStringLiteral("eco {QRL_ECO}"),
        QStringLiteral("{QRL_NAO_LISTADO}"), // unpaired: ignored
    });
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Cidade: São Paulo, bairro Centro; São Paulo de novo; .\n"
                                                "Rua A, 10 {QRL_NAO_LISTADO} eco {QRL_ECO}"));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(doc.isModified());
    const QTextCursor found = doc.find(QStringLiteral("São Paulo"));
    QTextCursor at(&doc);
    // charFormat() describes the character before the cursor, so start + 1 reads the format of the
    // first letter.
    at.setPosition(found.selectionStart() + 1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(found.selectionEnd());
    EXPECT_FALSE(at.charFormat().fontItalic());

    QTextDocument untouched;
    untouched.setPlainText(QStringLiteral("sem marcadores"));
    untouched.setModified(false);
    EXPECT_EQ(rtf::replacePlaceholders(untouched, {QStringLiteral("{QRL_X}"), QStringLiteral("y")}), 0);
    EXPECT_FALSE(untouched.isModified());
}
