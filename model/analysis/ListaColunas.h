#pragma once
// The lists of the regression dialogs (coefficients, items to value): their columns keep the
// widths and alignments the dialogs give them, are never narrower than their captions in the
// header's font (bold where the dialog makes it so), and share the list's spare width in
// proportion, so that no caption is cut while the list has room.

#include <Qt>

#include <initializer_list>
#include <tuple>

class QTreeWidget;
class QWidget;

namespace analysis {

// A list of the given columns (caption, width in pixels, alignment), with the kit's header.
QTreeWidget* ListaColunas(QWidget* parent, std::initializer_list<std::tuple<const char*, int, Qt::Alignment>> colunas);

// The narrowest a column may be for its caption to show whole.
int LarguraTitulo(const QTreeWidget* lista, int coluna);

}  // namespace analysis
